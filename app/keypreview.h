#pragma once
// A window that sees every key press aimed at one of its controls before the
// control does. Installed on the application, so that focused edit fields and
// buttons cannot swallow the keys the window handles.
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

class TKeyPreview : public QObject {
public:
    // handler returns true when it has used the key; the control then never sees it.
    TKeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler);
    ~TKeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_handler;
};
