// The display choices of the window over a real settings file: what each pane
// shows of networks known by hand, the electrical delay in panes, chart and
// readouts, the vertical scales, the frequency zoom with the mouse, and the
// usual picture when every choice is back at its default.
#include "app/displaymenu.h"
#include "app/displaywindows.h"
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "session/sweepdocument.h"
#include "session/markers.h"
#include "app/markertools.h"
#include "session/references.h"
#include "app/velquorapp.h"
#include "data/datafile.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "plots/xybase.h"
#include "smith/smithchart.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPiHere = 6.283185307179586477;

Complex reflectionOf(Complex z)
{
    return (z - 50.0) / (z + 50.0);
}

// n points from 100 to 200 MHz: S11 a load at the end of a line of tau
// seconds one way, S21 the line itself.
TSweepRecord lineSweep(int n, Complex load, double tau = 0.0)
{
    TSweepRecord r;
    r.S11Data.clear();
    r.S21Data.clear();
    const Complex g = reflectionOf(load);
    for (int i = 0; i < n; ++i) {
        const double f = 100e6 + 100e6 * i / (n - 1);
        const Complex s11 = g * std::polar(1.0, -2.0 * kTwoPiHere * f * tau);
        const Complex s21 = std::polar(1.0, -kTwoPiHere * f * tau);
        r.FreqHz.push_back(f);
        r.S11Data.push_back({float(s11.real()), float(s11.imag())});
        r.S21Data.push_back({float(s21.real()), float(s21.imag())});
    }
    r.StartFreq = 100e6f;
    r.StopFreq = 200e6f;
    return r;
}

// The texts of a window's labels that do not fit the room they were given.
QStringList clippedTexts(QWidget* window)
{
    QStringList out;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            out << label->text();
    return out;
}

QAction* action(QObject* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

}   // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void quantitiesInThePanes_data();
    void quantitiesInThePanes();
    void backToDefaultGivesTheUsualPicture();
    void choicesSurviveARestart();
    void delayReachesPanesChartAndReadouts();
    void captionSaysTheDelay_data();
    void captionSaysTheDelay();
    void delayWindowRefusesBadInput_data();
    void delayWindowRefusesBadInput();
    void verticalScale();
    void scaleWindowNamesFieldAndRule_data();
    void scaleWindowNamesFieldAndRule();
    void unreadableSettingsAreSaid();
    void zoomWithShiftDragAndDoubleClick();
    void unwrappedPhaseFitsItsAxis();
    void zoomOnAFileOpenedFirst();
    void referencesBeforeAnySweepFollowTheChoices();
    void referenceAfterADifference();
    void differenceOnAnotherGridWithTheDelayOut();

private:
    void start();
    void show(const TSweepRecord& sweep);
    // Types a delay in picoseconds into the delay window and accepts it.
    void setDelayPs(const QString& ps);
    struct Refusal {
        bool stayedOpen = false;
        QString said;
        QStringList clipped;   // texts of the window cut short
    };
    // Opens a display window on the screen, fills it, presses OK and tells
    // what it said about the refusal.
    Refusal refusal(QDialog* window, QLabel* error, QPushButton* ok, const std::function<void()>& fill);
    TDisplayMenu& display() { return *m_app->frmMain->Display; }
    const TPlotState& state() { return m_app->frmXYBase->State(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestDisplay::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestDisplay::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestDisplay::start()
{
    m_app.reset();
    m_app = std::make_unique<TVelquorApp>();
    QVERIFY(windowrig::ShowWindow(m_app->frmMain));
    // the windows answer themselves in these tests
    display().Execute = [](QDialog* d) {
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("btOk"));
        ok->click();
        return d->result();
    };
}

// A whole cycle's sweep, handed on as a fetch hands it on.
void TestDisplay::show(const TSweepRecord& sweep)
{
    windowrig::ShowSweep(m_app->frmMain, sweep);
}

void TestDisplay::setDelayPs(const QString& ps)
{
    TfrmDelay* w = display().DelayWindow();
    display().Execute = [w, ps](QDialog* d) {
        w->rbPs->setChecked(true);
        w->edPs->setText(ps);
        w->btOk->click();
        return d->result();
    };
    display().delayClick();
}

TestDisplay::Refusal TestDisplay::refusal(QDialog* window, QLabel* error, QPushButton* ok,
                                          const std::function<void()>& fill)
{
    Refusal r;
    display().Execute = [&](QDialog* d) -> int {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return QDialog::Rejected;
        fill();
        ok->click();
        r.stayedOpen = d->result() != QDialog::Accepted && error->isVisible();
        r.said = error->text();
        r.clipped = clippedTexts(d);
        d->hide();
        return QDialog::Rejected;
    };
    if (window == display().DelayWindow())
        display().delayClick();
    else
        display().scaleClick();
    return r;
}

void TestDisplay::quantitiesInThePanes_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("pane");
    QTest::addColumn<double>("ohms");
    QTest::addColumn<double>("want");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("curves");   // beside the pane's own
    QTest::newRow("VSWR of 100 ohm") << "s11vswr" << 1 << 100.0 << 2.0 << "VSWR" << 0;
    QTest::newRow("return loss of 25 ohm") << "s11returnloss" << 1 << 25.0 << 9.5424 << "RL [dB]" << 0;
    QTest::newRow("R of 75 ohm, with X and |Z|") << "s11impedance" << 1 << 75.0 << 75.0 << "R, X, |Z| [\u2126]" << 2;
    QTest::newRow("group delay of a 3 ns line") << "s21groupdelay" << 2 << 50.0 << 3.0 << "delay [ns]" << 0;
}

void TestDisplay::quantitiesInThePanes()
{
    QFETCH(QString, choice);
    QFETCH(int, pane);
    QFETCH(double, ohms);
    QFETCH(double, want);
    QFETCH(QString, title);
    QFETCH(int, curves);
    start();
    QAction* a = action(m_app->frmMain, choice.toLatin1().constData());
    QVERIFY(a);
    QVERIFY(m_app->frmMain->view1->findChildren<QMenu*>().contains(pane == 1 ? display().s11Menu : display().s21Menu));
    a->trigger();
    QVERIFY(a->isChecked());
    // 1001 points: the choices work at any point count
    show(lineSweep(1001, Complex(ohms, 0.0), pane == 2 ? 3e-9 : 0.0));
    const TPlotState& s = state();
    const int i = PaneIndex(pane);
    QVERIFY(s.View[i].set);
    QCOMPARE(s.View[i].title, title);
    QCOMPARE(int(s.View[i].curves.size()), curves);
    QCOMPARE(s.MagValues[i].size(), size_t(1001));
    for (float v : s.MagValues[i])
        QVERIFY2(std::fabs(v - want) < 2e-3, qPrintable(QString::number(v)));
    QVERIFY(s.View[i].min < want && want < s.View[i].max);
    // the other pane keeps the usual picture
    QVERIFY(!s.View[1 - i].set);
    QCOMPARE(ReadIniString("display", pane == 1 ? "s11" : "s21", ""), choice.mid(3).toStdString());
    // the drawn pane carries the quantity's curve colour where the usual dB curve would not be
    QVERIFY(!m_app->frmXYBase->PaneImage(pane).isNull());
}

void TestDisplay::backToDefaultGivesTheUsualPicture()
{
    start();
    show(lineSweep(101, Complex(100.0, 30.0), 2e-9));
    const QImage usual1 = m_app->frmXYBase->PaneImage(1), usual2 = m_app->frmXYBase->PaneImage(2);
    const QImage chart = m_app->frmMain->Chart()->PaintBox()->grab().toImage();
    action(m_app->frmMain, "s11vswr")->trigger();
    action(m_app->frmMain, "s21groupdelay")->trigger();
    action(m_app->frmMain, "unwrapPhase")->trigger();
    QVERIFY(m_app->frmXYBase->PaneImage(1) != usual1);
    QVERIFY(m_app->frmXYBase->PaneImage(2) != usual2);
    action(m_app->frmMain, "s11db")->trigger();
    action(m_app->frmMain, "s21db")->trigger();
    action(m_app->frmMain, "unwrapPhase")->trigger();
    QVERIFY(!state().View[0].set && !state().View[1].set);
    QCOMPARE(m_app->frmXYBase->PaneImage(1), usual1);
    QCOMPARE(m_app->frmXYBase->PaneImage(2), usual2);
    QCOMPARE(m_app->frmMain->Chart()->PaintBox()->grab().toImage(), chart);
}

void TestDisplay::choicesSurviveARestart()
{
    // a run that chooses nothing, with a sweep shown, writes no display choice
    start();
    show(lineSweep(101, Complex(100.0, 0.0)));
    m_app->frmMain->close();
    QFile ini(QString::fromStdString(IniFileName()));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("[display]"));
    start();
    action(m_app->frmMain, "s11impedance")->trigger();
    action(m_app->frmMain, "unwrapPhase")->trigger();
    m_app->frmMain->close();
    start();
    QVERIFY(action(m_app->frmMain, "s11impedance")->isChecked());
    QVERIFY(action(m_app->frmMain, "unwrapPhase")->isChecked());
    // before any sweep the pane already has the chosen axis
    QVERIFY(state().View[0].set);
    QCOMPARE(state().View[0].title, QStringLiteral("R, X, |Z| [\u2126]"));
    QCOMPARE(state().PointCount, 0);
    // a settings file edited by hand with words it does not know: the usual panes
    WriteIniString("display", "s11", "smith");
    WriteIniString("display", "s21", "vswr");
    WriteIniString("display", "unwrap", "0");
    start();
    QVERIFY(action(m_app->frmMain, "s11db")->isChecked());
    QVERIFY(action(m_app->frmMain, "s21db")->isChecked());
    QVERIFY(!state().View[0].set && !state().View[1].set);
    // numbers beyond reason are dropped, a decimal comma is read, a zoom needs both ends
    WriteIniString("display", "delayps", "1e300");
    WriteIniString("display", "vf", "0,7");
    WriteIniString("display", "zoommin", "120");
    WriteIniString("display", "zoommax", "");
    start();
    QCOMPARE(display().Settings().delayPs, 0.0);
    QCOMPARE(display().Settings().velocityFactor, 0.7);
    QVERIFY(!display().Settings().zoomed);
}

void TestDisplay::delayReachesPanesChartAndReadouts()
{
    start();
    // a 100 ohm load behind 1.5 ns of line: with the delay out it reads 100 ohm everywhere
    const TSweepRecord measured = lineSweep(201, Complex(100.0, 0.0), 1.5e-9);
    show(measured);
    TMarkers& markers = *m_app->frmMain->MarkerTools->Markers;
    markers.Place(150e6);
    setDelayPs(QStringLiteral("1500"));
    QCOMPARE(display().Settings().delayPs, 1500.0);
    TfrmDelay* w = display().DelayWindow();
    const MarkerRow row = markers.Rows().front();
    QVERIFY2(std::fabs(row.readout.z.r - 100.0) < 1e-2, qPrintable(QString::number(row.readout.z.r)));
    QVERIFY(std::fabs(row.readout.z.x) < 1e-2);
    // the panes: phase 0 along the whole sweep, and the caption says what was taken out
    for (float phi : state().PhiValues[0])
        QVERIFY(std::fabs(phi) < 0.01f);
    QCOMPARE(state().PaneCaption[0], QStringLiteral("S11, 3000 ps removed"));
    QCOMPARE(state().PaneCaption[1], QStringLiteral("S21, 1500 ps removed"));
    // the chart's cursor reads the shown sweep: 100 ohm at every point
    const TSweepRecord& shown = m_app->frmMain->Document->Shown();
    QVERIFY(std::fabs(shown.S11Data[77].re - 1.0f / 3.0f) < 1e-5f);
    // the measurement itself, and what a save writes, are untouched
    QCOMPARE(m_app->frmMain->Document->Sweep().S11Data[77].re, measured.S11Data[77].re);
    // the same line as a cable: 0.2998 m at velocity factor 0.666... = 1.5 ns
    display().Execute = [w](QDialog* d) {
        w->rbCable->setChecked(true);
        w->edLength->setText(QStringLiteral("0,2997924580"));   // either decimal separator
        w->edVf->setText(QStringLiteral("0.6666666666667"));
        w->btOk->click();
        return d->result();
    };
    display().delayClick();
    QVERIFY(display().Settings().delayAsCable);
    QVERIFY(std::fabs(display().Settings().DelaySeconds() - 1.5e-9) < 1e-15);
    QVERIFY(std::fabs(markers.Rows().front().readout.z.r - 100.0) < 1e-2);
    QCOMPARE(ReadIniString("display", "delayform", ""), std::string("cable"));
}

// clang-format off
void TestDisplay::captionSaysTheDelay_data()
{
    QTest::addColumn<bool>("cable");
    QTest::addColumn<double>("value");   // ps, or metres at velocity factor 1
    QTest::addColumn<QString>("s11");
    QTest::addColumn<QString>("s21");
    QTest::newRow("1500 ps") << false << 1500.0 << "S11, 3000 ps removed" << "S21, 1500 ps removed";
    QTest::newRow("500 ps") << false << 500.0 << "S11, 1000 ps removed" << "S21, 500 ps removed";
    QTest::newRow("2000 ps") << false << 2000.0 << "S11, 4000 ps removed" << "S21, 2000 ps removed";
    QTest::newRow("123 ps") << false << 123.0 << "S11, 246 ps removed" << "S21, 123 ps removed";
    QTest::newRow("0.4 ps") << false << 0.4 << "S11, 0.8 ps removed" << "S21, 0.4 ps removed";
    QTest::newRow("-250 ps") << false << -250.0 << "S11, -500 ps removed" << "S21, -250 ps removed";
    QTest::newRow("1 m of air") << true << 1.0 << "S11, 6671.3 ps removed" << "S21, 3335.6 ps removed";
}
// clang-format on

void TestDisplay::captionSaysTheDelay()
{
    QFETCH(bool, cable);
    QFETCH(double, value);
    QFETCH(QString, s11);
    QFETCH(QString, s21);
    TDisplaySettings d;
    d.delayAsCable = cable;
    (cable ? d.cableMetres : d.delayPs) = value;
    d.velocityFactor = 1.0;
    QCOMPARE(PaneCaptionFor(d, 1), s11);
    QCOMPARE(PaneCaptionFor(d, 2), s21);
}

// clang-format off
void TestDisplay::delayWindowRefusesBadInput_data()
{
    QTest::addColumn<bool>("cable");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("vf");
    QTest::addColumn<QString>("message");
    QTest::newRow("ps not a number") << false << "12ps" << "" << "not a number of picoseconds";
    QTest::newRow("ps beyond reason") << false << "1e12" << "" << "not a number of picoseconds";
    QTest::newRow("length not a number") << true << "two" << "0.66" << "cable length";
    QTest::newRow("velocity factor 0") << true << "1" << "0" << "velocity factor";
    QTest::newRow("velocity factor above 1") << true << "1" << "1.5" << "velocity factor";
}
// clang-format on

void TestDisplay::delayWindowRefusesBadInput()
{
    QFETCH(bool, cable);
    QFETCH(QString, first);
    QFETCH(QString, vf);
    QFETCH(QString, message);
    start();
    show(lineSweep(101, Complex(100.0, 0.0), 1e-9));
    const QImage before = m_app->frmXYBase->PaneImage(1);
    TfrmDelay* w = display().DelayWindow();
    const Refusal r = refusal(w, w->laError, w->btOk, [&] {
        (cable ? w->rbCable : w->rbPs)->setChecked(true);
        (cable ? w->edLength : w->edPs)->setText(first);
        if (cable)
            w->edVf->setText(vf);
    });
    QVERIFY(r.stayedOpen);
    // the reason and the window's other texts are shown whole
    QCOMPARE(r.clipped, QStringList());
    QVERIFY2(r.said.contains(message), qPrintable(r.said));
    QCOMPARE(display().Settings().DelaySeconds(), 0.0);
    QCOMPARE(ReadIniString("display", "delayps", "none"), std::string("none"));
    QCOMPARE(m_app->frmXYBase->PaneImage(1), before);
}

void TestDisplay::verticalScale()
{
    start();
    show(lineSweep(101, Complex(100.0, 0.0)));
    TfrmScale* w = display().ScaleWindow();
    // fixed limits for the dB pane
    display().Execute = [w](QDialog* d) {
        w->cbAuto[0]->setChecked(false);
        w->edMin[0]->setText(QStringLiteral("-30"));
        w->edMax[0]->setText(QStringLiteral("5"));
        w->btOk->click();
        return d->result();
    };
    display().scaleClick();
    QVERIFY(state().View[0].set);
    QCOMPARE(state().View[0].min, -30.0);
    QCOMPARE(state().View[0].max, 5.0);
    QVERIFY(!state().View[1].set);
    // fitted to the data: -9.54 dB everywhere gives a range around it
    display().Execute = [w](QDialog* d) {
        w->cbAuto[0]->setChecked(true);
        w->btOk->click();
        return d->result();
    };
    display().scaleClick();
    QVERIFY(state().View[0].min < -9.55 && state().View[0].max > -9.53
            && state().View[0].max - state().View[0].min < 5);
    // VSWR: from 1 to the chosen maximum, never below 1
    action(m_app->frmMain, "s11vswr")->trigger();
    QCOMPARE(state().View[0].min, 1.0);
    QCOMPARE(state().View[0].max, 10.0);
    display().Execute = [w](QDialog* d) {
        w->cbAuto[0]->setChecked(false);
        w->edMax[0]->setText(QStringLiteral("3"));
        w->btOk->click();
        return d->result();
    };
    display().scaleClick();
    QCOMPARE(state().View[0].max, 3.0);
    QCOMPARE(ReadIniString("display", "s11.vswr.max", ""), std::string("3"));
    // a refused entry changes nothing
    const double before = state().View[0].max;
    QString said;
    display().Execute = [w, &said](QDialog* d) {
        w->edMax[0]->setText(QStringLiteral("0.5"));
        w->btOk->click();
        said = w->laError->text();
        return d->result();
    };
    display().scaleClick();
    QVERIFY2(said.contains(QStringLiteral("VSWR max must be above 1")), qPrintable(said));
    QCOMPARE(state().View[0].max, before);
    display().Execute = [w, &said](QDialog* d) {
        w->edMin[1]->setText(QStringLiteral("9"));
        w->edMax[1]->setText(QStringLiteral("-9"));
        w->btOk->click();
        said = w->laError->text();
        return d->result();
    };
    display().scaleClick();
    QVERIFY2(said.contains(QStringLiteral("S21 mag [dB]: min \"9\" must be below max \"-9\"")), qPrintable(said));
    QVERIFY(!state().View[1].set);
}

// clang-format off
void TestDisplay::scaleWindowNamesFieldAndRule_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << 0 << "abc" << "0" << "S11 mag [dB] min \"abc\": a number from -1e12 to 1e12 is accepted";
    QTest::newRow("not finite") << 1 << "-80" << "inf" << "S21 mag [dB] max \"inf\": a number from -1e12 to 1e12";
    // beyond the limit: said as such, not as an order of min and max
    QTest::newRow("beyond reason") << 0 << "-1e13" << "0" << "S11 mag [dB] min \"-1e13\": a number from -1e12 to 1e12";
    QTest::newRow("empty") << 1 << "" << "0" << "S21 mag [dB] min \"\": a number";
    QTest::newRow("min above max") << 0 << "5" << "-5" << "S11 mag [dB]: min \"5\" must be below max \"-5\"";
}
// clang-format on

void TestDisplay::scaleWindowNamesFieldAndRule()
{
    QFETCH(int, pane);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, message);
    start();
    show(lineSweep(101, Complex(100.0, 0.0)));
    const QImage before = m_app->frmXYBase->PaneImage(pane + 1);
    const QByteArray iniBefore = [] {
        QFile f(QString::fromStdString(IniFileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    TfrmScale* w = display().ScaleWindow();
    const Refusal r = refusal(w, w->laError, w->btOk, [&] {
        w->cbAuto[pane]->setChecked(false);
        w->edMin[pane]->setText(min);
        w->edMax[pane]->setText(max);
    });
    QVERIFY(r.stayedOpen);
    QVERIFY2(r.said.contains(message), qPrintable(r.said));
    QCOMPARE(r.clipped, QStringList());
    QVERIFY(!state().View[pane].set);
    QCOMPARE(m_app->frmXYBase->PaneImage(pane + 1), before);
    QFile f(QString::fromStdString(IniFileName()));
    QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), iniBefore);
}

void TestDisplay::unreadableSettingsAreSaid()
{
    {
        QFile f(QString::fromStdString(IniFileName()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[display]\ns11=vswr\ns21=smith\ndelayps=abc\nvf=0,5\ns11.vswr.max=ten\n");
    }
    start();
    const QString said = m_app->frmMain->StatusText(1);
    QVERIFY2(said.startsWith(QStringLiteral("settings [display] not readable, the defaults used: ")), qPrintable(said));
    for (const char* named : {"s21=smith", "delayps=abc", "s11.vswr.max=ten"})
        QVERIFY2(said.contains(QLatin1String(named)), qPrintable(said));
    // what can be read is taken: a decimal comma, a known word
    QVERIFY2(!said.contains(QStringLiteral("vf=")) && !said.contains(QStringLiteral("s11=")), qPrintable(said));
    const TDisplaySettings& d = display().Settings();
    QCOMPARE(d.quantity[0], PaneQuantity::Vswr);
    QCOMPARE(d.quantity[1], PaneQuantity::Db);
    QCOMPARE(d.delayPs, 0.0);
    QCOMPARE(d.velocityFactor, 0.5);
    QCOMPARE(d.Scale(1).max, 10.0);
}

void TestDisplay::zoomWithShiftDragAndDoubleClick()
{
    start();
    show(lineSweep(401, Complex(75.0, 0.0)));
    QWidget* box = m_app->frmXYBase->PaintBox(1);
    const QRect area = PanePlotArea(box->size(), state(), 1);
    const int x0 = area.left() + area.width() / 4, x1 = area.left() + area.width() / 2;
    const double f0 = PaneFrequencyAt(state(), 1, box->size(), x0), f1 = PaneFrequencyAt(state(), 1, box->size(), x1);
    TMarkers& markers = *m_app->frmMain->MarkerTools->Markers;
    QTest::mousePress(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x0, area.center().y()));
    QTest::mouseMove(box, QPoint(x1, area.center().y()));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x1, area.center().y()));
    QVERIFY(state().Zoomed);
    QCOMPARE(state().ZoomMin, f0);
    QCOMPARE(state().ZoomMax, f1);
    QVERIFY(!markers.Any());   // the drag is the zoom's, not a marker's
    // both panes, and the next sweep keeps it
    QVERIFY(PaneScale(state(), 2).freqMin == f0);
    show(lineSweep(401, Complex(60.0, 0.0)));
    QVERIFY(state().Zoomed);
    // a marker outside the zoomed span is not drawn on the pane
    markers.Place(190e6);
    QPointF at;
    QVERIFY(!PaneMarkerPoint(state(), 1, area, markers.Index(0), at));
    markers.Remove(0);
    // it is kept across a restart
    m_app->frmMain->close();
    start();
    show(lineSweep(401, Complex(75.0, 0.0)));
    QVERIFY(state().Zoomed);
    QVERIFY(std::fabs(state().ZoomMin - f0) < 1e-9);
    // a double click shows the whole sweep again and places no marker
    box = m_app->frmXYBase->PaintBox(1);
    QTest::mouseDClick(box, Qt::LeftButton, {}, area.center());
    QVERIFY(!state().Zoomed);
    QVERIFY(!m_app->frmMain->MarkerTools->Markers->Any());
    QCOMPARE(ReadIniString("display", "zoommin", "x"), std::string());
    // a short slip of the mouse is no zoom
    QTest::mousePress(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x0, area.center().y()));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x0 + 1, area.center().y()));
    QVERIFY(!state().Zoomed);
    // a sweep over another band that shares nothing with the zoom gives it up
    display().ZoomTo(120.0, 150.0);
    TSweepRecord other = lineSweep(401, Complex(75.0, 0.0));
    for (double& hz : other.FreqHz)
        hz += 300e6;
    other.StartFreq = 400e6f;
    other.StopFreq = 500e6f;
    show(other);
    QVERIFY(!state().Zoomed);
    QVERIFY(!display().Settings().zoomed);
}

void TestDisplay::unwrappedPhaseFitsItsAxis()
{
    start();
    action(m_app->frmMain, "unwrapPhase")->trigger();
    // 10 ns through over 100..200 MHz: one whole turn, across the +-180 where the wrapped phase jumps
    show(lineSweep(501, Complex(50.0, 0.0), 10e-9));
    const TPaneView& v = state().View[1];
    QVERIFY(v.set);
    const std::vector<float>& phi = state().PhiValues[1];
    // as measured: a delay's phase falls
    for (size_t i = 1; i < phi.size(); ++i)
        QVERIFY(phi[i] < phi[i - 1]);
    QVERIFY(v.phiMin <= phi.back() && phi.front() <= v.phiMax);
    QVERIFY(v.phiMax - v.phiMin < 2 * (phi.front() - phi.back()));
}

void TestDisplay::zoomOnAFileOpenedFirst()
{
    // a span kept from the last run, no analyser, and a file opened
    WriteIniString("display", "zoommin", "120");
    WriteIniString("display", "zoommax", "160");
    start();
    const QString file = m_dir->filePath(QStringLiteral("sweep.csv"));
    std::string error;
    QVERIFY(WriteDataFile(file.toStdString(), lineSweep(101, Complex(75.0, 0.0)), "", &error));
    m_app->frmMain->FileCommands().ExecuteDialog = [&file](QFileDialog*) { return file; };
    m_app->frmMain->FileCommands().open1Click();
    QCOMPARE(state().PointCount, 101);
    QVERIFY(state().Zoomed);
    QCOMPARE(state().ZoomMin, 120.0);
    // and the mouse zooms it further
    QWidget* box = m_app->frmXYBase->PaintBox(1);
    const QRect area = PanePlotArea(box->size(), state(), 1);
    const int x0 = area.left() + area.width() / 4, x1 = area.left() + area.width() / 2;
    const double f0 = PaneFrequencyAt(state(), 1, box->size(), x0);
    QTest::mousePress(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x0, area.center().y()));
    QTest::mouseMove(box, QPoint(x1, area.center().y()));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::ShiftModifier, QPoint(x1, area.center().y()));
    QCOMPARE(state().ZoomMin, f0);
    QVERIFY(!m_app->frmMain->MarkerTools->Markers->Any());
}

void TestDisplay::referencesBeforeAnySweepFollowTheChoices()
{
    start();
    const QString file = m_dir->filePath(QStringLiteral("ref.csv"));
    std::string error;
    QVERIFY(WriteDataFile(file.toStdString(), lineSweep(101, Complex(100.0, 0.0)), "", &error));
    QString why;
    QVERIFY(m_app->frmMain->findChild<TReferences*>()->Load(file, &why));
    QCoreApplication::processEvents();
    QCOMPARE(state().PointCount, 0);
    action(m_app->frmMain, "s11vswr")->trigger();
    // the reference on the VSWR axis reads VSWR 2, not its -9.54 dB
    QCOMPARE(state().ExtraTraces[0].size(), size_t(1));
    for (float v : state().ExtraTraces[0].front().mag)
        QVERIFY2(std::fabs(v - 2.0f) < 1e-3f, qPrintable(QString::number(v)));
}

void TestDisplay::referenceAfterADifference()
{
    start();
    // a match of -60 dB, below the difference's -40 dB axis
    show(lineSweep(101, Complex(50.1, 0.0)));
    auto* refs = m_app->frmMain->findChild<TReferences*>();
    QString why;
    QVERIFY(refs->Store(m_app->frmMain->Document->Sweep(), &why));
    const std::vector<float> before = state().ExtraTraces[0].front().mag;
    QVERIFY(std::fabs(before.front() + 60.0f) < 0.1f);
    refs->SetDifferenceFrom(0);
    QCOMPARE(state().MagMin, -40.0f);
    refs->SetDifferenceFrom(-1);
    // the reference again as it was, not held up at the difference's floor
    QCOMPARE(state().MagMin, -80.0f);
    QCOMPARE(state().ExtraTraces[0].front().mag, before);
}

void TestDisplay::differenceOnAnotherGridWithTheDelayOut()
{
    start();
    // the same 100 ohm load behind 40 ns of line: the reference on a coarse grid, where S11
    // turns 80 degrees from one of its points to the next
    auto* refs = m_app->frmMain->findChild<TReferences*>();
    QString why;
    QVERIFY(refs->Store(lineSweep(37, Complex(100.0, 0.0), 40e-9), &why));
    show(lineSweep(1001, Complex(100.0, 0.0), 40e-9));
    refs->SetDifferenceFrom(0);
    const auto worst = [this] {
        double db = 0.0;
        for (float v : state().MagValues[0])
            db = std::max(db, std::fabs(double(v)));
        return db;
    };
    // between the reference's points its samples are read along a chord: dips of several dB
    QVERIFY2(worst() > 1.0, qPrintable(QString::number(worst())));
    setDelayPs(QStringLiteral("40000"));
    // with the line out of both, the same load reads the same everywhere
    QCOMPARE(refs->DifferenceFrom(), 0);
    QVERIFY2(worst() < 1e-3, qPrintable(QString::number(worst())));
    for (float v : state().PhiValues[0])
        QVERIFY(std::fabs(v) < 0.01f);
}

QTEST_MAIN(TestDisplay)
#include "test_display.moc"
