#pragma once
// The file menu's recent files: the last data files opened, newest first,
// kept in the settings file's [recent]; one that is gone is marked. Hidden
// while there is none, so the menu is the classic one until a file is opened.
#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kKept = 8;

    explicit TRecentFiles(QObject* parent = nullptr);
    // "recent files" in the file menu, before the action given.
    void Install(QMenu* file1, QAction* before);
    // The list as the settings file holds it, newest first.
    static QStringList List();
    // name first; it is not listed twice, and the oldest beyond kKept go.
    void Add(const QString& name);

    // Opens a chosen file as file > open would.
    std::function<void(const QString& name)> Open;
    QMenu* recentMenu = nullptr;

private:
    void fill();
};
