// The file menu's recent files over a real settings file, and Ctrl+O / Ctrl+S.
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "app/recentfiles.h"
#include "app/velquorapp.h"
#include "data/settings.h"
#include "session/sweepdocument.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives a whole application through its menu actions, with the file dialog and the message boxes
// replaced by lambdas, and reads the outcome back from the menu, the settings text and the loaded
// sweep. init() prepares a fresh directory and program path, so start() has to come after it. The
// tests call start() themselves because one of them needs a second application on the same
// settings. Errors from both message hooks gather in m_errors.
class TestRecentFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newestFirstEightKeptMissingMarked();
    void chosenEntryOpensTheFile();
    void keysOpenAndSave();

private:
    void start();
    // file > open of name, as the menu runs it
    void open(const QString& name);
    QString fixture(const QString& name) const;
    // what the menu lists, as shown
    QStringList entries() const;

    // Declared before m_app, so that even without cleanup() the directory would be destroyed after
    // the application that uses it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    QStringList m_errors;
};

void TestRecentFiles::init()
{
    // The pattern is a negative lookahead: a warning fails the test unless it begins with one of
    // the three plugin messages. "This plugin does not support raise()" is let through, while a
    // failed signal connection's warning is not.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to precede the application's construction, so that its settings belong to this test's
    // directory.
    SetProgramPath(m_dir->filePath(QStringLiteral("velquor")).toStdString());
    m_errors.clear();
}

void TestRecentFiles::cleanup()
{
    m_app.reset();
    m_dir.reset();
}

void TestRecentFiles::start()
{
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = m_app->frmMain;
    // A real message box would wait for a click that never comes; the text is kept and Cancel is
    // returned.
    w->ExecuteMessage = [this](const QString& text, DlgKind, std::uint32_t) {
        m_errors << text;
        return DlgResult::Cancel;
    };
    w->show();
    w->activateWindow();
    // The key test needs the active window, since window shortcuts do not fire in an inactive one.
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->FileCommands().Hooks.ShowError = [this](const QString&, const QString& text) { m_errors << text; };
}

void TestRecentFiles::open(const QString& name)
{
    // The name is captured by value because the hook stays installed after this function returns.
    m_app->frmMain->FileCommands().ExecuteDialog = [name](QFileDialog*) { return name; };
    m_app->frmMain->open1->trigger();
}

// Copies the sample sweep on first use; a second call with the same name returns the existing
// file, as happens with s5.csv.
QString TestRecentFiles::fixture(const QString& name) const
{
    const QString path = m_dir->filePath(name);
    if (!QFile::exists(path))
        QFile::copy(QStringLiteral(VELQUOR_FIXTURES "/golden_gentle.csv"), path);
    return path;
}

QStringList TestRecentFiles::entries() const
{
    QMenu* menu = m_app->frmMain->findChild<QMenu*>(QStringLiteral("recentMenu"));
    // Emitted by hand because the menu is not popped up here; it makes the program bring the
    // entries up to date before they are read.
    emit menu->aboutToShow();
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isEnabled() ? QString() : QStringLiteral("[off] ")) + a->text();
    return out;
}

void TestRecentFiles::newestFirstEightKeptMissingMarked()
{
    start();
    QCOMPARE(entries(), QStringList());
    QVERIFY(!m_app->frmMain->findChild<QMenu*>(QStringLiteral("recentMenu"))->menuAction()->isVisible());
    for (int i = 1; i <= 10; ++i)
        open(fixture(QStringLiteral("s%1.csv").arg(i)));
    // one that does not open is not listed
    open(m_dir->filePath(QStringLiteral("absent.csv")));
    QCOMPARE(m_errors.size(), 1);
    open(fixture(QStringLiteral("s5.csv")));
    QStringList expected;
    // Ten opens leave s10 down to s3, as s1 and s2 drop off the end; opening s5 again moves it to
    // the front without a second entry.
    for (int i : {5, 10, 9, 8, 7, 6, 4, 3})
        expected << m_dir->filePath(QStringLiteral("s%1.csv").arg(i));
    QCOMPARE(TRecentFiles::List(), expected);
    QFile ini(QString::fromStdString(IniFileName()));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY2(text.contains("[recent]\nfile1=" + expected[0].toUtf8() + "\nfile2=" + expected[1].toUtf8() + "\n"),
             text.constData());
    QVERIFY(text.contains("\nfile8=" + expected[7].toUtf8() + "\n"));
    QVERIFY(!text.contains("file9"));

    // a save is not listed; a file gone since is marked and cannot be chosen
    m_app->frmMain->FileCommands().ExecuteDialog = [this](QFileDialog*) { return m_dir->filePath("saved.csv"); };
    // the comment window that a save asks, closed: the file is saved all the same
    QTimer answer;
    // The save action does not return while its modal window is open, so the timer closes that
    // window from within the nested event loop.
    connect(&answer, &QTimer::timeout, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    answer.start(10);
    m_app->frmMain->save1->trigger();
    answer.stop();
    QVERIFY(QFile::exists(m_dir->filePath("saved.csv")));
    // This is s9.csv, third in the list.
    QVERIFY(QFile::remove(expected[2]));
    // start() builds the new application before the assignment would free the old one, so the old
    // one is destroyed here first.
    m_app.reset();
    start();
    const QStringList shown = entries();
    QCOMPARE(shown.size(), 8);
    QCOMPARE(shown[0], "&1 " + expected[0]);
    // The missing file keeps its place and its number.
    QCOMPARE(shown[2], "[off] &3 " + expected[2] + " (missing)");
    QCOMPARE(shown[7], "&8 " + expected[7]);
    QVERIFY(m_app->frmMain->findChild<QMenu*>(QStringLiteral("recentMenu"))->menuAction()->isVisible());
}

void TestRecentFiles::chosenEntryOpensTheFile()
{
    start();
    const QString first = fixture(QStringLiteral("first.csv"));
    const QString second = m_dir->filePath(QStringLiteral("second.csv"));
    QVERIFY(QFile::copy(QStringLiteral(VELQUOR_FIXTURES "/golden_awkward.csv"), second));
    open(second);
    const float secondStart = m_app->frmMain->Document->Sweep().StartFreq;
    QCOMPARE(secondStart, 12345.67f);
    open(first);
    QVERIFY(m_app->frmMain->Document->Sweep().StartFreq != secondStart);
    // Called for its effect on the menu, not its result: recent2 must stand for the current list
    // before it is triggered.
    entries();
    m_app->frmMain->findChild<QAction*>(QStringLiteral("recent2"))->trigger();
    QCOMPARE(m_app->frmMain->Document->Sweep().StartFreq, secondStart);
    // Before the choice the list was first, second; reopening the second entry swaps them.
    QCOMPARE(TRecentFiles::List(), (QStringList{second, first}));
    QCOMPARE(m_errors, QStringList());
}

void TestRecentFiles::keysOpenAndSave()
{
    start();
    TfrmMain* w = m_app->frmMain;
    QCOMPARE(w->open1->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(w->save1->shortcut(), QKeySequence(QKeySequence::Save));
    QStringList asked;
    // An empty name counts as a cancelled dialog, so the keys are proved by the window titles
    // alone and no file is read or written.
    w->FileCommands().ExecuteDialog = [&asked](QFileDialog* d) {
        asked << d->windowTitle();
        return QString();
    };
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(asked, (QStringList{"open", "save"}));
}

QTEST_MAIN(TestRecentFiles)
#include "test_recentfiles.moc"
