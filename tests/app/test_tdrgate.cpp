// The time gate set in the time-domain window, on the real window offscreen:
// it reaches the S11 pane and the Smith chart, its two pairs of fields agree in
// each axis unit, it stays in the real settings file across a restart, refused
// entries change nothing, a gate that does not fit the sweep is said in the
// status bar and the window, and with it off the window looks as without it.
#include "analysis/timegate.h"
#include "app/mainwindow.h"
#include "app/tdrgate.h"
#include "app/tdrwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

using namespace windowrig;

namespace {

using Cx = std::complex<double>;

Cx delayed(double hz, double seconds)
{
    return std::polar(1.0, -2.0 * M_PI * hz * seconds);
}

// A small reflection 2 ns out (a connector) and a large one 100 ns out, over
// 1..stop MHz at 1,001 points; stepMHz 1 reaches 500 ns before it wraps round.
TSweepRecord twoReflections(double stopMHz = 1001.0)
{
    return FormulaSweep(1001, 1.0, stopMHz,
                        [](double hz) { return 0.2 * delayed(hz, 2e-9) + 0.6 * delayed(hz, 100e-9); });
}

QByteArray iniBytes()
{
    QFile f(QString::fromStdString(IniFileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void type(QLineEdit* field, const QString& text)
{
    field->setText(text);
    emit field->editingFinished();
}

float db(const TVNASample& s)
{
    return float(20.0 * std::log10(std::abs(Cx(s.re, s.im))));
}

}   // namespace

class TestTdrGate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gateReachesPaneAndChart();
    void pairsAgreeInEachUnit();
    void keptAcrossARestart();
    void refusedEntriesChangeNothing_data();
    void refusedEntriesChangeNothing();
    void saidWhenItDoesNotFit();
    void offLeavesTheWindowAsItWas();

private:
    // The program started with the time-domain window open on the axis in ns.
    bool start(bool openWindow = true);
    TfrmMain* main() const { return m_app->frmMain; }
    TSweepDocument& document() const { return *main()->Document; }
    const TGateChoice& gate() const { return document().Display().gate; }
    QLineEdit* field(TTdrGateBar::Field f) const { return m_bar->edGate[size_t(f)]; }
    // The gate typed as start and stop in the axis' unit.
    void typeGate(const char* start, const char* stop);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    TTdrWindow* m_tdr = nullptr;
    TTdrGateBar* m_bar = nullptr;
};

void TestTdrGate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestTdrGate::cleanup()
{
    m_app.reset();
    m_dir.reset();
    m_tdr = nullptr;
    m_bar = nullptr;
}

bool TestTdrGate::start(bool openWindow)
{
    m_app = std::make_unique<TVelquorApp>();
    if (!ShowWindow(main()))
        return false;
    m_tdr = main()->findChild<TTdrWindow*>();
    if (!m_tdr)
        return false;
    if (openWindow && !m_tdr->isVisible())
        main()->findChild<QAction*>(QStringLiteral("timeDomain1"))->trigger();
    m_bar = m_tdr->gateBar;
    if (openWindow && m_tdr->Choices().axis != TdrAxis::Nanoseconds)
        emit m_tdr->cbAxis->activated(2);
    return !openWindow || m_bar;
}

void TestTdrGate::typeGate(const char* start, const char* stop)
{
    type(field(TTdrGateBar::Start), QLatin1String(start));
    type(field(TTdrGateBar::Stop), QLatin1String(stop));
}

void TestTdrGate::gateReachesPaneAndChart()
{
    QVERIFY(start());
    ShowSweep(main(), twoReflections());
    const TPlotState& pane = m_app->frmXYBase->State();
    const std::vector<float> ungated(pane.MagValues[0].begin(), pane.MagValues[0].begin() + 1001);
    typeGate("80", "120");
    // typed but off: nothing is gated yet
    QVERIFY(!gate().on);
    QCOMPARE(&document().Shown(), &document().Sweep());
    m_bar->cbGate->click();
    QVERIFY(gate().on);
    QCOMPARE(ReadIniString("display", "gate", ""), std::string("1"));
    const TSweepRecord& shown = document().Shown();
    QVERIFY(&shown != &document().Sweep());
    QCOMPARE(pane.PaneCaption[0], QStringLiteral("S11, gated 80 to 120 ns"));
    QCOMPARE(pane.PaneCaption[1], QStringLiteral("S21"));
    // the pane draws the gated S11: the far reflection alone, |0.6| flat, where
    // the ungated one swings between |0.4| and |0.8| (away from the band's edges)
    double worstGated = 0.0, widestUngated = 0.0;
    for (int i = 0; i < 1001; ++i) {
        QVERIFY(std::abs(pane.MagValues[0][size_t(i)] - db(shown.S11Data[size_t(i)])) < 1e-4f);
        if (i >= 100 && i <= 900) {
            worstGated = std::max(worstGated, std::abs(pane.MagValues[0][size_t(i)] - 20.0 * std::log10(0.6)));
            widestUngated = std::max(widestUngated, std::abs(ungated[size_t(i)] - 20.0 * std::log10(0.6)));
        }
    }
    QVERIFY2(worstGated < 0.1, qPrintable(QString::number(worstGated)));
    QVERIFY2(widestUngated > 2.0, qPrintable(QString::number(widestUngated)));
    // the chart the same gated points; the measurement and S21 as they were
    const TDataFld& chart = main()->Chart()->Data();
    QCOMPARE(int(chart.size()), 1001);
    for (size_t i = 0; i < chart.size(); ++i) {
        QCOMPARE(chart[i].re, shown.S11Data[i].re);
        QCOMPARE(chart[i].im, shown.S11Data[i].im);
    }
    QVERIFY(std::abs(chart[500].re - document().Sweep().S11Data[500].re) > 0.05f);
    QCOMPARE(document().Sweep().S11Data[500].re, twoReflections().S11Data[500].re);
    // the time-domain plot: the response before the gate, the gate over it as a band
    QVERIFY(m_tdr->Plot().gate);
    QCOMPARE(m_tdr->Plot().gateFrom, 80.0);
    QCOMPARE(m_tdr->Plot().gateTo, 120.0);
    QVERIFY2(m_tdr->Plot().caption.endsWith(", gate 80 to 120 ns"), qPrintable(m_tdr->Plot().caption));
    QVERIFY(m_tdr->View().hasLargest);
    // off: the sweep itself everywhere again
    m_bar->cbGate->click();
    QCOMPARE(&document().Shown(), &document().Sweep());
    QCOMPARE(pane.PaneCaption[0], QStringLiteral("S11"));
    QCOMPARE(std::vector<float>(pane.MagValues[0].begin(), pane.MagValues[0].begin() + 1001), ungated);
    QCOMPARE(chart[500].re, document().Sweep().S11Data[500].re);
    QVERIFY(!m_tdr->Plot().gate);
}

void TestTdrGate::pairsAgreeInEachUnit()
{
    QVERIFY(start());
    ShowSweep(main(), twoReflections());
    // centre and span alone make a gate too; the other pair follows
    type(field(TTdrGateBar::Centre), QStringLiteral("100"));
    QVERIFY(field(TTdrGateBar::Start)->text().isEmpty());
    type(field(TTdrGateBar::Span), QStringLiteral("40"));
    QCOMPARE(field(TTdrGateBar::Start)->text(), QStringLiteral("80"));
    QCOMPARE(field(TTdrGateBar::Stop)->text(), QStringLiteral("120"));
    QCOMPARE(gate().startNs, 80.0);
    QCOMPARE(gate().stopNs, 120.0);
    // a new start keeps the stop; a new span keeps the centre
    type(field(TTdrGateBar::Start), QStringLiteral("90"));
    QCOMPARE(field(TTdrGateBar::Centre)->text(), QStringLiteral("105"));
    QCOMPARE(field(TTdrGateBar::Span)->text(), QStringLiteral("30"));
    type(field(TTdrGateBar::Span), QStringLiteral("10"));
    QCOMPARE(gate().startNs, 100.0);
    QCOMPARE(gate().stopNs, 110.0);
    // in metres at the window's velocity factor, the same times along the line
    emit m_tdr->cbAxis->activated(0);
    QCOMPARE(m_bar->laUnit->text(), QStringLiteral("m"));
    const double startM = distanceMetres(100e-9, 0.66), stopM = distanceMetres(110e-9, 0.66);
    QVERIFY(std::abs(field(TTdrGateBar::Start)->text().toDouble() - startM) < 1e-6);
    QVERIFY(std::abs(field(TTdrGateBar::Span)->text().toDouble() - (stopM - startM)) < 1e-6);
    type(field(TTdrGateBar::Stop), QStringLiteral("12"));
    QVERIFY(std::abs(gate().stopNs - roundTripSeconds(12.0, 0.66) * 1e9) < 1e-9);
    QCOMPARE(field(TTdrGateBar::Stop)->text(), QStringLiteral("12"));
    // in feet, either decimal separator
    emit m_tdr->cbAxis->activated(1);
    type(field(TTdrGateBar::Stop), QStringLiteral("39,5"));
    QVERIFY(std::abs(gate().stopNs - roundTripSeconds(39.5 * 0.3048, 0.66) * 1e9) < 1e-9);
    // another velocity factor: the gate stays where it is in time
    const double stopNs = gate().stopNs;
    type(m_tdr->edVf, QStringLiteral("0.82"));
    QCOMPARE(gate().stopNs, stopNs);
    QVERIFY(std::abs(field(TTdrGateBar::Stop)->text().toDouble() - distanceMetres(stopNs * 1e-9, 0.82) / 0.3048)
            < 1e-6);
}

void TestTdrGate::keptAcrossARestart()
{
    // never set: the settings file has no gate
    QVERIFY(start());
    main()->close();
    QVERIFY(!iniBytes().isEmpty());
    QVERIFY2(!iniBytes().contains("gate"), iniBytes().constData());
    m_app.reset();
    QVERIFY(start());
    emit m_tdr->cbAxis->activated(0);
    typeGate("1", "15");
    m_bar->cbGateWindow->setCurrentIndex(1);
    emit m_bar->cbGateWindow->activated(1);
    m_bar->cbGate->click();
    main()->close();
    QCOMPARE(ReadIniString("display", "gate.window", ""), std::string("hann"));
    m_app.reset();
    // the next start: gated from the first sweep on, the window open on it
    QVERIFY(start(false));
    QVERIFY(gate().on);
    QVERIFY(gate().window.kind == TdrWindow::Kind::Hann);
    QVERIFY(std::abs(gate().startNs - roundTripSeconds(1.0, 0.66) * 1e9) < 1e-6);
    QVERIFY(m_tdr->isVisible());
    m_bar = m_tdr->gateBar;
    QVERIFY(m_bar);
    QVERIFY(m_bar->cbGate->isChecked());
    QCOMPARE(field(TTdrGateBar::Start)->text(), QStringLiteral("1"));
    QCOMPARE(field(TTdrGateBar::Stop)->text(), QStringLiteral("15"));
    QCOMPARE(m_bar->cbGateWindow->currentText(), QStringLiteral("Hann"));
    QVERIFY(!m_bar->edGateBeta->isEnabled());
    ShowSweep(main(), twoReflections());
    QVERIFY(&document().Shown() != &document().Sweep());
    QVERIFY(m_app->frmXYBase->State().PaneCaption[0].startsWith(QStringLiteral("S11, gated")));
    QVERIFY(m_tdr->Plot().gate);
}

// clang-format off
void TestTdrGate::refusedEntriesChangeNothing_data()
{
    QTest::addColumn<bool>("whole");   // 80 to 120 ns set and on; else only a start of 80 typed
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("start not a number") << true << "edGateStart" << "8O"
                                        << "gate start \"8O\": a number in ns is accepted; 80 ns kept.";
    QTest::newRow("start past the stop") << true << "edGateStart" << "130"
                                         << "gate start \"130\": a gate whose start lies below its stop is accepted "
                                            "(this gives 130 to 120 ns); 80 ns kept.";
    QTest::newRow("stop at the start") << true << "edGateStop" << "80"
                                       << "gate stop \"80\": a gate whose start lies below its stop is accepted "
                                          "(this gives 80 to 80 ns); 120 ns kept.";
    QTest::newRow("span 0") << true << "edGateSpan" << "0" << "gate span \"0\": a span above 0 is accepted; 40 ns kept.";
    QTest::newRow("span below 0") << true << "edGateSpan" << "-10" << "gate span \"-10\": a span above 0 is accepted";
    QTest::newRow("stop beyond a second") << true << "edGateStop" << "2e9"
                                          << "gate stop \"2e9\": a gate within 1 s of the port is accepted";
    QTest::newRow("beta above 100") << true << "edGateBeta" << "200" << "gate β \"200\": a number from 0 to 100";
    QTest::newRow("centre before the typed start") << false << "edGateCentre" << "70"
                                                   << "gate centre \"70\": a gate whose start lies below its stop is "
                                                      "accepted (this gives 80 to 60 ns); nothing kept.";
    QTest::newRow("on with one end") << false << "cbGate" << ""
                                     << "time gate: type two of its start, stop, centre and span first";
}
// clang-format on

void TestTdrGate::refusedEntriesChangeNothing()
{
    QFETCH(bool, whole);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    QVERIFY(start());
    ShowSweep(main(), twoReflections());
    if (whole) {
        typeGate("80", "120");
        m_bar->cbGate->click();
    } else {
        type(this->field(TTdrGateBar::Start), QStringLiteral("80"));
    }
    QVERIFY(!m_tdr->laError->isVisible());
    const TGateChoice before = gate();
    const QByteArray stored = iniBytes();
    const TSweepRecord shown = document().Shown();
    if (field == "cbGate") {
        m_bar->cbGate->click();
        QVERIFY(!m_bar->cbGate->isChecked());
    } else {
        type(m_bar->findChild<QLineEdit*>(field), typed);
    }
    QVERIFY(m_tdr->laError->isVisible());
    QVERIFY2(m_tdr->laError->text().startsWith(said), qPrintable(m_tdr->laError->text()));
    QVERIFY2(m_tdr->laError->text().endsWith(field == "cbGate" ? "the gate stays off." : "kept."),
             qPrintable(m_tdr->laError->text()));
    QCOMPARE(gate().on, before.on);
    QCOMPARE(gate().startNs, before.startNs);
    QCOMPARE(gate().stopNs, before.stopNs);
    QCOMPARE(gate().window.beta, before.window.beta);
    QCOMPARE(iniBytes(), stored);
    QCOMPARE(document().Shown().S11Data[500].re, shown.S11Data[500].re);
    // a good entry then goes through and takes the message away
    type(this->field(TTdrGateBar::Stop), QStringLiteral("110"));
    QVERIFY(!m_tdr->laError->isVisible());
    QCOMPARE(gate().stopNs, 110.0);
}

void TestTdrGate::saidWhenItDoesNotFit()
{
    // on from the settings file, with the window closed: 80 to 900 ns
    const std::pair<std::string, std::string> kept[] = {{"gate", "1"}, {"gate.startns", "80"}, {"gate.stopns", "900"}};
    QVERIFY(WriteIniStrings("display", kept));
    QVERIFY(start(false));
    QVERIFY(!m_tdr->isVisible());
    QVERIFY(main()->StatusText(1).isEmpty());
    // a 1 MHz step wraps round at 500 ns: not applied, and said
    ShowSweep(main(), twoReflections());
    const QString said = QStringLiteral(
        "time gate not applied: the gate reaches past +-500.000 ns, where the response "
        "of this sweep's step wraps round");
    QCOMPARE(main()->StatusText(1), said);
    QCOMPARE(&document().Shown(), &document().Sweep());
    // and the pane's caption does not name a gate that is not there
    QCOMPARE(m_app->frmXYBase->State().PaneCaption[0], QStringLiteral("S11"));
    // the window says it too when it opens
    main()->findChild<QAction*>(QStringLiteral("timeDomain1"))->trigger();
    m_bar = m_tdr->gateBar;
    QVERIFY(m_bar->laNote->isVisible());
    QCOMPARE(m_bar->laNote->text(), said);
    QVERIFY2(m_tdr->Plot().caption.endsWith(", gate 7.915 to 89.038 m (not applied)"),
             qPrintable(m_tdr->Plot().caption));
    // a 0.5 MHz step reaches 1000 ns: applied, and the message goes
    ShowSweep(main(), twoReflections(501.0));
    QVERIFY(&document().Shown() != &document().Sweep());
    QVERIFY(main()->StatusText(1).isEmpty());
    QVERIFY(!m_bar->laNote->isVisible());
    QCOMPARE(m_app->frmXYBase->State().PaneCaption[0], QStringLiteral("S11, gated 80 to 900 ns"));
    // a narrower gate than two time steps is said as well
    emit m_tdr->cbAxis->activated(2);
    typeGate("100", "100.5");
    QVERIFY2(main()->StatusText(1).startsWith("time gate not applied: the gate is narrower than two"),
             qPrintable(main()->StatusText(1)));
    // the gate turned off: nothing to say
    m_bar->cbGate->click();
    QVERIFY(main()->StatusText(1).isEmpty());
    QVERIFY(!m_bar->laNote->isVisible());
    // what another part put in the panel since stays when the gate fits again
    m_bar->cbGate->click();
    QVERIFY(!main()->StatusText(1).isEmpty());
    main()->SetStatusText(1, QStringLiteral("port reconnected"));
    typeGate("80", "120");
    QCOMPARE(main()->StatusText(1), QStringLiteral("port reconnected"));
}

void TestTdrGate::offLeavesTheWindowAsItWas()
{
    QVERIFY(start());
    ShowSweep(main(), twoReflections());
    const QImage pane = m_app->frmXYBase->PaneImage(1), face = main()->grab().toImage();
    const QImage time = m_tdr->Picture(QSize(600, 400));
    // a gate typed, another window picked, then on and off again
    typeGate("80", "120");
    m_bar->cbGateWindow->setCurrentIndex(0);
    emit m_bar->cbGateWindow->activated(0);
    QVERIFY(m_app->frmXYBase->PaneImage(1) == pane);
    m_bar->cbGate->click();
    QVERIFY(m_app->frmXYBase->PaneImage(1) != pane);
    QVERIFY(m_tdr->Picture(QSize(600, 400)) != time);
    m_bar->cbGate->click();
    ShowSweep(main(), twoReflections());
    QVERIFY(m_app->frmXYBase->PaneImage(1) == pane);
    QVERIFY(main()->grab().toImage() == face);
    QVERIFY(m_tdr->Picture(QSize(600, 400)) == time);
}

QTEST_MAIN(TestTdrGate)
#include "test_tdrgate.moc"
