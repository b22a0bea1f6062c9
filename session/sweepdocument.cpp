#include "session/sweepdocument.h"

#include "session/markermodel.h"
#include "session/markers.h"
#include "session/references.h"

TSweepDocument::TSweepDocument(QObject* parent)
    : QObject(parent), m_references(new TReferences(this)), m_markers(new TMarkers(this)),
      m_markerModel(new TMarkerModel(*m_markers, this))
{
    setObjectName(QStringLiteral("sweepDocument"));
    connect(m_references, &TReferences::changed, this, [this] { emit changed(ReferencesChanged); });
}

TSweepDocument::~TSweepDocument() = default;

void TSweepDocument::SetMeasured(TSweepRecord sweep, TSweepOrigin origin, const QString& note)
{
    m_measured = std::move(sweep);
    m_origin = origin;
    m_note = note;
    m_hasSweep = true;
    // a file is a sweep by itself: it takes no part in the analyser's mean
    m_averaged = origin == TSweepOrigin::Analyser && m_averager.depth() > 1;
    if (m_averaged)
        m_mean = m_averager.add(m_measured);
    m_shownSweep = nullptr;
    emit changed(SweepChanged);
}

const TSweepRecord& TSweepDocument::Shown()
{
    const double delay = m_display.DelaySeconds();
    if (!m_shownSweep || delay != m_shownDelay) {
        m_shownDelay = delay;
        m_shownSweep = &m_shown.Of(Sweep(), delay);
    }
    return *m_shownSweep;
}

void TSweepDocument::DisplayChoicesChanged()
{
    m_shownSweep = nullptr;
    emit changed(DisplayChanged);
}
