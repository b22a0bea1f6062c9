// The device link: one acquisition cycle (five commands, 202 sample lines)
// against a prompt simulated analyser, in-process and through QSerialPort on a
// velquor-sim pseudo-terminal; and the parsing of one data reply.
#include <benchmark/benchmark.h>

#include "bench/bench_app.h"
#include <QProcess>

#include "protocol/commands.h"
#include "protocol/linesplitter.h"
#include "device/serialportlink.h"
#include "sim/simanalyser.h"
#include "device/simulatedlink.h"
#include "device/vnadevice.h"

namespace {

// Answers every dialog with OK at once and drops every log line, so no message can hold up a timed
// loop waiting for a user.
class QuietUi : public IVNAUserInterface {
public:
    int MessageDlg(const std::string&, DlgKind, std::uint32_t) override { return DlgResult::OK; }
    void Log(const std::string&) override {}
};

// Both link benchmarks run through here, so they time the same FetchSweep calls and differ only in
// the link. The device must be connected beforehand; the first failed cycle ends the run as an
// error.
void RunCycles(benchmark::State& state, TVNADevice& device)
{
    for (auto _ : state) {
        if (!device.FetchSweep()) {
            state.SkipWithError("cycle failed");
            break;
        }
    }
    // Each cycle counts 2 * 101 = 202 items, so the rate reads as sample lines per second.
    state.SetItemsProcessed(state.iterations() * 2 * SweepPoints);
}

void BM_FetchSweepInProcess(benchmark::State& state)
{
    EnsureBenchApplication();
    TSweepRecord sweep;
    QuietUi ui;
    TVNADevice device(sweep, ui, '.');
    device.ConnectLink(std::make_unique<SimulatedLink>(), QStringLiteral("simulated analyser"));
    RunCycles(state, device);
}
BENCHMARK(BM_FetchSweepInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FetchSweepPseudoTerminal(benchmark::State& state)
{
    EnsureBenchApplication();
    QProcess sim;
    sim.start(QStringLiteral(VELQUOR_SIM_PATH), {});
    QByteArray line;
    // Gathers output until a whole line is in. The loop also ends if the process does not start or
    // stays silent for 5 s; with nothing read, the path is empty and the run is skipped below.
    while (sim.waitForStarted(5000) && !line.contains('\n') && sim.waitForReadyRead(5000))
        line += sim.readAllStandardOutput();
    const QString path = QString::fromUtf8(line).trimmed();
    TSweepRecord sweep;
    // This block destroys the device before the simulator at the other end is stopped.
    QuietUi ui;
    {
        TVNADevice device(sweep, ui, '.');
        if (path.isEmpty() || !device.ConnectLink(std::make_unique<SerialPortLink>(path), path))
            state.SkipWithError("velquor-sim did not start");
        else
            RunCycles(state, device);
    }
    sim.terminate();
    sim.waitForFinished(5000);
}
// Wall time, because the simulator's work in its own process would not show in this one's CPU
// time.
BENCHMARK(BM_FetchSweepPseudoTerminal)->Unit(benchmark::kMillisecond)->UseRealTime();

// One "data 0" reply as the analyser sends it, through the splitter and the packet handler.
void BM_ParseDataReply(benchmark::State& state)
{
    SimAnalyser sim;
    std::string reply;
    // Joined before the loop, which keeps the simulator's work out of the timing.
    for (const SimReply& r : sim.receive("data 0\n\r"))
        reply += r.bytes;
    const TVNACmds commands = InitCommands();
    TSweepRecord record;
    LineSplitter splitter;
    for (auto _ : state) {
        // A new state each pass, so RxCount below covers this reply alone.
        TCommandState cmd;
        cmd.CmdKind = kCmdData0;
        splitter.feed(reply, [&](std::string_view p) { HandlePacket(commands, cmd, record, p, '.'); });
        if (cmd.RxCount != SweepPoints)
            state.SkipWithError("reply not complete");
        benchmark::DoNotOptimize(record.S11Data.data());
    }
    state.SetItemsProcessed(state.iterations() * SweepPoints);
}
BENCHMARK(BM_ParseDataReply)->Unit(benchmark::kMicrosecond);

// What the simulated analyser spends on writing one data reply.
void BM_SimAnalyserDataReply(benchmark::State& state)
{
    SimAnalyser sim;
    for (auto _ : state)
        benchmark::DoNotOptimize(sim.receive("data 1\n\r"));
}
BENCHMARK(BM_SimAnalyserDataReply)->Unit(benchmark::kMicrosecond);

}   // namespace
