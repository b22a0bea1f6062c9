// The filter-analysis and resonances windows on real widgets offscreen, in the
// main window over a real settings file: Butterworth filters known in closed
// form and an antenna of two resonances, sweeps handed on as a fetch hands them
// on and as a file opens; the kind chosen, the threshold typed and refused,
// markers put on a resonance, the text copied, and nothing written unused.
#include "app/filterwindow.h"
#include "app/resonancewindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "session/markers.h"
#include "smith/smithchart.h"
#include "windowrig.h"

#include "../analysis/networks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace windowrig;

namespace {

// S21 of a power response |H|^2, S11 nothing.
TSweepRecord filterSweep(int points, double fromHz, double toHz, const std::function<double(double)>& power)
{
    return networks::sweepOf(
        points, fromHz, toHz, [](double) { return Complex(); },
        [&power](double f) { return Complex(std::sqrt(power(f)), 0.0); });
}

double lowPass(double f)
{
    return 1.0 / (1.0 + std::pow(f / networks::kCutHz, 2 * networks::kOrder));
}
double highPass(double f)
{
    return 1.0 / (1.0 + std::pow(networks::kCutHz / f, 2 * networks::kOrder));
}
double bandPass(double f)
{
    return 1.0 / (1.0 + std::pow(networks::bandX(f), 6));
}
double bandStop(double f)
{
    return 1.0 / (1.0 + std::pow(networks::bandX(f), -6));
}

// The -3 dB edges in closed form (NaN for the side a kind has none of).
double edgeHz(const QString& kind, bool upper)
{
    using namespace networks;
    if (kind == "lp")
        return upper ? kCutHz * butterworthX(3.0, kOrder) : NAN;
    if (kind == "hp")
        return upper ? NAN : kCutHz / butterworthX(3.0, kOrder);
    const auto [lo, hi] = bandEdges(kind == "bp" ? kBandHz * butterworthX(3.0, 3) : kBandHz / butterworthX(3.0, 3));
    return upper ? hi : lo;
}

TSweepRecord sweepOfKind(const QString& kind, int points = 1001)
{
    if (kind == "lp")
        return filterSweep(points, 1e6, 500e6, lowPass);
    if (kind == "hp")
        return filterSweep(points, 20e6, 400e6, highPass);
    if (kind == "bp")
        return filterSweep(points, 20e6, 300e6, bandPass);
    return filterSweep(points, 50e6, 150e6, bandStop);
}

// The antenna of two resonances, 50-300 MHz.
TSweepRecord antennaSweep(int points = 1001)
{
    return networks::sweepOf(
        points, 50e6, 300e6, [](double f) { return networks::reflection(networks::antennaZ(f)); },
        [](double) { return Complex(); });
}

// A cell's number as the screen writes it; NaN when it is not one.
double cellNumber(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return NAN;
    bool ok = false;
    const double v = item->text().replace(QLatin1Char(LocaleDecimalSeparator()), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : NAN;
}

// The row whose first cell is name; -1 without one.
int rowNamed(const QTableWidget* table, const QString& name)
{
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == name)
            return r;
    return -1;
}

// The figure's value in MHz as the filter window shows it.
double figureMHz(const TFilterWindow& w, const QString& name)
{
    const int row = rowNamed(w.twTable, name);
    return row < 0 ? NAN : cellNumber(w.twTable, row, 1);
}

QByteArray iniBytes()
{
    QFile f(QString::fromStdString(IniFileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString mismatch(double got, double want)
{
    return QStringLiteral("%1, expected %2").arg(got, 0, 'g', 12).arg(want, 0, 'g', 12);
}

#define VERIFY_NEAR(got, want, tol) QVERIFY2(std::fabs((got) - (want)) <= (tol), qPrintable(mismatch(got, want)))

// The main window shown as at start, with sweep handed on as a fetch hands it on; null when it never appeared.
TfrmMain* shownWith(TVelquorApp& app, const TSweepRecord& sweep)
{
    if (!ShowWindow(app.frmMain))
        return nullptr;
    ShowSweep(app.frmMain, sweep);
    return app.frmMain;
}

// The window of type T in the main window, opened by its view menu entry.
template <class T>
T* openedByMenu(TfrmMain* w, const char* entryName)
{
    auto* window = w->findChild<T*>();
    auto* entry = w->findChild<QAction*>(QLatin1String(entryName));
    if (!window || !entry || window->isVisible() || entry->isChecked())
        return nullptr;
    entry->trigger();
    return window->isVisible() && entry->isChecked() ? window : nullptr;
}

}   // namespace

class TestAnalysisWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void filterKindAndEdges_data();
    void filterKindAndEdges();
    void filterFollowsSweepsAndFiles();
    void chosenKindReanalyses();
    void unreadableKindSaid();
    void neverOpenedLeavesNoTrace();
    void bothResonancesListed();
    void thresholdTypedOrRefused_data();
    void thresholdTypedOrRefused();
    void markerAtResonance();
    void menuAndHelpNameBoth();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAnalysisWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestAnalysisWindows::filterKindAndEdges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("points");
    for (const auto& [kind, title] : {std::pair{"lp", "low-pass"}, std::pair{"hp", "high-pass"},
                                      std::pair{"bp", "band-pass"}, std::pair{"bs", "band-stop"}})
        for (int points : {1001, 10001})
            QTest::addRow("%s, %d points", kind, points) << QString::fromLatin1(kind) << title << points;
}

// Recognised from the sweep, each kind with its -3 dB edges where the closed
// form has them; copied as velquor-cli's text.
void TestAnalysisWindows::filterKindAndEdges()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(int, points);
    TVelquorApp app;
    TfrmMain* w = shownWith(app, sweepOfKind(kind, points));
    QVERIFY(w);
    auto* f = openedByMenu<TFilterWindow>(w, "filterAnalysis1");
    QVERIFY(f);
    QVERIFY(f->Analysis().found);
    QCOMPARE(f->cbKind->currentIndex(), 0);
    QCOMPARE(f->laKind->text(), QStringLiteral("recognised: ") + title);
    QCOMPARE(f->twTable->item(rowNamed(f->twTable, "type"), 1)->text(), kind);
    const TSweepRecord& s = w->Document->Shown();
    const double stepMHz = (s.FreqHz.back() - s.FreqHz.front()) / (points - 1) / 1e6;
    const bool single = kind == "lp" || kind == "hp";
    for (bool upper : {false, true}) {
        const double want = edgeHz(kind, upper) / 1e6;
        const QString name = single ? QStringLiteral("edge_3db") : upper ? "upper_3db" : "lower_3db";
        if (std::isnan(want))
            continue;
        // interpolated in dB between points: well within a step (the analysis' own test bounds it closely)
        VERIFY_NEAR(figureMHz(*f, name), want, 0.1 * stepMHz + 1e-6);
    }
    // every figure a row, none of them empty
    const std::vector<FilterFigure> figures = filterFigures(f->Analysis(), false);
    QCOMPARE(f->twTable->rowCount(), int(figures.size()));
    for (int r = 0; r < f->twTable->rowCount(); ++r)
        QVERIFY(f->twTable->item(r, 1) && !f->twTable->item(r, 1)->text().isEmpty());
    QVERIFY(f->laMessage->isHidden());
    f->btCopy->click();
    const std::vector<double> hz = SweepFrequencies(s);
    QCOMPARE(QApplication::clipboard()->text().toStdString(),
             formatFilterAnalysis(analyseFilter(sweepSpans(s, hz)), false));
}

// A later sweep is read at once, one opened from a file too; a sweep with no
// edge is said, and nothing can be copied of it; a closed window reads nothing.
void TestAnalysisWindows::filterFollowsSweepsAndFiles()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* f = openedByMenu<TFilterWindow>(w, "filterAnalysis1");
    QVERIFY(f);
    QCOMPARE(f->laMessage->text(), QStringLiteral("no sweep yet"));
    QCOMPARE(f->twTable->rowCount(), 0);
    ShowSweep(w, sweepOfKind("lp"));
    QCOMPARE(f->Analysis().kind, FilterKind::LowPass);
    ShowSweep(w, sweepOfKind("bp"));
    QCOMPARE(f->Analysis().kind, FilterKind::BandPass);
    QVERIFY(rowNamed(f->twTable, "edge_3db") < 0 && rowNamed(f->twTable, "centre") >= 0);
    VERIFY_NEAR(figureMHz(*f, "centre"), 0.5 * (edgeHz("bp", false) + edgeHz("bp", true)) / 1e6, 0.003);
    // the fixture's S21 dips in the middle of its band, symmetrically about 7.1 MHz
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath("sweep.csv")));
    QCOMPARE(w->Document->Origin(), TSweepOrigin::File);
    QCOMPARE(f->Analysis().kind, FilterKind::BandStop);
    VERIFY_NEAR(figureMHz(*f, "centre"), 7.1, 1e-6);
    // a 6 dB pad: no edge, said in the window
    ShowSweep(w, ResistiveSweep(kGrid, 50.0));
    QVERIFY(!f->Analysis().found);
    QVERIFY2(f->laMessage->isVisible() && f->laMessage->text().contains("within 3 dB"),
             qPrintable(f->laMessage->text()));
    QCOMPARE(f->twTable->rowCount(), 0);
    QVERIFY(!f->btCopy->isEnabled());
    QVERIFY(f->Text().empty());
    // closed, it keeps what it read until it opens again
    f->close();
    QVERIFY(!w->findChild<QAction*>("filterAnalysis1")->isChecked());
    ShowSweep(w, sweepOfKind("hp"));
    QVERIFY(!f->Analysis().found);
    w->findChild<QAction*>("filterAnalysis1")->trigger();
    QCOMPARE(f->Analysis().kind, FilterKind::HighPass);
    QVERIFY(f->btCopy->isEnabled() && f->laMessage->isHidden());
}

// The kind chosen reads the same sweep again as that kind, stays in the
// settings file and comes back with the next start; auto recognises again.
void TestAnalysisWindows::chosenKindReanalyses()
{
    {
        TVelquorApp app;
        TfrmMain* w = shownWith(app, sweepOfKind("bp"));
        QVERIFY(w);
        auto* f = openedByMenu<TFilterWindow>(w, "filterAnalysis1");
        QVERIFY(f);
        QCOMPARE(f->Analysis().kind, FilterKind::BandPass);
        const int lp = f->cbKind->findText("low-pass (lp)");
        QVERIFY(lp > 0);
        f->cbKind->setCurrentIndex(lp);
        emit f->cbKind->activated(lp);
        QCOMPARE(f->Kind(), std::optional<FilterKind>(FilterKind::LowPass));
        QCOMPARE(f->laKind->text(), QStringLiteral("read as low-pass"));
        // the band-pass read from its peak upwards: its upper skirt is the low-pass edge
        QVERIFY(rowNamed(f->twTable, "lower_3db") < 0);
        VERIFY_NEAR(figureMHz(*f, "edge_3db"), edgeHz("bp", true) / 1e6, 0.003);
        QVERIFY(QString::fromStdString(f->Text()).startsWith("type lp\n"));
        QCOMPARE(ReadIniString("filter analysis", "type", ""), std::string("lp"));
        // a new sweep keeps the kind chosen
        ShowSweep(w, sweepOfKind("hp"));
        QCOMPARE(f->Analysis().kind, FilterKind::LowPass);
        w->close();
    }
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* f = w->findChild<TFilterWindow*>();
    // it was left open: it opens again, on the kind chosen
    QVERIFY(f && f->isVisible());
    QCOMPARE(f->cbKind->currentText(), QStringLiteral("low-pass (lp)"));
    ShowSweep(w, sweepOfKind("bp"));
    QCOMPARE(f->Analysis().kind, FilterKind::LowPass);
    f->cbKind->setCurrentIndex(0);
    emit f->cbKind->activated(0);
    QVERIFY(!f->Kind());
    QCOMPARE(f->Analysis().kind, FilterKind::BandPass);
    QCOMPARE(f->laKind->text(), QStringLiteral("recognised: band-pass"));
    QCOMPARE(ReadIniString("filter analysis", "type", ""), std::string("auto"));
}

// A kind in the settings file that is none is said once, and the kind recognised.
void TestAnalysisWindows::unreadableKindSaid()
{
    QVERIFY(WriteIniString("filter analysis", "type", "notch"));
    TVelquorApp app;
    TfrmMain* w = shownWith(app, sweepOfKind("hp"));
    QVERIFY(w);
    auto* f = openedByMenu<TFilterWindow>(w, "filterAnalysis1");
    QVERIFY(f);
    QVERIFY2(f->laError->isVisible() && f->laError->text().contains("[filter analysis] not readable"),
             qPrintable(f->laError->text()));
    QCOMPARE(f->cbKind->currentIndex(), 0);
    QCOMPARE(f->Analysis().kind, FilterKind::HighPass);
    QCOMPARE(ReadIniString("filter analysis", "type", ""), std::string("notch"));
}

// Neither window opened, neither section is written, whatever is shown.
void TestAnalysisWindows::neverOpenedLeavesNoTrace()
{
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        ShowSweep(app.frmMain, sweepOfKind("bp"));
        ShowSweep(app.frmMain, antennaSweep());
        app.frmMain->close();
    }
    const QByteArray ini = iniBytes();
    QVERIFY(!ini.isEmpty());
    QVERIFY2(!ini.contains("[filter analysis]") && !ini.contains("[resonances]"), ini.constData());
}

// Both dips of the antenna, each where the model's own minimum lies, with its
// VSWR and R+jX there; every later sweep read at once.
void TestAnalysisWindows::bothResonancesListed()
{
    TVelquorApp app;
    TfrmMain* w = shownWith(app, antennaSweep());
    QVERIFY(w);
    auto* r = openedByMenu<TResonanceWindow>(w, "resonances1");
    QVERIFY(r);
    QCOMPARE(r->edThreshold->text(), QStringLiteral("3"));
    QCOMPARE(r->twTable->rowCount(), 2);
    QCOMPARE(r->twTable->columnCount(), 7);
    QCOMPARE(r->twTable->horizontalHeaderItem(1)->text(), QStringLiteral("MHz"));
    const double stepMHz = 250.0 / 1000;
    const std::pair<double, double> windows[] = {{70e6, 140e6}, {150e6, 280e6}};
    for (int k = 0; k < 2; ++k) {
        const double f = networks::vswrMinimum(windows[k].first, windows[k].second);
        QCOMPARE(r->twTable->item(k, 0)->text(), QStringLiteral("R%1").arg(k + 1));
        VERIFY_NEAR(cellNumber(r->twTable, k, 1), f / 1e6, 0.005 * stepMHz);
        VERIFY_NEAR(cellNumber(r->twTable, k, 2), networks::antennaVswr(f), 0.002);
        VERIFY_NEAR(cellNumber(r->twTable, k, 3), networks::antennaZ(f).real(), 0.1);
        VERIFY_NEAR(cellNumber(r->twTable, k, 4), networks::antennaZ(f).imag(), 0.1);
        for (int c : {5, 6})
            QVERIFY(cellNumber(r->twTable, k, c) > 0.0);
    }
    r->btCopy->click();
    QVERIFY(QApplication::clipboard()->text().startsWith("resonance"));
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 3);
    // a sweep that starts past the first dip
    TSweepRecord upper = networks::sweepOf(
        501, 150e6, 300e6, [](double f) { return networks::reflection(networks::antennaZ(f)); },
        [](double) { return Complex(); });
    ShowSweep(w, upper);
    QCOMPARE(r->twTable->rowCount(), 1);
    VERIFY_NEAR(r->Resonances()[0].hz, networks::vswrMinimum(150e6, 280e6), 0.01 * 0.3e6);
    // a sweep of a 6 dB pad and an open: no dip at all
    ShowSweep(w, ResistiveSweep(kGrid, 1e9));
    QCOMPARE(r->twTable->rowCount(), 0);
    QCOMPARE(r->laMessage->text(), QStringLiteral("no resonance below VSWR 3"));
    QVERIFY(!r->btMarker->isEnabled());
}

void TestAnalysisWindows::thresholdTypedOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("stored");   // in [resonances] vswr; empty: nothing written
    QTest::addColumn<bool>("refused");
    // the dips reach VSWR 1.2499 (near 100 MHz) and 1.2001 (near 200 MHz)
    QTest::newRow("between the dips") << "1.22" << 1 << "1.22" << false;
    QTest::newRow("a comma for the point") << "1,22" << 1 << "1.22" << false;
    QTest::newRow("above both") << "2.5" << 2 << "2.5" << false;
    QTest::newRow("below both") << "1.1" << 0 << "1.1" << false;
    QTest::newRow("as it was") << "3" << 2 << "" << false;
    QTest::newRow("not above 1") << "1" << 2 << "" << true;
    QTest::newRow("above 1000") << "1001" << 2 << "" << true;
    QTest::newRow("not a number") << "low" << 2 << "" << true;
    QTest::newRow("nothing") << "" << 2 << "" << true;
}

// A threshold typed lists again at once and stays in the settings file; a
// refused one is said with the rule, and list, field's value and file stay.
void TestAnalysisWindows::thresholdTypedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(int, listed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    TVelquorApp app;
    TfrmMain* w = shownWith(app, antennaSweep());
    QVERIFY(w);
    auto* r = openedByMenu<TResonanceWindow>(w, "resonances1");
    QVERIFY(r);
    r->edThreshold->setText(typed);
    emit r->edThreshold->editingFinished();
    QCOMPARE(r->twTable->rowCount(), listed);
    QCOMPARE(int(r->Resonances().size()), listed);
    QCOMPARE(QString::fromStdString(ReadIniString("resonances", "vswr", "")), stored);
    QCOMPARE(r->laError->isVisible(), refused);
    if (refused) {
        QVERIFY2(r->laError->text().contains("above 1 and at most 1000") && r->laError->text().endsWith("3 kept."),
                 qPrintable(r->laError->text()));
        QCOMPARE(r->Threshold(), 3.0);
        return;
    }
    // on screen in its decimal separator, in the file with a point
    const QString onScreen = QString(stored).replace(QLatin1Char('.'), QChar(LocaleDecimalSeparator()));
    if (listed == 0)
        QCOMPARE(r->laMessage->text(), QStringLiteral("no resonance below VSWR %1").arg(onScreen));
    if (stored.isEmpty())
        return;
    QCOMPARE(r->edThreshold->text(), onScreen);
    // the next start lists below it
    w->close();
    TVelquorApp again;
    QVERIFY(shownWith(again, antennaSweep()));
    auto* next = again.frmMain->findChild<TResonanceWindow*>();
    QVERIFY(next && next->isVisible());
    QCOMPARE(next->edThreshold->text(), onScreen);
    QCOMPARE(next->twTable->rowCount(), listed);
}

// A double click on a resonance (or "marker here" on the one chosen) puts the
// next free marker on the point nearest it; with all eight in use it is said.
void TestAnalysisWindows::markerAtResonance()
{
    TVelquorApp app;
    TfrmMain* w = shownWith(app, antennaSweep());
    QVERIFY(w);
    auto* r = openedByMenu<TResonanceWindow>(w, "resonances1");
    QVERIFY(r);
    QVERIFY(QTest::qWaitForWindowExposed(r));
    TMarkers& markers = w->Document->Markers();
    QVERIFY(!markers.Any());
    const QRect second = r->twTable->visualItemRect(r->twTable->item(1, 0));
    // as the window system sends a double click: a click, then the second press as a double click
    QTest::mouseClick(r->twTable->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(!markers.Any());
    QTest::mouseDClick(r->twTable->viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(markers.Used(0));
    const double step = 250e6 / 1000;
    QVERIFY2(std::fabs(markers.PointHz(0) - r->Resonances()[1].hz) <= step / 2,
             qPrintable(QString::number(markers.PointHz(0))));
    r->twTable->setCurrentCell(0, 0);
    r->btMarker->click();
    QVERIFY(markers.Used(1));
    QVERIFY(std::fabs(markers.PointHz(1) - r->Resonances()[0].hz) <= step / 2);
    for (int m = 2; m < TMarkers::kCount; ++m)
        QVERIFY(markers.Place(100e6 + 1e6 * m) == m);
    r->btMarker->click();
    QVERIFY2(r->laError->isVisible() && r->laError->text().contains("all 8 markers are in use"),
             qPrintable(r->laError->text()));
    markers.Remove(5);
    r->btMarker->click();
    QVERIFY(markers.Used(5) && r->laError->isHidden());
    QVERIFY(std::fabs(markers.PointHz(5) - r->Resonances()[0].hz) <= step / 2);
}

// The view menu's entries, named as velquor --help names them (with "..." for "…").
void TestAnalysisWindows::menuAndHelpNameBoth()
{
    QProcess velquor;
    velquor.start(QStringLiteral(VELQUOR_BIN_DIR "/app/velquor"), {QStringLiteral("--help")});
    QVERIFY(velquor.waitForFinished(30000));
    QCOMPARE(velquor.exitCode(), 0);
    const QString help = QString::fromUtf8(velquor.readAllStandardOutput());
    TVelquorApp app;
    for (const char* name : {"filterAnalysis1", "resonances1"}) {
        auto* entry = app.frmMain->findChild<QAction*>(QLatin1String(name));
        QVERIFY(entry && app.frmMain->view1->actions().contains(entry));
        const QString said = QStringLiteral("\n  ") + entry->text().replace(QStringLiteral("…"), QStringLiteral("..."))
                             + ' ';
        QVERIFY2(help.contains(said), qPrintable(said));
    }
}

QTEST_MAIN(TestAnalysisWindows)
#include "test_analysiswindows.moc"
