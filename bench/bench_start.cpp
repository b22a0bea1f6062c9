// The program's start: from starting the process to the window's first
// complete paint (both plot panes and the Smith chart), beside an empty Qt
// window of the same size started the same way; and the CPU the start still
// takes in the second after that paint (the search for a lone analyser). Each
// runs as a process of its own (bench/startprobe.cpp), offscreen unless a
// platform was chosen, with the settings file a first start left behind.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

#ifdef VELQUOR_STARTPROBE_PATH
struct TStart {
    double seconds = -1;     // to the complete paint; negative when there was none
    double afterCpuMs = 0;   // with --after: the CPU of the time after it
};

class TStartProbe {
public:
    TStartProbe()
    {
        EnsureBenchApplication();
        m_env = QProcessEnvironment::systemEnvironment();
        if (!m_env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // One start, not timed, that writes the settings file and warms the caches.
        Start(QStringList{});
    }

    TStart Start(QStringList args)
    {
        args << m_settings.path();
        QProcess probe;
        probe.setProcessEnvironment(m_env);
        QElapsedTimer clock;
        clock.start();
        probe.start(QStringLiteral(VELQUOR_STARTPROBE_PATH), args);
        QByteArray said;
        while (!said.contains('\n') && probe.waitForReadyRead(10000))
            said += probe.readAllStandardOutput();
        TStart start;
        if (!said.startsWith("painted"))
            return start;
        start.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        probe.waitForFinished(10000);
        said += probe.readAllStandardOutput();
        const int after = said.indexOf("after ");
        if (after >= 0)
            start.afterCpuMs = said.mid(after + 6).split(' ').value(0).toDouble();
        return start;
    }

private:
    QProcessEnvironment m_env;
    QTemporaryDir m_settings;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_StartToCompletePaint(benchmark::State& state, const char* mode)
{
    TStartProbe probe;
    const QStringList args = *mode ? QStringList{QString::fromLatin1(mode)} : QStringList{};
    for (auto _ : state) {
        const TStart start = probe.Start(args);
        if (start.seconds < 0) {
            state.SkipWithError("the window was not painted");
            break;
        }
        state.SetIterationTime(start.seconds);
    }
}
BENCHMARK_CAPTURE(BM_StartToCompletePaint, main_window, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_StartToCompletePaint, empty_window, "--empty")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Both starts in turns, so that both see the same machine: the iteration's time
// is the main window's, and ratio the main window's median over the empty one's.
void BM_StartSideBySide(benchmark::State& state)
{
    TStartProbe probe;
    std::vector<double> main, empty;
    for (auto _ : state) {
        const TStart a = probe.Start(QStringList{});
        const TStart b = probe.Start(QStringList{QStringLiteral("--empty")});
        if (a.seconds < 0 || b.seconds < 0) {
            state.SkipWithError("a window was not painted");
            break;
        }
        main.push_back(a.seconds);
        empty.push_back(b.seconds);
        state.SetIterationTime(a.seconds);
    }
    state.counters["main_ms"] = Median(main) * 1e3;
    state.counters["empty_ms"] = Median(empty) * 1e3;
    state.counters["ratio"] = Median(empty) > 0 ? Median(main) / Median(empty) : 0;
}
BENCHMARK(BM_StartSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The CPU of the second after the first complete paint (no port stored, so the
// search for a lone analyser runs in it), reported as the iteration's time.
void BM_CpuInSecondAfterPaint(benchmark::State& state, const char* mode)
{
    TStartProbe probe;
    QStringList args{QStringLiteral("--after"), QStringLiteral("1000")};
    if (*mode)
        args << QString::fromLatin1(mode);
    for (auto _ : state) {
        const TStart start = probe.Start(args);
        if (start.seconds < 0) {
            state.SkipWithError("the window was not painted");
            break;
        }
        state.SetIterationTime(start.afterCpuMs / 1e3);
    }
}
BENCHMARK_CAPTURE(BM_CpuInSecondAfterPaint, main_window, "")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_CpuInSecondAfterPaint, empty_window, "--empty")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
#endif

}   // namespace
