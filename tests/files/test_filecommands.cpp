// The file menu's commands and the comment window, driven as a user would:
// the real TfrmComment with key clicks, the real files on disk; only the file
// dialog's modal step is replaced by a chosen name.
#include "app/commentdialog.h"
#include "app/filecommands.h"
#include "data/datafile.h"
#include "data/touchstone.h"
#include "session/sweepdocument.h"
#include "device/vnadevice.h"
#include "smith/smithchart.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name);
}

// The fallback text differs from what the tests expect in a file, so a file that was not written
// fails the comparison.
std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll().toStdString();
}

// An exact match of the bits; the size test also keeps memcmp inside b.
bool sameSamples(const TVNADataFld& a, const TVNADataFld& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVNASample)) == 0;
}

// The two frequencies are compared by their bits as well, so a rounding difference in the last
// place counts. HasS21 is not looked at.
bool sameRecord(const TSweepRecord& a, const TSweepRecord& b)
{
    return std::memcmp(&a.StartFreq, &b.StartFreq, sizeof(float)) == 0
           && std::memcmp(&a.StopFreq, &b.StopFreq, sizeof(float)) == 0 && sameSamples(a.S11Data, b.S11Data)
           && sameSamples(a.S21Data, b.S21Data);
}

// The offset tells records apart: init uses 0.125 and openShowsTheFile saves one with 0.75, so the
// first S11 sample reads {0.125, -0.5} or {0.75, -0.5}. Within a record the points differ too, in
// S11 by the real part and in S21 by the imaginary part.
TSweepRecord distinctRecord(float offset)
{
    TSweepRecord r;
    for (int i = 0; i < SweepPoints; ++i) {
        r.S11Data[static_cast<size_t>(i)] = {offset + 0.001f * static_cast<float>(i), -0.5f};
        r.S21Data[static_cast<size_t>(i)] = {-offset, 0.25f * static_cast<float>(i)};
    }
    return r;
}

}   // namespace

Q_DECLARE_METATYPE(std::string)

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row and builds the objects anew. The commands are built
    // on the document and the comment window, so those two come first.
    void init();
    void cleanup();

    void commentWindowShape();
    void commentWindowCloses_data();
    void commentWindowCloses();
    void doubleClickAppendsDate();
    void activationFocusesField();

    void prepareFileDialogs_data();
    void prepareFileDialogs();
    void dialogsProposeLastName();
    void saveWritesTheSweep_data();
    void saveWritesTheSweep();
    void cancelledDialogDoesNothing();
    void openShowsTheFile_data();
    void openShowsTheFile();
    void openSingleByteComment();
    void refusedOpenChangesNothing_data();
    void refusedOpenChangesNothing();
    void failedWriteShowsSystemText_data();
    void failedWriteShowsSystemText();
    void exportWritesTouchstone_data();
    void exportWritesTouchstone();

private:
    // Runs action inside the comment window's modal loop once it is up; closes
    // the window afterwards if the action did not, so a fault fails instead of hanging.
    void whileCommentOpen(const std::function<void()>& action);
    // Static, so that the queued lambdas can call it without capturing the test object.
    static void pressOn(QWidget* target, int key);

    // Owner of the comment window and the file commands, which are plain pointers below; cleanup
    // ends them by resetting this one.
    std::unique_ptr<QWidget> m_main;
    TfrmComment* m_comment = nullptr;
    // the document the commands read and fill; the sweep stands as handed in
    std::unique_ptr<TSweepDocument> m_document;
    const TSweepRecord& sweep() const { return m_document->Sweep(); }
    TFileCommands* m_files = nullptr;
    // One log for document changes and errors in the order they happen, so an empty list means
    // that neither occurred.
    QStringList m_calls;
    QString m_chosen;   // what the injected dialog step returns
    QStringList m_dialogTitles;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileCommands::init()
{
    // the offscreen platform cannot raise windows and says so whenever a dialog is shown
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support raise\\(\\)$)")));
    // Rows with a decimal comma change the default locale of the whole process, so a test has to
    // start from a known one.
    QLocale::setDefault(QLocale::c());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<QWidget>();
    m_main->setGeometry(100, 100, 800, 600);
    m_main->show();
    m_comment = new TfrmComment(m_main.get());
    m_document = std::make_unique<TSweepDocument>();
    // Filled before the signal is connected, so this change does not appear in m_calls.
    m_document->SetMeasured(distinctRecord(0.125f));
    m_calls.clear();
    m_dialogTitles.clear();
    m_chosen.clear();

    TFileCommandHooks hooks;
    // an opened sweep reaches the windows through the document alone
    connect(m_document.get(), &TSweepDocument::changed, m_main.get(), [this](unsigned what) {
        const TSweepRecord& r = sweep();
        // Without %L, arg ignores the default locale, so the numbers read the same in a decimal
        // comma row. The last value is 1 when the S11 samples of Shown() equal those of the sweep.
        m_calls << QStringLiteral("changed %1 %2 %3: %4 %5 %6 %7")
                       .arg(what)
                       .arg(m_document->Origin() == TSweepOrigin::File ? QStringLiteral("file")
                                                                       : QStringLiteral("analyser"))
                       .arg(m_document->Note())
                       .arg(r.Points())
                       .arg(r.StartFreq)
                       .arg(r.StopFreq)
                       .arg(sameSamples(m_document->Shown().S11Data, r.S11Data));
    });
    hooks.ShowError = [this](const QString& title, const QString& text) {
        m_calls << QStringLiteral("ShowError %1: %2").arg(title, text);
    };
    // With a real comment window, save1Click opens it once a file name is chosen. A test that
    // saves therefore has to call whileCommentOpen first.
    m_files = new TFileCommands(*m_document, m_comment, hooks, m_main.get());
    m_files->ExecuteDialog = [this](QFileDialog* dialog) {
        m_dialogTitles << dialog->windowTitle();
        // An empty name counts as a cancelled dialog.
        return m_chosen;
    };
}

void TestFileCommands::cleanup()
{
    // Deleting m_main also cuts the changed connection, for which it is the context object, while
    // the document lives on until init replaces it. The two pointers are cleared because their
    // objects are gone.
    m_main.reset();
    m_comment = nullptr;
    m_files = nullptr;
    // Done here as well, because cleanup still runs when a failed check has left the test early.
    QLocale::setDefault(QLocale::c());
}

// Has to be called before the command that opens the window, since that command blocks in the
// modal loop. It only queues a timer and returns; the timer fires once events are processed, which
// then happens inside that loop.
void TestFileCommands::whileCommentOpen(const std::function<void()>& action)
{
    TfrmComment* w = m_comment;
    QTimer::singleShot(0, w, [w, action] {
        // The timer can fire before the dialog is fully up, so both visibility and modality are
        // waited for, up to 5 seconds.
        QVERIFY(QTest::qWaitFor([w] { return w->isVisible() && QApplication::activeModalWidget() == w; }, 5000));
        w->activateWindow();
        // A widget gets the key focus only in an active window; without this, the wait in pressOn
        // would run out.
        QVERIFY(QTest::qWaitForWindowActive(w));
        action();
        // The action normally closes the window at once, and this later check then does nothing.
        // -1 is neither Accepted (1) nor Rejected (0), so a forced close cannot be taken for a
        // regular result. With w as context, the timer is dropped if the window is deleted first.
        QTimer::singleShot(2000, w, [w] {
            if (w->isVisible()) {
                w->done(-1);
                QFAIL("the comment window stayed open");
            }
        });
    });
}

void TestFileCommands::pressOn(QWidget* target, int key)
{
    // The focus may move only after events are processed, hence the wait. The rows for Enter and
    // Escape are about which widget has the focus, so the key must not be sent earlier.
    target->setFocus();
    QVERIFY(QTest::qWaitFor([target] { return QApplication::focusWidget() == target; }, 2000));
    QTest::keyClick(target, static_cast<Qt::Key>(key));
}

// The geometry is fixed to the pixel: the field starts at 8 and is 539 wide, so it ends at 547 in
// a window of 559. A change of layout has to be made here too.
void TestFileCommands::commentWindowShape()
{
    QCOMPARE(m_comment->windowTitle(), QStringLiteral("comment"));
    QVERIFY(m_comment->windowFlags().testFlag(Qt::Tool));
    QVERIFY(m_comment->isModal());
    QCOMPARE(m_comment->size(), QSize(559, 80));
    QCOMPARE(m_comment->edComment->objectName(), QStringLiteral("edComment"));
    QCOMPARE(m_comment->edComment->pos(), QPoint(8, 8));
    QCOMPARE(m_comment->edComment->width(), 539);
    // The & in a caption marks the shortcut letter; "o&k" is what lets Alt+K accept in
    // commentWindowCloses.
    const struct {
        QPushButton* button;
        const char* name;
        const char* caption;
        QPoint pos;
    } buttons[] = {{m_comment->btOk, "btOk", "o&k", {128, 40}},
                   {m_comment->btCancel, "btCancel", "&cancel", {328, 40}}};
    for (const auto& b : buttons) {
        QCOMPARE(b.button->objectName(), QLatin1String(b.name));
        QCOMPARE(b.button->text(), QLatin1String(b.caption));
        QCOMPARE(b.button->geometry(), QRect(b.pos, QSize(75, 25)));
    }
}

void TestFileCommands::commentWindowCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // The typed comma has to come back as a point, while the semicolon stays.
    QTest::addColumn<QString>("comment");
    // typed text is always "a,b;c"
    QTest::newRow("Enter in the field") << "enter field" << int(QDialog::Accepted) << "a.b;c";
    // Enter accepts even with the focus on cancel, and Escape below rejects even with the focus on
    // ok: the key decides, not the button.
    QTest::newRow("Enter on the cancel button") << "enter cancel" << int(QDialog::Accepted) << "a.b;c";
    QTest::newRow("ok button") << "click ok" << int(QDialog::Accepted) << "a.b;c";
    QTest::newRow("Alt+K") << "alt k" << int(QDialog::Accepted) << "a.b;c";
    QTest::newRow("Escape in the field") << "escape field" << int(QDialog::Rejected) << "";
    QTest::newRow("Escape on the ok button") << "escape ok" << int(QDialog::Rejected) << "";
    QTest::newRow("cancel button") << "click cancel" << int(QDialog::Rejected) << "";
    // The result is Rejected as for Escape, yet the text survives, so the result alone does not
    // tell a caller whether there is a comment.
    QTest::newRow("frame close keeps the text") << "close" << int(QDialog::Rejected) << "a.b;c";
}

void TestFileCommands::commentWindowCloses()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, comment);
    // The first check in the action expects the field to be empty, so AskComment has to clear this
    // text itself.
    m_comment->edComment->setText(QStringLiteral("left over"));
    TfrmComment* w = m_comment;
    whileCommentOpen([w, how] {
        QCOMPARE(w->edComment->text(), QString());   // emptied before showing
        QTest::keyClicks(w->edComment, QStringLiteral("a,b;c"));
        if (how == QLatin1String("enter field"))
            pressOn(w->edComment, Qt::Key_Return);
        else if (how == QLatin1String("enter cancel"))
            pressOn(w->btCancel, Qt::Key_Enter);
        else if (how == QLatin1String("click ok"))
            QTest::mouseClick(w->btOk, Qt::LeftButton);
        else if (how == QLatin1String("alt k"))
            QTest::keyClick(w->edComment, Qt::Key_K, Qt::AltModifier);
        else if (how == QLatin1String("escape field"))
            pressOn(w->edComment, Qt::Key_Escape);
        else if (how == QLatin1String("escape ok"))
            pressOn(w->btOk, Qt::Key_Escape);
        else if (how == QLatin1String("click cancel"))
            QTest::mouseClick(w->btCancel, Qt::LeftButton);
        else
            w->close();
    });
    // A start value that no row expects: the rows with an empty comment pass only if AskComment
    // writes to its argument on rejection too.
    QString got = QStringLiteral("not set");
    // Blocks until the queued action closes the window, so got is final when the next line reads
    // it.
    QCOMPARE(m_comment->AskComment(got), result);
    QCOMPARE(got, comment);
}

void TestFileCommands::doubleClickAppendsDate()
{
    // Unlike AskComment, show does not block, so no queued action is needed here.
    m_comment->show();
    m_comment->edComment->setText(QStringLiteral("sweep"));
    QTest::mouseDClick(m_comment->edComment, Qt::LeftButton);
    QTest::mouseDClick(m_comment->edComment, Qt::LeftButton);
    // A double click adds a blank and the date in the default locale's short form, so two of them
    // leave the date twice behind "sweep".
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QCOMPARE(m_comment->edComment->text(), QStringLiteral("sweep ") + today + QLatin1Char(' ') + today);
    m_comment->hide();
}

void TestFileCommands::activationFocusesField()
{
    m_comment->show();
    m_comment->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_comment));
    // Moves the focus off the field first; otherwise finding it there at the end would prove
    // nothing. The detour over m_main makes the window lose activation, so that it can be
    // activated again.
    m_comment->btCancel->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_comment->btCancel);
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    m_comment->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), m_comment->edComment);
    m_comment->hide();
}

// clang-format off
void TestFileCommands::prepareFileDialogs_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("dataFilter");
    QTest::newRow("CSV") << "CSV" << "nanoVNA Data(*.CSV *.csv)";
    QTest::newRow("S1P") << "S1P" << "nanoVNA Data(*.S1P *.s1p)";
    QTest::newRow("S2P") << "S2P" << "nanoVNA Data(*.S2P *.s2p)";
}
// clang-format on

void TestFileCommands::prepareFileDialogs()
{
    QFETCH(QString, ext);
    QFETCH(QString, dataFilter);
    // Takes the suffix without a dot and applies it to both dialogs, as filter, as preselected
    // filter and as default suffix.
    m_files->PrepareFileDialogs(ext);
    const QStringList filters{dataFilter, QStringLiteral("all Files (*.*)")};
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (QFileDialog* d : {m_files->OpenDialog1, m_files->SaveDialog1}) {
        QCOMPARE(d->nameFilters(), filters);
        QCOMPARE(d->selectedNameFilter(), dataFilter);
        QCOMPARE(d->defaultSuffix(), ext);
        QCOMPARE(d->directory(), programDir);
        // AnyFile lets a name through that does not exist, in the open dialog too; refusing a
        // missing file is then up to open1Click.
        QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
    }
    QCOMPARE(m_files->OpenDialog1->objectName(), QStringLiteral("OpenDialog1"));
    QCOMPARE(m_files->OpenDialog1->windowTitle(), QStringLiteral("open"));
    QCOMPARE(m_files->OpenDialog1->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(m_files->SaveDialog1->objectName(), QStringLiteral("SaveDialog1"));
    QCOMPARE(m_files->SaveDialog1->windowTitle(), QStringLiteral("save"));
    QCOMPARE(m_files->SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(m_files->SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite));
}

void TestFileCommands::dialogsProposeLastName()
{
    const QString saved = m_dir->filePath("saved.csv");
    m_chosen = saved;
    whileCommentOpen([this] { m_comment->btOkClick(); });
    m_files->save1Click();
    const QString opened = fixture("lf_only.csv");
    m_chosen = opened;
    m_files->open1Click();
    // Preparing the dialogs again has to keep the last name of each: the save dialog offers
    // saved.csv and the open dialog lf_only.csv, not the more recent one for both.
    m_files->PrepareFileDialogs(QStringLiteral("CSV"));
    QCOMPARE(m_files->SaveDialog1->selectedFiles().value(0), saved);
    QCOMPARE(m_files->OpenDialog1->selectedFiles().value(0), opened);
    // PrepareFileDialogs runs no dialog itself, so only the two clicks are listed.
    QCOMPARE(m_dialogTitles, (QStringList{"save", "open"}));
}

// clang-format off
void TestFileCommands::saveWritesTheSweep_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line3");
    QTest::newRow("Enter") << "enter" << "a.b;c";
    // Escape gives up the comment, not the save: the file is still written.
    QTest::newRow("Escape saves an empty comment") << "escape" << "";
    QTest::newRow("frame close saves the typed text") << "close" << "a.b;c";
}
// clang-format on

void TestFileCommands::saveWritesTheSweep()
{
    QFETCH(QString, how);
    QFETCH(QString, line3);
    m_chosen = m_dir->filePath("sweep.csv");
    TfrmComment* w = m_comment;
    whileCommentOpen([w, how] {
        QTest::keyClicks(w->edComment, QStringLiteral("a,b;c"));
        if (how == QLatin1String("enter"))
            pressOn(w->edComment, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            pressOn(w->edComment, Qt::Key_Escape);
        else
            w->close();
    });
    m_files->save1Click();
    // The expected bytes are built from the same sweep and the comment as the window hands it on,
    // with the comma already turned into a point.
    QVERIFY(readBytes(m_chosen) == DataFileBytes(sweep(), line3.toStdString()));
    QCOMPARE(m_calls, QStringList());   // a good save shows nothing
}

void TestFileCommands::cancelledDialogDoesNothing()
{
    const TSweepRecord before = sweep();
    m_chosen.clear();
    m_files->save1Click();
    m_files->open1Click();
    m_files->exportS1PClick();
    m_files->exportS2PClick();
    // Nothing was queued to close the comment window, so save1Click must not open it: it has to
    // stop at the empty file name.
    QVERIFY(!m_comment->isVisible());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(m_calls, QStringList());
    QVERIFY(sameRecord(sweep(), before));
    // Both export commands go through the save dialog, hence "save" for them too.
    QCOMPARE(m_dialogTitles, (QStringList{"save", "open", "save", "save"}));
}

// clang-format off
void TestFileCommands::openShowsTheFile_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    // The fields show millions with three decimals: 100000 becomes 0.100 and 900000000 becomes
    // 900.000.
    QTest::newRow("decimal point") << QLocale::c() << "0.100" << "900.000";
    QTest::newRow("decimal comma") << QLocale(QLocale::German, QLocale::Germany) << "0,100" << "900,000";
}
// clang-format on

void TestFileCommands::openShowsTheFile()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    const TSweepRecord saved = distinctRecord(0.75f);
    m_chosen = m_dir->filePath("saved.csv");
    // Written directly, not through save1Click, so no comment window is involved. The locale
    // changes only afterwards, and the file has to read the same when the default has a decimal
    // comma.
    QVERIFY(WriteDataFile(m_chosen.toStdString(), saved, "a.b;c"));
    QLocale::setDefault(locale);
    m_files->open1Click();
    QVERIFY(sameRecord(sweep(), saved));
    // Exactly one change and no error. After the change bits, the origin and the note come 101
    // points, the start and stop frequencies, and 1 for matching S11 samples.
    QCOMPARE(m_calls, (QStringList{"changed 1 file file comment: a.b;c: 101 100000 9e+08 1"}));
    // the frequency fields a window fills from it
    const char sep = LocaleDecimalSeparator();
    QCOMPARE(QString(FrequencyFieldText(sweep().StartFreq, sep)) + " " + FrequencyFieldText(sweep().StopFreq, sep),
             start + " " + stop);
}

void TestFileCommands::openSingleByteComment()
{
    m_chosen = fixture("latin1_comment.csv");
    m_files->open1Click();
    // The umlaut has to come out as the one letter U+00E4, not as a replacement mark.
    QCOMPARE(m_document->Note(), QStringLiteral("file comment: Messung \u00e4 alt"));
}

void TestFileCommands::refusedOpenChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    // The text expected straight after the file name: the faulty line, or just a colon when there
    // is no line to name.
    QTest::addColumn<QString>("where");
    QTest::newRow("short row") << fixture("short_row.csv") << ", line 6: ";
    QTest::newRow("point 150") << fixture("point_150.csv") << ", line 6: ";
    QTest::newRow("bad number") << fixture("bad_number.csv") << ", line 6: ";
    // The file ends too early, so the error names the first line that is absent.
    QTest::newRow("three lines") << fixture("three_lines.csv") << ", line 4: ";
    QTest::newRow("missing file") << m_dir->filePath("missing.csv") << ": ";
}

void TestFileCommands::refusedOpenChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, where);
    const TSweepRecord before = sweep();
    m_chosen = file;
    m_files->open1Click();
    QVERIFY(sameRecord(sweep(), before));
    // The single entry is the error checked next, so the document did not signal a change either.
    QCOMPARE(m_calls.size(), 1);
    // Only the start of the message is fixed: the application name as title, then file and line.
    // The reason that follows may be reworded.
    QVERIFY2(m_calls[0].startsWith(
                 QStringLiteral("ShowError %1: %2%3").arg(QCoreApplication::applicationName(), file, where)),
             qPrintable(m_calls[0]));
}

void TestFileCommands::failedWriteShowsSystemText_data()
{
    QTest::addColumn<QString>("command");
    // The row name doubles as the command, which the test picks by comparing this text.
    for (const char* c : {"save", "export s1p", "export s2p"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestFileCommands::failedWriteShowsSystemText()
{
    QFETCH(QString, command);
    // a directory where the file should go stops the write even for root
    m_chosen = m_dir->filePath("taken.csv");
    QVERIFY(QDir().mkdir(m_chosen));
    if (command == QLatin1String("save")) {
        // Only the save asks for a comment; the exports below need no queued action.
        whileCommentOpen([this] { m_comment->btOkClick(); });
        m_files->save1Click();
    } else if (command == QLatin1String("export s1p")) {
        m_files->exportS1PClick();
    } else {
        m_files->exportS2PClick();
    }
    // EISDIR is the system's error for a directory in place of a file. Its text has to reach the
    // user unchanged, after the file name.
    QCOMPARE(m_calls, QStringList{QStringLiteral("ShowError %1: %2: %3")
                                      .arg(QCoreApplication::applicationName(), m_chosen,
                                           QString::fromLocal8Bit(std::strerror(EISDIR)))});
    QVERIFY(QFileInfo(m_chosen).isDir());
    // The folder still holds just this one entry, so a failed write must not leave a partial or
    // temporary file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"taken.csv"});
}

void TestFileCommands::exportWritesTouchstone_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("s1p") << 1 << QLocale::c();
    QTest::newRow("s2p") << 2 << QLocale::c();
    // The default locale has a decimal comma here, yet the expected bytes are built with a point:
    // the file must not follow the locale.
    QTest::newRow("s2p, decimal comma") << 2 << QLocale(QLocale::German, QLocale::Germany);
}

void TestFileCommands::exportWritesTouchstone()
{
    QFETCH(int, ports);
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // The same name serves one and two ports: with these commands the click sets the port count,
    // not the suffix of the chosen file.
    m_chosen = m_dir->filePath("sweep.s2p");
    QString suffix;
    // Replaces the step from init to read the default suffix at the moment the dialog would run.
    // It holds a local by reference, so a dialog may run only while this function does.
    m_files->ExecuteDialog = [this, &suffix](QFileDialog* dialog) {
        suffix = dialog->defaultSuffix();
        return m_chosen;
    };
    if (ports == 1)
        m_files->exportS1PClick();
    else
        m_files->exportS2PClick();
    QCOMPARE(suffix, ports == 1 ? QStringLiteral("S1P") : QStringLiteral("S2P"));
    QVERIFY(readBytes(m_chosen) == TouchstoneBytes(ports, sweep(), '.'));
    QVERIFY(!m_comment->isVisible());
    QCOMPARE(m_calls, QStringList());
}

QTEST_MAIN(TestFileCommands)
#include "test_filecommands.moc"
