// What the built-in simulated analyser has connected, chosen in the COM port
// menu, and the calibration wizard tried without hardware as the README says.
// The whole program offscreen on the in-process simulated analyser.
#include "app/calwizard.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "app/portmenu.h"
#include "app/simmenu.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <complex>
#include <memory>

// Picks what the simulated analyser measures through menu entries, fetches a sweep and compares
// its points with ideal values or with the simulator's own response. A test calls start(),
// connects a simulator, emits the port menu's aboutToShow to refresh the entries, and calls
// fetch() to wait for data. Modal windows are answered by functions that re-arm a timer, because
// the action that opens such a window returns only after it closes. Messages gather in m_messages,
// which the tests expect to be empty at the end.
class TestSimMenu : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void shownOnlyWhileASimulatorIsConnected();
    void standardsReachTheSweep_data();
    void standardsReachTheSweep();
    void calibrationWizardWithoutHardware();
    void cableTypedIn();

private:
    void start();
    // One whole sweep fetched as F2 fetches it.
    void fetch();
    // Dereferences the search result, so it may be called only after start() has built the main
    // window.
    TSimulatorMenu& menu() const { return *m_app->frmMain->findChild<TSimulatorMenu*>(); }
    QAction* entry(const char* name) const { return m_app->frmMain->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    QStringList m_messages;
};

void TestSimMenu::init()
{
    // Makes an unexpected Qt warning a test failure; only the three listed limits of the platform
    // plugin are excepted.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
    m_messages.clear();
}

void TestSimMenu::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestSimMenu::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    // Answers at once with Cancel, so a message box cannot become the active modal window that the
    // polling functions look for.
    w->ExecuteMessage = [this](const QString& text, DlgKind, std::uint32_t) {
        m_messages << text;
        return DlgResult::Cancel;
    };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void TestSimMenu::fetch()
{
    TfrmMain* w = m_app->frmMain;
    // Set up before the click, so that a plot request sent immediately is counted too. Each call
    // has its own spy and so starts from zero.
    QSignalSpy plotted(w->Controls, &TMeasurementControl::plotRequested);
    w->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 1);
}

void TestSimMenu::shownOnlyWhileASimulatorIsConnected()
{
    start();
    TfrmMain* w = m_app->frmMain;
    // A submenu is shown or hidden through its menu action, so that is what the checks look at.
    QAction* sub = menu().standardsMenu->menuAction();
    emit w->ComPortSelect->aboutToShow();
    QVERIFY(!sub->isVisible());
    // The second simulator is connected after the first was disconnected, which also covers a
    // reconnect within one run.
    for (const char* connect : {"simulatedAnalyser1", "simulatedH4"}) {
        entry(connect)->trigger();
        QTRY_VERIFY(w->Device->IsOpen());
        emit w->ComPortSelect->aboutToShow();
        QVERIFY2(sub->isVisible(), connect);
        // a new analyser comes up with the device under test connected
        QVERIFY(entry("simDut")->isChecked());
        w->Device->Disconnect();
        emit w->ComPortSelect->aboutToShow();
        QVERIFY2(!sub->isVisible(), connect);
    }
    QCOMPARE(m_messages, QStringList());
}

// clang-format off
void TestSimMenu::standardsReachTheSweep_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("connect");
    QTest::addColumn<double>("s11re");
    QTest::addColumn<double>("s21re");
    // The columns are the real parts expected; the imaginary parts are zero. An open reflects
    // everything in phase, 1, a short inverts it, -1, and a load reflects nothing. A thru also
    // reflects nothing but passes everything, so its s21re is 1.
    QTest::newRow("open") << "simOpen" << "simulatedAnalyser1" << 1.0 << 0.0;
    QTest::newRow("short") << "simShort" << "simulatedAnalyser1" << -1.0 << 0.0;
    QTest::newRow("load") << "simLoad" << "simulatedAnalyser1" << 0.0 << 0.0;
    QTest::newRow("thru") << "simThru" << "simulatedAnalyser1" << 0.0 << 1.0;
    QTest::newRow("open, NanoVNA-H 4") << "simOpen" << "simulatedH4" << 1.0 << 0.0;
    QTest::newRow("thru, NanoVNA-H 4") << "simThru" << "simulatedH4" << 0.0 << 1.0;
}
// clang-format on

void TestSimMenu::standardsReachTheSweep()
{
    QFETCH(QString, choice);
    QFETCH(QString, connect);
    QFETCH(double, s11re);
    QFETCH(double, s21re);
    start();
    TfrmMain* w = m_app->frmMain;
    entry(connect.toLatin1().constData())->trigger();
    QTRY_VERIFY(w->Device->IsOpen());
    emit w->ComPortSelect->aboutToShow();
    entry(choice.toLatin1().constData())->trigger();
    // Confirms that the menu choice has reached the simulator before any data is fetched.
    QCOMPARE(menu().Simulator()->standard() == SimStandard::Dut, false);
    fetch();
    // the factory calibration is exact: the standard itself reaches the screen
    for (int i = 0; i < w->Document->Sweep().Points(); ++i) {
        // The distance in the complex plane bounds both parts at once. For the short, a reading of
        // -1 + 0i gives -1 - (-1) = 0.
        QVERIFY(std::abs(std::complex<double>(w->Document->Sweep().S11Data[size_t(i)].re - s11re,
                                              w->Document->Sweep().S11Data[size_t(i)].im))
                < 1e-4);
        QVERIFY(std::abs(std::complex<double>(w->Document->Sweep().S21Data[size_t(i)].re - s21re,
                                              w->Document->Sweep().S21Data[size_t(i)].im))
                < 1e-4);
    }
    // and back to the device under test
    emit w->ComPortSelect->aboutToShow();
    // The mark must survive the menu's refresh, not just the click.
    QVERIFY(entry(choice.toLatin1().constData())->isChecked());
    entry("simDut")->trigger();
    fetch();
    std::complex<double> s11, s21;
    // The expected value is computed at the frequency of point 50, so the sweep must have at least
    // 51 points.
    SimAnalyser::Response(SweepPointHz(w->Document->Sweep(), 50), s11, s21);
    QVERIFY(
        std::abs(std::complex<double>(w->Document->Sweep().S11Data[50].re, w->Document->Sweep().S11Data[50].im) - s11)
        < 1e-4);
    QCOMPARE(m_messages, QStringList());
}

void TestSimMenu::calibrationWizardWithoutHardware()
{
    // as the README says: the simulated NanoVNA-H 4, then COM port > calibrate…
    start();
    TfrmMain* w = m_app->frmMain;
    entry("simulatedH4")->trigger();
    QTRY_VERIFY(w->Device->IsOpen());
    QAction* calibrate = entry("calibrate1");
    // The entry may become usable some time after the link opens, so it is waited for.
    QTRY_VERIFY(calibrate->isEnabled());
    emit w->ComPortSelect->aboutToShow();
    entry("simShort")->trigger();   // what the user had connected before

    // the wizard is modal: each page is answered once it is up and idle
    QStringList pages;
    // The standard the simulator had at each step page, noted before the measurement starts.
    QList<SimStandard> connected;
    bool closed = false;
    // A std::function, so that the lambda can name itself when it re-arms the timer. Capturing
    // locals by reference works because they stay alive while the calibrate action is blocked.
    std::function<void()> poll = [&] {
        auto* wizard = qobject_cast<TCalWizard*>(QApplication::activeModalWidget());
        // No wizard yet, or one whose next button is disabled, means there is nothing to answer:
        // look again in 10 ms.
        if (!wizard || !wizard->btNext->isEnabled()) {
            QTimer::singleShot(10, poll);
            return;
        }
        switch (wizard->CurrentPage()) {
        case TCalWizard::Page::Intro: wizard->Start(); break;
        case TCalWizard::Page::Step:
            pages << wizard->laText->text();
            connected << menu().Simulator()->standard();
            wizard->Measure();
            break;
        // Any page other than the introduction or a step ends the run; returning here leaves the
        // timer unarmed.
        default:
            pages << wizard->laText->text();
            closed = true;
            wizard->accept();
            return;
        }
        QTimer::singleShot(10, poll);
    };
    // Armed before the action is triggered, since nothing after the trigger runs until the wizard
    // has closed.
    QTimer::singleShot(0, poll);
    calibrate->trigger();
    QVERIFY(closed);
    // Five steps, with the load wanted twice in a row. This check comes before the loop below,
    // which relies on there being five step pages.
    QCOMPARE(connected, (QList<SimStandard>{SimStandard::Open, SimStandard::Short, SimStandard::Load, SimStandard::Load,
                                            SimStandard::Thru}));
    for (int i = 0; i < 5; ++i)
        QVERIFY2(pages[i].contains(QStringLiteral("The simulated analyser has connected it")), qPrintable(pages[i]));
    QVERIFY2(pages.last().contains(QStringLiteral("The new calibration is applied")), qPrintable(pages.last()));
    // what was connected before comes back; the new calibration shows the standard as it is
    QCOMPARE(menu().Simulator()->standard(), SimStandard::Short);
    fetch();
    for (int i = 0; i < w->Document->Sweep().Points(); ++i)
        QVERIFY(std::abs(std::complex<double>(w->Document->Sweep().S11Data[size_t(i)].re + 1.0,
                                              w->Document->Sweep().S11Data[size_t(i)].im))
                < 0.02);
    QCOMPARE(m_messages, QStringList());
}

void TestSimMenu::cableTypedIn()
{
    start();
    TfrmMain* w = m_app->frmMain;
    entry("simulatedAnalyser1")->trigger();
    QTRY_VERIFY(w->Device->IsOpen());
    emit w->ComPortSelect->aboutToShow();
    QCOMPARE(entry("simCable")->text(), QStringLiteral("cable\u2026"));

    // each question answered in turn once it is up (an empty answer cancels), what it offered and said kept
    QStringList answers, offered, labels;
    // Answers one question per call. The offered text and the label are noted before the text is
    // replaced, and the timer is re-armed only while answers remain.
    std::function<void()> poll = [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, poll);
            return;
        }
        offered << dialog->textValue();
        labels << dialog->labelText();
        // Removing each answer as it is used lets ask() see afterwards whether every question came
        // up.
        const QString answer = answers.takeFirst();
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->setTextValue(answer);
            dialog->accept();
        }
        if (!answers.isEmpty())
            QTimer::singleShot(10, poll);
    };
    // Runs the cable entry with a list of answers, which must not be empty because the first
    // question takes one. The timer is set before the trigger, which blocks while questions are
    // open.
    const auto ask = [&](const QStringList& list) {
        answers = list;
        offered.clear();
        labels.clear();
        QTimer::singleShot(0, poll);
        entry("simCable")->trigger();
        QVERIFY(answers.isEmpty());
    };

    // a refused cable is asked for again, with the reason, until one reads
    ask({"line:10+line:x+open", " line:10+open "});
    // The first answer is refused because "x" is no length, so the second question offers that
    // same text for correction. The second answer is accepted despite its outer spaces.
    QCOMPARE(offered, (QStringList{"line:5+line:2:z0=75+line:3+open", "line:10+line:x+open"}));
    // The first question carries no complaint; the reason, naming the section at fault, appears
    // only on the repeat.
    QVERIFY2(!labels[0].contains("section"), qPrintable(labels[0]));
    QVERIFY2(labels[1].startsWith("section 2 \"line:x\": the length \"x\" is not metres"), qPrintable(labels[1]));
    QCOMPARE(menu().Simulator()->standard(), SimStandard::Cable);
    emit w->ComPortSelect->aboutToShow();
    QVERIFY(entry("simCable")->isChecked());
    fetch();
    std::complex<double> s11, s21;
    // The expected value comes from the cable the simulator now holds, at the same frequency as
    // the measured point.
    menu().Simulator()->cable()->Response(SweepPointHz(w->Document->Sweep(), 50), s11, s21);
    QVERIFY(
        std::abs(std::complex<double>(w->Document->Sweep().S11Data[50].re, w->Document->Sweep().S11Data[50].im) - s11)
        < 1e-4);

    // cancelled: what was connected stays, and the cable is offered next time
    entry("simOpen")->trigger();
    ask({""});
    // The offer is the last accepted cable, without the spaces that were typed around it.
    QCOMPARE(offered, QStringList{"line:10+open"});
    QCOMPARE(menu().Simulator()->standard(), SimStandard::Open);
    QVERIFY(entry("simOpen")->isChecked());
    QCOMPARE(m_messages, QStringList());
}

QTEST_MAIN(TestSimMenu)
#include "test_simmenu.moc"
