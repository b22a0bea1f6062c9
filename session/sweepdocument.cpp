/*
 * Turns the incoming sweep into the one the views show and announces changes through one signal.
 * SetMeasured and DisplayChoicesChanged drop the cached result; the delay and the gate are worked
 * out when Shown is next called. ShownBeforeGate and GateError call Shown first, so their answers
 * belong to the current sweep, and Applied relies on GateError for the same reason.
 */
#include "session/sweepdocument.h"

#include "session/markermodel.h"
#include "session/markers.h"
#include "session/references.h"

#include "analysis/timegate.h"

#include <complex>
#include <vector>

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
    // Cleared before the signal, since a listener may call Shown straight from its slot and must
    // get the new sweep.
    m_shownSweep = nullptr;
    emit changed(SweepChanged);
}

const TSweepRecord& TSweepDocument::Shown()
{
    const double delay = m_display.DelaySeconds();
    // A new delay renews the cache by itself; a changed gate does not and needs
    // DisplayChoicesChanged.
    if (!m_shownSweep || delay != m_shownDelay) {
        m_shownDelay = delay;
        m_ungatedSweep = &m_shown.Of(Sweep(), delay);
        m_shownSweep = m_ungatedSweep;
        m_gateError.clear();
        if (m_display.gate.on && gate(*m_ungatedSweep))
            m_shownSweep = &m_gated;
    }
    return *m_shownSweep;
}

const TSweepRecord& TSweepDocument::ShownBeforeGate()
{
    Shown();
    return *m_ungatedSweep;
}

const QString& TSweepDocument::GateError()
{
    Shown();
    return m_gateError;
}

const TDisplaySettings& TSweepDocument::Applied()
{
    if (GateError().isEmpty())
        return m_display;
    // The user's own choice stays on in m_display, so the gate comes back by itself once a sweep
    // fits it.
    m_applied = m_display;
    m_applied.gate.on = false;
    return m_applied;
}

bool TSweepDocument::gate(const TSweepRecord& shown)
{
    const int n = shown.Points();
    std::vector<std::complex<double>> s(static_cast<size_t>(n));
    std::vector<double> hz(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[size_t(i)] = {shown.S11Data[size_t(i)].re, shown.S11Data[size_t(i)].im};
        hz[size_t(i)] = SweepPointHz(shown, i);
    }
    const TGateChoice& g = m_display.gate;
    const GatedSweep gated = timeGate(s, hz, gateBetween(g.startNs * 1e-9, g.stopNs * 1e-9, g.window));
    if (!gated.error.empty()) {
        m_gateError = QString::fromStdString(gated.error);
        return false;
    }
    // Copying brings the frequencies and S21 along; only S11 is replaced below. The ungated record
    // stays intact for ShownBeforeGate.
    m_gated = shown;
    for (int i = 0; i < n; ++i)
        m_gated.S11Data[size_t(i)] = {float(gated.s[size_t(i)].real()), float(gated.s[size_t(i)].imag())};
    return true;
}

void TSweepDocument::DisplayChoicesChanged()
{
    m_shownSweep = nullptr;
    emit changed(DisplayChanged);
}
