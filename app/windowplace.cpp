/*
 * Keeps a secondary window's open flag and geometry in its own settings section. Restore reads
 * them back and may show the window; showing runs the Opened hook, then tells the menu entry.
 * SaveState is reached from three sides: an explicit hide, the parent's close event and the
 * application's aboutToQuit.
 */
#include "app/windowplace.h"

#include "data/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

TPlacedWindow::TPlacedWindow(const char* section, QSize least, QWidget* parent)
    : QWidget(parent, Qt::Window), m_section(section), m_least(least)
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TPlacedWindow::SaveState);
    if (parent)
        parent->installEventFilter(this);
}

bool TPlacedWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Close)
        SaveState();
    // The close is only observed: the event goes on to the base class, so the parent still handles
    // it.
    return QWidget::eventFilter(watched, event);
}

void TPlacedWindow::Restore()
{
    // Missing keys read as 0, so a positive least size rejects them and the window keeps its
    // default geometry.
    const int w = ReadIniInt(m_section, "width", 0);
    const int h = ReadIniInt(m_section, "height", 0);
    if (w >= m_least.width() && h >= m_least.height()) {
        const QRect stored(ReadIniInt(m_section, "left", 0), ReadIniInt(m_section, "top", 0), w, h);
        if (QGuiApplication::screenAt(stored.topLeft()))
            setGeometry(stored);
        else
            resize(w, h);
    }
    if (StoredOpen(m_section))
        show();
}

void TPlacedWindow::SaveState()
{
    // isHidden tells an explicit hide from mere invisibility, so a minimised window still counts
    // as open.
    const bool open = !isHidden();
    if (!m_shown && open == StoredOpen(m_section))
        return;
    const QRect g = geometry();
    WriteIniBool(m_section, "open", open);
    WriteIniInt(m_section, "left", g.x());
    WriteIniInt(m_section, "top", g.y());
    WriteIniInt(m_section, "width", g.width());
    WriteIniInt(m_section, "height", g.height());
}

void TPlacedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = true;
    Opened();
    emit visibilityChanged(true);
}

void TPlacedWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // closed by hand: remembered at once; the program's end saves the open ones
    if (!QCoreApplication::closingDown() && isHidden())
        SaveState();
    emit visibilityChanged(false);
}

bool TPlacedWindow::StoredOpen(const char* section)
{
    return ReadIniBool(section, "open", false);
}

QAction* TPlacedWindow::AddMenuEntry(QMenu* menu, const QString& text, const char* objectName)
{
    QAction* entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(objectName));
    entry->setCheckable(true);
    // triggered fires on user action but not on setChecked, so the visibilityChanged connection
    // below can update the check mark without calling setVisible again.
    connect(entry, &QAction::triggered, this, [this](bool on) {
        setVisible(on);
        if (on) {
            raise();
            activateWindow();
        }
    });
    connect(this, &TPlacedWindow::visibilityChanged, entry, &QAction::setChecked);
    return entry;
}
