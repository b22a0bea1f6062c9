#include "app/keypreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyPreview::TKeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview()
{
    qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;
    // An ignored key travels up the parent chain and passes this filter once per
    // parent; only its first receiver (the focused control, or the window itself
    // when nothing in it has focus) counts.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && focus->window() == m_window;
    if (target != (focusInside ? focus : m_window))
        return false;
    return m_handler(static_cast<QKeyEvent*>(event));
}
