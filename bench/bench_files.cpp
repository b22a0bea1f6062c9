// Writing and reading one data file, in memory and on disk, and one Touchstone
// file; sweeps of 10,001 points; velquor-cli converting 1,000 files in one run.
#include "data/datafile.h"
#include "data/stdtouchstone.h"
#include "data/touchstone.h"
#include "data/touchstoneread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn below so that the
// child gets the same environment.
extern char** environ;

namespace {

// The classic sweep, or one of more points on the analyser's own grid.
TSweepRecord benchSweep(int points = SweepPoints)
{
    // The values follow from the index alone, so every run handles the same data. For 101 points
    // the last one has x = 100/101, about 0.990, giving S11 about (-0.090, -0.3) and S21 about
    // (0.099, -0.490). The imaginary part of S11 is not scaled by the count and reaches -30 at the
    // end of 10,001 points. FreqHz stays empty at the classic count; otherwise it gets one entry
    // per point.
    TSweepRecord r;
    r.S11Data.resize(static_cast<size_t>(points));
    r.S21Data.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(points);
        r.S11Data[static_cast<size_t>(i)] = {0.9f - x, -0.003f * static_cast<float>(i)};
        r.S21Data[static_cast<size_t>(i)] = {x * 0.1f, 0.5f - x};
        if (points != SweepPoints)
            r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(100000, 900000000, points, i)));
    }
    return r;
}

// The date is fixed, so the bytes written do not change from run to run.
TStandardTouchstone benchHeader()
{
    TStandardTouchstone how;
    how.ports = 2;
    how.program = "Velquor bench";
    how.date = "2025-01-01 00:00";
    return how;
}

// TMPDIR unset or empty falls back to /tmp. The process id keeps benchmarks running at the same
// time apart: process 1234 asking for "read.csv" gets /tmp/velquor-bench-1234-read.csv. Nothing is
// created here, and removing the file is left to the caller.
std::string scratchFile(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/velquor-bench-" + std::to_string(::getpid()) + "-" + name;
}

void DataFileWriteInMemory(benchmark::State& state)
{
    const TSweepRecord r = benchSweep();
    for (auto _ : state)
        benchmark::DoNotOptimize(DataFileBytes(r, "bench"));
}
BENCHMARK(DataFileWriteInMemory);

void DataFileReadInMemory(benchmark::State& state)
{
    const std::string bytes = DataFileBytes(benchSweep(), "bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDataFile(bytes, ',', "bench.csv"));
    // Makes the library report bytes per second beside the time per file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DataFileReadInMemory);

// Includes the flush to disk that makes the save safe.
void DataFileWriteOnDisk(benchmark::State& state)
{
    const TSweepRecord r = benchSweep();
    // Every iteration saves to this one path, so after the first save the file is already there.
    const std::string path = scratchFile("write.csv");
    for (auto _ : state)
        if (!WriteDataFile(path, r, "bench"))
            state.SkipWithError("write failed");
    std::remove(path.c_str());
}
BENCHMARK(DataFileWriteOnDisk)->Unit(benchmark::kMicrosecond);

void DataFileReadOnDisk(benchmark::State& state)
{
    // Written once before the timing starts. Having just been written, the file will normally be
    // read from the system's page cache, so the loop measures the call and the parsing more than
    // the disk.
    const std::string path = scratchFile("read.csv");
    if (!WriteDataFile(path, benchSweep(), "bench")) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadDataFile(path, '.'));
    std::remove(path.c_str());
}
BENCHMARK(DataFileReadOnDisk)->Unit(benchmark::kMicrosecond);

void TouchstoneWriteInMemory(benchmark::State& state)
{
    const TSweepRecord r = benchSweep();
    for (auto _ : state)
        benchmark::DoNotOptimize(TouchstoneBytes(static_cast<int>(state.range(0)), r, ','));
}
BENCHMARK(TouchstoneWriteInMemory)->Arg(1)->Arg(2);

void DataFileWriteInMemory10001(benchmark::State& state)
{
    // Unlike the classic sweep, this one carries a frequency for each point, so the two write
    // benchmarks differ in more than length.
    const TSweepRecord r = benchSweep(10001);
    for (auto _ : state)
        benchmark::DoNotOptimize(DataFileBytes(r, "bench"));
}
BENCHMARK(DataFileWriteInMemory10001)->Unit(benchmark::kMillisecond);

void DataFileReadInMemory10001(benchmark::State& state)
{
    const std::string bytes = DataFileBytes(benchSweep(10001), "bench");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDataFile(bytes, '.', "bench.csv"));
}
BENCHMARK(DataFileReadInMemory10001)->Unit(benchmark::kMillisecond);

// Standard Touchstone two ports, written and read back, at 101 and 10,001 points.
void StandardTouchstoneWriteInMemory(benchmark::State& state)
{
    const TSweepRecord r = benchSweep(static_cast<int>(state.range(0)));
    // The header is built anew in each iteration and is part of the measured time.
    for (auto _ : state)
        benchmark::DoNotOptimize(StandardTouchstoneBytes(r, benchHeader()));
}
BENCHMARK(StandardTouchstoneWriteInMemory)->Arg(101)->Arg(10001)->Unit(benchmark::kMicrosecond);

void TouchstoneReadInMemory(benchmark::State& state)
{
    // The input comes from the program's own writer with a two-port header, which is why the
    // parser is given 2 ports below.
    const std::string bytes = StandardTouchstoneBytes(benchSweep(static_cast<int>(state.range(0))), benchHeader());
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseTouchstone(bytes, 2, "bench.s2p"));
}
BENCHMARK(TouchstoneReadInMemory)->Arg(101)->Arg(10001)->Unit(benchmark::kMicrosecond);

// A four-port file at 75 ohms, 10,001 points: every point's matrix brought to 50 ohms.
void FourPortTouchstoneRead10001(benchmark::State& state)
{
    // The option line sets frequencies in MHz and S-parameters as magnitude and angle in degrees,
    // referred to 75 ohms. Each frequency then takes four lines of four pairs, the first line led
    // by the frequency itself. Diagonal terms are 0.5 at -90 degrees, that is -0.5j, and the
    // others 0.1 at 45 degrees, about 0.071 + 0.071j.
    std::string bytes = "# MHz S MA R 75\n";
    for (int f = 1; f <= 10001; ++f) {
        bytes += std::to_string(f);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column)
                bytes += row == column ? " 0.5 -90" : " 0.1 45";
            bytes += '\n';
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseTouchstone(bytes, 4, "bench.s4p", TPortPair{3, 1}));
}
BENCHMARK(FourPortTouchstoneRead10001)->Unit(benchmark::kMillisecond);

// The whole velquor-cli process converting 1,000 data files into standard
// Touchstone with one "convert --to", every file written with its flush to disk.
void ConvertThousandFilesInOneRun(benchmark::State& state)
{
#ifndef VELQUOR_CLI_PATH
    state.SkipWithError("velquor-cli is not built beside the benchmarks");
#else
    namespace fs = std::filesystem;
    const fs::path root = scratchFile("many");
    std::error_code ec;
    fs::create_directories(root / "in", ec);
    fs::create_directories(root / "out", ec);
    // The first entry is the program itself, both the path to start and its argv[0]; the input
    // files are appended after the options.
    std::vector<std::string> args = {VELQUOR_CLI_PATH, "convert", "--to", (root / "out").string(), "--standard"};
    const TSweepRecord r = benchSweep();
    for (int i = 0; i < 1000; ++i) {
        const std::string in = (root / "in" / ("sweep" + std::to_string(i) + ".csv")).string();
        if (!WriteDataFile(in, r, "bench")) {
            state.SkipWithError("cannot write the inputs");
            return;
        }
        args.push_back(in);
    }
    // These pointers refer to the characters inside args, so args must not grow or change until
    // the last child has been started. The list ends with the null pointer posix_spawn needs: 5
    // leading strings, 1,000 files and the null make 1,006 entries.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        // Waiting for the child makes an iteration last as long as the whole process, start-up
        // included. The status is examined only once waitpid has returned this child, and an end
        // by signal counts as a failure just as a non-zero exit code does.
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("velquor-cli convert failed");
            break;
        }
    }
    fs::remove_all(root, ec);
#endif
}
// The count is fixed at 3 instead of being chosen by the library. Wall time is the figure to read,
// since the CPU time shown leaves out the child's.
BENCHMARK(ConvertThousandFilesInOneRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
