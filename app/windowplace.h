#pragma once
// A window of the program beside the main one that keeps in its own section of
// the settings file whether it is open and where it stands (keys open, left,
// top, width and height), for the view menu's entry that opens it. Saved when
// closed by hand, when the parent closes and when the program quits.
#include <QSize>
#include <QWidget>

class QAction;
class QMenu;

class TPlacedWindow : public QWidget {
    Q_OBJECT
public:
    // section names the settings file's section and outlives the window; a
    // stored size below least is not taken.
    TPlacedWindow(const char* section, QSize least, QWidget* parent);

    // Opens it where it was when the settings file says it was open. A place
    // on a screen that is no longer there is not taken; the size still is.
    void Restore();
    // Open or closed and where, into the settings file: open unless closed by
    // hand (the main window closing first hides it as well). A window never
    // shown in this run writes nothing while the file already says what it is.
    void SaveState();
    // Whether the settings file says the window of this section was left open.
    static bool StoredOpen(const char* section);
    // A checkable entry appended to menu: it opens (and raises) or closes the
    // window, and is checked while the window is open.
    QAction* AddMenuEntry(QMenu* menu, const QString& text, const char* objectName);

signals:
    void visibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Saves the state as the parent closes: the program ends by its main
    // window, which hides this one as it goes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // On showing, before visibilityChanged: what was left undone while it was closed.
    virtual void Opened() {}

private:
    const char* m_section;
    QSize m_least;
    bool m_shown = false;   // shown at some time in this run
};
