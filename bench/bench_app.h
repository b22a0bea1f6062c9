#pragma once
// Drawing and the event queue need an application; the benchmarks share one,
// whoever asks first, offscreen unless a platform was chosen. Only then, so the
// benchmarks before run without Qt started. main (bench_main.cpp) closes it.
#include <QApplication>

inline void EnsureBenchApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velquor-bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}
