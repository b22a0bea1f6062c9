#include "app/buildinfo.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "data/settings.h"

#include <QApplication>

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    // Answered before the application object exists, so it works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << VersionText("velquor") << '\n';
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquor"));
    QApplication::setApplicationVersion(QString::fromStdString(VelquorVersion()));
    // Wayland shells find the menu entry, and with it the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("velquor"));
    // Before any window reads a setting: beside the program, or in the user's
    // config folder for an installed copy.
    SetProgramPath(QCoreApplication::applicationFilePath().toStdString());
    TVelquorApp windows;
    windows.frmMain->show();
    windows.frmMain->activateWindow();
    return app.exec();
}
