#pragma once
// Drawing and the event queue need an application; the benchmarks share one,
// whoever asks first, offscreen unless a platform was chosen.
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
    static QApplication app(argc, argv);
}
