// The benchmarks' main. The application the drawing benchmarks start is closed
// here, before the program's static objects go: Qt's own, such as the list of
// input devices a synthetic mouse event registers, go with those, and an
// application closed after them crashed the run after its results were written.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete QCoreApplication::instance();
    return 0;
}
