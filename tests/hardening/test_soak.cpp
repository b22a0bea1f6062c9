// Long runs: many acquisition cycles back to back against the in-process
// simulated analyser, then connect, fetch and close over and over on a
// pseudo-terminal. Memory stays flat after a warm-up, no descriptor is left
// behind, and every cycle's samples are the ones measured over that cycle's range.
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/simulatedlink.h"
#include "device/vnadevice.h"
#include "hardening.h"
#include "tests/device/devicetesting.h"

#include <QtTest>

#include <cmath>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#define VELQUOR_ASAN 1
// the sanitizer runtime's own count (GCC ships no header for it)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#ifdef VELQUOR_ASAN
// Slower under the sanitizer; the full count runs in a plain build with VELQUOR_SOAK_CYCLES.
constexpr int kDefaultCycles = 2000;
#else
constexpr int kDefaultCycles = 10000;
#endif
constexpr int kPortCycles = 200;
constexpr int kWarmUp = 100;
constexpr qint64 kMB = 1024 * 1024;
constexpr qint64 kGrowthLimit = 2 * kMB;

int soakCycles()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELQUOR_SOAK_CYCLES", &ok);
    return ok && n > kWarmUp ? n : kDefaultCycles;
}

// Live heap as the sanitizer's allocator counts it (its quarantine swells the
// resident size by design); -1 without it.
qint64 liveHeap()
{
#ifdef VELQUOR_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// The range of cycle c in whole MHz: every cycle's differs from the one before.
std::pair<int, int> rangeMHz(int c)
{
    const int start = 1 + (c * 7) % 300;
    return {start, start + 100 + (c * 13) % 500};
}

// Samples that cannot pass for any analyser's: whatever is not overwritten shows.
void poison(TSweepRecord& sweep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto* trace : {&sweep.S11Data, &sweep.S21Data})
        for (TVNASample& s : *trace)
            s = {nan, nan};
}

struct SoakFigures {
    qint64 rssAtWarmUp = 0, rssAtEnd = 0;
    qint64 heapAtWarmUp = 0, heapAtEnd = 0;
    double msPerCycle = 0.0;
};

// Runs cycle(0..n-1), each from the event loop as a click would start it;
// cycle returns what went wrong, empty when nothing did. Stops at the first fault.
QString runCycles(int n, const std::function<QString(int)>& cycle, SoakFigures& fig)
{
    QEventLoop loop;
    QElapsedTimer clock;
    int done = 0;
    QString failure;
    std::function<void()> next = [&] {
        failure = cycle(done);
        if (!failure.isEmpty()) {
            failure = QStringLiteral("cycle %1: %2").arg(done).arg(failure);
            loop.quit();
            return;
        }
        if (++done == kWarmUp) {
            fig.rssAtWarmUp = ResidentBytes();
            fig.heapAtWarmUp = liveHeap();
            clock.start();
        }
        if (done == n) {
            fig.rssAtEnd = ResidentBytes();
            fig.heapAtEnd = liveHeap();
            fig.msPerCycle = double(clock.elapsed()) / (n - kWarmUp);
            loop.quit();
            return;
        }
        QTimer::singleShot(0, &loop, next);
    };
    QTimer::singleShot(0, &loop, next);
    loop.exec();
    return failure;
}

// Lets the objects a closed link left for deletion go, so that what remains is what leaked.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QString report(const char* what, int cycles, const SoakFigures& f, int fdsBefore, int fdsAfter)
{
    QString s = QStringLiteral(
                    "%1: %2 cycles, %3 ms a cycle; resident %4 kB after %5 cycles, %6 kB at the end (%7%8 kB)")
                    .arg(what)
                    .arg(cycles)
                    .arg(f.msPerCycle, 0, 'f', 3)
                    .arg(f.rssAtWarmUp / 1024)
                    .arg(kWarmUp)
                    .arg(f.rssAtEnd / 1024)
                    .arg(f.rssAtEnd >= f.rssAtWarmUp ? "+" : "")
                    .arg((f.rssAtEnd - f.rssAtWarmUp) / 1024);
    if (f.heapAtWarmUp >= 0)
        s += QStringLiteral("; live heap %1 kB, then %2 kB").arg(f.heapAtWarmUp / 1024).arg(f.heapAtEnd / 1024);
    return s + QStringLiteral("; descriptors %1 before, %2 after").arg(fdsBefore).arg(fdsAfter);
}

void checkMemory(const SoakFigures& f)
{
#ifdef VELQUOR_ASAN
    // the sanitizer keeps freed blocks in quarantine (256 MB by default), so the
    // resident size only gets a loose bound; the live heap must stay flat
    QVERIFY2(f.heapAtEnd - f.heapAtWarmUp < kGrowthLimit, qPrintable(QString::number(f.heapAtEnd - f.heapAtWarmUp)));
    QVERIFY2(f.rssAtEnd - f.rssAtWarmUp < 320 * kMB, qPrintable(QString::number(f.rssAtEnd - f.rssAtWarmUp)));
#else
    QVERIFY2(f.rssAtEnd - f.rssAtWarmUp < kGrowthLimit, qPrintable(QString::number(f.rssAtEnd - f.rssAtWarmUp)));
#endif
}

}   // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kSimProgram), qPrintable(kSimProgram));
        QVERIFY(m_ini.isValid());
        SetProgramPath(m_ini.filePath("velquor").toStdString());
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void inProcessCycles();
    void portCycles();

private:
    QTemporaryDir m_ini;
};

void TestSoak::inProcessCycles()
{
    const int cycles = soakCycles();
    auto engine = std::make_shared<SimAnalyser>();
    SoakFigures fig;
    const int fdsBefore = OpenDescriptors();
    {
        TSweepRecord sweep;
        RecordingUi ui;
        TVNADevice device(sweep, ui, '.');
        TMeasurementControl control(device, ui);
        QVERIFY(device.ConnectLink(std::make_unique<SimulatedLink>(engine), QStringLiteral("simulated analyser")));
        int plotted = 0;
        connect(&control, &TMeasurementControl::plotRequested, this, [&] { ++plotted; });

        const QString failure = runCycles(
            cycles,
            [&](int c) -> QString {
                const auto [start, stop] = rangeMHz(c);
                control.btSetFrqClick(QString::number(start), QString::number(stop));
                if (engine->startHz() != std::uint64_t(start) * 1000000
                    || engine->stopHz() != std::uint64_t(stop) * 1000000)
                    return QStringLiteral("the analyser did not take the range");
                poison(sweep);
                const int before = plotted;
                control.btGetDataClick();
                ui.log.clear();            // the window clears its log whenever S11 is plotted
                engine->clearReceived();   // the analyser's record of what it heard is the test's, not the program's
                if (plotted != before + 1 || !ui.messages.empty())
                    return QStringLiteral("the cycle failed");
                if (sweep.StartFreq != float(start) * 1e6f || sweep.StopFreq != float(stop) * 1e6f)
                    return QStringLiteral("range %1 to %2 Hz").arg(sweep.StartFreq).arg(sweep.StopFreq);
                const double err = SampleError(sweep, *engine);
                return err < kSampleTolerance ? QString() : QStringLiteral("samples off by %1").arg(err);
            },
            fig);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    settle();
    const int fdsAfter = OpenDescriptors();
    qInfo("%s", qPrintable(report("in-process", cycles, fig, fdsBefore, fdsAfter)));
    QCOMPARE(fdsAfter, fdsBefore);
    checkMemory(fig);
}

void TestSoak::portCycles()
{
    // velquor-sim's own pipes are there before and after: counted in both
    SimServer sim;
    QVERIFY(sim.start({}));
    WriteIniString("ports", "7", sim.path.toStdString());
    SoakFigures fig;
    const int fdsBefore = OpenDescriptors();
    {
        TSweepRecord sweep;
        RecordingUi ui;
        TVNADevice device(sweep, ui, '.');
        TMeasurementControl control(device, ui);
        int plotted = 0;
        connect(&control, &TMeasurementControl::plotRequested, this, [&] { ++plotted; });

        const QString failure = runCycles(
            kPortCycles,
            [&](int c) -> QString {
                if (!device.ConnectPort(7))
                    return QStringLiteral("no connection: %1").arg(device.Link()->errorString());
                const auto [start, stop] = rangeMHz(c);
                control.btSetFrqClick(QString::number(start), QString::number(stop));
                poison(sweep);
                const int before = plotted;
                control.btGetDataClick();
                ui.log.clear();
                device.Link()->close();
                if (plotted != before + 1 || !ui.messages.empty())
                    return QStringLiteral("the cycle failed");
                // what the analyser measures over this range
                SimAnalyser model;
                const QString mhz = QStringLiteral("000000");
                model.receive(
                    ("sweep " + QString::number(start) + mhz + ' ' + QString::number(stop) + mhz + '\r').toStdString());
                if (sweep.StartFreq != float(model.startHz()) || sweep.StopFreq != float(model.stopHz()))
                    return QStringLiteral("range %1 to %2 Hz").arg(sweep.StartFreq).arg(sweep.StopFreq);
                const double err = SampleError(sweep, model);
                return err < kSampleTolerance ? QString() : QStringLiteral("samples off by %1").arg(err);
            },
            fig);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    settle();
    const int fdsAfter = OpenDescriptors();
    qInfo("%s", qPrintable(report("pseudo-terminal", kPortCycles, fig, fdsBefore, fdsAfter)));
    QCOMPARE(fdsAfter, fdsBefore);
    checkMemory(fig);
}

QTEST_GUILESS_MAIN(TestSoak)
#include "test_soak.moc"
