/*
 * Puts the real modal message box on screen and checks the number it returns, its captions, icon
 * and place, and how it fits its text. The tests go through run, which blocks inside VNAMessageDlg
 * while a timer hands the visible box to the test's callback. That callback has to get the box
 * closed, or run does not come back. What a test wants to know about the box is copied to locals
 * in the callback and compared after run returns. Rows of the _data functions feed the test of the
 * same name.
 */
#include "app/messagedlg.h"

#include <QtTest>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <functional>

// The box is modal: the tests drive it from a timer that fires inside its exec().
class TestMessageDlg : public QObject {
    Q_OBJECT
private slots:
    void init();
    void answers_data();
    void answers();
    void captionAndIcon_data();
    void captionAndIcon();
    void buttonsInOrderWithOurCaptions();
    void helpDoesNotClose();
    void centredOnScreen();
    void ordinaryMessageIsAPlainLabel_data();
    void ordinaryMessageIsAPlainLabel();
    void longNameShownWhole_data();
    void longNameShownWhole();

private:
    // Runs the box, calling act on it once it is up; returns the box's result.
    int run(const QString& text, DlgKind kind, std::uint32_t buttons, std::function<void(QWidget*)> act);
};

void TestMessageDlg::init()
{
    // init runs before every test function and data row, and the pattern matches any text, so one
    // Qt warning while a box is built or shown fails that row.
    QTest::failOnWarning(QRegularExpression(".*"));
}

// VNAMessageDlg does not return until the box is closed, so the callback is queued first and runs
// in the box's own event loop. The lambda holds this frame's variables by reference, which works
// because the frame waits here meanwhile.
int TestMessageDlg::run(const QString& text, DlgKind kind, std::uint32_t buttons, std::function<void(QWidget*)> act)
{
    bool acted = false;
    std::function<void()> poll;
    poll = [&] {
        QWidget* box = QApplication::activeModalWidget();
        // The first shot can come before the box is up; it then tries again every 10 ms.
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        // Set before act, so it records that the box was reached even if act returns early.
        acted = true;
        act(box);
    };
    QTimer::singleShot(0, poll);
    const int result = VNAMessageDlg(text, kind, buttons, 0);
    // A failing QVERIFY does a plain return, which does not compile in a function returning int.
    // The void lambda takes that return; the failure is still recorded and run goes on to return
    // the result.
    [&] { QVERIFY(acted); }();
    return result;
}

namespace {

// Keys go to the focused widget when it belongs to the box, as from a real keyboard, and otherwise
// to the box itself. This is what lets Return reach the focused button.
void pressKey(QWidget* box, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == box ? focus : box, key);
}

}   // namespace

void TestMessageDlg::answers_data()
{
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<QString>("action");   // a key list, or "frame"
    QTest::addColumn<int>("result");

    // QTest checks the type of each value against its column, so the flags are held as uint here
    // and cast to uint in the rows that combine them directly.
    const uint ok = DlgButton::OK, cancel = DlgButton::Cancel, yes = DlgButton::Yes;
    QTest::newRow("OK: Enter") << ok << "Return" << 1;
    QTest::newRow("OK: Escape") << ok << "Escape" << 1;
    // Closing by the frame gives 2 even when there is no Cancel button, while Escape on a lone OK
    // gives 1.
    QTest::newRow("OK: frame") << ok << "frame" << 2;
    QTest::newRow("Yes+Cancel: Enter") << (yes | cancel) << "Return" << 6;
    QTest::newRow("Yes+Cancel: Escape") << (yes | cancel) << "Escape" << 2;
    QTest::newRow("Yes+Cancel: frame") << (yes | cancel) << "frame" << 2;
    // A bare letter without Alt is enough: y answers 6 and c answers 2.
    QTest::newRow("Yes+Cancel: letter y") << (yes | cancel) << "y" << 6;
    QTest::newRow("Yes+Cancel: letter c") << (yes | cancel) << "c" << 2;
    QTest::newRow("Cancel: Escape") << cancel << "Escape" << 2;
    QTest::newRow("Cancel: Enter on the focused button") << cancel << "Return" << 2;
    QTest::newRow("Cancel: frame") << cancel << "frame" << 2;
    QTest::newRow("Yes+No: Escape is No") << uint(DlgButton::Yes | DlgButton::No) << "Escape" << 7;
    QTest::newRow("Abort+Retry+Ignore: Enter is Retry")
        << uint(DlgButton::Abort | DlgButton::Retry | DlgButton::Ignore) << "Return" << 4;
    // Nothing takes Escape here, so the box stays until its frame closes it.
    QTest::newRow("Abort+Retry+Ignore: Escape does nothing")
        << uint(DlgButton::Abort | DlgButton::Retry | DlgButton::Ignore) << "Escape frame" << 2;
}

void TestMessageDlg::answers()
{
    QFETCH(uint, buttons);
    QFETCH(QString, action);
    QFETCH(int, result);
    const int got = run(QStringLiteral("com port not open"), DlgKind::Warning, buttons, [action](QWidget* box) {
        for (const QString& step : action.split(' ')) {
            // An earlier step may have closed the box while this callback is still running; the
            // remaining steps are then dropped.
            if (!box->isVisible())
                return;
            // Words other than frame, Return and Escape are typed as letters.
            if (step == "frame")
                box->close();
            else if (step == "Return")
                pressKey(box, Qt::Key_Return);
            else if (step == "Escape")
                pressKey(box, Qt::Key_Escape);
            else
                QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : box, step);
        }
    });
    QCOMPARE(got, result);
}

void TestMessageDlg::captionAndIcon_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("icon");
    QTest::newRow("warning") << 0 << "warning" << true;
    QTest::newRow("error") << 1 << "error" << true;
    QTest::newRow("information") << 2 << "information" << true;
    QTest::newRow("confirmation") << 3 << "confirmation" << true;
    QTest::newRow("plain") << 4 << "" << false;
}

void TestMessageDlg::captionAndIcon()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(bool, icon);
    QString title;
    bool hasIcon = false;
    QString message;
    run(QStringLiteral("configuration saved"), static_cast<DlgKind>(kind), DlgButton::OK, [&](QWidget* box) {
        title = box->windowTitle();
        // Both labels are found by object name, so renaming them in the box breaks the tests. A
        // missing image label and an empty pixmap both count as no icon.
        auto* image = box->findChild<QLabel*>("Image");
        hasIcon = image && !image->pixmap().isNull();
        message = box->findChild<QLabel*>("Message")->text();
        box->close();
    });
    QCOMPARE(title, caption);
    QCOMPARE(hasIcon, icon);
    QCOMPARE(message, QStringLiteral("configuration saved"));
}

void TestMessageDlg::buttonsInOrderWithOurCaptions()
{
    QStringList captions;
    const std::uint32_t all = DlgButton::Yes | DlgButton::No | DlgButton::OK | DlgButton::Cancel | DlgButton::Abort
                              | DlgButton::Retry | DlgButton::Ignore;
    run(QStringLiteral("?"), DlgKind::Confirmation, all, [&](QWidget* box) {
        QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        // findChildren follows the object tree, not the layout, so the buttons are sorted by x to
        // read them from left to right.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        for (QPushButton* b : buttons)
            captions << b->text();
        box->close();
    });
    // Compared to the letter, ampersands included; helpDoesNotClose finds its buttons by such
    // captions too.
    QCOMPARE(captions, QStringList({"&yes", "&no", "o&K", "&cancel", "&abbort", "&retry", "&ignore"}));
}

void TestMessageDlg::helpDoesNotClose()
{
    const int got = run(QStringLiteral("?"), DlgKind::Information, DlgButton::OK | DlgButton::Help, [](QWidget* box) {
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == "&Help")
                b->click();
        // If Help had closed the box, this fails and leaves the callback; otherwise the click on
        // OK below ends the box, and its 1 shows that Help left no answer behind.
        QVERIFY(box->isVisible());
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == "o&K")
                b->click();
    });
    QCOMPARE(got, 1);
}

void TestMessageDlg::centredOnScreen()
{
    QPoint offset;
    run(QStringLiteral("no COM port found"), DlgKind::Warning, DlgButton::Cancel, [&](QWidget* box) {
        offset = box->frameGeometry().center() - box->screen()->availableGeometry().center();
        box->close();
    });
    // The two offsets are added without sign: 2,-2 gives 4 and passes, 3,2 gives 5 and fails.
    // Whole-pixel centres of odd and even sizes can differ slightly.
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
}

namespace {

// What one showing of the box leaves behind once it has closed. frame and screen are in screen
// coordinates, text in the box's own, so they cannot be compared directly.
struct BoxLook {
    QImage image;
    QRect frame;    // the box
    QRect screen;   // the room the screen gives
    QRect text;     // the message within the box
    QFont font;
};

}   // namespace

// The message looks exactly as a plain word-wrapped label in the usual box would.
void TestMessageDlg::ordinaryMessageIsAPlainLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("no COM port found");
    QTest::newRow("two lines") << QStringLiteral("com port not open\n/dev/ttyACM0: Permission denied");
    QTest::newRow("many words") << QStringLiteral(
        "the analyser did not answer the range query in time, so the sweep it sent cannot be placed "
        "on a frequency axis and is not shown; the previous sweep stays on the screen");
}

void TestMessageDlg::ordinaryMessageIsAPlainLabel()
{
    QFETCH(QString, text);
    QImage shown, plain;
    int width = 0;
    run(text, DlgKind::Warning, DlgButton::OK, [&](QWidget* box) {
        auto* message = box->findChild<QLabel*>("Message");
        width = message->width();
        // The reference has the same text, font, palette and size as the message, so a differing
        // pixel can only come from the way the message is laid out or drawn.
        QLabel reference(text);
        reference.setWordWrap(true);
        reference.setTextFormat(Qt::PlainText);
        reference.setFont(message->font());
        reference.setPalette(message->palette());
        reference.resize(message->size());
        // QImage also compares the pixel format, so both pictures are brought to the same one
        // first.
        shown = message->grab().toImage().convertToFormat(QImage::Format_RGB32);
        plain = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
        box->close();
    });
    QVERIFY(width <= 420);
    QCOMPARE(shown, plain);
}

// A name without break points: the box grows to show it whole, up to the
// screen's width, and breaks it only when even that is too narrow.
void TestMessageDlg::longNameShownWhole_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("oneLine");   // the name fits the screen and stays unbroken
    QTest::newRow("wider than the usual box") << 60 << true;
    QTest::newRow("wider than the screen") << 400 << false;
}

void TestMessageDlg::longNameShownWhole()
{
    QFETCH(int, length);
    QFETCH(bool, oneLine);
    // Shows the box once for the given name and returns what was seen.
    const auto look = [&](const QString& name) {
        BoxLook l;
        run(QStringLiteral("cannot write ") + name, DlgKind::Error, DlgButton::OK, [&](QWidget* box) {
            auto* message = box->findChild<QLabel*>("Message");
            l.image = box->grab().toImage();
            l.frame = box->frameGeometry();
            l.screen = box->screen()->availableGeometry();
            l.text = QRect(message->mapTo(box, QPoint(0, 0)), message->size());
            l.font = message->font();
            box->close();
        });
        return l;
    };
    // names that differ only in their first or their last letter
    const QString middle = QStringLiteral("sweep_") + QString(length - 12, QLatin1Char('m')) + QStringLiteral(".csv");
    // The middle has length - 2 characters and the end letters add two: for 60 that is 6 + 48 + 4
    // + 2.
    const BoxLook a = look(QLatin1Char('a') + middle + QLatin1Char('a'));
    const BoxLook b = look(QLatin1Char('a') + middle + QLatin1Char('b'));
    const BoxLook c = look(QLatin1Char('c') + middle + QLatin1Char('a'));
    // If the box cut off the end of the name, a and b would look the same; if it cut off the
    // start, a and c would.
    QVERIFY(a.image != b.image);
    QVERIFY(a.image != c.image);
    QVERIFY2(a.screen.contains(a.frame), qPrintable(QStringLiteral("%1 wide").arg(a.frame.width())));
    QVERIFY(QRect(QPoint(0, 0), a.frame.size()).contains(a.text));
    const int nameWidth = QFontMetrics(a.font).horizontalAdvance(QLatin1Char('a') + middle + QLatin1Char('a'));
    // The name has to be wider than the 420 pixels an ordinary message keeps to, or the row would
    // not test growing.
    QVERIFY(nameWidth > 420);
    // Only the name is measured, without "cannot write ", since the text may wrap between the two.
    QCOMPARE(a.text.width() >= nameWidth, oneLine);
    // A name that had to be broken must still have widened the box, here to more than half the
    // screen.
    if (!oneLine)
        QVERIFY(a.frame.width() > a.screen.width() / 2);
}

QTEST_MAIN(TestMessageDlg)
#include "test_messagedlg.moc"
