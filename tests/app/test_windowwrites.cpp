// The window never loses a file without asking: it asks before a file the user
// named is replaced and before a stored reference's file is deleted, and every
// settings write that fails is said. The whole program offscreen, over real
// files; the message box's step answers as the test says.
#include "app/commentdialog.h"
#include "app/exchangecommands.h"
#include "app/filecommands.h"
#include "app/mainwindow.h"
#include "session/markers.h"
#include "app/markertable.h"
#include "app/markertools.h"
#include "app/picturecommands.h"
#include "session/references.h"
#include "app/referenceview.h"
#include "app/velquorapp.h"
#include "data/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name);
}

// An unopenable file comes back as a marker text, so it can be told from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// WriteOnly truncates, so whatever stood at path is replaced as a whole. The QFile closes on
// return, which hands the bytes to the system before the caller goes on.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The system's words for the failure, in the locale the tests run in.
QString notADirectory()
{
    return QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

// One call of the window's ExecuteMessage. start() fills it by position, so the fields must keep
// the order of the hook's arguments.
struct Asked {
    QString text;
    DlgKind kind;
    // A mask of DlgButton bits. The tests compare the whole mask, so an extra button fails them as
    // much as a missing one.
    std::uint32_t buttons;
};

}   // namespace

// Each test takes the same path: init() makes a fresh folder, start() builds the program on it and
// diverts its message box to m_asked and m_answer, then the test triggers real actions and
// compares the questions counted with what is left on disk, in the list or in the status panel.
// m_asked grows until the next init(), so the counts within a test are running totals.
class TestWindowWrites : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void replacingAsksFirst_data();
    void replacingAsksFirst();
    void returnInReferencesRemovesNothing();
    void removingAStoredReferenceAsks_data();
    void removingAStoredReferenceAsks();
    void failedSettingsWritesAreSaid_data();
    void failedSettingsWritesAreSaid();
    void oneBoxPerRunOfFailures();

private:
    // The program with its settings beside velquor in folder (made unless broken).
    void start(const QString& folder);
    // The settings folder is a plain file: no write can succeed, not even as root.
    QString brokenFolder();
    // Usable only between start() and cleanup(); outside them m_app is null.
    TfrmMain* window() const { return m_app->frmMain; }
    void openSweep(const QString& path);

    // Declared before m_app because members are destroyed in reverse order: the folder must
    // outlive the program that writes into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TVelquorApp> m_app;
    QList<Asked> m_asked;
    // Read by the hook at the moment of the question, so a test may change it between two
    // commands.
    int m_answer = DlgResult::Cancel;
};

void TestWindowWrites::init()
{
    // Set again before each test because Qt drops the pattern when a test ends. The negative
    // lookahead spares three messages about plugin limits; a warning that starts any other way,
    // such as "QObject::connect: ...", fails the test.
    QTest::failOnWarning(QRegularExpression(
        "^(?!This plugin does not support (propagateSizeHints\\(\\)|raise\\(\\)|grabbing the keyboard)).*"));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_asked.clear();
    m_answer = DlgResult::Cancel;
}

void TestWindowWrites::cleanup()
{
    // The program goes first, while its folder still exists; in the other order its destructor
    // would run over deleted files.
    m_app.reset();
    m_dir.reset();
}

QString TestWindowWrites::brokenFolder()
{
    const QString folder = m_dir->filePath(QStringLiteral("settings"));
    // With a plain file where the folder should be, opening anything below it fails with ENOTDIR,
    // the error whose words notADirectory() gives.
    writeAll(folder, "not a folder");
    return folder;
}

void TestWindowWrites::start(const QString& folder)
{
    // For brokenFolder() this fails because a plain file has the name, and the result is left
    // unread so that the program starts on the broken path all the same.
    QDir().mkpath(folder);
    // Has to come before the program is built, so that its start-up already finds the settings in
    // this test's folder.
    SetProgramPath(QDir(folder).filePath(QStringLiteral("velquor")).toStdString());
    m_app = std::make_unique<TVelquorApp>();
    TfrmMain* w = window();
    // In place before the window is shown: a box owed by start-up is recorded here instead of
    // opening a modal dialog that nobody would close.
    w->ExecuteMessage = [this](const QString& text, DlgKind kind, std::uint32_t buttons) {
        m_asked << Asked{text, kind, buttons};
        return m_answer;
    };
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // what start-up writes, and any box it owes, are through
    QCoreApplication::processEvents();
}

void TestWindowWrites::openSweep(const QString& path)
{
    // The hook stays installed after this call and keeps answering with path until a test replaces
    // it.
    window()->FileCommands().ExecuteDialog = [path](QFileDialog*) { return path; };
    window()->open1->trigger();
}

void TestWindowWrites::replacingAsksFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    // Five commands with two answers each give ten rows. The name is the file the command is told
    // to write, relative to the test's folder.
    for (const auto& [command, name] :
         {std::pair{"save", "sweep.csv"}, std::pair{"export s2p", "classic.s2p"},
          std::pair{"export Touchstone", "standard.s2p"}, std::pair{"export CSV", "table.csv"},
          std::pair{"save picture", "window.png"}}) {
        QTest::addRow("%s, yes", command) << command << name << DlgResult::Yes;
        // closing the box through its frame answers cancel as well
        QTest::addRow("%s, cancel", command) << command << name << DlgResult::Cancel;
    }
}

void TestWindowWrites::replacingAsksFirst()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(int, answer);
    start(m_dir->filePath(QStringLiteral("app")));
    openSweep(fixture("golden_gentle.csv"));
    TfrmMain* w = window();
    const QString path = m_dir->filePath(name);
    const auto chosen = [path](QFileDialog*) { return path; };
    // Replaces the hook left by openSweep(), which would still answer with the fixture's own path.
    w->FileCommands().ExecuteDialog = chosen;
    auto* exchange = w->findChild<TExchangeCommands*>();
    exchange->ExecuteDialog = chosen;
    auto* pictures = w->findChild<TPictureCommands*>();
    pictures->ExecuteDialog = chosen;
    pictures->ChooseArea = [] { return int(TPictureArea::Window); };
    // the comment window of a save is answered by closing it
    QTimer closer;
    // The comment window is modal and holds trigger() in its own event loop, so only a timer
    // firing inside that loop can close it. The check on the active modal widget keeps the timer
    // from touching anything else.
    connect(&closer, &QTimer::timeout, this, [w] {
        if (QApplication::activeModalWidget() == static_cast<QWidget*>(w->frmComment))
            w->frmComment->reject();
    });
    closer.start(10);
    // A command without a branch of its own falls through to saving the picture, so a new row in
    // the data needs a branch here too.
    const std::function<void()> run = [&] {
        if (command == "save")
            w->save1->trigger();
        else if (command == "export s2p")
            w->exportS2P->trigger();
        else if (command == "export Touchstone")
            exchange->exportTouchstone->trigger();
        else if (command == "export CSV")
            exchange->exportCsv->trigger();
        else
            pictures->savePicture->trigger();
    };

    // a new name is written without a question
    run();
    QCOMPARE(m_asked.size(), 0);
    const QByteArray written = readAll(path);
    QVERIFY(!written.isEmpty());

    // an existing one is asked about, named in full
    QVERIFY(writeAll(path, "the user's own file\n"));
    // Set only now: the first run had no question to answer. The user's text now in the file shows
    // whether the command wrote over it, whatever format it writes.
    m_answer = answer;
    run();
    // The first run left the count at 0, so this is exactly one question for the second.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(m_asked[0].text.contains(QFileInfo(path).absoluteFilePath()), qPrintable(m_asked[0].text));
    QCOMPARE(m_asked[0].kind, DlgKind::Confirmation);
    QCOMPARE(m_asked[0].buttons, DlgButton::Yes | DlgButton::Cancel);
    if (answer == DlgResult::Yes)
        QVERIFY(readAll(path) != QByteArray("the user's own file\n"));
    else
        QCOMPARE(readAll(path), QByteArray("the user's own file\n"));
}

void TestWindowWrites::returnInReferencesRemovesNothing()
{
    start(m_dir->filePath(QStringLiteral("app")));
    openSweep(fixture("golden_gentle.csv"));
    TfrmMain* w = window();
    auto* view = w->findChild<TReferenceView*>();
    auto* refs = w->findChild<TReferences*>();
    view->storeReference->trigger();
    QCOMPARE(refs->Count(), 1);
    const QString file = refs->At(0).file;
    view->references->trigger();
    TfrmReferences* list = view->Window();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    // A chosen row with the focus gives a Remove set off by the keys something to act on; without
    // it the test could pass for the wrong reason.
    list->lbReferences->setCurrentRow(0);
    list->lbReferences->setFocus();
    // Both keys go to the list and to the window itself, four presses in all, because a dialog may
    // hand Return on to a default button.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(list->lbReferences, key);
        QTest::keyClick(list, key);
    }
    QCOMPARE(refs->Count(), 1);
    QVERIFY(QFile::exists(file));
    QCOMPARE(m_asked.size(), 0);
    list->close();
}

void TestWindowWrites::removingAStoredReferenceAsks_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("answer");
    QTest::newRow("stored, yes") << true << DlgResult::Yes;
    QTest::newRow("stored, cancel") << true << DlgResult::Cancel;
    // a loaded file is the user's: it stays on disk, so nothing is asked
    QTest::newRow("loaded") << false << DlgResult::Cancel;
}

void TestWindowWrites::removingAStoredReferenceAsks()
{
    QFETCH(bool, stored);
    QFETCH(int, answer);
    start(m_dir->filePath(QStringLiteral("app")));
    openSweep(fixture("golden_gentle.csv"));
    TfrmMain* w = window();
    auto* view = w->findChild<TReferenceView*>();
    auto* refs = w->findChild<TReferences*>();
    if (stored) {
        view->storeReference->trigger();
    } else {
        view->ExecuteDialog = [](QFileDialog*) { return fixture("golden_awkward.csv"); };
        view->loadReference->trigger();
    }
    QCOMPARE(refs->Count(), 1);
    // Kept now, because the entry it is read from may be gone after the click.
    const QString file = refs->At(0).file;
    TfrmReferences* list = view->Window();
    list->show();
    list->lbReferences->setCurrentRow(0);
    m_answer = answer;
    list->btRemove->click();
    QCOMPARE(m_asked.size(), stored ? 1 : 0);
    // A loaded reference leaves the list although m_answer is Cancel, which shows that the answer
    // was never consulted. A stored one leaves only on Yes.
    const bool removed = !stored || answer == DlgResult::Yes;
    if (stored) {
        QVERIFY2(m_asked[0].text.contains(file), qPrintable(m_asked[0].text));
        QCOMPARE(m_asked[0].buttons, DlgButton::Yes | DlgButton::Cancel);
    }
    QCOMPARE(refs->Count(), removed ? 0 : 1);
    // The file goes in one case of the three: stored and answered Yes. After a cancel, or for a
    // loaded file, it is still there.
    QCOMPARE(QFile::exists(file), !(stored && removed));
    list->close();
}

// clang-format off
void TestWindowWrites::failedSettingsWritesAreSaid_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("section");
    // The first column is the object name of a check box or an action, or one of three phrases the
    // test handles by itself. The second is the settings section the message must name.
    QTest::newRow("colour set") << "colorset21" << "view";
    QTest::newRow("plot switch") << "cbShowPhiS11" << "show";
    QTest::newRow("Smith chart switch") << "cbSmith" << "show";
    QTest::newRow("display choice") << "s11vswr" << "display";
    QTest::newRow("unwrapped phase") << "unwrapPhase" << "display";
    QTest::newRow("points") << "points201" << "sweep";
    QTest::newRow("pause") << "pause0" << "sweep";
    QTest::newRow("averaging") << "average4" << "sweep";
    QTest::newRow("marker set") << "save set" << "marker sets";
    QTest::newRow("markers window") << "markers window" << "markers";
    QTest::newRow("reference") << "load reference" << "references";
}
// clang-format on

void TestWindowWrites::failedSettingsWritesAreSaid()
{
    QFETCH(QString, action);
    QFETCH(QString, section);
    start(brokenFolder());
    TfrmMain* w = window();
    openSweep(fixture("golden_gentle.csv"));
    QCOMPARE(m_asked.size(), 1);   // the first failure, at start
    // Empties the panel of the start-up failure, so that the text read below can only come from
    // this row's action.
    w->SetStatusText(1, QString());

    TMarkers* markers = w->MarkerTools->Markers;
    TMarkerTable* table = w->MarkerTools->Table();
    if (action == "save set") {
        markers->Place(150e6);
        table->AskSetName = [] { return QStringLiteral("antenna"); };
        table->btSaveSet->click();
    } else if (action == "markers window") {
        table->show();
        table->close();
    } else if (action == "load reference") {
        auto* view = w->findChild<TReferenceView*>();
        view->ExecuteDialog = [](QFileDialog*) { return fixture("golden_awkward.csv"); };
        view->loadReference->trigger();
    } else if (auto* box = w->findChild<QCheckBox*>(action)) {
        box->click();
    } else {
        // Reached when no check box has the name; a name that fits neither fails with the name as
        // its message.
        QAction* a = w->findChild<QAction*>(action);
        QVERIFY2(a, qPrintable(action));
        a->trigger();
    }
    QCoreApplication::processEvents();
    const QString said = w->StatusText(1);
    // For the row "colour set" this is "settings [view] not saved: ", with the system's reason
    // after it.
    const QString expected = QStringLiteral("settings [%1] not saved: ").arg(section);
    QVERIFY2(said.startsWith(expected), qPrintable(said));
    QVERIFY2(said.contains(notADirectory()), qPrintable(said));
    // one box for the run, not one per failure
    QCOMPARE(m_asked.size(), 1);
}

void TestWindowWrites::oneBoxPerRunOfFailures()
{
    const QString folder = brokenFolder();
    start(folder);
    TfrmMain* w = window();
    // the first start writes its switches: the box says what happened and where
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked[0].kind, DlgKind::Warning);
    QCOMPARE(m_asked[0].buttons, DlgButton::OK);
    QVERIFY2(m_asked[0].text.contains(folder), qPrintable(m_asked[0].text));
    QVERIFY2(m_asked[0].text.contains(notADirectory()), qPrintable(m_asked[0].text));
    // several writes of one click, and more clicks: the panel, no more boxes
    w->colorset21->trigger();
    // The count stays at 1 because these failures belong to the run that began at start; only a
    // write that succeeds ends a run.
    w->colorset11->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(w->StatusText(1).startsWith(QStringLiteral("settings [view] not saved")));

    // the folder is mended: writes succeed and nothing is said
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    w->SetStatusText(1, QString());
    w->colorset21->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(w->StatusText(1), QString());
    // The default of 0 differs from the 2 that colorset21 stores, so a write that silently did
    // nothing would show here.
    QCOMPARE(ReadIniInt("view", "colors", 0), 2);

    // broken again: a new run of failures, a new box
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeAll(folder, "not a folder"));
    w->colorset11->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(m_asked.size(), 2);

    // closing: what fails then is said before the program ends
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    // Succeeds on the mended folder and so ends the second run. The folder is broken again right
    // after, which leaves the writes made on closing to begin a third.
    w->colorset21->trigger();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeAll(folder, "not a folder"));
    // No events are processed before the count is checked, so the box must have come before
    // close() returned.
    w->close();
    QCOMPARE(m_asked.size(), 3);
    QVERIFY2(m_asked[2].text.contains(notADirectory()), qPrintable(m_asked[2].text));
}

// Makes a full QApplication, which the widgets need.
QTEST_MAIN(TestWindowWrites)
#include "test_windowwrites.moc"
