#pragma once
// The about window: picture, version, web address and a hidden credit line.
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QWidget;
class TKeyPreview;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Run by every activation; public so that tests can run it where the
    // platform does not activate windows.
    void FormActivate();
    // The window's key handler; it sees every key before the controls do.
    bool FormKeyDown(QKeyEvent* event);
    void laNetClick();

    QWidget* Panel1;
    QLabel* Image1;
    QLabel* laTest;
    QLabel* laVersion;
    QLabel* laNet;
    QPushButton* btClose;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyPreview* m_keyPreview;
};

inline constexpr char kVelquorWebAddress[] = "https://velquor.invalid/";
inline constexpr char kVelquorCreditLine[] = "Velquor - written by the Velquor developers";

// The about picture, 355 x 308: a Smith chart with the program's name.
QImage AboutPicture();

// True for a key pressed while exactly Ctrl and Alt are held and no mouse
// button is down; the Ctrl or Alt key itself counts when it completes the pair.
bool IsCtrlAltOnly(Qt::KeyboardModifiers modifiers, int key, Qt::MouseButtons buttons);
