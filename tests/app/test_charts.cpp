// The view menu's further charts on real windows offscreen: the polar window and
// the admittance Smith chart and the pane quantities linear magnitude, Q and parallel Rp, Xp agree with the
// marker readouts at the marker over known loads; the polar window follows a
// sweep and a file open, the Smith window zooms about the pointer; each keeps open or closed in the real settings file, and
// saves and copies its picture.
#include "analysis/quantity.h"
#include "app/displaymenu.h"
#include "app/markertools.h"
#include "app/polarwindow.h"
#include "app/smithwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"
#include "session/markers.h"
#include "windowrig.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

using namespace windowrig;

namespace {

using Cx = std::complex<double>;
constexpr int kPoints = 201;
// Point 120 is 121 MHz in loadSweep. S21 has turned by about -215 degrees there, to roughly
// -0.574+j0.401, well away from the axes and the centre.
constexpr int kMarkerPoint = 120;

// S11 of a load of z ohms (infinite: an open) at every point, S21 turning once around at 0.7.
TSweepRecord loadSweep(Cx z)
{
    // The reflection in 50 ohms: 25+j25 gives -0.2+j0.4. An open is set to 1 directly, since
    // infinity divided by infinity would give NaN.
    const Cx g = std::isinf(z.real()) ? Cx(1.0, 0.0) : (z - 50.0) / (z + 50.0);
    TSweepRecord r;
    r.S11Data.assign(kPoints, TVNASample{float(g.real()), float(g.imag())});
    r.S21Data.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Clockwise with rising frequency; dividing by kPoints stops the turn one step short, so
        // the last point doesn't fall on the first. The points are 1 MHz apart, from 1 to 201 MHz.
        const Cx t = std::polar(0.7, -2.0 * M_PI * i / kPoints);
        r.S21Data[size_t(i)] = {float(t.real()), float(t.imag())};
        r.FreqHz.push_back(1e6 + 1e6 * i);
    }
    // Taken from the list itself, so the two ends can't disagree with the frequencies of the
    // points.
    r.StartFreq = float(r.FreqHz.front());
    r.StopFreq = float(r.FreqHz.back());
    return r;
}

// Equal, or both not finite in the same way (a gap, or the same infinity; a pane keeps infinity as 1e30).
bool agrees(double chart, double readout, double tolerance)
{
    if (std::fabs(chart) >= 1e30)
        chart = std::copysign(INFINITY, chart);
    // Has to come before the subtraction: a difference with NaN compares false, so two matching
    // gaps would count as a disagreement.
    if (std::isnan(chart) || std::isnan(readout))
        return std::isnan(chart) && std::isnan(readout);
    // Infinities must match in sign, and subtracting two equal ones would give NaN.
    if (std::isinf(chart) || std::isinf(readout))
        return chart == readout;
    // Relative above 1 and absolute below it: with 1e-5 a readout of 200 may be off by 0.002 and a
    // readout of 0 by 0.00001. A purely relative limit would allow nothing at 0.
    return std::fabs(chart - readout) <= tolerance * std::max(1.0, std::fabs(readout));
}

// Pixels of exactly this colour within 8 pixels of at.
int colourNear(const QImage& image, QPointF at, QRgb colour)
{
    // Searches a square of 17 by 17 pixels and ignores the alpha byte. Pixels outside the picture
    // are passed over, so a point near its edge is fine. Blended edge pixels don't count, as the
    // colour must match exactly.
    int n = 0;
    for (int y = int(at.y()) - 8; y <= int(at.y()) + 8; ++y)
        for (int x = int(at.x()) - 8; x <= int(at.x()) + 8; ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

}   // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_dir.reset(); }
    void agreeWithTheMarker_data();
    void agreeWithTheMarker();
    void polarFollowsSweepsAndFiles();
    void polarRemembersOpenInTheSettingsFile();
    void polarPictureSaved();
    void smithFollowsZoomsAndResets();
    void smithRemembersItsChoices();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCharts::init()
{
    // Every test, and every data row, gets a folder of its own, so no settings or pictures carry
    // over. The path must be set before a test builds its TVelquorApp, so that the windows find
    // the new settings file.
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestCharts::agreeWithTheMarker_data()
{
    // Resistance and reactance in ohms. The rows include the ends where formulas break down: a
    // match with S11 of 0, an open with infinite resistance, a short with none, and a Q of 150 / 5
    // = 30.
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::newRow("50 ohm") << 50.0 << 0.0;
    QTest::newRow("open") << double(INFINITY) << 0.0;
    QTest::newRow("short") << 0.0 << 0.0;
    QTest::newRow("25+j25") << 25.0 << 25.0;
    QTest::newRow("100-j50") << 100.0 << -50.0;
    QTest::newRow("5+j150 (high Q)") << 5.0 << 150.0;
    QTest::newRow("200 ohm") << 200.0 << 0.0;
}

void TestCharts::agreeWithTheMarker()
{
    QFETCH(double, r);
    QFETCH(double, x);
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* polar = w->findChild<TPolarWindow*>();
    QVERIFY(polar);
    polar->entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(polar));
    ShowSweep(w, loadSweep(Cx(r, x)));
    TMarkers& markers = w->Document->Markers();
    // Placed by frequency, then checked to have landed on the intended point: the curves below are
    // read at kMarkerPoint, the readout at the marker, and they compare only if both are the same
    // sample.
    const int m = markers.Place(w->Document->Shown().FreqHz[kMarkerPoint]);
    QCOMPARE(markers.Index(m), kMarkerPoint);
    const MarkerReadout readout = markers.Rows().front().readout;

    // the polar chart: the marker's ring in its colour where the readout's S11 and S21 fall
    const TPolarPlot plot = polar->Plot();
    QCOMPARE(plot.markers.size(), size_t(1));
    QCOMPARE(plot.markers[0].index, kMarkerPoint);
    const QSize size(500, 500);
    const QImage picture = polar->Picture(size);
    const QRgb colour = TMarkerTools::kColors[m];
    // Both parameters share one polar chart, so the one marker is drawn twice, once on each curve.
    // The expected places come from the readout and not from the plot's own samples.
    for (const Cx s : {readout.s11, readout.s21}) {
        const QPointF at = PolarPlotPoint(size, plot, TVNASample{float(s.real()), float(s.imag())});
        QVERIFY2(colourNear(picture, at, colour) > 0, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }
    // the marker's colour is nowhere else: mirrored through the centre there is none
    const QPointF mirrored = PolarPlotPoint(size, plot,
                                            TVNASample{float(-readout.s21.real()), float(-readout.s21.imag())});
    QCOMPARE(colourNear(picture, mirrored, colour), 0);

    // the admittance Smith chart: the marker's ring where the readout's S11 falls on a chart of its size
    auto* smith = w->findChild<TSmithWindow*>();
    QVERIFY(smith);
    const QImage chart = smith->Picture(size);
    // Worked out here apart from the chart's own code: a margin of 40 pixels on each side leaves a
    // radius of 210 in a picture of 500, around 250,250.
    const double radius = (size.width() - 80) / 2.0;
    // Picture rows count downwards, so the imaginary part is subtracted. For 25+j25 the ring is
    // expected at 208,166; for the open at 460,250, on the rim.
    const QPointF onChart(size.width() / 2 + radius * readout.s11.real(),
                          size.height() / 2 - radius * readout.s11.imag());
    QVERIFY2(colourNear(chart, onChart, colour) > 0,
             qPrintable(QStringLiteral("%1,%2").arg(onChart.x()).arg(onChart.y())));
    QCOMPARE(smith->Chart().Markers().size(), size_t(1));

    // the panes: each new quantity's curves at the marker's point are the readouts'
    struct {
        int pane;
        PaneQuantity q;
        // The expected values of a pane's first and second curve. The second is looked at only for
        // a quantity that has two curves, so NAN is just a filler for the others.
        double own, second;
    } const cases[] = {
        {1, PaneQuantity::Linear, readout.s11Mag, NAN},
        {2, PaneQuantity::Linear, std::pow(10.0, readout.s21Db / 20.0), NAN},
        {1, PaneQuantity::Q, readout.q, NAN},
        {1, PaneQuantity::Parallel, readout.z.rp, readout.z.xp == 0.0 ? NAN : readout.z.xp},
    };
    for (const auto& c : cases) {
        // The menu entries are found by object name, made of the pane's word followed by the
        // quantity's word.
        const QString name = QLatin1String(paneWord(c.pane)) + QLatin1String(quantityWord(c.q));
        QAction* entry = w->findChild<QAction*>(name);
        QVERIFY2(entry, qPrintable(name));
        // Choosing the entry switches the pane, so the plot state has to be read after this and
        // anew for each case.
        entry->trigger();
        const TPlotState& state = app.frmXYBase->State();
        const double own = state.MagValues[size_t(PaneIndex(c.pane))][kMarkerPoint];
        QVERIFY2(agrees(own, c.own, 1e-5),
                 qPrintable(QStringLiteral("%1: %2, readout %3").arg(name).arg(own).arg(c.own)));
        const std::vector<TPlotTrace>& more = state.View[size_t(PaneIndex(c.pane))].curves;
        // A second name in the quantity's row means a second curve. The first curve lives in
        // MagValues, the second in the pane's own list of further curves, which must then hold
        // exactly one.
        if (quantityRow(c.q).curveNames[1]) {
            QCOMPARE(more.size(), size_t(1));
            const double second = more[0].mag[kMarkerPoint];
            QVERIFY2(agrees(second, c.second, 1e-5),
                     qPrintable(QStringLiteral("%1: %2, readout %3").arg(name).arg(second).arg(c.second)));
        }
    }
}

void TestCharts::polarFollowsSweepsAndFiles()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* polar = w->findChild<TPolarWindow*>();
    QVERIFY(polar && !polar->isVisible());
    QVERIFY(polar->Plot().curves.empty());
    QCOMPARE(polar->Plot().emptyText, QStringLiteral("no sweep yet"));
    // shown while closed: it opens on it
    ShowSweep(w, loadSweep(Cx(25.0, 25.0)));
    polar->entry->trigger();
    QVERIFY(polar->isVisible() && polar->entry->isChecked());
    // Asks for the plot anew at each call, so it sees the sweep shown at that moment. at() throws
    // if there is no curve, where plain indexing would read past the end.
    const auto firstS11 = [polar] { return polar->Plot().curves.at(0).s[0]; };
    QCOMPARE(firstS11().re, w->Document->Shown().S11Data[0].re);
    QCOMPARE(polar->Plot().curves.size(), size_t(2));
    // The largest magnitude here is S21's 0.7, so the outer ring stays at 1.
    QCOMPARE(polar->Plot().outer, 1.0);
    const QImage before = polar->Picture(QSize(300, 300));
    ShowSweep(w, loadSweep(Cx(100.0, -50.0)));
    // The imaginary part tells the two loads apart: 0.4 for 25+j25, -0.2 for 100-j50. A chart
    // still on the old sweep would fail.
    QCOMPARE(firstS11().im, w->Document->Shown().S11Data[0].im);
    QVERIFY(polar->Picture(QSize(300, 300)) != before);
    // a file opened is a sweep shown too; a gain above 1 widens the rings
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath(QStringLiteral("sweep.csv"))));
    QCOMPARE(polar->Plot().curves.at(0).s.size(), size_t(w->Document->Shown().Points()));
    QCOMPARE(firstS11().re, w->Document->Shown().S11Data[0].re);
    // Pictures for looking at, written only when the variable is set, with its value as the start
    // of the file name. The marker is placed only in that case, and no check below depends on it.
    if (qEnvironmentVariableIsSet("VELQUOR_LOOK")) {
        w->Document->Markers().Place(w->Document->Shown().FreqHz.empty() ? 100e6 : w->Document->Shown().FreqHz[40]);
        polar->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".file.png"));
    }
    TSweepRecord gain = loadSweep(Cx(50.0, 0.0));
    gain.S21Data.assign(kPoints, TVNASample{1.5f, 0.0f});
    ShowSweep(w, gain);
    // A magnitude of 1.5 doesn't fit inside the ring at 1, so the outer ring moves out to 2.
    QCOMPARE(polar->Plot().outer, 2.0);
    // a one-port sweep has no S21 curve
    gain.HasS21 = false;
    ShowSweep(w, gain);
    QCOMPARE(polar->Plot().curves.size(), size_t(1));
}

void TestCharts::polarRemembersOpenInTheSettingsFile()
{
    {
        // The scope ends the first program before the file is read and a second one starts, so
        // what the second shows can only have come through the settings file.
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        auto* polar = app.frmMain->findChild<TPolarWindow*>();
        polar->entry->trigger();
        polar->resize(420, 440);
        app.frmMain->close();
    }
    // The default passed is the opposite of the expected value, here and below, so a missing key
    // fails instead of passing by chance.
    QCOMPARE(ReadIniBool("polar", "open", false), true);
    QCOMPARE(ReadIniInt("polar", "width", 0), 420);
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        auto* polar = app.frmMain->findChild<TPolarWindow*>();
        QVERIFY(polar->isVisible());
        QVERIFY(polar->entry->isChecked());
        QCOMPARE(polar->width(), 420);
        // The same entry closes the window again, so this run ends with it shut and the third
        // program must start without it.
        polar->entry->trigger();
        QVERIFY(!polar->isVisible());
        app.frmMain->close();
    }
    QCOMPARE(ReadIniBool("polar", "open", true), false);
    TVelquorApp app;
    QVERIFY(ShowWindow(app.frmMain));
    QVERIFY(!app.frmMain->findChild<TPolarWindow*>()->isVisible());
}

void TestCharts::polarPictureSaved()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* polar = w->findChild<TPolarWindow*>();
    polar->entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(polar));
    ShowSweep(w, loadSweep(Cx(25.0, 25.0)));
    w->Document->Markers().Place(50e6);
    for (const char* name : {"polar.png", "polar.svg"}) {
        const QString path = m_dir->filePath(QLatin1String(name));
        // Stands in for the file dialog, which would otherwise wait for an answer.
        polar->AskPictureName = [path] { return path; };
        polar->btSavePicture->click();
        QVERIFY(!polar->laError->isVisible());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The sixth index is the first letter of the ending, after the six characters of "polar.":
        // p for PNG, s for SVG. The files are told apart by their first bytes, so a PNG saved
        // under an SVG name would fail.
        QVERIFY(bytes.startsWith(QByteArray(name[6] == 'p' ? "\x89PNG" : "<?xml")));
        // Only the SVG can be searched for its labels: the marker and the curve names have to be
        // there as text.
        if (name[6] == 's')
            QVERIFY2(bytes.contains("M1") && bytes.contains("S21"), bytes.left(400));
    }
    const QImage saved(m_dir->filePath(QStringLiteral("polar.png")));
    QCOMPARE(saved.size(), polar->pbChart->size());
    // Image comparison also looks at the pixel format, and a PNG may load in another one, so it is
    // converted first.
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), polar->Picture(polar->pbChart->size()));
    // a file kept when the question is answered no; a name of no picture kind refused, and said
    polar->AskPictureName = [this] { return m_dir->filePath(QStringLiteral("polar.png")); };
    bool asked = false;
    // The loop above has already written polar.png, so saving to it again must ask. The flag shows
    // that the question came up and that the click didn't just fail earlier.
    polar->Confirm = [&asked](const QString&) {
        asked = true;
        return false;
    };
    polar->btSavePicture->click();
    QVERIFY(asked);
    polar->AskPictureName = [this] { return m_dir->filePath(QStringLiteral("polar.bmp")); };
    polar->btSavePicture->click();
    QVERIFY(polar->laError->isVisible());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("polar.bmp"))));
    // copied: the picture and its SVG
    polar->btCopyPicture->click();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied && copied->hasImage());
    // Both forms are on the clipboard together, so the program pasted into can take either.
    QVERIFY(copied->hasFormat(QStringLiteral("image/svg+xml")));
    if (qEnvironmentVariableIsSet("VELQUOR_LOOK"))
        polar->grab().save(qEnvironmentVariable("VELQUOR_LOOK"));
}

void TestCharts::smithFollowsZoomsAndResets()
{
    TVelquorApp app;
    TfrmMain* w = app.frmMain;
    QVERIFY(ShowWindow(w));
    auto* smith = w->findChild<TSmithWindow*>();
    QAction* entry = w->findChild<QAction*>(QStringLiteral("smithAdmittance1"));
    QVERIFY(smith && entry && !smith->isVisible());
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath(QStringLiteral("sweep.csv"))));
    entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(smith));
    QVERIFY(smith->Chart().ShowAdmittance());
    const QSize size = smith->pbChart->size();
    // The reference for the rest of the test: every step that returns to the whole chart is
    // compared with this picture, pixel by pixel.
    const QImage whole = smith->Picture(size);
    QCOMPARE(smith->Chart().Data().size(), size_t(w->Document->Shown().Points()));
    QCOMPARE(smith->Chart().Data()[7].re, w->Document->Shown().S11Data[7].re);
    // a sweep shown is drawn at once
    ShowSweep(w, loadSweep(Cx(25.0, 25.0)));
    QCOMPARE(smith->Chart().Data().size(), size_t(kPoints));
    QVERIFY(smith->Picture(size) != whole);
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath(QStringLiteral("again.csv"))));
    // The same data under another file name gives the same picture, so nothing of the load shown
    // in between is left behind. It also puts the chart back to the reference before the zooming
    // starts.
    QCOMPARE(smith->Picture(size), whole);

    // the wheel zooms about the pointer: the sample under it stays under it
    const TVNASample& s = smith->Chart().Points()[40];
    const QPoint at(int(s.re), int(s.im));
    // Several samples can lie near one pixel, so the nearest need not be number 40. Whichever it
    // is must still be the nearest after the zoom.
    const int before = smith->Chart().FindNearestPoint(at.x(), at.y()).index;
    QVERIFY(before >= 0);
    QWheelEvent wheel(QPointF(at), smith->pbChart->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(smith->pbChart, &wheel);
    // One wheel notch is 120 units and zooms by 1.25, so 240 units make two notches and 1.5625.
    QCOMPARE(smith->Chart().Zoom(), 1.25 * 1.25);
    const QImage zoomed = smith->Picture(size);
    QVERIFY(zoomed != whole);
    QCOMPARE(smith->Chart().FindNearestPoint(at.x(), at.y()).index, before);
    const TVNASample& moved = smith->Chart().Points()[size_t(before)];
    QVERIFY(std::abs(moved.re - s.re) <= 1.0 && std::abs(moved.im - s.im) <= 1.0);
    // never beyond its most, never below the whole chart
    for (int i = 0; i < 40; ++i)
        QCoreApplication::sendEvent(smith->pbChart, &wheel);
    // Without a limit the 40 events would multiply the zoom by 1.25 to the power of 80. It has to
    // stop exactly at the limit, not at the last step below it.
    QCOMPARE(smith->Chart().Zoom(), TSmithChart::kMostZoom);
    smith->btResetZoom->click();
    QCOMPARE(smith->Chart().Zoom(), 1.0);
    // Equal pictures show that the reset also undoes the shift that zooming about the pointer
    // brought, not just the factor.
    QCOMPARE(smith->Picture(size), whole);
    QWheelEvent out(QPointF(at), smith->pbChart->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(smith->pbChart, &out);
    // One notch outwards from 1 would give 0.8; the zoom is held at 1 and the chart doesn't move.
    QCOMPARE(smith->Chart().Zoom(), 1.0);
    QCOMPARE(smith->Picture(size), whole);
    // without the impedance grid the picture changes, with it back it is the same again
    smith->cbImpedance->setChecked(false);
    QVERIFY(smith->Picture(size) != whole);
    smith->cbImpedance->setChecked(true);
    QCOMPARE(smith->Picture(size), whole);
    // its picture saved like the others
    const QString path = m_dir->filePath(QStringLiteral("smith.png"));
    smith->AskPictureName = [path] { return path; };
    smith->btSavePicture->click();
    QVERIFY(!smith->laError->isVisible());
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), whole);
    // Last in the test because it changes the impedance grid and the zoom, which would spoil the
    // comparisons above.
    if (qEnvironmentVariableIsSet("VELQUOR_LOOK")) {
        w->Document->Markers().Place(w->Document->Shown().FreqHz.empty() ? 100e6 : w->Document->Shown().FreqHz[40]);
        smith->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".smithwhole.png"));
        smith->cbImpedance->setChecked(false);
        smith->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".smithonly.png"));
        QCoreApplication::sendEvent(smith->pbChart, &wheel);
        smith->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".smith.png"));
    }
}

void TestCharts::smithRemembersItsChoices()
{
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        auto* smith = app.frmMain->findChild<TSmithWindow*>();
        app.frmMain->findChild<QAction*>(QStringLiteral("smithAdmittance1"))->trigger();
        // The box is on at the start, so only the changed state can show that the choice was kept.
        smith->cbImpedance->setChecked(false);
        app.frmMain->close();
    }
    QCOMPARE(ReadIniBool("smith admittance", "open", false), true);
    QCOMPARE(ReadIniBool("smith admittance", "impedance", true), false);
    TVelquorApp app;
    QVERIFY(ShowWindow(app.frmMain));
    // No entry is triggered in this second program: the window must open by itself, with the grid
    // choice and the menu's tick both restored.
    auto* smith = app.frmMain->findChild<TSmithWindow*>();
    QVERIFY(smith->isVisible());
    QVERIFY(!smith->cbImpedance->isChecked());
    QVERIFY(app.frmMain->findChild<QAction*>(QStringLiteral("smithAdmittance1"))->isChecked());
}

QTEST_MAIN(TestCharts)
#include "test_charts.moc"
