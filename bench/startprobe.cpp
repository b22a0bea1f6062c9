// A process of its own for the start benchmark: opens the main window the way
// the program does (with --empty: an empty window of the same size instead)
// and says "painted" on its standard output the moment the window's first
// paint is complete, that is once both plot panes and the Smith chart (or the
// empty window) have been painted. With --after MS it goes on for MS
// milliseconds and then says "after <CPU milliseconds of that time> <first
// status panel>", for the work a start leaves for after its paint (the search
// for a lone analyser). The settings file is the one in the folder given as
// the last argument, else one in a scratch folder.
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

namespace {

double CpuMs()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

class TFirstPaint : public QObject {
public:
    TFirstPaint(std::set<QObject*> awaited, int afterMs, std::function<QString()> status)
        : m_awaited(std::move(awaited)), m_afterMs(afterMs), m_status(std::move(status))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_awaited.erase(watched) != 0 && m_awaited.empty()) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            if (m_afterMs < 0) {
                QCoreApplication::exit(0);
                return false;
            }
            const double cpu = CpuMs();
            QTimer::singleShot(m_afterMs, [this, cpu] {
                std::printf("after %.2f %s\n", CpuMs() - cpu, qPrintable(m_status()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    std::set<QObject*> m_awaited;
    int m_afterMs;
    std::function<QString()> m_status;
};

}   // namespace

int main(int argc, char** argv)
{
    bool empty = false;
    int afterMs = -1;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--empty") == 0)
            empty = true;
        else if (std::strcmp(argv[i], "--after") == 0 && i + 1 < argc)
            afterMs = std::atoi(argv[++i]);
        else
            folder = argv[i];
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));
    QTemporaryDir scratch;
    const QString settings = folder ? QString::fromLocal8Bit(folder) : scratch.path();
    SetProgramPath((settings + QStringLiteral("/velquor")).toStdString());
    if (empty) {
        QMainWindow window;
        window.setGeometry(86, 103, 1235, 611);
        TFirstPaint done({&window}, afterMs, [] { return QStringLiteral("-"); });
        window.show();
        window.activateWindow();
        return app.exec();
    }
    TVelquorApp windows;
    TfrmMain* w = windows.frmMain;
    TFirstPaint done({windows.frmXYBase->PaintBox(1), windows.frmXYBase->PaintBox(2), w->pbSmith}, afterMs,
                     [w] { return w->StatusText(0); });
    w->show();
    w->activateWindow();
    return app.exec();
}
