// The matching window on the real main window offscreen: the networks listed
// for loads known by hand (tests/analysis/test_matching.cpp works them out),
// the chosen one drawn on the main Smith chart through its centre at the
// marker, following the marker and each sweep, the target typed, and the
// settings file left alone until the window is used.
#include "analysis/numtext.h"
#include "app/matchingwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "session/markers.h"
#include "session/references.h"
#include "smith/smithchart.h"
#include "windowrig.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <complex>
#include <memory>

using namespace windowrig;

namespace {

using Cx = std::complex<double>;
constexpr double kMarkerHz = 14e6;
const double kOmega = 2.0 * M_PI * kMarkerHz;

Cx reflection(Cx z)
{
    return (z - 50.0) / (z + 50.0);
}

// A series R-L-C of reactance x at 14 MHz (L 1 uH), 1 to 30 MHz in 10 kHz steps.
TSweepRecord rlcSweep(double r, double x)
{
    const double c = 1.0 / (kOmega * (kOmega * 1e-6 - x));
    return FormulaSweep(2901, 1.0, 30.0, [r, c](double hz) {
        const double w = 2.0 * M_PI * hz;
        return reflection(Cx(r, w * 1e-6 - 1.0 / (w * c)));
    });
}

// A text as the window writes it: the screen's decimal separator between digits.
QString onScreen(QString text)
{
    static const QRegularExpression point(QStringLiteral("(\\d)\\.(\\d)"));
    return text.replace(point, QStringLiteral("\\1") + QChar(LocaleDecimalSeparator()) + QStringLiteral("\\2"));
}

QStringList onScreen(QStringList lines)
{
    for (QString& line : lines)
        line = onScreen(line);
    return lines;
}

QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Pixels of this colour within reach of the point.
int colourNear(const QImage& image, QPoint at, int reach, QRgb colour)
{
    int n = 0;
    for (int y = at.y() - reach; y <= at.y() + reach; ++y)
        for (int x = at.x() - reach; x <= at.x() + reach; ++x)
            if (image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

}   // namespace

class TestMatchingWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsTheNetworks_data();
    void listsTheNetworks();
    void chosenIsDrawnThroughTheCentre();
    void followsMarkerAndSweep();
    void fileOpenedMatchedAtTheMarker();
    void targetTyped_data();
    void targetTyped();
    void settingsLeftAloneUntilUsed();

private:
    // The app shown with a sweep, a marker at 14 MHz and the window opened from the view menu.
    TMatchingWindow* open(const TSweepRecord& sweep);
    TSmithChart* chart() const { return m_app->frmMain->Chart(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestMatchingWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
}

void TestMatchingWindow::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

TMatchingWindow* TestMatchingWindow::open(const TSweepRecord& sweep)
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    if (!ShowWindow(w))
        return nullptr;
    ShowSweep(w, sweep);
    w->Document->Markers().Place(kMarkerHz);
    auto* matching = w->findChild<TMatchingWindow*>();
    if (!matching || !matching->entry)
        return nullptr;
    matching->entry->trigger();
    return QTest::qWaitForWindowExposed(matching) ? matching : nullptr;
}

void TestMatchingWindow::listsTheNetworks_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("x");
    QTest::addColumn<QStringList>("networks");
    QTest::addColumn<QString>("note");
    QTest::newRow("25-j30: four") << 25.0 << -30.0
                                  << QStringList{"1. shunt L 949 nH at the load, then series L 267 nH",
                                                 "2. shunt L 415 nH at the load, then series C 485 pF",
                                                 "3. series L 625 nH at the load, then shunt C 227 pF",
                                                 "4. series L 56.8 nH at the load, then shunt L 568 nH"}
                                  << "";
    QTest::newRow("150+j75: shunt at the load only")
        << 150.0 << 75.0
        << QStringList{"1. shunt C 131 pF at the load, then series L 943 nH",
                       "2. shunt L 1.84 µH at the load, then series C 137 pF"}
        << "";
    QTest::newRow("10+j10: series at the load only")
        << 10.0 << 10.0
        << QStringList{"1. series L 114 nH at the load, then shunt C 455 pF",
                       "2. series C 379 pF at the load, then shunt L 284 nH"}
        << "";
    QTest::newRow("50 ohm: none needed") << 50.0 << 0.0 << QStringList{} << "already matched: no network needed";
    QTest::newRow("pure reactance") << 0.0 << 30.0 << QStringList{} << "no resistance to match";
}

void TestMatchingWindow::listsTheNetworks()
{
    QFETCH(double, r);
    QFETCH(double, x);
    QFETCH(QStringList, networks);
    QFETCH(QString, note);
    TMatchingWindow* matching = open(rlcSweep(r, x));
    QVERIFY(matching);
    QCOMPARE(matching->cbMarker->currentText(), QStringLiteral("M1"));
    QVERIFY2(matching->laLoad->text().startsWith(onScreen(QStringLiteral("M1 at 14.000000 MHz: "))),
             qPrintable(matching->laLoad->text()));
    QCOMPARE(rows(matching->lbNetworks), QStringList{"none"} + onScreen(networks));
    QCOMPARE(matching->lbNetworks->currentRow(), 0);
    QCOMPARE(matching->laNote->isVisible(), !note.isEmpty());
    if (note.isEmpty())
        QCOMPARE(matching->laNote->text(), QString());
    else
        QVERIFY2(matching->laNote->text().startsWith(note), qPrintable(matching->laNote->text()));
    QVERIFY(chart()->MatchedTraces().empty());
}

void TestMatchingWindow::chosenIsDrawnThroughTheCentre()
{
    TMatchingWindow* matching = open(rlcSweep(25.0, -30.0));
    QVERIFY(matching);
    TfrmMain* w = m_app->frmMain;
    // a reference on the chart stays beside the matched trace
    QString error;
    QVERIFY2(w->Document->References().Store(w->Document->Sweep(), &error), qPrintable(error));
    QCOMPARE(chart()->ExtraTraces().size(), size_t(1));
    const QImage before = chart()->Image();
    const QPoint centre(chart()->SurfaceSize().width() / 2, chart()->SurfaceSize().height() / 2);
    const QRgb colour = TMatchingWindow::kTraceColor;
    QCOMPARE(colourNear(before, centre, 400, colour), 0);

    for (int row = 1; row <= 4; ++row) {
        matching->lbNetworks->setCurrentRow(row);
        QCOMPARE(matching->Chosen(), row - 1);
        QCOMPARE(chart()->MatchedTraces().size(), size_t(1));
        QCOMPARE(chart()->ExtraTraces().size(), size_t(1));
        const TSmithTrace& trace = chart()->MatchedTraces().front();
        QCOMPARE(trace.color, colour);
        QCOMPARE(trace.style, Qt::SolidLine);
        QCOMPARE(trace.samples.size(), w->Document->Shown().S11Data.size());
        const int at = w->Document->Markers().Index(0);
        const double there = std::hypot(trace.samples[size_t(at)].re, trace.samples[size_t(at)].im);
        QVERIFY2(there < 1e-5, qPrintable(QString::number(there)));
        // 1 MHz off the match the trace stands clear of the centre
        const double off = std::hypot(trace.samples[size_t(at + 100)].re, trace.samples[size_t(at + 100)].im);
        QVERIFY2(off > 0.01, qPrintable(QString::number(off)));
        QVERIFY(colourNear(chart()->Image(), centre, 2, colour) > 0);
    }
    if (qEnvironmentVariableIsSet("VELQUOR_LOOK")) {
        matching->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".matching.png"));
        w->grab().save(qEnvironmentVariable("VELQUOR_LOOK") + QStringLiteral(".main.png"));
    }
    // "none" takes it off, and the picture is as before
    matching->lbNetworks->setCurrentRow(0);
    QVERIFY(chart()->MatchedTraces().empty());
    QCOMPARE(chart()->Image(), before);
    // so does closing the window
    matching->lbNetworks->setCurrentRow(2);
    QVERIFY(!chart()->MatchedTraces().empty());
    matching->close();
    QVERIFY(chart()->MatchedTraces().empty());
    QCOMPARE(chart()->Image(), before);
    // opened again it draws nothing until one is chosen
    matching->entry->trigger();
    QCOMPARE(matching->lbNetworks->currentRow(), 0);
    QVERIFY(chart()->MatchedTraces().empty());
}

void TestMatchingWindow::followsMarkerAndSweep()
{
    TMatchingWindow* matching = open(rlcSweep(25.0, -30.0));
    QVERIFY(matching);
    TfrmMain* w = m_app->frmMain;
    TMarkers& markers = w->Document->Markers();
    matching->lbNetworks->setCurrentRow(3);
    const QStringList at14 = rows(matching->lbNetworks);
    const auto centreAt = [&](int point) {
        const TVNASample& s = chart()->MatchedTraces().at(0).samples.at(size_t(point));
        return std::hypot(s.re, s.im);
    };

    // the marker moved: the load there, the same choice, the trace through the centre at the new point
    markers.Move(0, 10e6);
    QVERIFY2(matching->laLoad->text().startsWith(onScreen(QStringLiteral("M1 at 10.000000 MHz"))),
             qPrintable(matching->laLoad->text()));
    QVERIFY(rows(matching->lbNetworks) != at14);
    QCOMPARE(matching->lbNetworks->currentRow(), 3);
    QVERIFY(centreAt(markers.Index(0)) < 1e-5);
    QVERIFY(centreAt(nearestPoint(SweepFrequencies(w->Document->Shown()), 14e6)) > 0.01);

    // a second marker chosen in the window
    const int m2 = markers.Place(20e6);
    QCOMPARE(matching->cbMarker->count(), 2);
    matching->ChooseMarker(m2);
    QVERIFY2(matching->laLoad->text().startsWith(onScreen(QStringLiteral("M2 at 20.000000 MHz"))),
             qPrintable(matching->laLoad->text()));
    QVERIFY(centreAt(markers.Index(m2)) < 1e-5);
    // removed: back to the one left
    markers.Remove(m2);
    QCOMPARE(matching->Marker(), 0);
    QCOMPARE(matching->cbMarker->count(), 1);

    // a new sweep: the load at the marker now has two networks, the fourth is gone and so is its trace
    ShowSweep(w, rlcSweep(150.0, 75.0));
    markers.Move(0, kMarkerHz);
    QCOMPARE(matching->lbNetworks->count(), 3);
    QCOMPARE(matching->Chosen(), -1);
    QVERIFY(chart()->MatchedTraces().empty());
    matching->lbNetworks->setCurrentRow(2);
    QVERIFY(centreAt(markers.Index(0)) < 1e-5);
    // and the next sweep of the same load keeps the choice and redraws it on the new samples
    ShowSweep(w, rlcSweep(150.0, 75.0));
    QCOMPARE(matching->Chosen(), 1);
    QCOMPARE(chart()->MatchedTraces().size(), size_t(1));

    // no marker left: nothing to match, nothing drawn
    markers.Clear();
    QCOMPARE(matching->Marker(), -1);
    QCOMPARE(matching->lbNetworks->count(), 1);
    QVERIFY(matching->laLoad->text().startsWith(QStringLiteral("no marker")));
    QVERIFY(chart()->MatchedTraces().empty());
}

// A data file opened through file > open: each network's trace meets the centre at the marker.
void TestMatchingWindow::fileOpenedMatchedAtTheMarker()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    QVERIFY(ShowWindow(w));
    QVERIFY(OpenFixture(w, "golden_gentle.csv", m_dir->filePath(QStringLiteral("sweep.csv"))));
    TMarkers& markers = w->Document->Markers();
    markers.Place(SweepFrequencies(w->Document->Shown()).at(40));
    auto* matching = w->findChild<TMatchingWindow*>();
    matching->entry->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(matching));
    QCOMPARE(int(matching->Solutions().need), int(MatchNeed::Networks));
    QVERIFY(matching->lbNetworks->count() >= 3);
    for (int row = 1; row < matching->lbNetworks->count(); ++row) {
        matching->lbNetworks->setCurrentRow(row);
        const TVNADataFld& trace = chart()->MatchedTraces().at(0).samples;
        QCOMPARE(trace.size(), size_t(101));
        const TVNASample& s = trace.at(size_t(markers.Index(0)));
        QVERIFY2(std::hypot(s.re, s.im) < 1e-5, qPrintable(matching->lbNetworks->item(row)->text()));
    }
}

void TestMatchingWindow::targetTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("refused");
    QTest::newRow("75") << "75" << 75.0 << false;
    QTest::newRow("12,5 with a comma") << "12,5" << 12.5 << false;
    QTest::newRow(" 100.0 ") << " 100.0 " << 100.0 << false;
    QTest::newRow("zero") << "0" << 50.0 << true;
    QTest::newRow("negative") << "-50" << 50.0 << true;
    QTest::newRow("words") << "fifty" << 50.0 << true;
    QTest::newRow("empty") << "" << 50.0 << true;
}

// The networks then bring the load to the target: the trace at the marker is
// that resistance's reflection against the chart's 50 ohms.
void TestMatchingWindow::targetTyped()
{
    QFETCH(QString, typed);
    QFETCH(double, target);
    QFETCH(bool, refused);
    TMatchingWindow* matching = open(rlcSweep(25.0, -30.0));
    QVERIFY(matching);
    const QStringList before = rows(matching->lbNetworks);
    matching->edTarget->setText(typed);
    emit matching->edTarget->editingFinished();
    QCOMPARE(matching->TargetOhms(), target);
    QCOMPARE(matching->laNote->isVisible(), refused);
    QCOMPARE(QString::fromStdString(ReadIniString("matching", "target", "none")),
             refused ? QStringLiteral("none") : QString::fromStdString(shortestText(target)));
    if (refused) {
        QVERIFY2(matching->laNote->text().contains(QStringLiteral("50 Ω still holds")),
                 qPrintable(matching->laNote->text()));
        QCOMPARE(rows(matching->lbNetworks), before);
        // it stays said through the next sweep, until a good one is typed
        ShowSweep(m_app->frmMain, rlcSweep(25.0, -30.0));
        QVERIFY(matching->laNote->isVisible());
        matching->edTarget->setText(QStringLiteral("50"));
        emit matching->edTarget->editingFinished();
        QVERIFY(!matching->laNote->isVisible());
        return;
    }
    QVERIFY(rows(matching->lbNetworks) != before);
    for (int row = 1; row < matching->lbNetworks->count(); ++row) {
        matching->lbNetworks->setCurrentRow(row);
        const TVNASample& s = chart()->MatchedTraces().at(0).samples.at(
            size_t(m_app->frmMain->Document->Markers().Index(0)));
        const Cx want = reflection(Cx(target, 0.0));
        QVERIFY2(std::abs(Cx(s.re, s.im) - want) < 1e-5,
                 qPrintable(QStringLiteral("%1 %2 against %3").arg(s.re).arg(s.im).arg(want.real())));
    }
}

void TestMatchingWindow::settingsLeftAloneUntilUsed()
{
    const QString ini = QString::fromStdString(IniFileName());
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        ShowSweep(app.frmMain, rlcSweep(25.0, -30.0));
        app.frmMain->Document->Markers().Place(kMarkerHz);
        app.frmMain->close();
    }
    QFile unused(ini);
    QVERIFY(unused.open(QIODevice::ReadOnly));
    QVERIFY2(!unused.readAll().contains("[matching]"), "an unused matching window wrote its section");
    unused.close();
    {
        TVelquorApp app;
        QVERIFY(ShowWindow(app.frmMain));
        auto* matching = app.frmMain->findChild<TMatchingWindow*>();
        matching->entry->trigger();
        matching->resize(480, 330);
        // the target as it stood: nothing to keep
        emit matching->edTarget->editingFinished();
        QCOMPARE(ReadIniString("matching", "target", "none"), std::string("none"));
        matching->edTarget->setText(QStringLiteral("75"));
        emit matching->edTarget->editingFinished();
        app.frmMain->close();
    }
    QCOMPARE(ReadIniBool("matching", "open", false), true);
    QCOMPARE(ReadIniInt("matching", "width", 0), 480);
    TVelquorApp app;
    QVERIFY(ShowWindow(app.frmMain));
    auto* matching = app.frmMain->findChild<TMatchingWindow*>();
    QVERIFY(matching->isVisible());
    QCOMPARE(matching->width(), 480);
    QCOMPARE(matching->TargetOhms(), 75.0);
    QCOMPARE(matching->edTarget->text(), QStringLiteral("75"));
}

QTEST_MAIN(TestMatchingWindow)
#include "test_matchingwindow.moc"
