#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));
    // Before any window reads a setting: the ini file lives beside the program.
    SetProgramPath(QCoreApplication::applicationFilePath().toStdString());
    TVelquorApp windows;
    windows.frmMain->show();
    windows.frmMain->activateWindow();
    return app.exec();
}
