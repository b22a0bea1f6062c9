// Centre and span, band presets and any point count: the whole program
// offscreen on the in-process simulated analyser, over a real settings file.
#include "app/mainwindow.h"
#include "app/sweepoptions.h"
#include "app/sweepsetup.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "session/sweepdocument.h"
#include "smith/smithchart.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the whole program as a user would, through menu entries, typed keys and button clicks,
// and reads the outcome back from the device's range and points, the swept record and the text of
// the settings file. init gives each test its own temporary program path, so a test sees only
// settings it wrote itself. start has to run before w, setup, entry or band, which all reach
// through the application it makes. Refusals reported through ShowError collect in m_errors, and
// the tests compare that list. Two tests drop the application and call start again over the same
// directory to see what was kept.
class TestSweepSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void centreAndSpanSetTheAnalysersRange();
    void rangeTheAnalyserCannotSweepChangesNothing();
    void bandsOfTheRegionChosen();
    void ownRangesKeptAndRemoved();
    void otherPointCount_data();
    void otherPointCount();

private:
    void start(const char* analyser);
    void fetch();
    QByteArray ini() const;
    TfrmMain* w() const { return m_app->frmMain; }
    TSweepSetup& setup() const { return *w()->findChild<TSweepSetup*>(); }
    QAction* entry(const QString& name) const { return w()->findChild<QAction*>(name); }
    // The menu's entries follow the settings, so its aboutToShow is emitted by hand to bring them
    // up to date without opening it. A null result means the menu does not offer that entry, which
    // several tests check for.
    QAction* band(const QString& name) const
    {
        emit setup().bandsMenu->aboutToShow();
        return entry(name);
    }

    // Declared before m_app so that, destroyed in reverse order, the directory outlasts the
    // application using it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    // Runs on through a restart within one test; only init empties it, as Qt Test uses one object
    // for all test functions.
    QStringList m_errors;
};

void TestSweepSetup::init()
{
    // The negative lookahead matches any warning that does not begin with one of the three listed
    // platform notes, so every other warning fails the test.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to come before the application is made, so that it reads and writes its settings in the
    // temporary directory.
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
    m_errors.clear();
}

void TestSweepSetup::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

// analyser: simulatedAnalyser1 (the classic one) or simulatedH4 (NanoVNA-H 4, up to 2 GHz)
void TestSweepSetup::start(const char* analyser)
{
    // The new application is built before the assignment would destroy an old one, so a test that
    // restarts resets m_app first; otherwise two would exist at once.
    m_app = std::make_unique<TVelquorApp>();
    // Answers each message with Cancel, so that no dialog waits for a user.
    w()->ExecuteMessage = [](const QString&, DlgKind, std::uint32_t) { return DlgResult::Cancel; };
    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    // Set before the analyser is chosen, so that an error while connecting is collected too.
    setup().ShowError = [this](const QString& text) { m_errors << text; };
    entry(QString::fromLatin1(analyser))->trigger();
    QTRY_VERIFY(w()->Device->IsOpen());
    // detected as on connecting: the firmware decides the point counts
    QTRY_VERIFY(w()->Device->Firmware().known || QString::fromLatin1(analyser) == "simulatedAnalyser1");
    QTRY_VERIFY(!w()->Device->Busy());
}

void TestSweepSetup::fetch()
{
    // The spy is in place before the click, so a plot that comes at once is counted as well.
    QSignalSpy plotted(w()->Controls, &TMeasurementControl::plotRequested);
    w()->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 1);
}

// Gives an empty array when the file cannot be opened, so a check that some text is absent also
// holds before any settings were written.
QByteArray TestSweepSetup::ini() const
{
    QFile f(QString::fromStdString(IniFileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSweepSetup::centreAndSpanSetTheAnalysersRange()
{
    start("simulatedH4");
    entry("centreSpan1")->trigger();
    TCentreSpanWindow* cs = setup().CentreSpanWindow();
    QVERIFY(cs->isVisible());
    // typed with the other separator than the screen's: the key filter's rule
    const char other = LocaleDecimalSeparator() == '.' ? ',' : '.';
    // Cleared first, because typed keys are added to what the field already holds.
    cs->edCentre->clear();
    QTest::keyClicks(cs->edCentre, QStringLiteral("145"));
    cs->edSpan->clear();
    QTest::keyClicks(cs->edSpan, QStringLiteral("0") + QChar(other) + QStringLiteral("000201"));
    QCOMPARE(cs->laProblem->text(), QString());
    const auto mhz = [](const char* text) {
        return QString::fromLatin1(text).replace('.', QChar(LocaleDecimalSeparator()));
    };
    // The span of 0.000201 MHz is 201 Hz, which does not halve evenly: 100 Hz go below 145 MHz and
    // 101 Hz above it.
    QCOMPARE(cs->edStart->text(), mhz("144.999900"));
    QCOMPARE(cs->edStop->text(), mhz("145.000101"));
    QTest::mouseClick(cs->btSet, Qt::LeftButton);
    QTRY_COMPARE(w()->Device->RangeStopHz(), 145000101.0);
    QCOMPARE(w()->Device->RangeStartHz(), 144999900.0);
    // the fields show the range as the program fills them, and "send" again sends the same hertz
    QCOMPARE(w()->edStartF->text(), FrequencyFieldText(144999900.0f, LocaleDecimalSeparator()));
    QCOMPARE(w()->edStopF->text(), FrequencyFieldText(145000101.0f, LocaleDecimalSeparator()));
    fetch();
    QCOMPARE(w()->Document->Sweep().StartHz, std::uint64_t(144999900));
    QCOMPARE(w()->Document->Sweep().StopHz, std::uint64_t(145000101));
    // Sends the range again from the untouched fields; the sweep after it must still have the
    // exact hertz, not the rounded ones.
    QTest::mouseClick(w()->btSetFrq, Qt::LeftButton);
    fetch();
    QCOMPARE(w()->Document->Sweep().StartHz, std::uint64_t(144999900));
    QCOMPARE(w()->Document->Sweep().StopHz, std::uint64_t(145000101));

    // start and stop typed set centre and span; the odd hertz lies above the centre
    cs->edStart->clear();
    QTest::keyClicks(cs->edStart, QStringLiteral("10"));
    cs->edStop->clear();
    QTest::keyClicks(cs->edStop, QStringLiteral("11") + QChar(other) + QStringLiteral("000001"));
    // From 10000000 to 11000001 Hz the span is 1000001 Hz, with 500000 Hz below the centre and
    // 500001 above.
    QCOMPARE(cs->edCentre->text(), mhz("10.500000"));
    QCOMPARE(cs->edSpan->text(), mhz("1.000001"));
    QTest::mouseClick(cs->btSet, Qt::LeftButton);
    QTRY_COMPARE(w()->Device->RangeStopHz(), 11000001.0);
    QCOMPARE(w()->Device->RangeStartHz(), 10000000.0);
    QCOMPARE(m_errors, QStringList());
}

void TestSweepSetup::rangeTheAnalyserCannotSweepChangesNothing()
{
    start("simulatedH4");
    const double before[2] = {w()->Device->RangeStartHz(), w()->Device->RangeStopHz()};
    const QString fields[2] = {w()->edStartF->text(), w()->edStopF->text()};
    entry("centreSpan1")->trigger();
    TCentreSpanWindow* cs = setup().CentreSpanWindow();
    // In turn: 2500 with a span of 100 stops at 2550 MHz, past the 2000 limit; 1 with 3 would
    // start at -0.5 MHz; x is no number; and 0.00005 MHz is 50 Hz, too few for 101 points.
    const struct {
        const char* centre;
        const char* span;
        const char* problem;
    } cases[] = {
        {"2500", "100", "is above this analyser's highest frequency, 2000.000 MHz: nothing sent"},
        {"1", "3", "would start below 0 Hz"},
        {"x", "1", "x is not a frequency in MHz"},
        {"100", "0.00005", "fewer hertz than the 101 points: nothing sent"},
    };
    for (const auto& c : cases) {
        cs->edCentre->clear();
        QTest::keyClicks(cs->edCentre, QString::fromLatin1(c.centre));
        cs->edSpan->clear();
        QTest::keyClicks(cs->edSpan, QString::fromLatin1(c.span));
        QTest::mouseClick(cs->btSet, Qt::LeftButton);
        QVERIFY2(cs->laProblem->text().contains(QString::fromLatin1(c.problem)), qPrintable(cs->laProblem->text()));
        // Lets anything the click may have queued run first, so that an unchanged range is not
        // merely one not yet changed.
        QCoreApplication::processEvents();
        QCOMPARE(w()->Device->RangeStartHz(), before[0]);
        QCOMPARE(w()->Device->RangeStopHz(), before[1]);
        QCOMPARE(w()->edStartF->text(), fields[0]);
        QCOMPARE(w()->edStopF->text(), fields[1]);
    }
    // a band beyond it is refused with the same reason
    band("band_ism2400")->trigger();
    // Exactly one error also shows that the four typed cases reported only in the window's own
    // problem label.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.front().startsWith("ism2400: the stop 2500.000 MHz is above"), qPrintable(m_errors.front()));
    QCOMPARE(w()->Device->RangeStopHz(), before[1]);
}

void TestSweepSetup::bandsOfTheRegionChosen()
{
    start("simulatedAnalyser1");
    QVERIFY(band("band_4m"));
    QVERIFY(entry("region1")->isChecked());
    // Region 1 is in force without being stored; the section appears only once a region is chosen.
    QVERIFY(!ini().contains("[bands]"));
    entry("region2")->trigger();
    QVERIFY2(ini().contains("[bands]\nregion=2\n"), ini().constData());
    QVERIFY(!band("band_4m"));
    QVERIFY(entry("region2")->isChecked());
    band("band_40m")->trigger();
    QTRY_COMPARE(w()->Device->RangeStopHz(), 7300000.0);
    QCOMPARE(w()->Device->RangeStartHz(), 7000000.0);
    fetch();
    QCOMPARE(w()->Document->Sweep().StartHz, std::uint64_t(7000000));
    QCOMPARE(w()->Document->Sweep().StopHz, std::uint64_t(7300000));
    band("band_ism868")->trigger();
    QTRY_COMPARE(w()->Device->RangeStopHz(), 870000000.0);
    // A built-in band sets the range and leaves the point count alone, unlike a kept range.
    QCOMPARE(w()->Device->Points(), 101);

    // the region is the settings file's at the next start
    m_app.reset();
    start("simulatedAnalyser1");
    QVERIFY(!band("band_4m"));
    QVERIFY(entry("region2")->isChecked());
    QCOMPARE(m_errors, QStringList());
}

void TestSweepSetup::ownRangesKeptAndRemoved()
{
    start("simulatedH4");
    band("band_2m")->trigger();
    QTRY_COMPARE(w()->Device->RangeStopHz(), 146000000.0);
    // Each keepRange takes one name: the space in the first, the built-in 20m and the second
    // dipole are refused, the first dipole is kept, and yagi is left for the later call.
    QStringList names{"bad name", "20m", "dipole", "dipole", "yagi"};
    setup().AskName = [&names] { return names.takeFirst(); };
    w()->SweepOptions->SetPoints(201);
    for (int i = 0; i < 4; ++i)
        band("keepRange")->trigger();
    QCOMPARE(m_errors.size(), 3);
    QVERIFY2(m_errors[0].contains("only letters, digits"), qPrintable(m_errors[0]));
    QVERIFY2(m_errors[1].contains("20m is a built-in band"), qPrintable(m_errors[1]));
    QVERIFY2(m_errors[2].contains("dipole is kept already"), qPrintable(m_errors[2]));
    // A kept line holds the name, start and stop in hertz, and the points in force when it was
    // kept, here the 201 set just before.
    QVERIFY2(ini().contains("user1=dipole 144000000 146000000 201\n"), ini().constData());
    band("band_70cm")->trigger();
    QTRY_COMPARE(w()->Device->RangeStopHz(), 440000000.0);
    w()->SweepOptions->SetPoints(101);
    band("keepRange")->trigger();
    QVERIFY2(ini().contains("user2=yagi 430000000 440000000 101\n"), ini().constData());

    // a kept range sets its points with its range
    QVERIFY(band("own_dipole"));
    band("own_dipole")->trigger();
    QTRY_COMPARE(w()->Device->RangeStopHz(), 146000000.0);
    // The count was 101 just before, so 201 can only come from the kept range.
    QCOMPARE(w()->Device->Points(), 201);
    QVERIFY(ini().contains("points=201"));

    band("remove_dipole")->trigger();
    QVERIFY(!band("own_dipole"));
    QVERIFY(band("own_yagi"));
    // The ranges stay numbered without a gap: yagi moves up to user1, and the freed user2 is
    // written empty.
    QVERIFY2(ini().contains("user1=yagi 430000000 440000000 101\nuser2=\n"), ini().constData());
    // a hand edit that does not read is named in the menu and left out
    QVERIFY(WriteIniString("bands", "user2", "horn 5 GHz"));
    emit setup().bandsMenu->aboutToShow();
    bool named = false;
    for (QAction* a : setup().bandsMenu->actions())
        named |= a->text().startsWith("[bands] user2: horn: ") && !a->isEnabled();
    QVERIFY(named);
    // Still the three refusals from above: the unreadable line is told in the menu alone, not
    // through ShowError.
    QCOMPARE(m_errors.size(), 3);
}

void TestSweepSetup::otherPointCount_data()
{
    QTest::addColumn<QString>("analyser");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("error");   // empty: taken
    QTest::newRow("any count where the firmware has one") << "simulatedH4" << 150 << "";
    QTest::newRow("beyond the menu's steps") << "simulatedH4" << 7777 << "";
    // 301 is 100·3+1 and so fits; 150 in the next row does not, and 101 is 49 away from it while
    // 201 is 51 away.
    QTest::newRow("100k+1 on the classic analyser") << "simulatedAnalyser1" << 301 << "";
    QTest::newRow("classic analyser") << "simulatedAnalyser1" << 150
                                      << "150 points: this analyser (NanoVNA) sweeps 101 points at a time, so a sweep "
                                         "has 100·k+1 points; 101 is the nearest";
    QTest::newRow("too few") << "simulatedH4" << 10 << "10 points: a sweep has 11 to 10001 points";
}

void TestSweepSetup::otherPointCount()
{
    QFETCH(QString, analyser);
    QFETCH(int, points);
    QFETCH(QString, error);
    start(analyser.toLatin1().constData());
    // Answers the question for a count in place of a dialog.
    setup().AskPoints = [points] { return points; };
    entry("pointsOther")->trigger();
    if (!error.isEmpty()) {
        QCOMPARE(m_errors, QStringList{error});
        QCOMPARE(w()->Device->Points(), 101);
        // A refused count must not reach the settings file, or the next start would take it up.
        QVERIFY(!ini().contains("points="));
        return;
    }
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(w()->Device->Points(), points);
    QVERIFY(ini().contains(QStringLiteral("points=%1\n").arg(points).toLatin1()));
    fetch();
    QCOMPARE(w()->Document->Sweep().Points(), points);
    // and at the next start
    m_app.reset();
    start(analyser.toLatin1().constData());
    // AskPoints is not set on this second application, so the count can come only from the
    // settings file.
    QCOMPARE(w()->Device->Points(), points);
}

QTEST_MAIN(TestSweepSetup)
#include "test_sweepsetup.moc"
