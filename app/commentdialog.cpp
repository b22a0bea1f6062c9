/*
 * Asks for one line of text in a small modal window. AskComment blocks in exec() until btOkClick
 * or btCancelClick calls done(), or the frame closes it, and then reads the field. Keys from the
 * preview and from keyPressEvent both pass through FormKeyDown, so they act exactly like the
 * buttons.
 */
#include "app/commentdialog.h"

#include "app/keypreview.h"

#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

TfrmComment::TfrmComment(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmComment");
    setWindowTitle(QStringLiteral("comment"));
    setFixedSize(559, 80);
    setModal(true);

    edComment = new QLineEdit(this);
    edComment->setObjectName("edComment");
    edComment->setGeometry(8, 8, 539, edComment->sizeHint().height());
    edComment->installEventFilter(this);

    btOk = new QPushButton(QStringLiteral("o&k"), this);
    btOk->setObjectName("btOk");
    btOk->setGeometry(128, 40, 75, 25);
    connect(btOk, &QPushButton::clicked, this, &TfrmComment::btOkClick);

    btCancel = new QPushButton(QStringLiteral("&cancel"), this);
    btCancel->setObjectName("btCancel");
    btCancel->setGeometry(328, 40, 75, 25);
    connect(btCancel, &QPushButton::clicked, this, &TfrmComment::btCancelClick);

    m_keyPreview = new TKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

int TfrmComment::AskComment(QString& comment)
{
    comment.clear();
    edComment->clear();
    edComment->setFocus();
    // Centres on the top-level window, since the parent may be a widget inside it; without a
    // parent the position is left alone.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    const int result = exec();
    comment = edComment->text();
    comment.replace(QLatin1Char(','), QLatin1Char('.'));
    return result;
}

void TfrmComment::btOkClick()
{
    done(QDialog::Accepted);
}

void TfrmComment::btCancelClick()
{
    // Must happen before done(): AskComment reads the field after exec() returns, whatever the
    // result.
    edComment->clear();
    done(QDialog::Rejected);
}

bool TfrmComment::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    // Return is the main key, Enter the one on the keypad.
    case Qt::Key_Enter: btOkClick(); return true;
    case Qt::Key_Escape: btCancelClick(); return true;
    default: return false;
    }
}

void TfrmComment::FormActivate()
{
    edComment->setFocus();
}

void TfrmComment::edCommentDblClick()
{
    edComment->setText(edComment->text() + QLatin1Char(' ')
                       + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TfrmComment::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; only gaining it
    // should move the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Keys that reach the window itself (nothing in it has the focus).
void TfrmComment::keyPressEvent(QKeyEvent* event)
{
    // Asked first because QDialog's own handling of Escape would close the window without emptying
    // the field.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

bool TfrmComment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edComment && event->type() == QEvent::MouseButtonDblClick) {
        edCommentDblClick();
        // Keeps the double click from the line edit, which would otherwise select a word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
