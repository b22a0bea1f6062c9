/*
 * Builds and runs a modal message box whose buttons come from one table of bit, result number and
 * caption. VNAMessageDlg() constructs a TMessageBox, centres it on a screen, runs it and turns a
 * close through the frame into Cancel. The box picks its Enter and Escape buttons with the same
 * public helpers callers can use, and lets its text widget widen only once the icon and margins
 * beside it are known.
 */
#include "app/messagedlg.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One row per button. A result of 0 marks a button that leaves the box open when pressed.
struct ButtonInfo {
    std::uint32_t bit;
    int result;
    const char* caption;
};

// In the order the buttons stand in the box, left to right.
constexpr std::array<ButtonInfo, 11> kButtons = {{
    {DlgButton::Yes, DlgResult::Yes, "&yes"},
    {DlgButton::No, DlgResult::No, "&no"},
    {DlgButton::OK, DlgResult::OK, "o&K"},
    {DlgButton::Cancel, DlgResult::Cancel, "&cancel"},
    {DlgButton::Abort, DlgResult::Abort, "&abbort"},
    {DlgButton::Retry, DlgResult::Retry, "&retry"},
    {DlgButton::Ignore, DlgResult::Ignore, "&ignore"},
    {DlgButton::All, DlgResult::All, "a&ll"},
    {DlgButton::NoToAll, DlgResult::NoToAll, "n&o to all"},
    {DlgButton::YesToAll, DlgResult::YesToAll, "yes &to all"},
    {DlgButton::Help, 0, "&Help"},
}};

// Matches one exact bit. Zero or a combination of bits finds no row and gives nullptr, which the
// public lookups turn into an empty caption or a 0 result.
const ButtonInfo* info(std::uint32_t bit)
{
    for (const ButtonInfo& b : kButtons)
        if (b.bit == bit)
            return &b;
    return nullptr;
}

// The lower-cased letter after '&', so "o&K" gives k and "yes &to all" gives t; a null QChar when
// there is none. The letters in kButtons are all different, and a new caption must keep them so,
// because the key handler takes the first match.
QChar accelerator(const QString& caption)
{
    const qsizetype amp = caption.indexOf('&');
    return amp >= 0 && amp + 1 < caption.size() ? caption.at(amp + 1).toLower() : QChar();
}

constexpr int kUsualTextWidth = 420;
constexpr int kScreenEdge = 16;   // kept free beside a box as wide as the screen, for its frame

// The message. An ordinary one is a plain word-wrapped label. One with a word
// wider than the usual box lays itself out: the box grows, up to the screen's
// width, and a word wider than that is broken where it must be, so the whole
// text is always shown.
class TMessageText : public QLabel {
public:
    explicit TMessageText(const QString& text) : QLabel(text) {}

    // The text may be as wide as widest if a word needs it.
    void fitWords(int widest)
    {
        // The probe wraps only between words, so a word too long for the usual width sticks out of
        // its line and shows up in needed. If nothing sticks out, m_width stays 0 and QLabel goes
        // on doing all the work.
        QTextLayout probe(shownText(), font(), this);
        qreal needed = 0;
        layOut(probe, kUsualTextWidth, QTextOption::WordWrap, &needed);
        if (needed <= kUsualTextWidth)
            return;
        // With widest 1000, a 600-pixel word gives a width of 600; with widest 500 it gives 500
        // and the word is broken. The outer max keeps a narrow screen from pushing the text below
        // its usual width.
        m_width = std::max(kUsualTextWidth, std::min(int(std::ceil(needed)), widest));
        // The constructor capped the label at the usual width, so the cap has to rise before the
        // layout can grant more.
        setMaximumWidth(m_width);
        updateGeometry();
    }

    QSize sizeHint() const override { return m_width ? QSize(m_width, heightForWidth(m_width)) : QLabel::sizeHint(); }
    QSize minimumSizeHint() const override { return m_width ? sizeHint() : QLabel::minimumSizeHint(); }
    int heightForWidth(int width) const override
    {
        if (!m_width)
            return QLabel::heightForWidth(width);
        QTextLayout layout(shownText(), font(), this);
        // Uses the same wrap mode as paintEvent, so the height reserved here fits the lines drawn
        // there. Unlike the probe it may break inside a word.
        return int(std::ceil(layOut(layout, width, QTextOption::WrapAtWordBoundaryOrAnywhere)));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_width) {
            QLabel::paintEvent(event);
            return;
        }
        const QRect area = contentsRect();
        QTextLayout layout(shownText(), font(), this);
        const qreal height = layOut(layout, area.width(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        // centred in its row, as the label centres its text
        layout.draw(&painter, QPointF(area.left(), area.top() + std::max(0.0, (area.height() - height) / 2)));
    }

private:
    QString shownText() const
    {
        QString t = text();
        // QTextLayout does not start a new line at '\n'; it does at a line separator.
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        return t;
    }
    // Lays the text out at width with lines spaced as the label spaces them;
    // returns its height and widens widest to the widest line.
    qreal layOut(QTextLayout& layout, qreal width, QTextOption::WrapMode wrap, qreal* widest = nullptr) const
    {
        QTextOption option;
        option.setWrapMode(wrap);
        layout.setTextOption(option);
        const qreal leading = QFontMetricsF(font(), this).leading();
        // Starting one leading above zero puts the first line at 0 and leaves gaps only between
        // lines. Three lines of height 15 with leading 2 end at 49: 3 x 15 + 2 x 2.
        qreal y = -leading;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            y += leading;
            line.setPosition(QPointF(0, y));
            y += line.height();
            if (widest)
                *widest = std::max(*widest, line.naturalTextWidth());
        }
        layout.endLayout();
        // Without any line y would still be minus the leading, hence the floor at 0.
        return std::max(0.0, y);
    }

    int m_width = 0;   // 0 while it is a plain label
};

// The dialog itself. Buttons end it through done() with their result number; m_cancel is the one
// Escape clicks, null when there is none, and m_buttons keeps the buttons in table order for the
// letter keys.
class TMessageBox : public QDialog {
public:
    TMessageBox(const QString& text, DlgKind kind, std::uint32_t buttons, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_cancel = nullptr;
    std::vector<QPushButton*> m_buttons;
};

TMessageBox::TMessageBox(const QString& text, DlgKind kind, std::uint32_t buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("VNAMessageDlg");
    setWindowTitle(DlgCaption(kind));

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // SP_CustomBase serves as "no icon": a Plain box keeps it and gets no image.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (kind) {
    case DlgKind::Warning: icon = QStyle::SP_MessageBoxWarning; break;
    case DlgKind::Error: icon = QStyle::SP_MessageBoxCritical; break;
    case DlgKind::Information: icon = QStyle::SP_MessageBoxInformation; break;
    case DlgKind::Confirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    case DlgKind::Plain: break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto* image = new QLabel;
        image->setObjectName("Image");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        image->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(size, size));
        image->setAlignment(Qt::AlignTop);
        top->addWidget(image);
    }
    auto* message = new TMessageText(text);
    message->setObjectName("Message");
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setMinimumWidth(160);
    message->setMaximumWidth(kUsualTextWidth);
    top->addWidget(message, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const std::uint32_t defaultBit = DlgDefaultButton(buttons);
    const std::uint32_t cancelBit = DlgCancelButton(buttons);
    QPushButton* defaultButton = nullptr;
    // Walks the table rather than the bits, so the buttons always stand in table order, and bits
    // without a row add nothing.
    for (const ButtonInfo& b : kButtons) {
        if (!(buttons & b.bit))
            continue;
        auto* button = new QPushButton(QString::fromLatin1(b.caption));
        button->setObjectName(QString::fromLatin1(b.caption).remove('&'));
        // A button with result 0 gets no connection, so clicking it leaves the box up.
        if (b.result != 0) {
            const int result = b.result;
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        if (b.bit == defaultBit) {
            button->setDefault(true);
            defaultButton = button;
        }
        if (b.bit == cancelBit)
            m_cancel = button;
        m_buttons.push_back(button);
        row->addWidget(button);
    }
    row->addStretch();

    auto* all = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the box follows when the message widens
    // itself.
    all->setSizeConstraint(QLayout::SetFixedSize);
    all->addLayout(top);
    all->addSpacing(8);
    all->addLayout(row);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QMargins margins = all->contentsMargins();
        // What the text cannot use of the screen's width. With margins of 11 on each side, a
        // 32-pixel icon and spacing 12 that is 11 + 11 + 16 + 32 + 12 = 82, leaving 1838 of 1920.
        int beside = margins.left() + margins.right() + kScreenEdge;
        // More than one item means the icon was added, and it is then item 0.
        if (top->count() > 1)
            beside += top->itemAt(0)->sizeHint().width() + top->spacing();
        message->fitWords(screen->availableGeometry().width() - beside);
    }
    // Sets without OK, Yes or Retry have no default button; the leftmost then gets the focus.
    if (defaultButton)
        defaultButton->setFocus();
    else if (!m_buttons.empty())
        m_buttons.front()->setFocus();
}

void TMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through the button's click, so it returns the same result as pressing that
    // button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Without a cancel button Escape does nothing; QDialog would close the box.
        if (m_cancel)
            m_cancel->click();
        return;
    }
    // A button's accelerator letter selects it without Alt, as the box holds nothing to type into.
    const QString typed = event->text().toLower();
    // Shift is allowed, as the text was lower-cased; Ctrl and Alt combinations pass on to QDialog.
    if (typed.size() == 1 && typed.at(0).isLetter()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QPushButton* button : m_buttons) {
            if (accelerator(button->text()) == typed.at(0)) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

}   // namespace

QString DlgCaption(DlgKind kind)
{
    switch (kind) {
    case DlgKind::Warning: return QStringLiteral("warning");
    case DlgKind::Error: return QStringLiteral("error");
    case DlgKind::Information: return QStringLiteral("information");
    case DlgKind::Confirmation: return QStringLiteral("confirmation");
    case DlgKind::Plain: break;
    }
    return QString();
}

// The caption still contains its '&' marker.
QString DlgButtonCaption(std::uint32_t button)
{
    const ButtonInfo* b = info(button);
    return b ? QString::fromLatin1(b->caption) : QString();
}

int DlgButtonResult(std::uint32_t button)
{
    const ButtonInfo* b = info(button);
    return b ? b->result : 0;
}

// The order of the list is the preference: Yes with No gives Yes, and Abort with Ignore gives 0.
std::uint32_t DlgDefaultButton(std::uint32_t buttons)
{
    for (std::uint32_t b : {DlgButton::OK, DlgButton::Yes, DlgButton::Retry})
        if (buttons & b)
            return b;
    return 0;
}

// Yes with No gives No. OK comes last, so a box with OK alone can still be left with Escape, while
// Yes alone gives 0.
std::uint32_t DlgCancelButton(std::uint32_t buttons)
{
    for (std::uint32_t b : {DlgButton::Cancel, DlgButton::No, DlgButton::OK})
        if (buttons & b)
            return b;
    return 0;
}

int VNAMessageDlg(const QString& text, DlgKind kind, std::uint32_t buttons, int helpContext)
{
    TMessageBox box(text, kind, buttons, QApplication::activeWindow());
    box.setProperty("helpContext", helpContext);
    // The size must be settled first, since the centring below works from the frame's geometry.
    box.adjustSize();
    // Centred on the screen the user is looking at.
    QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
    // No button ends the box with 0, as those with result 0 are not connected, so 0 can only mean
    // it was closed without one.
    const int result = box.exec();
    // exec() gives QDialog::Rejected (0) when the frame closes the box.
    return result == QDialog::Rejected ? DlgResult::Cancel : result;
}
