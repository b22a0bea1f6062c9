#pragma once
// The comment window: one line of text asked for before a data file is saved.
#include <QDialog>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class TKeyPreview;

class TfrmComment : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComment(QWidget* parent = nullptr);

    // Empties the field, shows the window modally over its parent's window and
    // returns how it was closed: QDialog::Accepted for OK, Rejected otherwise.
    // comment is the field's text with every comma made a point; Escape and the
    // cancel button empty the field first, the frame's close button does not.
    int AskComment(QString& comment);

    void btOkClick();
    void btCancelClick();
    // The window sees every key before its controls: Enter is OK, Escape is
    // Cancel, wherever the focus is. True when the key was used.
    bool FormKeyDown(QKeyEvent* event);
    bool edCommentKeyDown(QKeyEvent* event) { return FormKeyDown(event); }
    // Run by every activation; public so that tests can run it where the
    // platform does not activate windows.
    void FormActivate();
    // Appends a blank and today's date in the locale's short form.
    void edCommentDblClick();

    QLineEdit* edComment;
    QPushButton* btOk;
    QPushButton* btCancel;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyPreview* m_keyPreview;
};
