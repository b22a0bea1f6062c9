// A process of its own for the start benchmark: opens the main window the way
// the program does (with --empty: an empty window of the same size instead)
// and says "painted" on its standard output the moment the window's first
// paint is complete, that is once both plot panes and the Smith chart (or the
// empty window) have been painted. The settings file is the one in the folder
// given as the last argument, else one in a scratch folder.
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "plots/xybase.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <set>

namespace {

class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(std::set<QObject*> awaited) : m_awaited(std::move(awaited)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_awaited.erase(watched) != 0 && m_awaited.empty()) {
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }

private:
    std::set<QObject*> m_awaited;
};

} // namespace

int main(int argc, char** argv)
{
    const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
    const char* folder = argc > 1 + empty ? argv[argc - 1] : nullptr;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));
    QTemporaryDir scratch;
    const QString settings = folder ? QString::fromLocal8Bit(folder) : scratch.path();
    SetProgramPath((settings + QStringLiteral("/velquor")).toStdString());
    if (empty) {
        QMainWindow window;
        window.setGeometry(86, 103, 1235, 611);
        TFirstPaint done({&window});
        window.show();
        window.activateWindow();
        return app.exec();
    }
    TVelquorApp windows;
    TFirstPaint done({windows.frmXYBase->PaintBox(1), windows.frmXYBase->PaintBox(2), windows.frmMain->pbSmith});
    windows.frmMain->show();
    windows.frmMain->activateWindow();
    return app.exec();
}
