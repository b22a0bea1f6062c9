/*
 * Lists the resonances of the shown sweep that dip below a VSWR threshold and puts markers on
 * them. The window is built on TAnalysisWindow, whose overrides supply the controls, the analysis
 * and the text. A new threshold is checked, stored and followed by an update; Analyse then refills
 * m_list and the table together. MarkRow and Text work from m_list, so a table row has to stay the
 * index of its resonance.
 */
#include "app/resonancewindow.h"

#include "analysis/numtext.h"
#include "app/tdrreadouts.h"
#include "data/settings.h"
#include "data/sweep.h"
#include "session/markers.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <utility>

namespace {

const char* const kSection = "resonances";
const char* const kRule = "a VSWR above 1 and at most 1000 is accepted";

// A VSWR of 1 is a perfect match and nothing lies below it, so 1 itself is refused while 1.01 and
// 1000 pass. NaN fails the comparison and is refused too.
bool accepted(double v)
{
    return v > 1.0 && v <= 1000.0;
}

// in the screen's decimal separator, as the frequency fields show theirs
QString shown(double v)
{
    return QString::fromStdString(shortestText(v, LocaleDecimalSeparator()));
}

}   // namespace

TResonanceWindow::TResonanceWindow(TSweepDocument& document, QWidget* parent)
    : TAnalysisWindow(document, kSection, QStringLiteral("resonances"), parent)
{
    setObjectName(QStringLiteral("frmResonances"));
    resize(640, 300);
    const std::string stored = ReadIniString(kSection, "vswr", "");
    double v = 0.0;
    if (stored.empty())
        return;
    // A stored value must be a number and in range: "0.5" is a number but leaves the default in
    // place. The note about it waits in m_unreadable for the first Analyse.
    if (TdrTypedNumber(QString::fromStdString(stored), v) && accepted(v))
        m_threshold = v;
    else
        m_unreadable = QStringLiteral("settings [resonances] not readable, the default used: vswr");
}

void TResonanceWindow::Install(QMenu* view1)
{
    TAnalysisWindow::Install(view1, QStringLiteral("resonances…"), "resonances1");
}

void TResonanceWindow::BuildControls(QHBoxLayout* row)
{
    edThreshold = new QLineEdit(shown(m_threshold), this);
    edThreshold->setObjectName(QStringLiteral("edThreshold"));
    edThreshold->setMaximumWidth(70);
    btMarker = new QPushButton(QStringLiteral("marker here"), this);
    btMarker->setObjectName(QStringLiteral("btMarker"));
    btMarker->setToolTip(QStringLiteral("the next free marker to the resonance chosen (or a double click on it)"));
    row->addWidget(new QLabel(QStringLiteral("below VSWR"), this));
    row->addWidget(edThreshold);
    row->addWidget(btMarker);
    connect(edThreshold, &QLineEdit::editingFinished, this, &TResonanceWindow::thresholdEntered);
    // Without a selected row currentRow is -1, which MarkRow refuses with a message.
    connect(btMarker, &QPushButton::clicked, this, [this] { MarkRow(twTable->currentRow()); });
    connect(twTable, &QTableWidget::cellDoubleClicked, this, [this](int r) { MarkRow(r); });
}

void TResonanceWindow::thresholdEntered()
{
    const QString text = edThreshold->text().trimmed();
    // editingFinished also comes when the field merely loses focus; unchanged text is then neither
    // stored nor analysed again.
    if (text == shown(m_threshold))
        return;
    double v = 0.0;
    if (!TdrTypedNumber(text, v) || !accepted(v)) {
        Refuse(QStringLiteral("VSWR \"%1\": %2; %3 kept.").arg(text, QLatin1String(kRule), shown(m_threshold)));
        return;
    }
    m_threshold = v;
    Taken();
    // Put back in the form shown() gives, so that the comparison above matches when the field is
    // next left.
    edThreshold->setText(shown(v));
    WriteIniString(kSection, "vswr", shortestText(v));
    Update();
}

void TResonanceWindow::Analyse(const TSweepRecord* sweep)
{
    m_list.clear();
    if (sweep) {
        const std::vector<double> hz = SweepFrequencies(*sweep);
        m_list = findResonances(sweepSpans(*sweep, hz), m_threshold);
    }
    FillTable(resonanceRows(m_list, false, LocaleDecimalSeparator()));
    btMarker->setEnabled(!m_list.empty());
    // The exchange empties the note, so it is said only once.
    if (!m_unreadable.isEmpty())
        Refuse(std::exchange(m_unreadable, QString()));
    Say(!sweep           ? QStringLiteral("no sweep yet")
        : m_list.empty() ? QStringLiteral("no resonance below VSWR %1").arg(shown(m_threshold))
                         : QString());
}

bool TResonanceWindow::MarkRow(int row)
{
    if (row < 0 || row >= int(m_list.size())) {
        Refuse(QStringLiteral("choose a resonance first"));
        return false;
    }
    if (Document().Markers().Place(m_list[size_t(row)].hz) < 0) {
        Refuse(QStringLiteral("all %1 markers are in use: remove one in the markers window").arg(TMarkers::kCount));
        return false;
    }
    Taken();
    return true;
}

std::string TResonanceWindow::Text() const
{
    return formatResonances(m_list, false);
}
