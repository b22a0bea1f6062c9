// velquor-cli end to end: the built program against fixture files and a
// velquor-sim pseudo-terminal, its outputs compared with the program's writers.
#include "tests/cli/clirun.h"
#include "tests/simprocess.h"

#include "data/datafile.h"
#include "data/touchstone.h"

#include <QtTest>
#include <QFile>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

// Runs the built programs as child processes and checks what they leave behind: exit status, both
// output streams and the files written. Qt Test calls initTestCase first and then the slots in the
// order declared here, with each _data slot filling the rows its partner reads through QFETCH.
// Expected bytes mostly come from the program's own loaders and writers, called in this process on
// the sweep that initTestCase saved. A child that crashes or hangs comes back from cli() with
// status -1, which no test expects.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void help_data();
    void help();
    void usageErrors_data();
    void usageErrors();
    void convertWritesWhatTheProgramWrites_data();
    void convertWritesWhatTheProgramWrites();
    void convertRefusesABadFileAndKeepsTheOldOutput();
    void fetchSimulatedMatchesThePseudoTerminal();
    void fetchPrintsTouchstoneWithoutOutput();
    void fetchNumbersFilesAndSendsTheRange();
    void fetchFailures_data();
    void fetchFailures();
    void renderPutsTheSweepWhereTheChartDoes();
    void writeFailures_data();
    void writeFailures();
    void renderViews_data();
    void renderViews();
    void renderDisplayChoices();
    void renderWindowByTheWindowProgram();
    void missingRowsRefusedUnlessPartial_data();
    void missingRowsRefusedUnlessPartial();
    void portsListOnlyDevicesThatExist();
    void renderWritesTheFormatItsNameSays_data();
    void renderWritesTheFormatItsNameSays();
    void anyPointCount_data();
    void anyPointCount();
    void fetchSeriesNeverMixed_data();
    void fetchSeriesNeverMixed();
    void fetchRefusesPointsTheAnalyserCannotMake();
    void fetchStopsAtTheFirstFailedWrite();

private:
    // Shared by the tests and removed with the object. Files stay from one test or row to the
    // next, so a check that a file is absent or newly made needs an unused name or a QFile::remove
    // first.
    QTemporaryDir m_dir;
    // Read as the reference input by later tests, so no test may write to this path.
    QString m_sweep;   // a data file of the simulated analyser's sweep
};

// The reference sweep comes from the fetch command itself, so a broken fetch fails here and Qt
// Test then runs none of the other tests. The comma in the comment is deliberate: the data file
// holds it as "bench. sweep", the text later tests look for.
void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_sweep = m_dir.filePath("sweep.csv");
    const CliRun r = cli({"fetch", "--sim", "-o", m_sweep, "--comment", "bench, sweep"});
    QCOMPARE(r.status, 0);
    QVERIFY(QFile::exists(m_sweep));
}

// The program is a column because the simulator has to meet the same help rules as the tool.
void TestCli::help_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("tool") << kCli << QStringList{"--help"};
    QTest::newRow("fetch") << kCli << QStringList{"fetch", "--help"};
    QTest::newRow("convert") << kCli << QStringList{"convert", "--help"};
    QTest::newRow("render") << kCli << QStringList{"render", "--help"};
    QTest::newRow("ports") << kCli << QStringList{"ports", "--help"};
    QTest::newRow("simulated analyser") << kSimProgram << QStringList{"--help"};
    QTest::newRow("simulated analyser, -h") << kSimProgram << QStringList{"-h"};
}

// Asked for, the usage goes to standard output with status 0.
void TestCli::help()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    const CliRun r = cli(args, program);
    QCOMPARE(r.status, 0);
    // The usage text has to name the executable by its file name, so renaming a program means
    // changing its usage text too.
    QVERIFY(r.out.startsWith("usage: " + QFileInfo(program).fileName().toUtf8()));
    QCOMPARE(r.err, QByteArray());
}

// The names such as a.csv are never created by these tests. Status 2 therefore also shows that the
// arguments are judged before the input is opened, since an input that cannot be read gives 3.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("unknown command") << QStringList{"measure"};
    QTest::newRow("convert one name") << QStringList{"convert", "a.csv"};
    QTest::newRow("convert unknown extension") << QStringList{"convert", "a.csv", "b.txt"};
    QTest::newRow("fetch without source") << QStringList{"fetch"};
    QTest::newRow("fetch two sources") << QStringList{"fetch", "--sim", "--port", "3"};
    QTest::newRow("fetch port out of range") << QStringList{"fetch", "--port", "21"};
    QTest::newRow("fetch bad range") << QStringList{"fetch", "--sim", "--range", "1", "x"};
    // A single-precision number ends near 3.4e38, so 1e40 is a valid double that cannot be held as
    // a float.
    QTest::newRow("fetch range beyond a single") << QStringList{"fetch", "--sim", "--range", "1", "1e40"};
    QTest::newRow("fetch empty device") << QStringList{"fetch", "--device", ""};
    QTest::newRow("fetch zero count") << QStringList{"fetch", "--sim", "--count", "0"};
    QTest::newRow("fetch unknown output") << QStringList{"fetch", "--sim", "-o", "a.dat"};
    QTest::newRow("render bad view") << QStringList{"render", "a.csv", "a.png", "--view", "polar"};
    // Read as width x height, this is a picture 0 wide and 10 high.
    QTest::newRow("render bad size") << QStringList{"render", "a.csv", "a.png", "--size", "0x10"};
    QTest::newRow("render bad colours") << QStringList{"render", "a.csv", "a.png", "--colors", "3"};
    QTest::newRow("render unknown picture format") << QStringList{"render", "a.csv", "a.gif"};
    QTest::newRow("render without extension") << QStringList{"render", "a.csv", "picture"};
    QTest::newRow("ports with arguments") << QStringList{"ports", "x"};
    QTest::newRow("ports with --all and more") << QStringList{"ports", "--all", "x"};
}

// Status 2 is kept for a command line that cannot be carried out as given; 1 means a failed fetch
// from the device and 3 a file or program that could not be used.
void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    const CliRun r = cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.startsWith("velquor-cli: ") || r.err.startsWith("usage:"));
}

void TestCli::convertWritesWhatTheProgramWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");   // 0 data file, 1 or 2 Touchstone ports
    QTest::newRow("csv") << "out.csv" << 0;
    QTest::newRow("s1p") << "out.s1p" << 1;
    // The extension decides the format whatever its case, while the output keeps the name exactly
    // as given.
    QTest::newRow("S2P in capitals") << "OUT.S2P" << 2;
}

// The expected file is built here from the same input with the writers the program uses, so the
// comparison is byte for byte. For Touchstone rows kind is also the port count handed to the
// writer.
void TestCli::convertWritesWhatTheProgramWrites()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    const QString out = m_dir.filePath(name);
    // the window's classic Touchstone export, asked for
    const CliRun r = cli(QStringList{"convert", m_sweep, out} + (kind == 0 ? QStringList{} : QStringList{"--classic"}));
    QCOMPARE(r.status, 0);
    const TSweepRecord rec = opened(m_sweep);
    // The comment is passed separately, already in its stored form with the period. The classic
    // Touchstone writer is given no comment at all.
    const QByteArray expected = kind == 0 ? bytes(DataFileBytes(rec, "bench. sweep"))
                                          : bytes(TouchstoneBytes(kind, rec, '.'));
    QCOMPARE(readAll(out), expected);
}

// The output exists before the run, so a convert that opened or emptied it before checking the
// input would lose "old contents". The message has to give both the file name and the line, so
// that a user can find the bad row.
void TestCli::convertRefusesABadFileAndKeepsTheOldOutput()
{
    const QString out = m_dir.filePath("kept.s1p");
    QVERIFY(writeAll(out, "old contents"));
    const CliRun r = cli({"convert", kFixtures + "/short_row.csv", out});
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("short_row.csv") && r.err.contains("line"), r.err.constData());
    QCOMPARE(readAll(out), QByteArray("old contents"));
    QCOMPARE(cli({"convert", m_dir.filePath("missing.csv"), out}).status, 3);
}

// Both files must match to the last byte, which needs the same comment in both runs and a data
// file free of anything that changes between runs, such as the time.
void TestCli::fetchSimulatedMatchesThePseudoTerminal()
{
    SimServer sim;
    QVERIFY(sim.start());
    const QString viaPty = m_dir.filePath("pty.csv");
    const CliRun r = cli({"fetch", "--device", sim.path, "-o", viaPty, "--comment", "bench, sweep"});
    QCOMPARE(r.status, 0);
    // the same simulated analyser, once in-process and once through QSerialPort
    QCOMPARE(readAll(viaPty), readAll(m_sweep));
    QVERIFY(readAll(m_sweep).contains("\r\nbench. sweep\r\n"));
}

// Standard two-port Touchstone, every digit; the classic table only when asked for.
void TestCli::fetchPrintsTouchstoneWithoutOutput()
{
    const CliRun r = cli({"fetch", "--sim"});
    QCOMPARE(r.status, 0);
    // The program name and date are copied from the output under test, so this comparison cannot
    // find an error in those two. The numbers come from the sweep saved by initTestCase, which
    // works because the simulated analyser gives the same sweep on each run.
    QCOMPARE(r.out, standardBytes(r.out, opened(m_sweep), 2, ""));
    const CliRun classic = cli({"fetch", "--sim", "--classic"});
    QCOMPARE(classic.status, 0);
    QCOMPARE(classic.out, bytes(TouchstoneBytes(2, opened(m_sweep), '.')));
}

void TestCli::fetchNumbersFilesAndSendsTheRange()
{
    const QString pattern = m_dir.filePath("log{n}.csv");
    // Limits are given in MHz and a decimal comma is accepted: "200,5" becomes 200.5 MHz, written
    // below as 2.00500000000000E+0008 Hz. The numbers put in place of {n} start at 1, so three
    // cycles give log1 to log3.
    const CliRun r = cli({"fetch", "--sim", "--range", "100", "200,5", "--count", "3", "-o", pattern});
    QCOMPARE(r.status, 0);
    for (const char* n : {"1", "2", "3"}) {
        const QByteArray file = readAll(m_dir.filePath(QStringLiteral("log%1.csv").arg(n)));
        // The number is passed as the failure message to show which file of the series was wrong.
        QVERIFY2(file.contains("fStart ; 1.00000000000000E+0008;fStop ; 2.00500000000000E+0008;cnt ;101"), n);
    }
    QVERIFY(!QFile::exists(m_dir.filePath("log4.csv")));
    // without {n} every cycle replaces the one file
    const QString single = m_dir.filePath("single.s1p");
    // Had the second cycle been appended to the first, the file would hold two tables and differ
    // from the single one expected.
    QCOMPARE(cli({"fetch", "--sim", "--count", "2", "-o", single}).status, 0);
    QCOMPARE(readAll(single), standardBytes(readAll(single), opened(m_sweep), 1, ""));
}

void TestCli::fetchFailures_data()
{
    QTest::addColumn<QStringList>("simArgs");   // empty: no simulator, a missing device
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing device") << QStringList{} << "cannot open";
    QTest::newRow("silent analyser") << QStringList{"--no-reply"} << "timeout";
    QTest::newRow("one line short") << QStringList{"--target", "data 1", "--short"} << "timeout";
}

// A failed measurement does not end the run: the next cycle is still tried and the status at the
// end is 1. No output file may appear, not even an empty one.
void TestCli::fetchFailures()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, expected);
    SimServer sim;
    // Used as it stands only by the row without simulator arguments; the other rows replace it
    // with the simulator's pseudo-terminal.
    QString device = m_dir.filePath("no-such-device");
    if (!simArgs.isEmpty()) {
        QVERIFY(sim.start(simArgs));
        device = sim.path;
    }
    const QString out = m_dir.filePath("failed.csv");
    // The rows share this path, so a file left by an earlier row would spoil the check at the end.
    QFile::remove(out);
    const CliRun r = cli({"fetch", "--device", device, "-o", out, "--count", "2"});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(expected.toUtf8()), r.err.constData());
    if (!simArgs.isEmpty())
        QCOMPARE(r.err.count("cycle "), 2);   // the second cycle follows the failed first
    // Only the failure to open has to name the device; a timeout message may leave it out.
    QVERIFY(r.err.contains(device.toUtf8()) || expected == "timeout");
    QVERIFY(!QFile::exists(out));
}

// Repeats the chart's arithmetic from sample to pixel and looks for the curve colour there. The
// picture is taller than wide on purpose, so a radius taken from the wrong side or a centre that
// is off would show.
void TestCli::renderPutsTheSweepWhereTheChartDoes()
{
    const QString png = m_dir.filePath("smith.png");
    const CliRun r = cli({"render", m_sweep, png, "--view", "smith", "--size", "300x500"});
    QCOMPARE(r.status, 0);
    QImage img(png);
    QCOMPARE(img.size(), QSize(300, 500));
    // R = (300 - 80) / 2 = 110 around (150, 250); every drawn sample's pixel is the curve colour
    const TSweepRecord rec = opened(m_sweep);
    int checked = 0;
    for (const TVNASample& s : rec.S11Data) {
        // Rounds to the nearest pixel instead of cutting off the fraction, and turns the imaginary
        // part round because image rows grow downwards. A sample of 0.5 + 0.5i gives dx = 55 and
        // dy = -55, so pixel (205, 195).
        const int dx = static_cast<int>(std::nearbyint(110.0f * s.re));
        const int dy = -static_cast<int>(std::nearbyint(110.0f * s.im));
        // Samples more than 2 percent outside the unit circle, beyond 112.2 pixels from the
        // centre, are not looked for.
        if (std::sqrt(double(dx * dx + dy * dy)) > 1.02 * 110)
            continue;
        QCOMPARE(img.pixel(150 + dx, 250 + dy), qRgb(0, 128, 0));
        ++checked;
    }
    // Keeps the loop from passing on an empty sweep or with nearly everything skipped: of the 101
    // samples at most 10 may fall outside.
    QVERIFY(checked > 90);
    QCOMPARE(img.pixel(5, 5), qRgb(255, 255, 255));
}

void TestCli::writeFailures_data()
{
    QTest::addColumn<QStringList>("args");   // "SWEEP" stands for the good data file, "NODIR" for a missing folder
    QTest::addColumn<int>("status");
    QTest::newRow("convert into a missing folder") << QStringList{"convert", "SWEEP", "NODIR/out.s2p"} << 3;
    QTest::newRow("fetch into a missing folder") << QStringList{"fetch", "--sim", "-o", "NODIR/out.csv"} << 3;
    QTest::newRow("render into a missing folder") << QStringList{"render", "SWEEP", "NODIR/out.png"} << 3;
    QTest::newRow("fetch to a full standard output") << QStringList{"fetch", "--sim"} << 3;
    // NODIR.png becomes no-such-folder.png inside the existing test folder, so the path can be
    // written and only the size is at fault. That is why the status is 2 and not 3.
    QTest::newRow("window smaller than it can be")
        << QStringList{"render", "SWEEP", "NODIR.png", "--view", "window", "--size", "100x100"} << 2;
}

// Starts the process itself because cli() captures standard output, and here it has to go to a
// device that refuses data.
void TestCli::writeFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    for (QString& a : args) {
        a.replace("SWEEP", m_sweep);
        a.replace("NODIR", m_dir.filePath("no-such-folder"));
    }
    QProcess p;
    // On Linux /dev/full opens normally and fails each write with "no space left", so the tool
    // notices only if it checks the result of writing or flushing. Rows that name an output file
    // are not affected by it.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(kCli, args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), status);
    QVERIFY(p.readAllStandardError().contains("velquor-cli: "));
    // A missing folder has to stay missing; the tool may not create it to make the write succeed.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("no-such-folder")));
}

void TestCli::renderViews_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("corner");   // background inside the frame
    QTest::newRow("window at its start-up size") << QStringList{"--view", "window"} << QSize(1235, 611) << QRgb(0);
    QTest::newRow("s11 black") << QStringList{"--view", "s11", "--colors", "2", "--size", "640x300"} << QSize(640, 300)
                               << qRgb(0, 0, 0);
    QTest::newRow("s21 white") << QStringList{"--view", "s21", "--size", "640x300"} << QSize(640, 300)
                               << qRgb(255, 255, 255);
    QTest::newRow("smith black") << QStringList{"--view", "smith", "--colors", "2", "--size", "400x400"}
                                 << QSize(400, 400) << qRgb(0, 0, 0);
}

// The rows share one file name, so the old picture is removed first; otherwise a render that wrote
// nothing could pass on the previous one.
void TestCli::renderViews()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, size);
    QFETCH(QRgb, corner);
    const QString png = m_dir.filePath("view.png");
    QFile::remove(png);
    const CliRun r = cli(QStringList{"render", m_sweep, png} + options);
    QCOMPARE(r.status, 0);
    // nothing from Qt on standard error, even without a runtime folder
    QCOMPARE(r.err, QByteArray());
    const QImage img(png);
    QCOMPARE(img.size(), size);
    // QRgb(0) marks the window row, whose corner is not checked. The black rows are still checked,
    // because qRgb(0, 0, 0) sets the alpha and is 0xFF000000, not 0. The masks then leave alpha
    // out of the comparison.
    if (corner != 0)
        QCOMPARE(img.pixel(4, 4) & 0xFFFFFF, corner & 0xFFFFFF);
}

// Compares whole files where two pictures must be equal, and uses SVG where a caption matters,
// since its labels can be searched as text. That needs the SVG output to keep labels as text and
// not as outlines.
void TestCli::renderDisplayChoices()
{
    const QString usual = m_dir.filePath("usual.png"), chosen = m_dir.filePath("chosen.png");
    const QString svg = m_dir.filePath("panes.svg");
    // every choice named at its default draws the usual picture, byte for byte
    QCOMPARE(cli({"render", m_sweep, usual, "--view", "window"}).status, 0);
    QCOMPARE(cli({"render", m_sweep, chosen, "--view", "window", "--s11", "db", "--s21", "db", "--delay", "0"}).status,
             0);
    QCOMPARE(readAll(chosen), readAll(usual));
    const CliRun r = cli({"render", m_sweep, svg, "--view", "s11", "--s11", "vswr", "--delay", "250"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    const QByteArray text = readAll(svg);
    QVERIFY(text.contains("VSWR"));
    // S11 is a reflection, so the delay given is passed twice: 2 * 250 ps = 500 ps in the caption.
    QVERIFY(text.contains("S11, 500 ps removed"));
    QCOMPARE(cli({"render", m_sweep, svg, "--view", "s21", "--s21", "groupdelay", "--unwrap"}).status, 0);
    QVERIFY(readAll(svg).contains("delay [ns]"));
    // choices a pane does not offer, and delays that are no number of picoseconds
    for (const QStringList& bad :
         {QStringList{"--s21", "vswr"}, QStringList{"--s11", "groupdelay"}, QStringList{"--s11", "smith"},
          QStringList{"--delay", "1e10"}, QStringList{"--delay"}}) {
        // Each list starts with the option at fault, so bad.front() is the name the message has to
        // mention, also when the value is missing.
        const CliRun refused = cli(QStringList{"render", m_sweep, chosen} + bad);
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains(bad.front().toUtf8()), refused.err);
    }
}

// The window is drawn by velquor --picture, found beside velquor-cli; the panes
// and the chart need no window program. Neither reads or writes settings.
void TestCli::renderWindowByTheWindowProgram()
{
    // A folder of its own decides what the tool finds beside it. The order matters: the run
    // without velquor has to come before the copy further down.
    QTemporaryDir place;
    const QString tool = place.filePath("velquor-cli"), program = place.filePath("velquor");
    QVERIFY(QFile::copy(kCli, tool));
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString png = place.filePath("window.png");
    const CliRun missing = cli({"render", m_sweep, png, "--view", "window"}, tool);
    QCOMPARE(missing.status, 3);
    QVERIFY2(missing.err.startsWith("velquor-cli: --view window is drawn by the program velquor"), missing.err);
    QVERIFY2(missing.err.contains(program.toUtf8()), missing.err);
    QVERIFY(!QFile::exists(png));
    // a reference of a picture is not remembered as one of the window's
    QCOMPARE(cli({"render", m_sweep, place.filePath("smith.png"), "--reference", m_sweep}, tool).status, 0);

    QVERIFY(QFile::copy(QStringLiteral(VELQUOR_BIN_DIR "/app/velquor"), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const CliRun drawn = cli({"render", m_sweep, png, "--view", "window"}, tool);
    QCOMPARE(drawn.status, 0);
    QCOMPARE(drawn.err, QByteArray());
    const QString direct = place.filePath("direct.png");
    QCOMPARE(cli({"--picture", m_sweep, direct}, program).status, 0);
    // Going through velquor-cli may change nothing in the picture, so both ways must give the same
    // bytes.
    QCOMPARE(readAll(direct), readAll(png));
    // its messages under its own name, relayed by velquor-cli under that one
    const QString absent = place.filePath("absent.csv");
    const CliRun own = cli({"--picture", absent, direct}, program);
    QCOMPARE(own.status, 3);
    QVERIFY2(own.err.startsWith("velquor: " + absent.toUtf8()), own.err);
    const CliRun relayed = cli({"render", absent, png, "--view", "window"}, tool);
    QCOMPARE(relayed.status, 3);
    // The relayed message is the window program's own with only the prefix changed: "velquor: " is
    // cut off and "velquor-cli: " put in front, the rest kept with its line end.
    QCOMPARE(relayed.err, "velquor-cli: " + own.err.mid(int(qstrlen("velquor: "))));
    // Settings live in a file named ini beside the program, as the ports test uses it. Checked
    // last, this covers all the runs above, the one with --reference included.
    QVERIFY2(!QFile::exists(place.filePath("ini")), "a settings file beside the programs");
}

void TestCli::missingRowsRefusedUnlessPartial_data()
{
    QTest::addColumn<QStringList>("args");   // IN stands for the cut file, OUT for the output
    QTest::addColumn<QString>("out");
    QTest::newRow("convert to touchstone") << QStringList{"convert", "IN", "OUT"} << "cut.s1p";
    QTest::newRow("convert to a data file") << QStringList{"convert", "IN", "OUT"} << "cut.csv";
    QTest::newRow("render") << QStringList{"render", "IN", "OUT", "--view", "s21"} << "cut.png";
}

// A file that ends after 45 of the S21 rows (a copy cut short, say).
void TestCli::missingRowsRefusedUnlessPartial()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const QList<QByteArray> lines = readAll(m_sweep).split('\n');
    const QString cut = m_dir.filePath("cut.dat");
    QVERIFY(writeAll(cut, lines.mid(0, 150).join('\n') + '\n'));
    const QString target = m_dir.filePath(out);
    // Shows that the refused run leaves an existing output as it was, and that --partial then
    // replaces it.
    QVERIFY(writeAll(target, "old contents"));
    args.replaceInStrings("IN", cut).replaceInStrings("OUT", target);

    const CliRun refused = cli(args);
    QCOMPARE(refused.status, 3);
    QVERIFY2(refused.err.contains(cut.toUtf8() + ", line 151: the file has no row for S21 point 46 (56 of 202 rows"),
             refused.err.constData());
    QCOMPARE(readAll(target), QByteArray("old contents"));

    // The same command with the option succeeds, but still says on standard error how many samples
    // were filled in.
    const CliRun taken = cli(args + QStringList{"--partial"});
    QCOMPARE(taken.status, 0);
    QCOMPARE(taken.err, "velquor-cli: " + cut.toUtf8() + ": 56 of 202 samples have no row and are taken as zeros\n");
    // Loads the cut file the way --partial does. The helper opened() cannot serve here, because it
    // loads without this choice and returns an empty record when the file is refused.
    const TDataFileResult zeros = LoadDataFile(cut.toStdString(), '.', TMissingRows::Zero);
    QVERIFY(zeros.ok);
    TSweepRecord rec;
    CommitDataFile(zeros, rec);
    if (out.endsWith(".s1p"))
        QCOMPARE(readAll(target), standardBytes(readAll(target), rec, 1, "bench. sweep"));
    else if (out.endsWith(".csv"))
        QCOMPARE(readAll(target), bytes(DataFileBytes(rec, "bench. sweep")));
    else
        QCOMPARE(QImage(target).isNull(), false);
}

// The settings beside the program map two numbers: one to a device that is
// there (a simulated analyser's pseudo-terminal), one to a device that is not.
void TestCli::portsListOnlyDevicesThatExist()
{
    SimServer sim;
    QVERIFY(sim.start());
    QTemporaryDir place;
    // The tool is copied because it reads the settings beside itself; the copy gets this test's
    // ini and the built one is left alone.
    const QString program = place.filePath("velquor-cli");
    QVERIFY(QFile::copy(kCli, program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeAll(place.filePath("ini"), "[ports]\r\n7=/no/such/velquor-device\r\n8=" + sim.path.toUtf8() + "\r\n"));

    const CliRun present = cli({"ports"}, program);
    QCOMPARE(present.status, 0);
    QVERIFY2(present.out.contains("COM 8\t" + sim.path.toUtf8() + "\t-\t-\n"), present.out.constData());
    QVERIFY2(!present.out.contains("velquor-device"), present.out.constData());

    // With --all the number whose device is absent is listed too, marked "(absent)", while the
    // line for the present one stays the same.
    const CliRun all = cli({"ports", "--all"}, program);
    QCOMPARE(all.status, 0);
    QVERIFY(all.out.contains("COM 8\t" + sim.path.toUtf8() + "\t-\t-\n"));
    QVERIFY2(all.out.contains("COM 7\t/no/such/velquor-device\t(absent)\t-\n"), all.out.constData());
}

void TestCli::renderWritesTheFormatItsNameSays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The escape ends after 89 because P is not a hexadecimal digit, so the array holds four
    // bytes.
    QTest::newRow("png") << "pic.png" << QByteArray("\x89PNG");
    QTest::newRow("jpg") << "pic.jpg" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("JPEG in capitals") << "pic.JPEG" << QByteArray("\xFF\xD8\xFF");
    QTest::newRow("bmp") << "pic.bmp" << QByteArray("BM");
}

// The first bytes are compared because QImage can recognise a picture by its content, so reading
// it back would not show a format that disagrees with the name.
void TestCli::renderWritesTheFormatItsNameSays()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const QString out = m_dir.filePath(name);
    const CliRun r = cli({"render", m_sweep, out, "--size", "120x90"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(readAll(out).startsWith(magic));
    QCOMPARE(QImage(out).size(), QSize(120, 90));
}

void TestCli::anyPointCount_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("11") << 11;
    QTest::newRow("401") << 401;
    QTest::newRow("10001") << 10001;
}

// Sweeps of other point counts go through convert and render as they are: their
// own frequencies, every point.
void TestCli::anyPointCount()
{
    QFETCH(int, points);
    TSweepRecord rec;
    // Both limits are whole numbers a float holds exactly, so they agree with the integers given
    // to FirmwareGridHz below.
    rec.StartFreq = 1e6f;
    rec.StopFreq = 3e8f;
    rec.S11Data.resize(size_t(points));
    rec.S21Data.resize(size_t(points));
    for (int i = 0; i < points; ++i) {
        rec.FreqHz.push_back(double(FirmwareGridHz(1000000, 300000000, points, i)));
        // x grows from 0 and stays below 1, so no two rows are alike and a row dropped, repeated
        // or moved changes the bytes. With 11 points, i = 5 gives x = 0.4545 and S11 of about
        // 0.445 + 0.136i.
        const float x = float(i) / float(points);
        rec.S11Data[size_t(i)] = {0.9f - x, 0.3f * x};
        rec.S21Data[size_t(i)] = {0.01f * x, -0.5f + x};
    }
    const QString in = m_dir.filePath(QStringLiteral("n%1.csv").arg(points));
    QVERIFY(WriteDataFile(in.toStdString(), rec, "n points"));
    const struct {
        const char* name;
        int ports;   // 0: the data file
    } outputs[] = {{"n.s1p", 1}, {"n.s2p", 2}, {"n.csv", 0}};
    for (const auto& o : outputs) {
        const QString out = m_dir.filePath(o.name);
        QCOMPARE(cli({"convert", in, out}).status, 0);
        const QByteArray written = readAll(out);
        QCOMPARE(written, o.ports == 0 ? bytes(DataFileBytes(rec, "n points"))
                                       : standardBytes(written, rec, o.ports, "n points"));
        if (o.ports == 0)
            continue;
        // Writes over the standard file just checked, so the classic table must replace it
        // completely, even where it is shorter.
        QCOMPARE(cli({"convert", in, out, "--classic"}).status, 0);
        QCOMPARE(readAll(out), bytes(TouchstoneBytes(o.ports, rec, '.')));
    }
    for (const char* view : {"smith", "s11"}) {
        const QString png = m_dir.filePath("n.png");
        QFile::remove(png);
        const CliRun r = cli({"render", in, png, "--view", view, "--size", "300x200"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(QImage(png).size(), QSize(300, 200));
    }
}

void TestCli::fetchSeriesNeverMixed_data()
{
    QTest::addColumn<QStringList>("present");   // files there before the run
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("taken");   // empty: the run goes ahead
    QTest::newRow("a name the run would write") << QStringList{"b2.csv"} << "b{n}.csv" << QStringList{} << "b2.csv";
    QTest::newRow("left from a longer run")
        << QStringList{"b1.csv", "b4.csv"} << "b{n}.csv" << QStringList{} << "b1.csv";
    // The run has only two cycles, yet b9.csv stops it: a number counts as part of the series
    // however far beyond the count it lies.
    QTest::newRow("beyond the count") << QStringList{"b9.csv"} << "b{n}.csv" << QStringList{} << "b9.csv";
    QTest::newRow("in a folder of the series")
        << QStringList{"run3/x.csv"} << "run{n}/x.csv" << QStringList{} << "run3/x.csv";
    // Near misses that must not stop a run: zero, a leading zero, no number, text before or after
    // the pattern, and another folder.
    QTest::newRow("names of no series") << QStringList{"b0.csv",  "b02.csv",    "bx.csv",
                                                       "ab1.csv", "b1.csv.old", "run3/y.csv"}
                                        << "b{n}.csv" << QStringList{} << "";
    QTest::newRow("--overwrite") << QStringList{"b1.csv", "b5.csv"} << "b{n}.csv" << QStringList{"--overwrite"} << "";
}

// A "{n}" series starts clean or not at all: never old files among new ones.
void TestCli::fetchSeriesNeverMixed()
{
    QFETCH(QStringList, present);
    QFETCH(QString, pattern);
    QFETCH(QStringList, options);
    QFETCH(QString, taken);
    // A new folder for each row, since the outcome depends on exactly which files are there before
    // the run.
    QTemporaryDir dir;
    for (const QString& name : present) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(name).path()));
        QVERIFY(writeAll(dir.filePath(name), "old"));
    }
    const CliRun r = cli(QStringList{"fetch", "--sim", "--count", "2", "-o", dir.filePath(pattern)} + options);
    if (!taken.isEmpty()) {
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(dir.filePath(taken).toUtf8() + " exists") && r.err.contains("--overwrite"), r.err);
        // nothing written, nothing changed
        QStringList files;
        for (QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(dir.path()).relativeFilePath(it.next());
        // The iterator promises no order, so both lists are sorted before they are compared; equal
        // lists mean no file was added or removed.
        files.sort();
        present.sort();
        QCOMPARE(files, present);
        for (const QString& name : present)
            QCOMPARE(readAll(dir.filePath(name)), QByteArray("old"));
        return;
    }
    QCOMPARE(r.status, 0);
    // The reference sweep was fetched with a comment and this run without one, so the comment is
    // taken out and its empty line left in place.
    QCOMPARE(readAll(dir.filePath("b1.csv")), readAll(m_sweep).replace("bench. sweep", ""));
    QVERIFY(QFile::exists(dir.filePath("b2.csv")));
}

// The classic analyser joins sweeps of 101 points: 1000 points it cannot make is
// said before the range or any sweep is sent.
void TestCli::fetchRefusesPointsTheAnalyserCannotMake()
{
    SimServer sim;
    const QString record = m_dir.filePath("points-sent.txt");
    QVERIFY(sim.start({"--record", record}));
    const CliRun r = cli(
        {"fetch", "--device", sim.path, "--range", "1", "30", "--points", "1000", "-o", m_dir.filePath("never.csv")});
    QCOMPARE(r.status, 2);
    // Joined sweeps share their end points, which leaves 100*k+1 points: k = 9 gives 901 and k =
    // 10 gives 1001, so 1001 is nearest to 1000.
    QVERIFY2(r.err.contains("--points 1000: ") && r.err.contains("100*k+1") && r.err.contains("1001 is the nearest"),
             r.err);
    QVERIFY2(!r.err.contains("timeout"), r.err);
    // Stopped before its record is read, so nothing more can be added to it. Other commands may
    // appear there; only those that sweep or ask for data are ruled out.
    sim.stop();
    const QByteArray sent = readAll(record);
    QVERIFY2(!sent.contains("sweep") && !sent.contains("data"), sent);
    QVERIFY(!QFile::exists(m_dir.filePath("never.csv")));
    // a count it can make is swept
    const QString joined = m_dir.filePath("joined.csv");
    QCOMPARE(cli({"fetch", "--sim", "--points", "201", "-o", joined}).status, 0);
    QCOMPARE(opened(joined).Points(), 201);
    // and a firmware that takes a point count sweeps any
    SimServer h4;
    QVERIFY(h4.start({"--model", "h4"}));
    const QString any = m_dir.filePath("any.csv");
    QCOMPARE(cli({"fetch", "--device", h4.path, "--points", "1000", "-o", any}).status, 0);
    QCOMPARE(opened(any).Points(), 1000);
}

// Unlike a failed measurement, a failed write ends the run: one message for b1.csv, none for the
// two cycles left, and status 3 instead of 1.
void TestCli::fetchStopsAtTheFirstFailedWrite()
{
    const QString nowhere = m_dir.filePath("no-such-folder/b{n}.csv");
    const CliRun r = cli({"fetch", "--sim", "--count", "3", "-o", nowhere});
    QCOMPARE(r.status, 3);
    QCOMPARE(r.err.count("cannot write"), 1);
    QVERIFY2(r.err.contains("b1.csv"), r.err);
}

// No window system is needed in this process: drawing happens in the child programs, and QImage
// works without a GUI application.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
