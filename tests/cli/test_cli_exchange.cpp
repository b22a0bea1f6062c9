// velquor-cli exchanging files with other tools: standard Touchstone, Touchstone
// read in, the spreadsheet table, and many files converted or drawn in one run.
#include "tests/cli/clirun.h"

#include "data/datafile.h"
#include "data/stdtouchstone.h"
#include "data/sweeptable.h"
#include "data/touchstone.h"
#include "data/touchstoneread.h"

#include <QtTest>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives plain file names sorted by name, so tests can compare a folder with a fixed list.
// Subfolders and hidden files are left out, which lets a test keep a folder beside its files.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

}   // namespace

// Runs the command line tool on real files and compares what it writes with what the data library
// gives for the same sweep. Qt Test calls initTestCase before the other slots, and those read the
// sweep it fetched.
class TestCliExchange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void helpNamesEveryOption_data();
    void helpNamesEveryOption();
    void usageErrors_data();
    void usageErrors();
    void convertStandard_data();
    void convertStandard();
    void convertTable_data();
    void convertTable();
    void convertTouchstoneIn_data();
    void convertTouchstoneIn();
    void convertManyGoesOnAfterFailures();
    void convertManyNeverReplacesItsInputs();
    void convertManyInOrder();
    void renderMany();
    void renderSvg_data();
    void renderSvg();
    void renderReference();
    void fetchStandard_data();
    void fetchStandard();
    void convertNeverWritesOverItsInput_data();
    void convertNeverWritesOverItsInput();
    void convertSaysWhatIsDropped_data();
    void convertSaysWhatIsDropped();
    void convertNamesTheLineOfABrokenFile_data();
    void convertNamesTheLineOfABrokenFile();
    void convertPicksPorts_data();
    void convertPicksPorts();
    void convertReadsTheTable();

private:
    // Shared by many slots, and some names are used more than once: plain.s2p is written by
    // convertStandard and by fetchStandard. A test that checks for a missing file needs a name no
    // other slot writes, such as never.csv.
    QTemporaryDir m_dir;
    // The data file nearly all slots start from. Treat it as read-only after initTestCase: a test
    // that needs an input at risk of being replaced works on a copy.
    QString m_sweep;
};

void TestCliExchange::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the remaining slots, so they may rely on the
    // folder and the sweep being there.
    QVERIFY(m_dir.isValid());
    m_sweep = m_dir.filePath("sweep.csv");
    // The comma in the comment is deliberate: the standard Touchstone tests expect the same
    // comment back as "bench. sweep", with a full stop in its place.
    QCOMPARE(cli({"fetch", "--sim", "-o", m_sweep, "--comment", "bench, sweep"}).status, 0);
}

void TestCliExchange::helpNamesEveryOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("options");
    // The list mixes options with file endings, since the help has to name both. An option added
    // to the tool is checked here only once it is added to its row.
    QTest::newRow("convert") << QStringList{"convert", "--help"}
                             << QStringList{"--standard", "--classic", "--table", "--format", "--partial",
                                            "--to",       ".s1p",      ".s2p",    ".ts",      "--ports"};
    QTest::newRow("render") << QStringList{"render", "--help"}
                            << QStringList{"--partial", "--to", "--format",    ".jpg",   ".bmp",
                                           ".svg",      ".s1p", "--reference", "--ports"};
    QTest::newRow("ports") << QStringList{"ports", "--help"} << QStringList{"--all"};
    QTest::newRow("fetch") << QStringList{"fetch", "--help"}
                           << QStringList{"--standard", "--classic", "--table", "--format", "--overwrite", "100*k+1"};
    QTest::newRow("tool") << QStringList{"--help"} << QStringList{"--standard", "--classic", "--to", ".s1p"};
}

void TestCliExchange::helpNamesEveryOption()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, options);
    const CliRun r = cli(args);
    QCOMPARE(r.status, 0);
    // Each entry is looked for as plain text anywhere in the help, and a failure prints the entry
    // that is missing.
    for (const QString& o : options)
        QVERIFY2(r.out.contains(o.toUtf8()), qPrintable(o));
}

void TestCliExchange::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    // The rows name files such as a.csv that the test does not create. The status expected is
    // still 2 and not the 3 of an unreadable file, so the arguments have to be refused before any
    // input is opened.
    QTest::newRow("unknown format") << QStringList{"convert", "a.csv", "b.s1p", "--format", "xls"};
    QTest::newRow("standard into a data file") << QStringList{"convert", "a.csv", "b.csv", "--standard"};
    QTest::newRow("standard as a table") << QStringList{"convert",  "--to",  ".",    "--standard",
                                                        "--format", "table", "a.csv"};
    QTest::newRow("convert --to without files") << QStringList{"convert", "--to", "."};
    // Here --to is the last argument, so it has no value to take.
    QTest::newRow("convert --to without a folder") << QStringList{"convert", "a.csv", "--to"};
    QTest::newRow("render --to without files") << QStringList{"render", "--to", "."};
    QTest::newRow("render unknown --format") << QStringList{"render", "--to", ".", "--format", "gif", "a.csv"};
    QTest::newRow("fetch standard into a data file") << QStringList{"fetch", "--sim", "-o", "a.csv", "--standard"};
    QTest::newRow("fetch standard as a table") << QStringList{"fetch", "--sim", "--standard", "--table"};
    QTest::newRow("fetch unknown --format") << QStringList{"fetch", "--sim", "--format", "xls"};
    QTest::newRow("fetch unknown extension") << QStringList{"fetch", "--sim", "-o", "a.dat"};
    QTest::newRow("standard and classic") << QStringList{"convert", "a.csv", "b.s2p", "--standard", "--classic"};
    QTest::newRow("classic into a data file") << QStringList{"convert", "a.csv", "b.csv", "--classic"};
    QTest::newRow("classic as a table") << QStringList{"convert",  "--to",  ".",    "--classic",
                                                       "--format", "table", "a.csv"};
    QTest::newRow("fetch classic as a table") << QStringList{"fetch", "--sim", "--classic", "--table"};
}

void TestCliExchange::usageErrors()
{
    QFETCH(QStringList, args);
    const CliRun r = cli(args);
    // Status 2 stands for a bad command line; a file that cannot be read or written gives 3 in the
    // tests below.
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.startsWith("velquor-cli: "));
}

void TestCliExchange::convertStandard_data()
{
    QTest::addColumn<QStringList>("args");   // OUT stands for the output
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("ports");
    QTest::newRow("s1p") << QStringList{"--standard"} << "std.s1p" << 1;
    QTest::newRow("s2p") << QStringList{"--standard"} << "std.s2p" << 2;
    // The ending .txt says nothing about ports, so --format has to settle both the kind of file
    // and the two ports.
    QTest::newRow("--format s2p, any name") << QStringList{"--standard", "--format", "s2p"} << "std.txt" << 2;
    // From here on --standard is left out, yet the same bytes are expected: a Touchstone output is
    // the standard kind unless --classic asks otherwise.
    QTest::newRow("s1p without options") << QStringList{} << "plain.s1p" << 1;
    QTest::newRow("s2p without options") << QStringList{} << "plain.s2p" << 2;
    QTest::newRow("--format s2p without --standard") << QStringList{"--format", "s2p"} << "plain.txt" << 2;
}

void TestCliExchange::convertStandard()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, ports);
    const QString path = m_dir.filePath(out);
    const CliRun r = cli(QStringList{"convert", m_sweep, path} + args);
    QCOMPARE(r.status, 0);
    const QByteArray written = readAll(path);
    QVERIFY(written.startsWith("! Velquor "));
    // The expected bytes are built from the sweep as the library opens it, with the port count of
    // the row, so a file with the wrong number of ports fails.
    QCOMPARE(written, standardBytes(written, opened(m_sweep), ports, "bench. sweep"));
    // and the classic export, asked for, stays what it was
    const QString classic = m_dir.filePath(ports == 2 ? "classic.s2p" : "classic.s1p");
    // The ending of the name picks the ports again: a row with ports 2 writes classic.s2p, one
    // with ports 1 writes classic.s1p. Later rows write the same file anew.
    QCOMPARE(cli({"convert", m_sweep, classic, "--classic"}).status, 0);
    QCOMPARE(readAll(classic), bytes(TouchstoneBytes(ports, opened(m_sweep), '.')));
}

void TestCliExchange::convertTable_data()
{
    QTest::addColumn<QStringList>("args");
    // Both spellings ask for the same table and must give the same bytes.
    QTest::newRow("--table") << QStringList{"--table"};
    QTest::newRow("--format table") << QStringList{"--format", "table"};
}

void TestCliExchange::convertTable()
{
    QFETCH(QStringList, args);
    const QString out = m_dir.filePath("table.txt");
    // Both rows write table.txt; without this the second could pass on the file the first one
    // left.
    QFile::remove(out);
    QCOMPARE(cli(QStringList{"convert", m_sweep, out} + args).status, 0);
    QCOMPARE(readAll(out), bytes(SweepTableBytes(opened(m_sweep))));
}

// clang-format off
void TestCliExchange::convertTouchstoneIn_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("s1p to a data file") << "ri_hz.s1p" << "from_s1p.csv" << QStringList{};
    QTest::newRow("s2p against 75 ohms to a table") << "series_r75.s2p" << "from_s2p.txt" << QStringList{"--table"};
    // The last two rows read the same fixture and differ in --classic alone, so between them they
    // show which writer is used by default.
    QTest::newRow("s2p to classic s2p") << "two_port_noise.s2p" << "from_s2p.s2p" << QStringList{"--classic"};
    QTest::newRow("s2p to standard s2p") << "two_port_noise.s2p" << "standard.s2p" << QStringList{};
}
// clang-format on

void TestCliExchange::convertTouchstoneIn()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QStringList, args);
    const QString from = kFixtures + "/touchstone/" + in;
    const QString to = m_dir.filePath(out);
    const CliRun r = cli(QStringList{"convert", from, to} + args);
    QCOMPARE(r.status, 0);
    // The library's own reader supplies the expected sweep. The test thus checks that the tool
    // picks the right reader and writer, not the numbers in the fixture.
    const TTouchstoneResult t = LoadTouchstone(from.toStdString());
    QVERIFY(t.ok);
    const QByteArray written = readAll(to);
    // The ending decides first, then --classic: from_s2p.s2p is compared with the classic writer,
    // standard.s2p with the standard one. Two ports can be fixed in those branches because both
    // rows that reach them read a two-port file. A new row with a one-port Touchstone output would
    // need another count.
    const QByteArray expected = out.endsWith(".csv")         ? bytes(DataFileBytes(t.sweep, ""))
                                : out.endsWith(".txt")       ? bytes(SweepTableBytes(t.sweep))
                                : args.contains("--classic") ? bytes(TouchstoneBytes(2, t.sweep, '.'))
                                                             : standardBytes(written, t.sweep, 2, "");
    QCOMPARE(written, expected);
    // a short row is refused at its own line, and nothing is written
    const QString bad = m_dir.filePath("bad.s1p");
    QVERIFY(writeAll(bad, "# MHz S RI R 50\n1 0.5 0\n2 0.5\n3 0.5 0.5 0.5\n"));
    const CliRun refused = cli({"convert", bad, m_dir.filePath("never.csv")});
    QCOMPARE(refused.status, 3);
    QVERIFY2(refused.err.contains(bad.toUtf8() + ", line 3: a short row: 2 values where a one-port point has 3"),
             refused.err.constData());
    QVERIFY(!QFile::exists(m_dir.filePath("never.csv")));
}

void TestCliExchange::convertManyGoesOnAfterFailures()
{
    QTemporaryDir out;
    const QString missing = m_dir.filePath("missing.csv");
    const QString s1p = kFixtures + "/touchstone/db_khz.s1p";
    // Two good files enclose a broken one and a missing one. The last input is good, so its output
    // proves that the run went on after both failures.
    const CliRun r = cli({"convert", "--to", out.path(), m_sweep, kFixtures + "/short_row.csv", missing, s1p});
    // Two failures are enough for status 3, although the other two files were written.
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("short_row.csv, line 6:"), r.err.constData());
    QVERIFY2(r.err.contains(missing.toUtf8() + ": "), r.err.constData());
    // The count comes last, after the message of each failed file.
    QVERIFY2(r.err.endsWith("velquor-cli: 2 of 4 files failed\n"), r.err.constData());
    // by default a data file becomes Touchstone, a Touchstone file a data file
    QCOMPARE(entries(out.path()), (QStringList{"db_khz.csv", "sweep.s2p"}));
    const QByteArray converted = readAll(out.filePath("sweep.s2p"));
    QCOMPARE(converted, standardBytes(converted, opened(m_sweep), 2, "bench. sweep"));
    const TTouchstoneResult t = LoadTouchstone(s1p.toStdString());
    // This output is compared with the library's reading of the same fixture, saved as a data file
    // with an empty comment.
    QCOMPARE(readAll(out.filePath("db_khz.csv")), bytes(DataFileBytes(t.sweep, "")));

    // the same files as standard Touchstone: a one-port sweep stays one port
    QTemporaryDir standard;
    // No --format is given, so each file keeps its own number of ports: db_khz becomes .s1p and
    // the sweep .s2p in one run.
    const CliRun s = cli({"convert", "--to", standard.path(), "--standard", m_sweep, s1p});
    QCOMPARE(s.status, 0);
    QCOMPARE(entries(standard.path()), (QStringList{"db_khz.s1p", "sweep.s2p"}));
    const QByteArray one = readAll(standard.filePath("db_khz.s1p"));
    QCOMPARE(one, standardBytes(one, t.sweep, 1, ""));
    const QByteArray two = readAll(standard.filePath("sweep.s2p"));
    QCOMPARE(two, standardBytes(two, opened(m_sweep), 2, "bench. sweep"));
}

void TestCliExchange::convertManyNeverReplacesItsInputs()
{
    QTemporaryDir work;
    const QString a = work.filePath("a.csv");
    // A copy, because this test puts its inputs where a wrong run would overwrite them.
    QVERIFY(QFile::copy(m_sweep, a));
    QVERIFY(QDir().mkdir(work.filePath("other")));
    // The same file name in another folder: with --to both inputs map to one output name.
    const QString otherA = work.filePath("other/a.csv");
    QVERIFY(QFile::copy(m_sweep, otherA));
    const QByteArray before = readAll(a);
    // into the inputs' own folder as data files: a.csv would replace itself
    const CliRun r = cli({"convert", "--to", work.path(), "--format", "csv", a, otherA});
    // Both files aim at a.csv in the work folder, which is itself an input. The first would
    // overwrite itself and the second would overwrite the first, so neither is converted and the
    // run fails with 3.
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains(a.toUtf8() + ": skipped, since its output " + a.toUtf8() + " is one of the inputs"),
             r.err.constData());
    QVERIFY2(r.err.contains(otherA.toUtf8() + ": skipped, since its output"), r.err.constData());
    // The messages alone would not show that the input was left as it was, so its bytes are
    // compared as well.
    QCOMPARE(readAll(a), before);
    // two inputs of one name: the second would replace the first's output
    QTemporaryDir out;
    const CliRun twice = cli({"convert", "--to", out.path(), a, otherA});
    // Without --format both inputs aim at a.s2p in the new folder. The first file named gets it,
    // the second is skipped, and the skip counts as a failure.
    QCOMPARE(twice.status, 3);
    QVERIFY2(twice.err.contains(otherA.toUtf8() + ": skipped, since its output " + out.filePath("a.s2p").toUtf8()
                                + " is the output of another file"),
             twice.err.constData());
    QCOMPARE(entries(out.path()), QStringList{"a.s2p"});
    // a folder that is not there
    QCOMPARE(cli({"convert", "--to", work.filePath("nowhere"), a}).status, 3);
}

// Many files are written at once; what is said comes in the order of the files,
// every file gets the usual permissions and one run names one moment.
void TestCliExchange::convertManyInOrder()
{
    QTemporaryDir in, out;
    // The sweep is cut into lines so that shortened copies can be made from it below.
    const QList<QByteArray> lines = readAll(m_sweep).split('\n');
    QStringList files;
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits, f00.csv to f39.csv, so sorting by name gives the
        // order in which the files are passed.
        const QString name = in.filePath(QStringLiteral("f%1.csv").arg(i, 2, 10, QChar('0')));
        // Three of the forty are cut after 103, 117 and 138 lines. They lie far apart in the list,
        // so messages printed as the files happen to finish could come out in another order.
        if (i == 3 || i == 17 || i == 38)
            QVERIFY(writeAll(name, lines.mid(0, 100 + i).join('\n') + '\n'));
        else
            QVERIFY(QFile::copy(m_sweep, name));
        files << name;
    }
    const CliRun r = cli(QStringList{"convert", "--to", out.path(), "--standard"} + files);
    QCOMPARE(r.status, 3);
    // Trimming drops the last newline, which would otherwise give one more empty entry and spoil
    // the count.
    const QList<QByteArray> said = r.err.trimmed().split('\n');
    // Three failures and the summary make four lines; a file that was converted adds nothing.
    QCOMPARE(said.size(), 4);
    QVERIFY2(said[0].contains("f03.csv, line "), said[0].constData());
    QVERIFY2(said[1].contains("f17.csv, line "), said[1].constData());
    QVERIFY2(said[2].contains("f38.csv, line "), said[2].constData());
    QCOMPARE(said[3], QByteArray("velquor-cli: 3 of 40 files failed"));
    const QStringList written = entries(out.path());
    // 40 files less the 3 broken ones.
    QCOMPARE(written.size(), 37);
    const QByteArray first = readAll(out.filePath(written[0]));
    // Built once, from the first output, and then compared with all 37. The inputs are copies of
    // one sweep, so any difference between outputs comes from how the run wrote them.
    const QByteArray expected = standardBytes(first, opened(m_sweep), 2, "bench. sweep");
    // umask can be read only by setting it, so it is set to 0 and put back at once. No file may be
    // created between the two calls.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const QString& name : written) {
        QCOMPARE(readAll(out.filePath(name)), expected);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(out.filePath(name)).constData(), &st), 0);
        // The mask 07777 strips the file type from st_mode and leaves the permissions. With a
        // umask of 022 the expected value is 0644. A file made private while it is being written
        // and not widened afterwards would fail here.
        QCOMPARE(st.st_mode & 07777, 0666 & ~mask);
    }
}

void TestCliExchange::renderMany()
{
    QTemporaryDir out;
    // One data file, one Touchstone file and one with a missing row, so reading by kind and going
    // on after a failure are tested together.
    const CliRun r = cli({"render", "--to", out.path(), "--format", "bmp", "--size", "200x150", m_sweep,
                          kFixtures + "/touchstone/ri_hz.s1p", kFixtures + "/missing_row.csv"});
    QCOMPARE(r.status, 3);
    QVERIFY2(r.err.contains("missing_row.csv, line 8: the file has no row for S21 point 2"), r.err.constData());
    // The file that failed leaves no picture, not even an empty one.
    QCOMPARE(entries(out.path()), (QStringList{"ri_hz.bmp", "sweep.bmp"}));
    for (const QString& name : entries(out.path())) {
        QCOMPARE(QImage(out.filePath(name)).size(), QSize(200, 150));
        // The letters BM open a bitmap file; they show that --format chose the encoding as well as
        // the ending.
        QVERIFY(readAll(out.filePath(name)).startsWith("BM"));
    }
    // with --partial the short file is drawn too
    const CliRun partial = cli({"render", "--to", out.path(), "--partial", kFixtures + "/missing_row.csv"});
    // Without --format the picture is a PNG. The same missing row that gave status 3 above is
    // accepted once --partial is given.
    QCOMPARE(partial.status, 0);
    QVERIFY(QFile::exists(out.filePath("missing_row.png")));
}

void TestCliExchange::renderSvg_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("element");   // what the drawing must hold
    QTest::newRow("s11") << "s11" << QByteArray("<polyline");
    QTest::newRow("window") << "window" << QByteArray("<polyline");
    // The Smith chart is recognised by an embedded image, where the other two views must hold a
    // curve drawn as a polyline.
    QTest::newRow("smith") << "smith" << QByteArray("<image");
}

void TestCliExchange::renderSvg()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, element);
    const QString path = m_dir.filePath(view + ".svg");
    const CliRun r = cli({"render", m_sweep, path, "--view", view});
    QCOMPARE(r.status, 0);
    const QByteArray svg = readAll(path);
    // atEnd() is also true after an error, so the loop stops at the first malformed place and
    // hasError() then tells the two endings apart.
    QXmlStreamReader xml(svg);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(svg.contains(element));
}

void TestCliExchange::renderReference()
{
    // the sweep against a reference of half its reflection, drawn under it
    const QString ref = m_dir.filePath("half.s1p");
    // The ending .s1p makes the reference a one-port file, so the sweep read back from it holds
    // S11 alone.
    QCOMPARE(cli({"convert", m_sweep, ref, "--standard"}).status, 0);
    const TTouchstoneResult t = LoadTouchstone(ref.toStdString());
    QVERIFY(t.ok);
    // The file is read, changed in a copy and written back under the same name, so the reference
    // has the frequencies of the sweep it is drawn against.
    TSweepRecord half = t.sweep;
    // Halving both parts halves the magnitude and keeps the phase: 0.6 and 0.8 become 0.3 and 0.4,
    // magnitude 1 becomes 0.5. The reference curve therefore lies apart from the sweep's own.
    for (TVNASample& s : half.S11Data)
        s = {s.re / 2, s.im / 2};
    QVERIFY(writeAll(ref, bytes(StandardTouchstoneBytes(half, TStandardTouchstone{}))));
    for (const QString view : {"s11", "smith"}) {
        const QString plain = m_dir.filePath("plain-" + view + ".png"), with = m_dir.filePath("ref-" + view + ".png");
        QCOMPARE(cli({"render", m_sweep, plain, "--view", view}).status, 0);
        QCOMPARE(cli({"render", m_sweep, with, "--view", view, "--reference", ref}).status, 0);
        // The pictures need only differ. An option that was accepted but drew nothing would give
        // two equal images.
        QVERIFY2(QImage(plain) != QImage(with), qPrintable(view));
    }
    // a reference that cannot be read stops the run before anything is drawn
    const CliRun bad = cli(
        {"render", m_sweep, m_dir.filePath("bad.png"), "--reference", kFixtures + "/bad_number.csv"});
    QCOMPARE(bad.status, 3);
    QVERIFY(bad.err.contains("bad_number.csv"));
    // The sweep itself is good, so a picture here would mean that drawing began before the
    // reference was read.
    QVERIFY(!QFile::exists(m_dir.filePath("bad.png")));
}

void TestCliExchange::fetchStandard_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");   // empty: standard output
    QTest::addColumn<int>("ports");
    QTest::newRow("s2p") << QStringList{"--standard"} << "fetched.s2p" << 2;
    QTest::newRow("s1p") << QStringList{"--standard"} << "fetched.s1p" << 1;
    // With no file name to go by, standard output gets two ports; the next row asks for one with
    // --format.
    QTest::newRow("standard output") << QStringList{"--standard"} << "" << 2;
    QTest::newRow("standard output, one port") << QStringList{"--standard", "--format", "s1p"} << "" << 1;
    QTest::newRow("s2p without options") << QStringList{} << "plain.s2p" << 2;
    QTest::newRow("standard output without options") << QStringList{} << "" << 2;
}

void TestCliExchange::fetchStandard()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(int, ports);
    const QString path = out.isEmpty() ? QString() : m_dir.filePath(out);
    QStringList all = QStringList{"fetch", "--sim", "--comment", "bench, sweep"} + args;
    // Without -o the sweep goes to standard output and is taken from r.out below.
    if (!path.isEmpty())
        all << "-o" << path;
    const CliRun r = cli(all);
    QCOMPARE(r.status, 0);
    const QByteArray written = path.isEmpty() ? r.out : readAll(path);
    // the simulated analyser measures what it measured for the data file of initTestCase
    QCOMPARE(written, standardBytes(written, opened(m_sweep), ports, "bench. sweep"));
    // The bytes are read back from memory, where no file ending tells the number of ports, so it
    // is passed in. This shows that the output can be read as well as that it matches the expected
    // bytes.
    const TTouchstoneResult back = ParseTouchstone(std::string_view(written.constData(), size_t(written.size())), ports,
                                                   "fetched");
    QVERIFY2(back.ok, back.errorText.c_str());
    QCOMPARE(back.sweep.Points(), SweepPoints);
    // A one-port file must come back without S21, not with an S21 of zeros.
    QCOMPARE(back.sweep.HasS21, ports == 2);
}

void TestCliExchange::convertNeverWritesOverItsInput_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    // The first four rows reach one file by different routes, so comparing the two names as text
    // would catch just the first of them.
    QTest::newRow("the same name") << "same" << 2;
    QTest::newRow("through ./") << "dot" << 2;
    QTest::newRow("through a symbolic link") << "symlink" << 2;
    QTest::newRow("a hard link") << "hardlink" << 2;
    // The counterpart to the rows above: same contents but a separate file, which may be
    // overwritten. It keeps the check from going by contents.
    QTest::newRow("a file of its own") << "copy" << 0;
}

void TestCliExchange::convertNeverWritesOverItsInput()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    QTemporaryDir work;
    // The input is made anew for each row, so a row that damaged it could not affect the next.
    const QString in = work.filePath("filter.s2p");
    QVERIFY(QFile::copy(kFixtures + "/touchstone/series_r75.s2p", in));
    const QByteArray before = readAll(in);
    // Both kinds of link are made under this name and lead to the input; the first two rows
    // replace it with another spelling of the input's path.
    QString out = work.filePath("out.s2p");
    if (how == "same")
        out = in;
    else if (how == "dot")
        out = work.path() + "/./filter.s2p";
    else if (how == "symlink")
        QVERIFY(QFile::link(in, out));
    else if (how == "hardlink")
        QCOMPARE(::link(QFile::encodeName(in).constData(), QFile::encodeName(out).constData()), 0);
    else
        QVERIFY(QFile::copy(in, out));
    const CliRun r = cli({"convert", in, out});
    QCOMPARE(r.status, status);
    // This holds for the copy as well, where the run succeeds and writes the other file.
    QCOMPARE(readAll(in), before);
    // The message must repeat both paths as they were given, not as resolved: the row through ./
    // expects the ./ in it.
    if (status == 2)
        QVERIFY2(r.err.contains(out.toUtf8() + " is the same file as " + in.toUtf8()), r.err);
    else
        QVERIFY(readAll(out).startsWith("! Velquor "));
}

void TestCliExchange::convertSaysWhatIsDropped_data()
{
    QTest::addColumn<QString>("in");   // under the fixtures; "OWN" is a standard file of this program
    QTest::addColumn<QStringList>("args");
    // False means that nothing at all may be said; the names and what is held are then left empty.
    QTest::addColumn<bool>("said");
    QTest::addColumn<QString>("names");   // what is said to stay behind
    QTest::addColumn<QString>("holds");   // what OUT is said to hold
    QTest::newRow("two ports with S12 and S22, to two ports")
        << "touchstone/series_r75.s2p" << QStringList{"OUT.s2p"} << true << "S12 and S22"
        << "S11 and S21";
    QTest::newRow("to a data file") << "touchstone/series_r75.s2p" << QStringList{"OUT.csv"} << true << "S12 and S22"
                                    << "S11 and S21";
    QTest::newRow("with --to") << "touchstone/series_r75.s2p" << QStringList{"--to", "DIR"} << true << "S12 and S22"
                               << "S11 and S21";
    // the file's S22 and S12 become S11 and S21: its S11 and S21 stay behind
    QTest::newRow("ports 2,1") << "touchstone/series_r75.s2p" << QStringList{"OUT.s2p", "--ports", "2,1"} << true
                               << "S21 and S11"
                               << "S11 and S21";
    QTest::newRow("to one port") << "touchstone/series_r75.s2p" << QStringList{"OUT.s1p"} << true << "S12 and S22"
                                 << "S11";
    // The input is a two-port file this program wrote from its own sweep. Its S12 and S22 hold
    // nothing but zeros, so dropping them loses nothing and is not mentioned.
    QTest::newRow("S12 and S22 all zero") << "OWN" << QStringList{"OUT.s2p"} << false << ""
                                          << "";
    QTest::newRow("one port") << "touchstone/ri_hz.s1p" << QStringList{"OUT.s1p"} << false << ""
                              << "";
}

// S12 and S22 are no part of a sweep of this analyser; a file that had them is told they stay behind.
void TestCliExchange::convertSaysWhatIsDropped()
{
    QFETCH(QString, in);
    QFETCH(QStringList, args);
    QFETCH(bool, said);
    QFETCH(QString, names);
    QFETCH(QString, holds);
    QTemporaryDir work;
    if (in == "OWN") {
        in = work.filePath("own.s2p");
        // The input is made in the row's own folder, and this first run has to succeed before the
        // one under test.
        QCOMPARE(cli({"convert", m_sweep, in}).status, 0);
    } else {
        in = kFixtures + "/" + in;
    }
    // Only the placeholder within each argument is replaced, so OUT.s2p keeps its ending, and with
    // it the ports, as out.s2p in the work folder.
    args.replaceInStrings("OUT", work.filePath("out")).replaceInStrings("DIR", work.path());
    const CliRun r = cli(QStringList{"convert", in} + args);
    QCOMPARE(r.status, 0);
    // The message is checked in two pieces because the name of the output stands between them, and
    // with --to the tool chooses that name.
    if (said)
        QVERIFY2(r.err.contains(in.toUtf8() + ": its " + names.toUtf8() + " are not in ")
                     && r.err.contains(", which holds " + holds.toUtf8() + " only"),
                 r.err);
    else
        QCOMPARE(r.err, QByteArray());
}

void TestCliExchange::convertNamesTheLineOfABrokenFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("says");
    // A four-port point is a frequency and 16 pairs, 1 + 2 * 16 = 33 values. The line has 9, so
    // the reader still wants 24 when the text ends.
    QTest::newRow("four ports") << "filter.s4p" << QByteArray("# GHz S MA R 50\n1 1 0 0 0 0 0 0 0\n")
                                << "filter.s4p, line 2: the point has 9 of 33 values when the file ends";
    // The text has three lines; the missing [End] is reported one past the last of them.
    QTest::newRow("Touchstone 2.0") << "filter.ts"
                                    << QByteArray("[Version] 2.0\n# GHz S MA R 50\n[Number of Ports] 2\n")
                                    << "filter.ts, line 4: the file ends without [End]";
    // The name column carries extra arguments after a space. The point is short as well, 7 values
    // where three ports need 19, but the expected message is about the pair, so the pair has to be
    // checked first.
    QTest::newRow("a pair the file lacks") << "filter.s3p --ports 1,4" << QByteArray("# Hz S RI\n1 0 0 0 0 0 0\n")
                                           << "filter.s3p: port 4 is not one of the file's 3";
}

void TestCliExchange::convertNamesTheLineOfABrokenFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, says);
    QTemporaryDir work;
    // The first word is the file name and the rest are arguments: "filter.s3p --ports 1,4" gives
    // filter.s3p and the two words --ports and 1,4.
    QStringList more = name.split(' ');
    name = more.takeFirst();
    const QString in = work.filePath(name);
    QVERIFY(writeAll(in, text));
    // Both ways of converting, one named output and a folder, must give the same message and
    // status.
    for (const QStringList& args : {QStringList{"convert", in, work.filePath("out.csv")} + more,
                                    QStringList{"convert", "--to", work.path(), in} + more}) {
        const CliRun r = cli(args);
        QCOMPARE(r.status, 3);
        // The folder is part of what is looked for, so the message has to give the whole path and
        // not the bare name.
        QVERIFY2(r.err.contains(work.path().toUtf8() + "/" + says.toUtf8()), r.err);
        // Touchstone has no range line; a message about one would mean the file had been read as
        // another format.
        QVERIFY2(!r.err.contains("range line"), r.err);
    }
    // The input is the one file left, so neither out.csv nor a converted file beside the input was
    // written.
    QCOMPARE(entries(work.path()), QStringList{name});
}

// The table (--table, the window's export CSV) is read as a sweep again.
void TestCliExchange::convertPicksPorts_data()
{
    QTest::addColumn<QStringList>("ports");   // the arguments
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // Without --ports the first two ports are taken. An empty text is contained in any output, so
    // the good rows set no condition on the messages here.
    QTest::newRow("ports 1 and 2") << QStringList{} << 0 << "";
    QTest::newRow("ports 3 and 1") << QStringList{"--ports", "3,1"} << 0 << "";
    QTest::newRow("ports 2 and 4") << QStringList{"--ports", "2,4"} << 0 << "";
    QTest::newRow("one port twice") << QStringList{"--ports", "2,2"} << 2 << "--ports 2,2 is not a pair of ports";
    // Nothing follows --ports, so the pair in the message is empty and two spaces stand side by
    // side.
    QTest::newRow("no pair") << QStringList{"--ports"} << 2 << "--ports  is not a pair of ports";
    QTest::newRow("twice") << QStringList{"--ports", "1,2", "--ports", "1,3"} << 2 << "--ports given twice";
    // The word data is a marker for the test, not an argument. The pair itself is well formed, so
    // this counts as a failed file, status 3, and not as a bad command line.
    QTest::newRow("of a data file") << QStringList{"--ports", "1,2", "data"} << 3
                                    << "--ports picks two ports of a Touchstone file; this is not one";
}

// A four-port file's pair written as S11 and S21, the other ports dropped.
void TestCliExchange::convertPicksPorts()
{
    QFETCH(QStringList, ports);
    QFETCH(int, status);
    QFETCH(QString, says);
    QTemporaryDir work;
    QString in = work.filePath("coupler.s4p");
    QByteArray text = "# MHz S RI R 50\n";
    // Each matrix row takes a line of its own, and the frequency stands only before the first. The
    // real part tells point and row, the imaginary part the column: S31 at point 2 is 0.32 and
    // 0.01. A wrong port or swapped indices therefore shows in the numbers.
    for (int f = 1; f <= 3; ++f) {
        text += QByteArray::number(f);
        for (int row = 1; row <= 4; ++row) {
            for (int column = 1; column <= 4; ++column)
                text += ' ' + QByteArray::number(f * 0.01 + row * 0.1) + ' ' + QByteArray::number(column * 0.01);
            text += '\n';
        }
    }
    QVERIFY(writeAll(in, text));
    // The marker is taken out before the command line is built, and the fetched data file takes
    // the place of the four-port file.
    if (ports.contains("data")) {
        ports.removeAll("data");
        in = m_sweep;
    }
    const QString out = work.filePath("pair.s2p");
    const CliRun r = cli(QStringList{"convert", in, out} + ports);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err);
    // The refused rows end here; what follows needs a written file.
    if (status != 0)
        return;
    TPortPair pair;
    // ports[1] is the text after --ports. With no arguments the pair stays unset, and ports 1 and
    // 2 are used in its place below.
    QVERIFY(ports.isEmpty() || ParsePortPair(ports[1].toStdString(), pair));
    const TTouchstoneResult want = LoadTouchstone(in.toStdString(), pair);
    const TTouchstoneResult got = LoadTouchstone(out.toStdString());
    QVERIFY2(want.ok && got.ok, (want.errorText + got.errorText).c_str());
    QCOMPARE(got.sweep.Points(), 3);
    QCOMPARE(got.sweep.FreqHz, want.sweep.FreqHz);
    const int i = pair.chosen() ? pair.i : 1, j = pair.chosen() ? pair.j : 2;
    // The new S12 and S22 are Sij and Sjj of the file. For the pair 3,1 the message must name S31
    // and S11.
    const QByteArray dropped =
        QStringLiteral(": its S%1%2, S%2%2 and the other ports' values are not in ").arg(i).arg(j).toUtf8();
    QVERIFY2(r.err.contains(dropped), r.err);
    // Worked for the pair 3,1 at the first point: S33 becomes S11 with 0.31 and 0.03, and S13
    // becomes S21 with 0.11 and 0.03. The imaginary parts agree because both are taken from column
    // 3.
    for (size_t k = 0; k < 3; ++k) {
        // Sii and Sji as written: row, then column
        QCOMPARE(got.sweep.S11Data[k].re, float((k + 1) * 0.01 + i * 0.1));
        QCOMPARE(got.sweep.S11Data[k].im, float(i * 0.01));
        QCOMPARE(got.sweep.S21Data[k].re, float((k + 1) * 0.01 + j * 0.1));
        QCOMPARE(got.sweep.S21Data[k].im, float(i * 0.01));
    }
}

void TestCliExchange::convertReadsTheTable()
{
    const QString table = m_dir.filePath("sweep-table.txt"), back = m_dir.filePath("from-table.s2p");
    QCOMPARE(cli({"convert", m_sweep, table, "--table"}).status, 0);
    // No option says that the input is a table; the tool has to find that out by itself.
    const CliRun r = cli({"convert", table, back});
    QCOMPARE(r.status, 0);
    // A table that is read back in full gives no cause for a message, so standard error must be
    // empty.
    QCOMPARE(r.err, QByteArray());
    // standard Touchstone keeps every digit of the frequencies and of the singles
    const TTouchstoneResult t = LoadTouchstone(back.toStdString());
    QVERIFY2(t.ok, t.errorText.c_str());
    const TSweepRecord was = opened(m_sweep), is = t.sweep;
    // The counts are compared first, since the loop below indexes both sweeps up to this number.
    QCOMPARE(is.Points(), was.Points());
    QCOMPARE(SweepFrequencies(is), SweepFrequencies(was));
    for (int i = 0; i < was.Points(); ++i) {
        QCOMPARE(is.S11Data[size_t(i)].re, was.S11Data[size_t(i)].re);
        QCOMPARE(is.S11Data[size_t(i)].im, was.S11Data[size_t(i)].im);
        const TVNASample a = is.S21Data[size_t(i)], b = was.S21Data[size_t(i)];
        // S21 is judged by the distance between the two values against the size of the original:
        // at a magnitude of 0.5 they may lie 0.0000005 apart. Comparing part by part would be too
        // strict where one part is close to zero. An original of exactly zero has to come back as
        // zero.
        QVERIFY(std::hypot(double(a.re) - b.re, double(a.im) - b.im) <= 1e-6 * std::hypot(double(b.re), double(b.im)));
    }
}

QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cli_exchange.moc"
