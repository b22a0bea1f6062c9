/*
 * Keeps a short list of file paths in the settings file and mirrors it in a submenu. The settings
 * are the only store: adding a file reads the list, edits it and writes it back, and the submenu
 * is rebuilt from the settings each time it opens. Install has to come before Add, because Add
 * ends by refilling the submenu that Install creates.
 */
#include "app/recentfiles.h"

#include "data/numfmt.h"
#include "data/settings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string key(int i)
{
    return "file" + IntText(i);
}

}   // namespace

TRecentFiles::TRecentFiles(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("recentFiles"));
}

void TRecentFiles::Install(QMenu* file1, QAction* before)
{
    recentMenu = new QMenu(QStringLiteral("recent files"), file1);
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    file1->insertMenu(before, recentMenu);
    // read when opened: a file may have gone since, or another copy of the program added one
    connect(recentMenu, &QMenu::aboutToShow, this, &TRecentFiles::fill);
    fill();
}

QStringList TRecentFiles::List()
{
    QStringList out;
    TIniSnapshot ini;
    for (int i = 1; i <= kKept; ++i) {
        const QString name = QString::fromStdString(ini.String("recent", key(i), ""));
        // Blank slots and repeated paths are passed over, so the list has no gaps even if the
        // settings do.
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

void TRecentFiles::Add(const QString& name)
{
    // Made absolute so that one file named in two ways is a single entry.
    const QString path = QFileInfo(name).absoluteFilePath();
    QStringList list = List();
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > kKept)
        list.removeLast();
    std::vector<std::pair<std::string, std::string>> values;
    // Every slot is written, the unused ones blank, so nothing of a longer list stays behind: with
    // 3 files, slots 4 to 8 are cleared.
    for (int i = 1; i <= kKept; ++i)
        values.emplace_back(key(i), i <= list.size() ? list.at(i - 1).toStdString() : std::string());
    WriteIniStrings("recent", values);
    fill();
}

void TRecentFiles::fill()
{
    recentMenu->clear();
    const QStringList list = List();
    for (int i = 0; i < list.size(); ++i) {
        const QString& name = list.at(i);
        const bool there = QFileInfo::exists(name);
        // Name and mark go in with one arg call, so a %3 inside a file name is not replaced.
        QAction* a = recentMenu->addAction(
            QStringLiteral("&%1 %2%3").arg(i + 1).arg(name, there ? QString() : QStringLiteral(" (missing)")));
        a->setObjectName(QStringLiteral("recent%1").arg(i + 1));
        a->setData(name);
        a->setEnabled(there);
        connect(a, &QAction::triggered, this, [this, name] {
            if (Open)
                Open(name);
        });
    }
    recentMenu->menuAction()->setVisible(!list.isEmpty());
}
