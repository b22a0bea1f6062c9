// Limit lines in the real window, offscreen: the limits window's sets through
// the real settings file, the verdict of each sweep in the status bar, the
// lines on the pane that shows their quantity, and automatic mode stopped by a
// failed sweep of the built-in simulated analyser.
#include "app/limitlines.h"
#include "app/limitwindow.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "plots/panelimits.h"
#include "plots/xybase.h"
#include "session/limitsets.h"
#include "session/references.h"
#include "session/sweepdocument.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestLimitLines : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unusedLeavesWindowAndFileAlone();
    void setsThroughTheSettingsFile();
    void badRowAndBadFileChangeNothing();
    void tableInTheScreensSeparator();
    void handEditedSetLeftOut();
    void unsavedSetInUseComesBack();
    void fileExportedReadsBack();
    void verdictAfterASweep_data();
    void verdictAfterASweep();
    void verdictOfAnOpenedFile();
    void linesOnTheirPane_data();
    void linesOnTheirPane();
    void oneFrequencyLimitShows();
    void failedSweepStopsAutomatic();

private:
    void start();
    TfrmMain* window() const { return m_app->frmMain; }
    TLimitLines& lines() const { return *window()->findChild<TLimitLines*>(QStringLiteral("limitLines")); }
    // The window opened from the view menu, as the user opens it.
    TfrmLimits& limitsWindow() const;
    // The set in use from rules, as the window's import takes a file.
    void use(const QByteArray& rules);
    QByteArray iniText() const;
    // Pixels of the limit lines' colour in the pane's picture.
    int limitPixels(int pane) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    QStringList m_errors;
};

void TestLimitLines::init()
{
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
    m_errors.clear();
}

void TestLimitLines::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestLimitLines::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = window();
    w->ExecuteMessage = [this](const QString& text, DlgKind, std::uint32_t) {
        m_errors << text;
        return DlgResult::Cancel;
    };
    QVERIFY(windowrig::ShowWindow(w));
}

TfrmLimits& TestLimitLines::limitsWindow() const
{
    window()->findChild<QAction*>(QStringLiteral("limitLines1"))->trigger();
    TfrmLimits* f = window()->findChild<TfrmLimits*>(QStringLiteral("frmLimits"));
    f->ShowError = [this](const QString& text) { const_cast<TestLimitLines*>(this)->m_errors << text; };
    return *f;
}

void TestLimitLines::use(const QByteArray& rules)
{
    const QString file = m_dir->filePath(QStringLiteral("in use.limits"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(rules);
    out.close();
    TfrmLimits& f = limitsWindow();
    f.ExecuteDialog = [file](QFileDialog*) { return file; };
    f.btImport->click();
    f.cbCheck->setChecked(true);
}

QByteArray TestLimitLines::iniText() const
{
    QFile ini(QString::fromStdString(IniFileName()));
    return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
}

int TestLimitLines::limitPixels(int pane) const
{
    const QImage image = window()->frmXYBase->PaneImage(pane).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == kLimitLineColor ? 1 : 0;
    return n;
}

void TestLimitLines::unusedLeavesWindowAndFileAlone()
{
    start();
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 100.0));
    const QByteArray before = iniText();
    // looked at and closed again, with a row typed but never checked
    TfrmLimits& f = limitsWindow();
    f.btAdd->click();
    QCOMPARE(f.twLimits->rowCount(), 1);
    f.close();
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 100.0));
    QCOMPARE(iniText(), before);
    QVERIFY(!iniText().contains("[limits]"));
    QVERIFY(lines().laLimits->isHidden());
    QCOMPARE(lines().Verdict(), QString());
    for (int pane : {1, 2}) {
        QVERIFY(window()->frmXYBase->State().LimitLines[size_t(pane - 1)].empty());
        QCOMPARE(limitPixels(pane), 0);
    }
    QCOMPARE(m_errors, QStringList());
}

void TestLimitLines::setsThroughTheSettingsFile()
{
    start();
    TfrmLimits& f = limitsWindow();
    // typed in the table: a flat VSWR, then an S21 floor sloped from -3 to -10 dB
    f.btAdd->click();
    f.twLimits->item(0, 2)->setText(QStringLiteral("1,8"));
    f.twLimits->item(0, 4)->setText(QStringLiteral("144"));
    f.twLimits->item(0, 5)->setText(QStringLiteral("146"));
    f.btAdd->click();
    qobject_cast<QComboBox*>(f.twLimits->cellWidget(1, 0))->setCurrentText(QStringLiteral("S21 dB"));
    qobject_cast<QComboBox*>(f.twLimits->cellWidget(1, 1))->setCurrentText(QStringLiteral(">="));
    f.twLimits->item(1, 2)->setText(QStringLiteral("-3"));
    f.twLimits->item(1, 3)->setText(QStringLiteral("-10"));
    f.twLimits->item(1, 4)->setText(QStringLiteral("100M"));
    f.twLimits->item(1, 5)->setText(QStringLiteral("0.2G"));
    QCOMPARE(f.laProblem->text(), QString());
    f.cbSet->setEditText(QStringLiteral("2 m antenna"));
    f.btSave->click();
    f.cbBeep->setChecked(true);
    // a second set, the one in use at the end
    f.btRemove->click();
    f.cbSet->setEditText(QStringLiteral("filter"));
    f.btSave->click();
    f.cbCheck->setChecked(true);
    f.cbStop->setChecked(true);
    QCOMPARE(m_errors, QStringList());
    const LimitSet inUse = lines().Sets().Current();
    QCOMPARE(inUse.name, std::string("filter"));
    QCOMPARE(inUse.limits.size(), size_t(1));
    QCOMPARE(limitRule(inUse.limits[0]), std::string("vswr<1.8@144-146"));
    const QByteArray ini = iniText();
    QVERIFY2(ini.contains("[limits]\ncount=2\ncheck=1\nset=filter\ninuse=vswr<1.8@144-146\nbeep=1\nstop=1\n"
                          "name1=2 m antenna\n"
                          "rules1=vswr<1.8@144-146; s21>=-3..-10@100-200\nname2=filter\nrules2=vswr<1.8@144-146\n"),
             ini.constData());

    // the next start has them all back, the last set in use
    m_app.reset();
    start();
    TLimitSets& sets = lines().Sets();
    QCOMPARE(sets.SavedNames(), (QStringList{"2 m antenna", "filter"}));
    QVERIFY(sets.Current() == inUse);
    QVERIFY(sets.InUse() && sets.BeepOnFail() && sets.StopOnFail());
    TfrmLimits& again = limitsWindow();
    QCOMPARE(again.twLimits->rowCount(), 1);
    QCOMPARE(again.cbSet->currentText(), QStringLiteral("filter"));
    // chosen by name, the other comes back as typed; deleted, it is gone from the file
    again.cbSet->setCurrentIndex(0);
    emit again.cbSet->activated(0);
    QCOMPARE(again.twLimits->rowCount(), 2);
    QCOMPARE(again.twLimits->item(1, 3)->text(), QStringLiteral("-10"));
    QCOMPARE(limitRule(sets.Current().limits[1]), std::string("s21>=-3..-10@100-200"));
    again.btDelete->click();
    QCOMPARE(sets.SavedNames(), QStringList{"filter"});
    QVERIFY2(iniText().contains("[limits]\ncount=1\ncheck=1\nset=2 m antenna\n"), iniText().constData());
    QVERIFY(!iniText().contains("name1=2 m antenna"));
    // no saved set keeps its rules; the table still shows them, and checks them as the set in use
    QVERIFY2(iniText().contains("name2=\nrules2=\n"), iniText().constData());
    QCOMPARE(iniText().count("s21>=-3..-10"), 1);
    QVERIFY2(iniText().contains("\ninuse=vswr<1.8@144-146; s21>=-3..-10@100-200\n"), iniText().constData());
}

void TestLimitLines::badRowAndBadFileChangeNothing()
{
    start();
    use("vswr<2@144-146\n");
    const LimitSet before = lines().Sets().Current();
    TfrmLimits& f = limitsWindow();
    f.twLimits->item(0, 4)->setText(QStringLiteral("147"));
    QCOMPARE(f.laProblem->text(), QStringLiteral("row 1: limit \"vswr<2@147-146\": the band starts above its end"));
    QVERIFY(lines().Sets().Current() == before);
    // a file with a bad line is refused with its number; the table stays as typed
    const QString bad = m_dir->filePath(QStringLiteral("bad.limits"));
    QFile out(bad);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("# two\nrl>10@144-146\ns21>-3..@1-2\n");
    out.close();
    f.ExecuteDialog = [bad](QFileDialog*) { return bad; };
    f.btImport->click();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(bad + ": line 3: limit \"s21>-3..@1-2\""), qPrintable(m_errors[0]));
    QVERIFY(lines().Sets().Current() == before);
    QCOMPARE(f.twLimits->item(0, 4)->text(), QStringLiteral("147"));
    // saving needs a name and a limit
    f.cbSet->setEditText(QString());
    f.btSave->click();
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(lines().Sets().Saved().empty());
}

// The table's numbers in the screen's decimal separator, as the frequency fields show
// theirs; a row edited next to them leaves them as they were.
void TestLimitLines::tableInTheScreensSeparator()
{
    start();
    use("vswr<1.85@144.5-146.25\ns21>-3.5..-10@100-200.5\n");
    const LimitSet before = lines().Sets().Current();
    TfrmLimits& f = limitsWindow();
    const QChar sep(LocaleDecimalSeparator());
    const auto screen = [sep](const char* text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), sep); };
    const QStringList row0{f.twLimits->item(0, 2)->text(), f.twLimits->item(0, 4)->text(),
                           f.twLimits->item(0, 5)->text()};
    QCOMPARE(row0, (QStringList{screen("1.85"), screen("144.5"), screen("146.25")}));
    const QStringList row1{f.twLimits->item(1, 2)->text(), f.twLimits->item(1, 3)->text(),
                           f.twLimits->item(1, 5)->text()};
    QCOMPARE(row1, (QStringList{screen("-3.5"), QStringLiteral("-10"), screen("200.5")}));
    f.twLimits->item(1, 3)->setText(screen("-12.5"));
    QCOMPARE(f.laProblem->text(), QString());
    const LimitSet& after = lines().Sets().Current();
    QCOMPARE(after.limits.size(), size_t(2));
    QVERIFY(after.limits[0] == before.limits[0]);
    QCOMPARE(limitRule(after.limits[1]), std::string("s21>-3.5..-12.5@100-200.5"));
}

void TestLimitLines::handEditedSetLeftOut()
{
    QFile ini(QString::fromStdString(IniFileName()));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[limits]\ncount=3\ncheck=1\nset=good\nname1=good\nrules1=vswr<2@144-146; rl>10@144-146\n"
        "name2=broken\nrules2=rl>10@144-146; vswr<@1-2\nname3=\nrules3=vswr<2@1-2\n");
    ini.close();
    start();
    TLimitSets& sets = lines().Sets();
    QCOMPARE(sets.SavedNames(), QStringList{"good"});
    QCOMPARE(sets.Current().limits.size(), size_t(2));
    QVERIFY(sets.InUse());
    const QString said = window()->StatusText(1);
    QVERIFY2(said.startsWith("limit set not readable: broken: line 2: limit \"vswr<@1-2\""), qPrintable(said));
    QVERIFY2(said.endsWith("; name3 is empty"), qPrintable(said));
    // the good one is checked from the first sweep on
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 50.0));
    QVERIFY2(lines().Verdict().startsWith("PASS: "), qPrintable(lines().Verdict()));
}

// A set imported (or typed) and checked without a name to save it by is
// checked again at the next start; a hand-broken one is said, and none checked.
void TestLimitLines::unsavedSetInUseComesBack()
{
    start();
    use("vswr<1.5@144-146\ns21>-3..-10@100-200\n");
    const LimitSet inUse = lines().Sets().Current();
    QVERIFY(lines().Sets().Saved().empty());
    m_app.reset();
    start();
    QVERIFY(lines().Sets().InUse());
    QVERIFY(lines().Sets().Current() == inUse);
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 100.0));
    QVERIFY2(lines().Verdict().startsWith("FAIL: "), qPrintable(lines().Verdict()));

    m_app.reset();
    QByteArray text = iniText();
    text.replace("inuse=vswr<1.5@144-146", "inuse=vswr<@144-146");
    QFile ini(QString::fromStdString(IniFileName()));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    start();
    QVERIFY(!lines().Sets().InUse());
    const QString said = window()->StatusText(1);
    QVERIFY2(said.startsWith("limit set not readable: the set in use: line 1: limit \"vswr<@144-146\""),
             qPrintable(said));
}

void TestLimitLines::fileExportedReadsBack()
{
    start();
    use("vswr<1.5..2.5@144-146 # sloped\ngd<12.5@100-200\n");
    TfrmLimits& f = limitsWindow();
    QCOMPARE(f.cbSet->currentText(), QStringLiteral("in use"));
    const QString file = m_dir->filePath(QStringLiteral("out.limits"));
    f.ExecuteDialog = [file](QFileDialog*) { return file; };
    f.btExport->click();
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    QCOMPARE(text, QByteArray("# Velquor limit set: in use\nvswr<1.5..2.5@144-146\ngd<12.5@100-200\n"));
    std::vector<Limit> back;
    QVERIFY(parseLimitLines(text.toStdString(), back));
    QVERIFY(back == lines().Sets().Current().limits);
}

void TestLimitLines::verdictAfterASweep_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<double>("ohms");   // S11 at every point; S21 a 6 dB pad
    QTest::addColumn<QString>("verdict");
    // the grid: 144, 144.3, 144.9, 145.2 and 146 MHz
    QTest::newRow("pass") << QByteArray("vswr<2.5@144-146") << 100.0 << "PASS: VSWR 2.000 at 144.000000 MHz (< 2.500)";
    QTest::newRow("fail") << QByteArray("vswr<1.5@144-146") << 100.0 << "FAIL: VSWR 2.000 at 144.000000 MHz (< 1.500)";
    QTest::newRow("matched passes") << QByteArray("vswr<1.5@144-146") << 50.0
                                    << "PASS: VSWR 1.000 at 144.000000 MHz (< 1.500)";
    QTest::newRow("s21 floor, one of two")
        << QByteArray("rl>9@144-146\ns21>-3@144.3-145.2") << 100.0
        << "FAIL: S21 -6.02 dB at 144.300000 MHz (> -3.00 dB); failed: 1 of 2 limits";
    QTest::newRow("band beyond the sweep") << QByteArray("rl>9@144-150") << 100.0
                                           << "FAIL: RL > 9 dB at 144-150 MHz not checked: the sweep covers 144-146 "
                                              "MHz, not all of the band 144-150 MHz";
}

void TestLimitLines::verdictAfterASweep()
{
    QFETCH(QByteArray, rules);
    QFETCH(double, ohms);
    QFETCH(QString, verdict);
    // on screen in its decimal separator
    verdict.replace(QLatin1Char('.'), QChar(LocaleDecimalSeparator()));
    start();
    int beeps = 0;
    lines().Beep = [&beeps] { ++beeps; };
    use(rules);
    limitsWindow().cbBeep->setChecked(true);
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, ohms));
    QCOMPARE(lines().Verdict(), verdict);
    QVERIFY(lines().laLimits->isVisible());
    QCOMPARE(beeps, verdict.startsWith("FAIL") ? 1 : 0);
    // a change of the set is checked again at once, but only a sweep beeps
    lines().Sets().SetChecking(false);
    QCOMPARE(lines().Verdict(), QString());
    lines().Sets().SetChecking(true);
    QCOMPARE(lines().Verdict(), verdict);
    QCOMPARE(beeps, verdict.startsWith("FAIL") ? 1 : 0);
}

void TestLimitLines::verdictOfAnOpenedFile()
{
    start();
    use("vswr<1.01@144-146\n");
    QVERIFY(windowrig::OpenFixture(window(), "golden_gentle.csv", m_dir->filePath(QStringLiteral("open.csv"))));
    QCOMPARE(window()->Document->Origin(), TSweepOrigin::File);
    const TSweepRecord& shown = window()->Document->Shown();
    const std::vector<double> hz = SweepFrequencies(shown);
    std::vector<Limit> limits;
    QVERIFY(parseLimitLines("vswr<1.01@144-146", limits));
    // the window says what the set says of the file's sweep
    QCOMPARE(lines().Verdict(),
             QString::fromStdString(limitSetSummary(limits, checkLimitSet(limits, sweepSpans(shown, hz))))
                 .replace(QLatin1Char('.'), QChar(LocaleDecimalSeparator())));
    QVERIFY(!lines().Verdict().isEmpty());
}

void TestLimitLines::linesOnTheirPane_data()
{
    QTest::addColumn<QString>("s11");   // the panes' quantities, as the view menu names them
    QTest::addColumn<QString>("s21");
    QTest::addColumn<QStringList>("pane1");   // the limits drawn, by their text
    QTest::addColumn<QStringList>("pane2");
    const QString vswr = "VSWR < 2 at 144-146 MHz", s11 = "S11 < -10 dB at 144-146 MHz",
                  s21 = "S21 > -3..-10 dB at 144.3-145.2 MHz", gd = "GD < 0 ns at 144-146 MHz";
    QTest::newRow("usual panes: the dB limits") << "s11db"
                                                << "s21db" << QStringList{s11} << QStringList{s21};
    QTest::newRow("VSWR and group delay") << "s11vswr"
                                          << "s21groupdelay" << QStringList{vswr} << QStringList{gd};
    QTest::newRow("quantities no limit has") << "s11impedance"
                                             << "s21linear" << QStringList{} << QStringList{};
}

void TestLimitLines::linesOnTheirPane()
{
    QFETCH(QString, s11);
    QFETCH(QString, s21);
    QFETCH(QStringList, pane1);
    QFETCH(QStringList, pane2);
    start();
    use("vswr<2@144-146\ns11<-10@144-146\ns21>-3..-10@144.3-145.2\ngd<0@144-146\n");
    for (const QString& entry : {s11, s21})
        window()->findChild<QAction*>(entry)->trigger();
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 100.0));
    const TPlotState& state = window()->frmXYBase->State();
    for (int pane : {1, 2}) {
        QStringList drawn;
        for (const TPlotTrace& t : state.LimitLines[size_t(pane - 1)])
            drawn << t.name;
        QCOMPARE(drawn, pane == 1 ? pane1 : pane2);
        // in the picture too, and nowhere else
        const int pixels = limitPixels(pane);
        QVERIFY2(drawn.isEmpty() ? pixels == 0 : pixels > 50, qPrintable(QString::number(pixels)));
    }
    // the sloped one runs from its first value at its start to its last at its end
    for (const TPlotTrace& t : state.LimitLines[1])
        if (t.name == s21) {
            QCOMPARE(t.freqMHz.front(), 144.3);
            QCOMPARE(t.freqMHz.back(), 145.2);
            QCOMPARE(t.mag.front(), -3.0f);
            QCOMPARE(t.mag.back(), -10.0f);
        }
    // the sweep minus a reference has the difference's axes: no line
    TReferences& refs = window()->Document->References();
    QString error;
    QVERIFY2(refs.Store(window()->Document->Sweep(), &error), qPrintable(error));
    refs.SetDifferenceFrom(0);
    for (int pane : {1, 2})
        QVERIFY(state.LimitLines[size_t(pane - 1)].empty());
    refs.SetDifferenceFrom(-1);
    QCOMPARE(int(state.LimitLines[0].size()), int(pane1.size()));
    // no set checked: no line
    lines().Sets().SetChecking(false);
    for (int pane : {1, 2}) {
        QVERIFY(state.LimitLines[size_t(pane - 1)].empty());
        QCOMPARE(limitPixels(pane), 0);
    }
}

// A limit at one frequency has a band of no width: drawn as a short stroke there.
void TestLimitLines::oneFrequencyLimitShows()
{
    start();
    use("vswr<3@145-145\n");
    window()->findChild<QAction*>(QStringLiteral("s11vswr"))->trigger();
    windowrig::ShowSweep(window(), windowrig::ResistiveSweep(windowrig::kGrid, 100.0));
    QCOMPARE(window()->frmXYBase->State().LimitLines[0].size(), size_t(1));
    const int pixels = limitPixels(1);
    QVERIFY2(pixels >= 8, qPrintable(QString::number(pixels)));
    QVERIFY2(lines().Verdict().startsWith("PASS: "), qPrintable(lines().Verdict()));
}

void TestLimitLines::failedSweepStopsAutomatic()
{
    start();
    TfrmMain* w = window();
    w->findChild<QAction*>(QStringLiteral("simulatedAnalyser1"))->trigger();
    QTRY_VERIFY(w->Device->IsOpen());
    QSignalSpy plotted(w->Controls, &TMeasurementControl::plotRequested);
    w->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 1);
    const TSweepRecord& sweep = w->Document->Sweep();
    const QByteArray band = QByteArray::number(SweepPointHz(sweep, 0), 'f', 0) + "Hz-"
                            + QByteArray::number(SweepPointHz(sweep, sweep.Points() - 1), 'f', 0) + "Hz";
    w->Controls->SetPause(0);
    int beeps = 0;
    lines().Beep = [&beeps] { ++beeps; };

    // passing sweeps go on
    use("vswr<1e6@" + band + "\n");
    limitsWindow().cbStop->setChecked(true);
    plotted.clear();
    w->btStartAuto->click();
    QTRY_VERIFY(plotted.count() >= 3);
    QVERIFY(w->Controls->AutoMode());
    QVERIFY(lines().Verdict().startsWith("PASS: VSWR"));
    w->btStopAuto->click();
    QTRY_VERIFY(!w->Device->CycleRunning());

    // the first failed sweep stops them as the stop button does, and beeps once
    use("vswr<1.0001@" + band + "\n");
    limitsWindow().cbBeep->setChecked(true);
    QVERIFY(!w->Controls->AutoMode());
    w->btStartAuto->click();
    QVERIFY(w->Controls->AutoMode());
    QTRY_VERIFY(!w->Controls->AutoMode());
    QVERIFY2(lines().Verdict().startsWith("FAIL: VSWR"), qPrintable(lines().Verdict()));
    QCOMPARE(beeps, 1);
    QVERIFY(w->btStartAuto->isEnabled() && !w->btStopAuto->isEnabled());
    QCOMPARE(m_errors, QStringList());
}

QTEST_MAIN(TestLimitLines)
#include "test_limitlines.moc"
