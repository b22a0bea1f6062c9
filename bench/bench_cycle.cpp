// The whole program's CPU per automatic cycle at 101 points: the main window,
// shown at its start-up size, runs automatic mode without pause against
// velquor-sim (classic model, no measuring time) on a pseudo-terminal, and
// each iteration is the process CPU time of one cycle, from one drawn sweep
// to the next. The analyser's own CPU is in its own process and not counted.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "plots/xybase.h"

#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <initializer_list>
#include <memory>

namespace {

#ifdef VELQUOR_SIM_PATH
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs the event loop until the next sweep is drawn; false after 5 s without one.
bool nextSweep(TfrmMain& w)
{
    QEventLoop loop;
    bool drawn = false;
    const QMetaObject::Connection c = QObject::connect(w.Controls, &TMeasurementControl::plotRequested, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return drawn;
}

// The cycle with the windows whose settings sections are named here left open at the last run.
void cycleCpu(benchmark::State& state, std::initializer_list<const char*> open)
{
    EnsureBenchApplication();
    QProcess sim;
    sim.start(QStringLiteral(VELQUOR_SIM_PATH), {"--sweep-time", "0"});
    QByteArray line;
    while (sim.waitForStarted(5000) && !line.contains('\n') && sim.waitForReadyRead(5000))
        line += sim.readAllStandardOutput();
    const std::string path = QString::fromUtf8(line).trimmed().toStdString();
    QTemporaryDir scratch;
    SetProgramPath(scratch.filePath(QStringLiteral("velquor")).toStdString());
    WriteIniString("ports", "5", path);
    WriteIniInt("port", "nr", 5);
    WriteIniInt("sweep", "pause", 0);
    for (const char* section : open)
        WriteIniBool(section, "open", true);
    {
        auto windows = std::make_unique<TVelquorApp>();
        TfrmMain& w = *windows->frmMain;
        w.show();
        w.FormActivate();
        if (path.empty() || !w.Device->IsOpen()) {
            state.SkipWithError("velquor-sim did not start or the window did not connect");
        } else {
            w.Controls->btStartAutoClick();
            for (int warm = 0; warm < 5; ++warm)
                nextSweep(w);
            const int draws = windows->frmXYBase->DrawCount(1);
            for (auto _ : state) {
                const double before = processCpuSeconds();
                if (!nextSweep(w)) {
                    state.SkipWithError("no sweep within 5 s");
                    break;
                }
                state.SetIterationTime(processCpuSeconds() - before);
            }
            state.counters["pane1_draws_per_cycle"] = double(windows->frmXYBase->DrawCount(1) - draws)
                                                      / double(std::max<int64_t>(state.iterations(), 1));
            w.Controls->btStopAutoClick();
        }
    }
    sim.terminate();
    sim.waitForFinished(5000);
}
void BM_AutomaticCycleCpu101(benchmark::State& state)
{
    cycleCpu(state, {});
}
BENCHMARK(BM_AutomaticCycleCpu101)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
// The same with a chart window open beside the main window. Argument 0: the polar chart, 1: the admittance Smith chart.
void BM_AutomaticCycleCpu101ChartOpen(benchmark::State& state)
{
    const char* section = state.range(0) == 0 ? "polar" : "smith admittance";
    state.SetLabel(section);
    cycleCpu(state, {section});
}
BENCHMARK(BM_AutomaticCycleCpu101ChartOpen)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
#endif

}   // namespace
