// The time-domain window on real widgets offscreen: it follows the shown
// sweep, finds a known line's end, reads a marker, keeps its choices in the
// real settings file, refuses what it cannot take, offers the harmonic grid's
// start to the built-in simulated analyser, and saves its picture.
#include "app/mainwindow.h"
#include "app/tdrwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "smith/smithchart.h"
#include "windowrig.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>

using namespace windowrig;

namespace {

using Cx = std::complex<double>;
constexpr double kC = 299792458.0;

// The way there and back along metres of lossless line.
Cx roundTrip(double hz, double metres, double vf)
{
    return std::polar(1.0, -4.0 * M_PI * hz * metres / (kC * vf));
}

// A matched line of this length and vf, ending open (+1) or short (-1), 1-1001 MHz.
TSweepRecord endedLine(int points, double metres, double vf, double end)
{
    return FormulaSweep(points, 1.0, 1001.0, [=](double hz) { return end * roundTrip(hz, metres, vf); });
}

// 2 m of 50 ohm line, 3 m of 75 ohm, then a 50 ohm load; vf 0.66.
TSweepRecord steppedLine()
{
    return FormulaSweep(1001, 1.0, 1001.0, [](double hz) {
        const Cx far = -0.2 * roundTrip(hz, 3.0, 0.66);
        return (0.2 + far) / (1.0 + 0.2 * far) * roundTrip(hz, 2.0, 0.66);
    });
}

// A text as the readouts write it, with the screen's decimal separator.
QString local(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
}

QByteArray iniBytes()
{
    QFile f(QString::fromStdString(IniFileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double largestMetres(const TTdrWindow& t)
{
    return distanceMetres(t.View().largest.seconds, t.Choices().velocityFactor);
}

}   // namespace

class TestTdrWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void followsEverySweep();
    void neverOpenedLeavesNoTrace();
    void findsTheLineEnd_data();
    void findsTheLineEnd();
    void markerReadsTheLine();
    void choicesKeptInTheSettingsFile();
    void refusedInputChangesNothing_data();
    void refusedInputChangesNothing();
    void offersTheHarmonicStart();
    void picturesSaved();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTdrWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestTdrWindow::followsEverySweep()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* tdr = w->findChild<TTdrWindow*>();
    QVERIFY(tdr);
    QVERIFY(!tdr->isVisible());
    // shown while the window is closed: the window opens on it
    ShowSweep(w, endedLine(1001, 10.0, 0.66, 1.0));
    QAction* entry = w->findChild<QAction*>(QStringLiteral("timeDomain1"));
    QVERIFY(entry && !entry->isChecked());
    entry->trigger();
    QVERIFY(tdr->isVisible());
    QVERIFY(entry->isChecked());
    QVERIFY(tdr->View().hasLargest);
    QVERIFY(std::abs(largestMetres(*tdr) - 10.0) < 0.1);
    // every later sweep, at once
    ShowSweep(w, endedLine(1001, 15.0, 0.66, -1.0));
    QVERIFY(std::abs(largestMetres(*tdr) - 15.0) < 0.1);
    QVERIFY2(tdr->laLargest->text().contains("short end"), qPrintable(tdr->laLargest->text()));
    // a file opened is a sweep shown too
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath("sweep.csv")));
    QCOMPARE(tdr->View().points, w->Document->Sweep().Points());
    // a sweep no transform takes is said where the curve would be, and nothing is read of it
    TSweepRecord uneven = endedLine(101, 10.0, 0.66, 1.0);
    uneven.FreqHz[50] += 0.3e6;
    ShowSweep(w, uneven);
    QVERIFY2(tdr->View().error == "a time response needs equally spaced frequencies (points 50 and 51 are not)",
             tdr->View().error.c_str());
    QVERIFY(tdr->laLargest->text().isEmpty() && tdr->laRange->text().isEmpty());
    tdr->close();
    QVERIFY(!entry->isChecked());
}

void TestTdrWindow::neverOpenedLeavesNoTrace()
{
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        ShowSweep(app.frmMain, endedLine(1001, 10.0, 0.66, 1.0));
        app.frmMain->close();
    }
    QVERIFY(!iniBytes().isEmpty());
    QVERIFY(!iniBytes().contains("[time domain]"));
}

void TestTdrWindow::findsTheLineEnd_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("onGrid");
    QTest::addColumn<QString>("said");
    const int impulse = int(TdrMode::LowpassImpulse), bandpass = int(TdrMode::Bandpass);
    QTest::newRow("open, 1001 points") << 1001 << 1.0 << impulse << true << "cable length to its open end: 10.0";
    QTest::newRow("short, 1001 points") << 1001 << -1.0 << impulse << true << "cable length to its short end: 10.0";
    // 2.5 MHz and 100 kHz steps from 1 MHz: off the grid, resampled from DC
    QTest::newRow("open, 401 points") << 401 << 1.0 << impulse << false << "cable length to its open end: 10.0";
    QTest::newRow("open, 10001 points") << 10001 << 1.0 << impulse << false << "cable length to its open end: 10.0";
    QTest::newRow("band-pass cannot tell the end")
        << 1001 << -1.0 << bandpass << true << "cable length to its open or short end: 10.0";
}

void TestTdrWindow::findsTheLineEnd()
{
    QFETCH(int, points);
    QFETCH(double, end);
    QFETCH(int, mode);
    QFETCH(bool, onGrid);
    QFETCH(QString, said);
    TTdrWindow tdr;
    tdr.show();
    tdr.cbMode->setCurrentIndex(mode);
    emit tdr.cbMode->activated(mode);
    tdr.SetSweep(endedLine(points, 10.0, 0.66, end));
    QVERIFY(tdr.View().error.empty());
    QCOMPARE(tdr.View().impulse.interpolated, !onGrid && mode != int(TdrMode::Bandpass));
    QVERIFY(tdr.View().hasLargest);
    // within c vf / (2 span) of the line's end
    QVERIFY2(std::abs(largestMetres(tdr) - 10.0) < kC * 0.66 / (2.0 * 1000e6),
             qPrintable(QString::number(largestMetres(tdr))));
    QVERIFY(tdr.View().largest.rho > 0.8);
    QVERIFY2(tdr.laLargest->text().contains(local(said.toUtf8())), qPrintable(tdr.laLargest->text()));
    QCOMPARE(tdr.laGrid->isVisible(), tdr.View().impulse.interpolated);
    // 1 MHz steps: the response repeats after 500 ns, 49.5 m of this line
    if (points == 1001)
        QVERIFY2(tdr.laRange->text().contains(local("alias-free to 49.4")), qPrintable(tdr.laRange->text()));
}

void TestTdrWindow::markerReadsTheLine()
{
    TTdrWindow tdr;
    tdr.resize(900, 560);
    tdr.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tdr));
    tdr.SetSweep(steppedLine());
    QCOMPARE(tdr.MarkerIndex(), -1);
    QVERIFY(tdr.laMarker->text().startsWith("marker: click the plot"));
    // a click half-way across the plot, then the marker moved into the 75 ohm part
    QTest::mouseClick(tdr.pbPlot, Qt::LeftButton, {}, QPoint(tdr.pbPlot->width() / 2, tdr.pbPlot->height() / 2));
    QVERIFY(tdr.MarkerIndex() > 0);
    tdr.PlaceMarker(2.0 * 3.5 / (kC * 0.66));
    const TdrReading r = tdr.View().ReadingAt(size_t(tdr.MarkerIndex()), 0.66);
    QVERIFY(std::abs(r.metres - 3.5) < 0.01);
    QVERIFY2(std::abs(r.ohms - 75.0) < 1.0, qPrintable(QString::number(r.ohms)));
    const QString text = tdr.laMarker->text();
    const QRegularExpression readout(
        local("^marker: 3.(49|50)\\d m \\(11.4\\d\\d ft, 35.3\\d ns\\), impulse ρ -?0.0\\d+, "
              "step ρ (0.19\\d+|0.20\\d+), Z 7[45].\\d\\d Ω$"));
    QVERIFY2(readout.match(text).hasMatch(), qPrintable(text));
    // the keys move it by about a pixel column each, and it stays at its time over a new sweep
    const int before = tdr.MarkerIndex();
    tdr.pbPlot->setFocus();
    QTest::keyClick(tdr.pbPlot, Qt::Key_Right);
    QVERIFY(tdr.MarkerIndex() > before);
    QTest::keyClick(tdr.pbPlot, Qt::Key_Left);
    QCOMPARE(tdr.MarkerIndex(), before);
    tdr.SetSweep(steppedLine());
    QCOMPARE(tdr.MarkerIndex(), before);
    // the step reads the line's impedance; the impulse its reflections
    QVERIFY(std::abs(r.rho) < 0.05);
    // the axis shown to 20 m: a click at its right end is 20 m down the line
    tdr.edShowTo->setText("20");
    emit tdr.edShowTo->editingFinished();
    QTest::mouseClick(tdr.pbPlot, Qt::LeftButton, {}, QPoint(tdr.pbPlot->width() - 1, tdr.pbPlot->height() / 2));
    const double end = tdr.View().ReadingAt(size_t(tdr.MarkerIndex()), 0.66).metres;
    QVERIFY2(std::abs(end - 20.0) < 0.1, qPrintable(QString::number(end)));
    // and emptied, as far as the response reaches again
    tdr.edShowTo->clear();
    emit tdr.edShowTo->editingFinished();
    QCOMPARE(tdr.Choices().showTo, 0.0);
}

void TestTdrWindow::choicesKeptInTheSettingsFile()
{
    {
        TTdrWindow tdr;
        tdr.show();
        emit tdr.cbMode->activated(1);
        tdr.btPreset[2]->click();
        const int foam = tdr.cbCable->findText("foam PE 0.82");
        QVERIFY(foam > 0);
        emit tdr.cbCable->activated(foam);
        tdr.edShowTo->setText("20");
        emit tdr.edShowTo->editingFinished();
        QCOMPARE(ReadIniString("time domain", "to", ""), std::string("20"));
        // 20 m are 65.617 ft: the axis changes, the range's end along the line does not
        emit tdr.cbAxis->activated(1);
        QCOMPARE(tdr.edShowTo->text(), QStringLiteral("65.617"));
        QCOMPARE(tdr.edVf->text(), QStringLiteral("0.82"));
        tdr.move(40, 50);
        tdr.resize(700, 500);
        tdr.close();
    }
    QCOMPARE(ReadIniString("time domain", "mode", ""), std::string("lowpass-step"));
    QCOMPARE(ReadIniString("time domain", "window", ""), std::string("kaiser:13"));
    QCOMPARE(ReadIniString("time domain", "vf", ""), std::string("0.82"));
    QCOMPARE(ReadIniString("time domain", "axis", ""), std::string("ft"));
    QCOMPARE(ReadIniString("time domain", "to", ""), std::string("65.617"));
    QCOMPARE(ReadIniBool("time domain", "open", true), false);
    QCOMPARE(ReadIniInt("time domain", "width", 0), 700);
    TTdrWindow again;
    QCOMPARE(int(again.Choices().mode), int(TdrMode::LowpassStep));
    again.show();
    QCOMPARE(again.Choices().window.beta, 13.0);
    QCOMPARE(again.Choices().velocityFactor, 0.82);
    QCOMPARE(again.cbAxis->currentText(), QStringLiteral("distance [ft]"));
    QCOMPARE(again.edBeta->text(), QStringLiteral("13"));
    QCOMPARE(again.edShowTo->text(), QStringLiteral("65.617"));
    // a hand-edited value that cannot be read: the default, and said
    QVERIFY(WriteIniString("time domain", "vf", "fast"));
    TTdrWindow third;
    QCOMPARE(third.Choices().velocityFactor, 0.66);
    third.show();
    QVERIFY(third.laError->text().contains("not readable") && third.laError->text().contains("vf"));
    // open when the program ended: open at the next start, where it was
    {
        TVelquorApp app;
        auto* tdr = app.frmMain->findChild<TTdrWindow*>();
        QVERIFY(!tdr->isVisible());
        app.frmMain->findChild<QAction*>(QStringLiteral("timeDomain1"))->trigger();
        app.frmMain->close();
    }
    TVelquorApp app;
    QVERIFY(app.frmMain->findChild<TTdrWindow*>()->isVisible());
    QVERIFY(app.frmMain->findChild<QAction*>(QStringLiteral("timeDomain1"))->isChecked());
}

// clang-format off
void TestTdrWindow::refusedInputChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("said");
    QTest::newRow("vf 0") << "edVf" << "0" << "velocity factor \"0\": a number above 0 and at most 1";
    QTest::newRow("vf above 1") << "edVf" << "1.2" << "velocity factor \"1.2\": a number above 0 and at most 1";
    QTest::newRow("vf not a number") << "edVf" << "0.6x" << "velocity factor \"0.6x\"";
    QTest::newRow("beta below 0") << "edBeta" << "-1" << "β \"-1\": a number from 0 to 100";
    QTest::newRow("beta empty") << "edBeta" << "" << "β \"\": a number from 0 to 100";
    QTest::newRow("show to below 0") << "edShowTo" << "-5" << "show to \"-5\": a distance or time above 0";
}
// clang-format on

void TestTdrWindow::refusedInputChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, said);
    TTdrWindow tdr;
    tdr.show();
    tdr.SetSweep(endedLine(1001, 10.0, 0.66, 1.0));
    emit tdr.cbAxis->activated(2);   // a choice made: the file exists
    const QByteArray stored = iniBytes();
    QVERIFY(!stored.isEmpty());
    const TdrChoices before = tdr.Choices();
    const QString largest = tdr.laLargest->text();
    auto* edit = tdr.findChild<QLineEdit*>(field);
    edit->setText(typed);
    emit edit->editingFinished();
    QVERIFY(tdr.laError->isVisible());
    QVERIFY2(tdr.laError->text().startsWith(said) && tdr.laError->text().endsWith("kept."),
             qPrintable(tdr.laError->text()));
    QCOMPARE(tdr.Choices().velocityFactor, before.velocityFactor);
    QCOMPARE(tdr.Choices().window.beta, before.window.beta);
    QCOMPARE(tdr.Choices().showTo, before.showTo);
    QCOMPARE(tdr.laLargest->text(), largest);
    QCOMPARE(iniBytes(), stored);
    // a good value then goes through and takes the message away
    edit->setText(field == "edVf" ? "0.7" : "3");
    emit edit->editingFinished();
    QVERIFY(!tdr.laError->isVisible());
    QVERIFY(iniBytes() != stored);
}

void TestTdrWindow::offersTheHarmonicStart()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    w->ExecuteMessage = [](const QString&, DlgKind, std::uint32_t) { return DlgResult::Cancel; };
    QVERIFY(ShowWindow(w));
    auto* tdr = w->findChild<TTdrWindow*>();
    w->findChild<QAction*>(QStringLiteral("timeDomain1"))->trigger();
    w->findChild<QAction*>(QStringLiteral("simulatedAnalyser1"))->trigger();
    QTRY_VERIFY(w->Device->IsOpen());
    QSignalSpy plotted(w->Controls, &TMeasurementControl::plotRequested);
    w->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 1);
    // 0.1 to 900 MHz at 101 points: off the grid, resampled, and said with the start that avoids it
    QVERIFY(tdr->View().impulse.interpolated);
    QVERIFY(tdr->laGrid->isVisible());
    const QString start = local("8.910891");
    QCOMPARE(tdr->btSetStart->text(), QStringLiteral("set start to %1 MHz").arg(start));
    const QString stop = w->edStopF->text();
    // asked of the analyser as the start field asks; the fields show what it took
    tdr->btSetStart->click();
    QTRY_COMPARE(w->Device->RangeStartHz(), 8910891.0);
    w->Controls->btGetDataClick();
    QTRY_COMPARE(plotted.count(), 2);
    QCOMPARE(w->edStartF->text(), FrequencyFieldText(8910891.0f, LocaleDecimalSeparator()));
    QCOMPARE(w->edStopF->text(), stop);
    QVERIFY(!tdr->View().impulse.interpolated);
    QVERIFY(!tdr->laGrid->isVisible());
}

void TestTdrWindow::picturesSaved()
{
    TTdrWindow tdr;
    tdr.resize(900, 560);
    tdr.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tdr));
    tdr.SetSweep(endedLine(1001, 10.0, 0.66, 1.0));
    QStringList asked;
    tdr.Confirm = [&asked](const QString& q) {
        asked << q;
        return false;
    };
    const QString png = m_dir->filePath("tdr.png"), svg = m_dir->filePath("tdr.svg");
    const auto save = [&tdr](const QString& name) {
        tdr.AskPictureName = [name] { return name; };
        tdr.btSavePicture->click();
    };
    save(png);
    QImage image(png);
    QCOMPARE(image.size(), tdr.pbPlot->size());
    // the curve is drawn in its colour
    bool blue = false;
    for (int x = 0; x < image.width() && !blue; ++x)
        for (int y = 0; y < image.height() && !blue; ++y)
            blue = image.pixel(x, y) == qRgb(0, 0, 255);
    QVERIFY(blue);
    save(svg);
    save(m_dir->filePath("tdr.bmp"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("<svg") && text.contains("distance [m]"));
    QVERIFY(tdr.laError->text().contains("a picture is named .png or .svg"));
    QVERIFY(!QFile::exists(m_dir->filePath("tdr.bmp")));
    // copied: the same picture and SVG, for whoever pastes either
    tdr.btCopyPicture->click();
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    QVERIFY(pasted && pasted->hasImage());
    QCOMPARE(qvariant_cast<QImage>(pasted->imageData()).size(), tdr.pbPlot->size());
    QCOMPARE(pasted->data("image/svg+xml"), tdr.Svg(tdr.pbPlot->size()));
    // saving over one asks first; no leaves it as it was
    const qint64 size = QFileInfo(png).size();
    tdr.SetSweep(endedLine(1001, 20.0, 0.66, 1.0));
    tdr.AskPictureName = [png] { return png; };
    tdr.btSavePicture->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(QFileInfo(png).size(), size);
}

QTEST_MAIN(TestTdrWindow)
#include "test_tdrwindow.moc"
