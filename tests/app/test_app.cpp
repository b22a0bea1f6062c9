#include "app/about.h"
#include "app/mainwindow.h"
#include "app/velquorapp.h"
#include "app/whatsnew.h"
#include "data/settings.h"

#include <QtTest>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The whole program's windows, offscreen, against a real settings file in a
// scratch directory that stands in for the program's own.
class TestApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startWithoutSettingsFile();
    void startFromSettings_data();
    void startFromSettings();
    void unknownColorSetIsWrittenBackUnchanged();
    void activationRestoresSmithWidth();
    void closingWritesLayout();
    void exitCloses();
    void logGoesToHiddenMemo();

    void creditLineKeys_data();
    void creditLineKeys();
    void creditLineNotWithMouseButton();
    void reopeningAboutHidesCreditLine();
    void aboutClosesOnEscape();
    void releaseNotesStayOneLine();

private:
    QString iniPath() const { return m_dir->filePath("velquor.ini"); }
    void writeIni(const QByteArray& text);
    QByteArray readIni() const;
    void start();
    // Runs a modal window's exec() from a menu handler and acts on it once it is up.
    void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
};

void TestApp::init()
{
    // The offscreen platform cannot pass size hints on and says so.
    QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support propagateSizeHints).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    SetProgramPath(m_dir->filePath("velquor.exe").toStdString());
}

void TestApp::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestApp::writeIni(const QByteArray& text)
{
    QFile f(iniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray TestApp::readIni() const
{
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestApp::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    QVERIFY(w->FirstActivationPending());
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->FirstActivationPending());
}

void TestApp::whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    bool acted = false;
    int polls = 0;
    std::function<void()> poll;
    poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) {
            // Never hang on a window that does not come up or never gets active.
            if (++polls > 500) {
                if (modal)
                    modal->close();
                return;
            }
            QTimer::singleShot(10, poll);
            return;
        }
        acted = true;
        act(modal);
        if (modal->isVisible())
            modal->close();
    };
    QTimer::singleShot(0, poll);
    open();
    QVERIFY(acted);
}

void TestApp::startWithoutSettingsFile()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->windowTitle(), QStringLiteral("Velquor"));
    QCOMPARE(w->geometry(), QRect(86, 103, 1235, 611));
    QVERIFY2(w->minimumSizeHint().height() <= 611, qPrintable(QString::number(w->minimumSizeHint().height())));
    for (QCheckBox* box : {w->cbShowPhiS11, w->cbShowS11, w->cbShowPhiS21, w->cbShowS21, w->cbSmith})
        QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
    QCOMPARE(w->StatusText(0), QStringLiteral("not connected"));
    const QString sep = QLocale().decimalPoint();
    QCOMPARE(w->edStartF->text(), "0" + sep + "100");
    QCOMPARE(w->edStopF->text(), "900" + sep + "000");
    QVERIFY(w->paSmith->isVisible());
    QCOMPARE(w->paSmith->width(), 300);
    QVERIFY(!w->btStopAuto->isEnabled());
    QVERIFY(w->paMemo->isVisible());
    QVERIFY(w->Memo1->isHidden());
    QVERIFY(w->exportS1P->isVisible() == false && w->exportS2P->isVisible() == false);
    for (QLineEdit* ed : {w->edFrq, w->edReal, w->edImag, w->edXs, w->edRs, w->edXp, w->edRp})
        QVERIFY(ed->text().isEmpty());
    QCOMPARE(ReadIniInt("view", "colors", -1), 1);
}

void TestApp::startFromSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("smithWidth");
    QTest::addColumn<QString>("status");

    QTest::newRow("wide chart") << QByteArray("[layout]\r\nsmith=420\r\n") << 420 << "not connected";
    QTest::newRow("narrow chart raised to 300") << QByteArray("[layout]\r\nsmith=120\r\n") << 300 << "not connected";
    QTest::newRow("port 0") << QByteArray("[port]\r\nnr=0\r\n") << 300 << "not connected";
    QTest::newRow("colour set 2") << QByteArray("[view]\r\ncolors=2\r\n") << 300 << "not connected";
}

void TestApp::startFromSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, smithWidth);
    QFETCH(QString, status);
    writeIni(ini);
    start();
    QCOMPARE(m_app->frmMain->paSmith->width(), smithWidth);
    QCOMPARE(m_app->frmMain->StatusText(0), status);
}

void TestApp::unknownColorSetIsWrittenBackUnchanged()
{
    writeIni("[view]\r\ncolors=3\r\n");
    start();
    QVERIFY(readIni().contains("colors=3"));
    QVERIFY(ColorSetFor(3) == nullptr);
}

void TestApp::activationRestoresSmithWidth()
{
    writeIni("[layout]\r\nsmith=350\r\n");
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->paSmith->width(), 350);
    const QList<int> sizes = w->Splitter2->sizes();
    w->Splitter2->setSizes({sizes[0] - 150, sizes[1] + 150});
    QCOMPARE(w->paSmith->width(), 500);
    // Coming back from the about window is an activation.
    whileModal([w] { w->about1Click(); }, [](QWidget*) {});
    QTRY_VERIFY(w->isActiveWindow());
    QCOMPARE(w->paSmith->width(), 350);
}

void TestApp::closingWritesLayout()
{
    writeIni("[layout]\r\nsmith=350\r\n");
    start();
    TfrmMain* w = m_app->frmMain;
    const QList<int> sizes = w->Splitter2->sizes();
    w->Splitter2->setSizes({sizes[0] - 60, sizes[1] + 60});
    w->close();
    const QByteArray ini = readIni();
    QVERIFY2(ini.contains("smith=410"), ini.constData());
    QVERIFY2(ini.contains("S11="), ini.constData());
}

void TestApp::exitCloses()
{
    start();
    TfrmMain* w = m_app->frmMain;
    w->exit1->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(readIni().contains("[layout]"));
}

void TestApp::logGoesToHiddenMemo()
{
    start();
    IVNAUserInterface* ui = m_app->frmMain;
    ui->Log("connected");
    ui->Log("data ready 3");
    QCOMPARE(m_app->frmMain->Memo1->toPlainText(), QStringLiteral("connected\ndata ready 3"));
}

// --- about and release notes ---------------------------------------------------

namespace {

// Where a key typed into the window arrives: its focused control.
QWidget* keyTarget(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

} // namespace

void TestApp::creditLineKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("revealed");
    const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << (ctrl | alt) << true;
    QTest::newRow("Ctrl+Alt+F5") << int(Qt::Key_F5) << (ctrl | alt) << true;
    QTest::newRow("Alt pressed while Ctrl held") << int(Qt::Key_Alt) << ctrl << true;
    QTest::newRow("Ctrl pressed while Alt held") << int(Qt::Key_Control) << alt << true;
    QTest::newRow("Ctrl+Shift+Alt+A") << int(Qt::Key_A) << (ctrl | shift | alt) << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << false;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << false;
    QTest::newRow("Ctrl+Alt+Meta+A") << int(Qt::Key_A) << (ctrl | alt | int(Qt::MetaModifier)) << false;
    QTest::newRow("Shift pressed while Ctrl+Alt held") << int(Qt::Key_Shift) << (ctrl | alt | shift) << false;
    QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
}

void TestApp::creditLineKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, revealed);
    start();
    TfrmAbout* about = m_app->frmAbout;
    bool shown = false;
    QString text;
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget* modal) {
        QCOMPARE(modal, about);
        QVERIFY(about->laTest->isHidden());
        // One key press event as the platform delivers it, aimed at the focused
        // button: the window must see it first.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(keyTarget(about), &press);
        shown = about->laTest->isVisible();
        text = about->laTest->text();
    });
    QCOMPARE(shown, revealed);
    if (revealed)
        QCOMPARE(text, QString::fromLatin1(kVelquorCreditLine));
}

void TestApp::creditLineNotWithMouseButton()
{
    start();
    TfrmAbout* about = m_app->frmAbout;
    bool shown = true;
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget*) {
        QWindow* win = about->windowHandle();
        QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(keyTarget(about), &press);
        shown = about->laTest->isVisible();
        QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    });
    QVERIFY(!shown);
}

void TestApp::reopeningAboutHidesCreditLine()
{
    start();
    TfrmAbout* about = m_app->frmAbout;
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget*) {
        // Typed as a person would: Ctrl, then Alt, then the key.
        QTest::keyClick(keyTarget(about), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(about->laTest->isVisible());
    });
    bool hidden = false;
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget*) { hidden = about->laTest->isHidden(); });
    QVERIFY(hidden);
}

void TestApp::aboutClosesOnEscape()
{
    start();
    TfrmAbout* about = m_app->frmAbout;
    bool closedByKey = false;
    QString version;
    whileModal([this] { m_app->frmMain->about1Click(); }, [&](QWidget*) {
        version = about->laVersion->text();
        QTest::keyClick(keyTarget(about), Qt::Key_Escape);
        closedByKey = !about->isVisible();
    });
    QVERIFY(closedByKey);
    QCOMPARE(version, QStringLiteral("Version 1.1.0  07.5.2020"));
    QCOMPARE(about->btClose->text(), QStringLiteral("&close"));
    // Centred on the main window, inside the main window's frame.
    QVERIFY(m_app->frmMain->frameGeometry().contains(about->geometry()));
}

void TestApp::releaseNotesStayOneLine()
{
    start();
    TfrmWhatsNew* notes = m_app->frmWhatsNew;
    for (int i = 0; i < 3; ++i) {
        QString text;
        whileModal([this] { m_app->frmMain->whatsnew1Click(); }, [&](QWidget*) { text = notes->Memo1->toPlainText(); });
        QCOMPARE(text, QStringLiteral("07.05.2020 initial release Velquor"));
    }
    QCOMPARE(notes->windowTitle(), QStringLiteral("what's new"));
    QCOMPARE(notes->btClose->text(), QStringLiteral("&clsoe"));
}

QTEST_MAIN(TestApp)
#include "test_app.moc"
