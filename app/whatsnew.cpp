/*
 * Builds the dialog from a text box above a fixed button strip, and fills the text on activation
 * rather than in the constructor. Keys pass through a preview object to FormKeyDown.
 */
#include "app/whatsnew.h"

#include "app/keypreview.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWhatsNew::TfrmWhatsNew(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmWhatsNew");
    setWindowTitle(QStringLiteral("what's new"));
    resize(606, 429);
    setModal(true);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    paBot = new QWidget;
    paBot->setObjectName("paBot");
    paBot->setFixedHeight(41);
    btClose = new QPushButton(QStringLiteral("&clsoe"), paBot);
    btClose->setObjectName("btClose");
    btClose->setGeometry(488, 8, 75, 25);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives extra height to the text; the strip keeps its 41 pixels.
    layout->addWidget(Memo1, 1);
    layout->addWidget(paBot);

    m_keyPreview = new TKeyPreview(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TfrmWhatsNew::FormActivate()
{
    // Without this each activation would append the notes once more.
    Memo1->clear();
    Memo1->appendPlainText(QString::fromLatin1(kReleaseNotes));
}

bool TfrmWhatsNew::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

void TfrmWhatsNew::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange comes on losing activation too; isActiveWindow picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}
