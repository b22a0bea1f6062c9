/*
 * Shows a sweep's filter figures in a table and lets the user fix the filter kind or leave it to
 * recognition. The constructor reads the stored kind, BuildControls() shows it in the combo box,
 * and a pick stores the new kind and calls Update(). Analyse() does the calculation and fills the
 * table, label and message from m_analysis, which Text() also reads. An empty m_kind means
 * recognition throughout.
 */
#include "app/filterwindow.h"

#include "data/settings.h"
#include "data/sweep.h"
#include "smith/smithchart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const char* const kSection = "filter analysis";
// The order here fixes the combo box: entry 0 is auto and entry n is kKinds[n - 1].
// BuildControls() and kindPicked() both rely on it.
constexpr std::array kKinds{FilterKind::LowPass, FilterKind::HighPass, FilterKind::BandPass, FilterKind::BandStop};

// There is no default case, so the compiler can warn about a kind that is not handled; band-stop
// leaves the switch so that every path returns a title.
QString kindTitle(FilterKind kind)
{
    switch (kind) {
    case FilterKind::LowPass: return QStringLiteral("low-pass");
    case FilterKind::HighPass: return QStringLiteral("high-pass");
    case FilterKind::BandPass: return QStringLiteral("band-pass");
    case FilterKind::BandStop: break;
    }
    return QStringLiteral("band-stop");
}

}   // namespace

TFilterWindow::TFilterWindow(TSweepDocument& document, QWidget* parent)
    : TAnalysisWindow(document, kSection, QStringLiteral("filter analysis"), parent)
{
    setObjectName(QStringLiteral("frmFilter"));
    resize(440, 620);
    // What the window says if it is first filled without a sweep, since Analyse() then leaves
    // m_analysis untouched.
    m_analysis.problem = "no sweep yet";
    const std::string stored = ReadIniString(kSection, "type", "");
    if (stored.empty() || stored == "auto")
        return;
    // A word that cannot be read leaves m_kind empty, so the kind is recognised as with auto; the
    // message is kept until Analyse() can show it.
    m_kind = filterKindFromWord(stored);
    if (!m_kind)
        m_unreadable = QStringLiteral("settings [filter analysis] not readable, the default used: type");
}

void TFilterWindow::Install(QMenu* view1)
{
    TAnalysisWindow::Install(view1, QStringLiteral("filter analysis…"), "filterAnalysis1");
}

void TFilterWindow::BuildControls(QHBoxLayout* row)
{
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbKind->addItem(QStringLiteral("auto (recognised)"));
    for (FilterKind k : kKinds)
        cbKind->addItem(QStringLiteral("%1 (%2)").arg(kindTitle(k), QLatin1String(filterKindWord(k))));
    // A stored band-pass is at position 2 of kKinds and so selects entry 1 + 2 = 3; without a
    // stored kind, entry 0 is selected.
    cbKind->setCurrentIndex(m_kind ? 1 + int(std::find(kKinds.begin(), kKinds.end(), *m_kind) - kKinds.begin()) : 0);
    laKind = new QLabel(this);
    laKind->setObjectName(QStringLiteral("laKind"));
    row->addWidget(new QLabel(QStringLiteral("type"), this));
    row->addWidget(cbKind);
    row->addWidget(laKind);
    // activated is sent for the user's own picks only, so selecting the stored entry above does
    // not write the settings again.
    connect(cbKind, &QComboBox::activated, this, &TFilterWindow::kindPicked);
}

void TFilterWindow::kindPicked(int index)
{
    // The reverse of the index in BuildControls(): entry 3 gives kKinds[2], band-pass, and entry 0
    // gives no kind.
    const std::optional<FilterKind> kind = index > 0 ? std::optional<FilterKind>(kKinds[size_t(index - 1)])
                                                     : std::nullopt;
    if (kind == m_kind)
        return;
    m_kind = kind;
    Taken();
    // A return to auto is written as a word too, and the constructor reads it back as no kind.
    WriteIniString(kSection, "type", kind ? filterKindWord(*kind) : "auto");
    Update();
}

void TFilterWindow::Analyse(const TSweepRecord* shown)
{
    if (shown) {
        const std::vector<double> hz = SweepFrequencies(*shown);
        m_analysis = analyseFilter(sweepSpans(*shown, hz), m_kind);
    }
    const bool found = shown && m_analysis.found;
    std::vector<std::vector<std::string>> rows{{"figure", "value", "unit"}};
    if (found)
        for (FilterFigure& f : filterFigures(m_analysis, false, LocaleDecimalSeparator()))
            rows.push_back({std::move(f.name), std::move(f.value), std::move(f.unit)});
    FillTable(rows, true);
    // Empty without a result; otherwise the wording tells a kind the user fixed from one the
    // analysis found.
    laKind->setText(!found   ? QString()
                    : m_kind ? QStringLiteral("read as %1").arg(kindTitle(m_analysis.kind))
                             : QStringLiteral("recognised: %1").arg(kindTitle(m_analysis.kind)));
    btCopy->setEnabled(found);
    Say(found ? QString() : QString::fromStdString(m_analysis.problem));
    // std::exchange empties the message as it hands it over, so it is given at the first fill and
    // not at each later sweep.
    if (!m_unreadable.isEmpty())
        Refuse(std::exchange(m_unreadable, QString()));
}

std::string TFilterWindow::Text() const
{
    return m_analysis.found ? formatFilterAnalysis(m_analysis, false) : std::string();
}
