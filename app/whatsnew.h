/*
 * A modal dialog that shows kReleaseNotes afresh each time it becomes the active window.
 */
#pragma once
// The release-notes window.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;
class TKeyPreview;

inline constexpr char kReleaseNotes[] = "07.05.2020 initial release Velquor";

class TfrmWhatsNew : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWhatsNew(QWidget* parent = nullptr);

    // Rebuilds the notes; run by every activation.
    void FormActivate();
    // Returns true when the key was used, which is so for Escape alone; it closes the window.
    bool FormKeyDown(QKeyEvent* event);

    QWidget* paBot;
    QPushButton* btClose;
    QPlainTextEdit* Memo1;

protected:
    void changeEvent(QEvent* event) override;

private:
    TKeyPreview* m_keyPreview;
};
