// The file menu's exchange commands with the real file commands, real plot
// panes and real files; only the file dialog's modal step is replaced by a
// chosen name.
#include "data/buildinfo.h"
#include "app/exchangecommands.h"
#include "app/filecommands.h"
#include "data/datafile.h"
#include "data/stdtouchstone.h"
#include "data/sweeptable.h"
#include "plots/plotfeed.h"
#include "plots/xybase.h"
#include "session/sweepdocument.h"

#include <QFileDialog>
#include <QMenu>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name);
}

// An unreadable file yields a text of its own rather than an empty string, so a comparison with
// expected bytes cannot pass by both sides being empty.
std::string readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

// Compares bit for bit, so 0 and -0 count as different. The sizes have to be compared first:
// memcmp reads as many bytes as a holds and would run past the end of a shorter b.
bool sameSamples(const TVNADataFld& a, const TVNADataFld& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVNASample)) == 0;
}

// The real parts change from point to point, so a shifted sample shows up: S11 falls from 0.5 to
// 0.1 at index 100 while S21 rises from 0 to 0.1. The constant -0.25 keeps S21 away from zero,
// which the relative tolerance in exportedCsvOpensAgain needs.
TSweepRecord knownSweep()
{
    TSweepRecord r;
    for (int i = 0; i < SweepPoints; ++i) {
        r.S11Data[size_t(i)] = {0.5f - 0.004f * float(i), 0.1f};
        r.S21Data[size_t(i)] = {0.001f * float(i), -0.25f};
    }
    return r;
}

}   // namespace

// Qt Test runs init before and cleanup after each test function, and around each row where a
// function has a matching _data function, so no row sees another's widgets, document or folder.
// The tests trigger the commands by their click methods and read the outcome from the document,
// the disk and the string lists that the hooks fill.
class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuEntries();
    void exportTouchstone_data();
    void exportTouchstone();
    void exportNeedsTouchstoneName();
    void openTouchstone_data();
    void openTouchstone();
    void openPicksPorts_data();
    void openPicksPorts();
    void refusedTouchstoneChangesNothing_data();
    void refusedTouchstoneChangesNothing();
    void onePortSavedWithZeroS21();
    void exportCsvWritesTable();
    void exportedCsvOpensAgain();
    void faultyTableRefusedAtItsLine();

private:
    std::unique_ptr<QWidget> m_main;
    TfrmXYBase* m_xy = nullptr;
    // the document the commands read and fill; the sweep stands as handed in
    std::unique_ptr<TSweepDocument> m_document;
    // A reference into the document, not a copy: a test that compares with the state before a
    // command has to store a TSweepRecord of its own first.
    const TSweepRecord& sweep() const { return m_document->Sweep(); }
    // Goes in as a measurement, not as an opened file, so the handler in init plots nothing and
    // adds nothing to m_panel for it.
    void setSweep(TSweepRecord r) { m_document->SetMeasured(std::move(r)); }
    TFileCommands* m_files = nullptr;
    TExchangeCommands* m_exchange = nullptr;
    QStringList m_errors, m_notes, m_panel, m_titles;
    // Read when the dialog step runs, so it has to be set before the click.
    QString m_chosen;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestExchange::init()
{
    // The lookahead matches at the start of every warning except one whose whole text is the
    // raise() sentence, so any other warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support raise\\(\\)$)")));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_main = std::make_unique<QWidget>();
    m_main->resize(600, 500);
    m_xy = new TfrmXYBase(m_main.get());
    m_document = std::make_unique<TSweepDocument>();
    // Set before the handler below is connected, so a test starts with a filled document and empty
    // lists.
    setSweep(knownSweep());
    m_errors.clear();
    m_notes.clear();
    m_panel.clear();
    m_titles.clear();

    TFileCommandHooks hooks;
    // what a window does with an opened sweep: both panes, and the note in the comment panel
    connect(m_document.get(), &TSweepDocument::changed, m_xy, [this](unsigned what) {
        // what is a set of bits, so the sweep bit is tested by itself and may come together with
        // others.
        if (!(what & TSweepDocument::SweepChanged) || m_document->Origin() != TSweepOrigin::File)
            return;
        // Panes are counted from 1 here, but from 0 in State(): pane 1 is read back as
        // MagValues[0].
        for (int pane : {1, 2})
            PlotSweepPane(*m_xy, pane, sweep());
        m_panel << m_document->Note();
    });
    hooks.ShowError = [this](const QString&, const QString& text) { m_errors << text; };
    hooks.ShowNote = [this](const QString& text) { m_notes << text; };
    // No comment window is handed over, so save1Click can run in these tests without a modal
    // window to close.
    m_files = new TFileCommands(*m_document, nullptr, hooks, m_main.get());
    m_exchange = new TExchangeCommands(
        *m_document, [this]() -> TFileCommands& { return *m_files; }, m_main.get());
    const auto choose = [this](QFileDialog* dialog) {
        m_titles << dialog->windowTitle();
        return m_chosen;
    };
    m_files->ExecuteDialog = choose;
    m_exchange->ExecuteDialog = choose;
    // The time goes into the exported Touchstone file; a fixed one makes its bytes predictable.
    m_exchange->Now = [] { return std::string("2026-01-02T03:04:05"); };
}

void TestExchange::cleanup()
{
    // The document is still alive here, and has to be: the commands were built on a reference to
    // it. init replaces it only after m_main is gone.
    m_main.reset();
}

void TestExchange::menuEntries()
{
    QMenu menu;
    QAction* exit = menu.addAction(QStringLiteral("exit"));
    // exit is already in the menu when Install runs, so the new entries have to go in front of it,
    // not at the end.
    m_exchange->Install(&menu, exit);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("open Touchstone…"), QStringLiteral("export Touchstone…"),
                                 QStringLiteral("export CSV…"), QStringLiteral("exit")}));
}

void TestExchange::exportTouchstone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ports");
    QTest::newRow("one port") << "out.s1p" << 1;
    QTest::newRow("two ports") << "out.s2p" << 2;
    // The port count follows from the suffix, whatever its case.
    QTest::newRow("upper case") << "OUT.S2P" << 2;
}

void TestExchange::exportTouchstone()
{
    QFETCH(QString, name);
    QFETCH(int, ports);
    m_chosen = m_dir->filePath(name);
    m_exchange->exportTouchstoneClick();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_titles, QStringList{QStringLiteral("export Touchstone")});
    // The expected bytes are built from the same sweep with the row's port count, the program name
    // with its version and the time set in init.
    TStandardTouchstone how;
    how.ports = ports;
    how.program = "Velquor " + VelquorVersion();
    how.date = "2026-01-02T03:04:05";
    const std::string bytes = readBytes(m_chosen);
    QCOMPARE(bytes, StandardTouchstoneBytes(sweep(), how));
}

void TestExchange::exportNeedsTouchstoneName()
{
    // The suffix tells one port from two, so .txt leaves the count open: one error is expected,
    // and no file.
    m_chosen = m_dir->filePath("out.txt");
    m_exchange->exportTouchstoneClick();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().contains(QLatin1String(".s1p")));
    QVERIFY(!QFile::exists(m_chosen));
}

void TestExchange::openTouchstone_data()
{
    QTest::addColumn<QString>("file");
    // -1 stands for a count that is not checked.
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("hasS21");
    QTest::newRow("one port") << "touchstone/db_khz.s1p" << 3 << false;
    QTest::newRow("two ports") << "touchstone/series_r75.s2p" << -1 << true;
}

void TestExchange::openTouchstone()
{
    QFETCH(QString, file);
    QFETCH(int, points);
    QFETCH(bool, hasS21);
    m_chosen = fixture(file.toLatin1().constData());
    m_exchange->openTouchstoneClick();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(sweep().HasS21, hasS21);
    if (points > 0)
        QCOMPARE(sweep().Points(), points);
    QCOMPARE(m_panel, QStringList{QStringLiteral("Touchstone file: ") + QFileInfo(m_chosen).fileName()});
    // the S11 pane shows the file; the S21 pane shows a curve only when the file has S21
    QCOMPARE(int(m_xy->State().MagValues[0].size()), sweep().Points());
    QCOMPARE(m_xy->State().MagValues[1].empty(), !hasS21);
}

// clang-format off
void TestExchange::openPicksPorts_data()
{
    QTest::addColumn<QString>("answer");   // to the question for the pair
    QTest::addColumn<QString>("note");     // empty: nothing opened
    QTest::addColumn<QString>("error");
    QTest::addColumn<float>("s21");        // |S21| then: Sji of the lower triangle
    QTest::newRow("the offered pair") << "1,2" << "lower_3port.ts, ports 1,2" << "" << 0.2f;
    // The blanks around the answer have to be dropped and the order of the ports kept. The pair
    // 3,2 gives another S21 (0.5) than the offered 1,2 (0.2), so ignoring the answer would show.
    QTest::newRow("ports 3 and 2") << " 3,2 " << "lower_3port.ts, ports 3,2" << "" << 0.5f;
    // An empty answer counts as cancelled: the sweep stays and there is no error either, unlike
    // for an answer that cannot be used.
    QTest::newRow("cancelled") << "" << "" << "" << 0.f;
    QTest::newRow("not a pair") << "3" << "" << "\"3\" is not a pair of ports" << 0.f;
    QTest::newRow("a port the file lacks") << "1,4" << "" << "line 5: port 4 is not one of the file's 3" << 0.f;
}
// clang-format on

void TestExchange::openPicksPorts()
{
    QFETCH(QString, answer);
    QFETCH(QString, note);
    QFETCH(QString, error);
    QFETCH(float, s21);
    QStringList asked;
    // A question adds two entries, its text and the offered answer, so the size of 2 checked below
    // means it was asked exactly once.
    m_files->Hooks.Ask = [&](const QString& question, const QString& initial) {
        asked << question << initial;
        return answer;
    };
    m_chosen = QStringLiteral(VELQUOR_FIXTURES "/touchstone2/lower_3port.ts");
    const TSweepRecord before = sweep();
    m_exchange->openTouchstoneClick();
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked[0].startsWith(QLatin1String("The file has 3 ports.")), qPrintable(asked[0]));
    QCOMPARE(asked[1], QStringLiteral("1,2"));
    QCOMPARE(m_errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(m_errors[0].contains(error), qPrintable(m_errors[0]));
    // Cancelled and refused rows end here, with the old sweep still in place and no note in the
    // panel.
    if (note.isEmpty()) {
        QVERIFY(sameSamples(sweep().S11Data, before.S11Data));
        QCOMPARE(m_panel, QStringList());
        return;
    }
    QCOMPARE(m_panel, QStringList{QStringLiteral("Touchstone file: ") + note});
    QCOMPARE(sweep().Points(), 1);
    // 0.2 has no exact float value, so the magnitude is compared within 1e-6.
    QVERIFY(std::abs(std::hypot(sweep().S21Data[0].re, sweep().S21Data[0].im) - s21) < 1e-6f);
}

void TestExchange::refusedTouchstoneChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("bad number") << QByteArray("# MHz S RI R 50\n1 0.5 0\n2 0.x 0\n") << "line 3:";
    // Empty text means that the file is not created at all.
    QTest::newRow("missing file") << QByteArray() << "";
}

void TestExchange::refusedTouchstoneChangesNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    m_chosen = m_dir->filePath("bad.s1p");
    if (!text.isEmpty()) {
        QFile f(m_chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const TSweepRecord before = sweep();
    m_exchange->openTouchstoneClick();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QLatin1String("bad.s1p")), qPrintable(m_errors.first()));
    if (!line.isEmpty())
        QVERIFY2(m_errors.first().contains(line), qPrintable(m_errors.first()));
    QVERIFY(sameSamples(sweep().S11Data, before.S11Data) && sameSamples(sweep().S21Data, before.S21Data));
    // Checked apart from the samples, since opening a one-port file clears this flag.
    QVERIFY(sweep().HasS21);
    QCOMPARE(m_panel, QStringList());
}

// A one-port sweep goes out through the ordinary save command. Its S21 samples are expected as
// zeros in the file, and the user is told so by a note, not by an error.
void TestExchange::onePortSavedWithZeroS21()
{
    m_chosen = fixture("touchstone/db_khz.s1p");
    m_exchange->openTouchstoneClick();
    QVERIFY(!sweep().HasS21);
    m_chosen = m_dir->filePath("one.csv");
    m_files->save1Click();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_notes.size(), 1);
    QVERIFY(m_notes.first().contains(QLatin1String("one.csv")) && m_notes.first().contains(QLatin1String("zeros")));
    const TDataFileResult back = LoadDataFile(m_chosen.toStdString(), '.');
    QVERIFY2(back.ok, back.errorText.c_str());
    QVERIFY(sameSamples(back.S11Data, sweep().S11Data));
    QVERIFY(sameSamples(back.S21Data, TVNADataFld(size_t(sweep().Points()))));

    // a sweep with S21 is saved without a note
    setSweep(knownSweep());
    // Writes to one.csv again. The count stays at 1, so the note of the first save is still the
    // only one.
    m_files->save1Click();
    QCOMPARE(m_notes.size(), 1);
}

void TestExchange::exportCsvWritesTable()
{
    m_chosen = m_dir->filePath("table.csv");
    m_exchange->exportCsvClick();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_titles, QStringList{QStringLiteral("export CSV")});
    QCOMPARE(readBytes(m_chosen), SweepTableBytes(sweep()));

    // a folder that does not exist: the writer's reason, no file
    m_chosen = m_dir->filePath("no/such/table.csv");
    m_exchange->exportCsvClick();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(!QFile::exists(m_chosen));
}

// file > open takes the table of export CSV back as the sweep it was written from.
void TestExchange::exportedCsvOpensAgain()
{
    const TSweepRecord exported = sweep();
    m_chosen = m_dir->filePath("table.csv");
    m_exchange->exportCsvClick();
    // Puts a default record in place of the exported sweep, so a match below can only come from
    // the file.
    setSweep(TSweepRecord{});
    m_files->open1Click();
    QCOMPARE(m_errors, QStringList());
    QCOMPARE(m_panel, QStringList{QStringLiteral("table: table.csv")});
    QCOMPARE(SweepFrequencies(sweep()), SweepFrequencies(exported));
    QVERIFY(sameSamples(sweep().S11Data, exported.S11Data));
    QVERIFY(sweep().HasS21);
    for (int i = 0; i < exported.Points(); ++i) {
        const TVNASample a = sweep().S21Data[size_t(i)], b = exported.S21Data[size_t(i)];
        // S11 comes back bit for bit, S21 only within a millionth of its magnitude: at point 0,
        // where that is 0.25, the difference may be 2.5e-7.
        QVERIFY(std::hypot(double(a.re) - b.re, double(a.im) - b.im) <= 1e-6 * std::hypot(double(b.re), double(b.im)));
    }
    QCOMPARE(int(m_xy->State().MagValues[0].size()), exported.Points());
}

void TestExchange::faultyTableRefusedAtItsLine()
{
    m_chosen = m_dir->filePath("table.csv");
    m_exchange->exportCsvClick();
    QFile f(m_chosen);
    QVERIFY(f.open(QIODevice::Append));
    f.write("1e12,0.5\r\n");
    f.close();
    const TSweepRecord before = sweep();
    TSweepRecord changed = sweep();
    // A value the file does not hold: the export has 0.5 at this point. If the good rows were
    // taken over before the fault was met, 0.125 would be gone.
    changed.S11Data[0] = {0.125f, 0.0f};
    setSweep(changed);
    m_files->open1Click();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.first().contains(QLatin1String("table.csv, line 103: 2 cells")), qPrintable(m_errors.first()));
    QCOMPARE(sweep().S11Data[0].re, 0.125f);
    QCOMPARE(m_panel, QStringList());
    // a file that is neither is refused as a data file, as always
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("version; 1.0\r\nfStart ; x\r\n");
    f.close();
    m_files->open1Click();
    // Errors add up over the test, so the second refusal is the last entry.
    QCOMPARE(m_errors.size(), 2);
    QVERIFY2(m_errors.last().contains(QLatin1String("a data file has at least 4")), qPrintable(m_errors.last()));
}

// Supplies main and the application object that the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestExchange)
#include "test_exchange.moc"
