#pragma once
// "capture analyser screen" in the COM port menu: the analyser's own screen
// read with its capture command, shown in a small window, saved as PNG or
// copied to the clipboard. Shown only while the analyser's help lists capture.
#include "device/userinterface.h"

#include <QDialog>
#include <QImage>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TVNADevice;

class TScreenWindow : public QDialog {
    Q_OBJECT
public:
    TScreenWindow(const QImage& screen, IVNAUserInterface& ui, QWidget* parent = nullptr);
    const QImage& Screen() const { return m_screen; }
    // Writes the screen as PNG; false after saying why.
    bool SaveTo(const QString& path);
    void CopyToClipboard();

private:
    void saveClick();

    QImage m_screen;
    IVNAUserInterface& m_ui;
};

class TScreenCapture : public QObject {
    Q_OBJECT
public:
    TScreenCapture(TVNADevice& device, IVNAUserInterface& ui, QWidget* dialogParent, QObject* parent = nullptr);

    // Appends the entry to the COM port menu, after what is there.
    void Install(QMenu* comPortMenu);
    void Refresh();
    // Reads the screen (queued behind an operation under way) and shows it.
    void captureScreen1Click();

    QAction* captureScreen1 = nullptr;
    QPointer<TScreenWindow> window;

private:
    TVNADevice& m_device;
    IVNAUserInterface& m_ui;
    QPointer<QWidget> m_dialogParent;
};
