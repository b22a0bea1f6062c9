// Writing and reading one data file, in memory and on disk, and one Touchstone file.
#include "data/datafile.h"
#include "data/touchstone.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

TSweepRecord benchSweep()
{
    TSweepRecord r;
    for (int i = 0; i < SweepPoints; ++i) {
        const float x = static_cast<float>(i) / SweepPoints;
        r.S11Data[static_cast<size_t>(i)] = {0.9f - x, -0.003f * static_cast<float>(i)};
        r.S21Data[static_cast<size_t>(i)] = {x * 0.1f, 0.5f - x};
    }
    return r;
}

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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DataFileReadInMemory);

// Includes the flush to disk that makes the save safe.
void DataFileWriteOnDisk(benchmark::State& state)
{
    const TSweepRecord r = benchSweep();
    const std::string path = scratchFile("write.csv");
    for (auto _ : state)
        if (!WriteDataFile(path, r, "bench"))
            state.SkipWithError("write failed");
    std::remove(path.c_str());
}
BENCHMARK(DataFileWriteOnDisk)->Unit(benchmark::kMicrosecond);

void DataFileReadOnDisk(benchmark::State& state)
{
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

} // namespace
