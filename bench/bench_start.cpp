// The program's start: from starting the process to the window's first
// complete paint (both plot panes and the Smith chart), beside an empty Qt
// window of the same size started the same way. Both run as processes of
// their own (bench/startprobe.cpp), offscreen unless a platform was chosen,
// with the settings file a first start left behind.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

#ifdef VELQUOR_STARTPROBE_PATH
void BM_StartToCompletePaint(benchmark::State& state, const char* mode)
{
    EnsureBenchApplication();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QTemporaryDir settings;
    QStringList args = *mode ? QStringList{QString::fromLatin1(mode)} : QStringList{};
    args << settings.path();
    // One start, not timed, that writes the settings file and warms the caches.
    auto start = [&] {
        QProcess probe;
        probe.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral(VELQUOR_STARTPROBE_PATH), args);
        QByteArray said;
        while (!said.contains('\n') && probe.waitForReadyRead(10000))
            said += probe.readAllStandardOutput();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        probe.waitForFinished(10000);
        return said.startsWith("painted") ? seconds : -1.0;
    };
    start();
    for (auto _ : state) {
        const double seconds = start();
        if (seconds < 0) {
            state.SkipWithError("the window was not painted");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(BM_StartToCompletePaint, main_window, "")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_StartToCompletePaint, empty_window, "--empty")
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

} // namespace
