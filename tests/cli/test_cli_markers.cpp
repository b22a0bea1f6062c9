// velquor-cli printing marker readouts, search markers and limit checks for a
// script: loads whose values are known by hand, and the simulated analyser.
#include "tests/cli/clirun.h"

#include <QtTest>
#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <fstream>

namespace {

// Runs convert on a file of known loads and fetch on the simulated analyser, then checks the exit
// status and the printed text. Across these tests 0 means done, 2 a refused command line or limits
// file, 3 data that lacks what was asked for, and 4 a limit that did not pass. Text tables are
// searched by row label and CSV tables by column heading, so most checks do not depend on column
// widths or positions. Expected numbers are worked out from the loads, not copied from a run.
const QString kLoads = kFixtures + QStringLiteral("/markers/known_loads.s2p");

// CSV lines of the first table in out (up to its empty line), split at commas.
QList<QStringList> csvTable(const QByteArray& out)
{
    QList<QStringList> rows;
    for (const QByteArray& line : out.split('\n')) {
        // Further tables follow after an empty line, so reading stops there. The newline at the
        // end of the output also leaves an empty last piece, which would otherwise become a row
        // with one empty cell.
        if (line.isEmpty())
            break;
        // Empty cells are kept, so a cell has the same index as its heading.
        rows.append(QString::fromUtf8(line).split(','));
    }
    return rows;
}

// The text line of a table that starts with label.
QString textRow(const QByteArray& out, const QString& label)
{
    // The space after the label keeps M1 from matching M10. simplified() then shrinks the padding
    // between columns to single spaces, so the expected rows need not follow the column widths.
    for (const QString& line : QString::fromUtf8(out).split('\n'))
        if (line.startsWith(label + ' '))
            return line.simplified();
    // A missing row comes back as an empty string, which fails the caller's comparison instead of
    // stopping the program.
    return {};
}

}   // namespace

// Keeps no members: each slot makes its own runs, and a temporary directory where it needs files,
// so slots can run alone or in any order.
class TestCliMarkers : public QObject {
    Q_OBJECT
private slots:
    void helpNamesTheOptions();
    void knownLoadsAsText();
    void knownLoadsAsCsv();
    void limits_data();
    void limits();
    void limitsFile_data();
    void limitsFile();
    void limitsFileRefused_data();
    void limitsFileRefused();
    void fetchChecksALimitsFile();
    void usageErrors_data();
    void usageErrors();
    void fetchPrintsReadoutsInsteadOfTouchstone();
    void fetchWritesFileAndPrintsReadouts();
    void delayTakenOutOfTheReadouts();
    void filterOfAFile();
    void resonancesOfTheSimulatedAnalyser();
    void matchingNetworks_data();
    void matchingNetworks();
};

void TestCliMarkers::helpNamesTheOptions()
{
    // Both commands take the readout options, so both help texts are held to one list. It includes
    // sample values such as 433.92M, which keeps the examples in the help as well as the option
    // names.
    for (const char* command : {"fetch", "convert"}) {
        const CliRun r = cli({command, "--help"});
        QCOMPARE(r.status, 0);
        for (const char* option : {"--marker", "--search", "--csv", "--limit", "433.92M", "4 a limit failed",
                                   "--limits FILE", "s21>-3..-10@100-200"})
            QVERIFY2(r.out.contains(option), option);
    }
}

void TestCliMarkers::knownLoadsAsText()
{
    // the frequency in MHz or with any unit letter lands on the same kind of point
    const CliRun r = cli({"convert", kLoads, "--marker", "144", "--marker", "145M", "--marker", "146000k", "--marker",
                          "0.147G", "--search"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err);
    // 50 ohms: a perfect match reads VSWR 1 and an infinite return loss, never a huge number
    QCOMPARE(textRow(r.out, "M1"),
             QStringLiteral("M1 144.000000 -∞ 0.0000 0.00 ∞ 1.000 50.00 0.00 50.00 — 50.00 — 0.00 -6.02 0.00 0.000 s"));
    // 100 ohms: |G| = 1/3, VSWR 2, return loss 9.54 dB
    QCOMPARE(textRow(r.out, "M2"),
             QStringLiteral(
                 "M2 145.000000 -9.54 0.3333 0.00 9.54 2.000 100.00 0.00 100.00 — 100.00 — 0.00 -6.02 0.00 0.000 s"));
    // 75 ohms: G = 25/125 = 0.2, so VSWR is 1.2/0.8 = 1.5.
    QVERIFY(textRow(r.out, "M3").contains(" 1.500 75.00 "));
    // 25 ohms: G = -25/75 = -1/3, as large as at 100 ohms. Return loss and VSWR are therefore the
    // same as for M2, and only the angle of 180 degrees and the resistance tell the two apart.
    QVERIFY(textRow(r.out, "M4").contains(" 180.00 9.54 2.000 25.00 "));
    QVERIFY(textRow(r.out, "min VSWR").startsWith("min VSWR 144.000000 1.000"));
    // the tables are apart, each with its heading
    QVERIFY(r.out.contains("\n\nsearch "));
    QVERIFY(r.out.startsWith("marker "));
}

void TestCliMarkers::knownLoadsAsCsv()
{
    const CliRun r = cli({"convert", kLoads, "--csv", "--marker", "144", "--marker", "145", "--marker", "147"});
    QCOMPARE(r.status, 0);
    const QList<QStringList> rows = csvTable(r.out);
    QCOMPARE(rows.size(), 4);
    const QStringList& head = rows[0];
    // Cells are looked up by their heading's position, which holds only while every row is as long
    // as the heading.
    for (const QStringList& row : rows)
        QCOMPARE(row.size(), head.size());
    const auto cell = [&](int row, const char* column) { return rows[row].value(head.indexOf(column)); };
    const auto number = [&](int row, const char* column) {
        bool ok = false;
        const double v = cell(row, column).toDouble(&ok);
        return ok ? v : std::nan("");
    };
    QCOMPARE(cell(1, "marker"), QStringLiteral("M1"));
    QCOMPARE(cell(1, "freq_hz"), QStringLiteral("144000000"));
    QCOMPARE(cell(1, "return_loss_db"), QStringLiteral("inf"));
    QCOMPARE(number(1, "vswr"), 1.0);
    QCOMPARE(number(1, "r_ohm"), 50.0);
    QVERIFY(std::abs(number(2, "vswr") - 2.0) < 1e-6);
    QVERIFY(std::abs(number(2, "return_loss_db") - 9.5424250944) < 1e-6);
    QVERIFY(std::abs(number(3, "r_ohm") - 25.0) < 1e-5);
    // S21 is one half, and 20 log10(0.5) = -6.0206 dB, so the sum is close to zero.
    QVERIFY(std::abs(number(3, "s21_db") + 6.0205999133) < 1e-6);
    // no reactance: neither an inductance nor a capacitance
    QVERIFY(cell(2, "series_l_h").isEmpty() && cell(2, "series_c_f").isEmpty());
}

void TestCliMarkers::limits_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // The band takes in both of its ends: VSWR 1, 2 and 1.5 at 144, 145 and 146 MHz make the 3
    // values, and only the 2 is above 1.8.
    QTest::newRow("vswr fails at 100 ohms")
        << "vswr<1.8@144-146" << 4
        << "FAIL: VSWR < 1.8 at 144-146 MHz; worst VSWR 2.000 at 145.000000 MHz; 1 of 3 values outside";
    // Capitals and spaces are accepted in the limit, and the report restates it in its own form.
    QTest::newRow("vswr passes") << "VSWR < 2.01 @ 144-147" << 0
                                 << "PASS: VSWR < 2.01 at 144-147 MHz; worst VSWR 2.000";
    QTest::newRow("vswr, or equal") << "vswr<=2.01@144-147" << 0
                                    << "PASS: VSWR <= 2.01 at 144-147 MHz; worst VSWR 2.000";
    // Only the 145 MHz point lies in this band, and its 9.54 dB is short of 20.
    QTest::newRow("return loss, or equal") << "rl>=20@144.5-145.5" << 4 << "FAIL: RL >= 20 dB at 144.5-145.5 MHz";
    // For a lower bound the worst value is the smallest: of infinity, 9.54, 13.98 and 9.54 dB it
    // is 9.54, just above 9.5.
    QTest::newRow("return loss passes") << "rl>9.5@144-147" << 0 << "PASS: RL > 9.5 dB";
    QTest::newRow("return loss fails") << "rl>20@144.5-145.5" << 4 << "worst RL 9.54 dB at 145.000000 MHz";
    QTest::newRow("s21 above") << "s21>-7@144-147" << 0 << "PASS: S21 > -7 dB";
    QTest::newRow("s21 below") << "s21<-10@144M-147M" << 4 << "FAIL: S21 < -10 dB";
    // a band the sweep does not cover cannot pass
    QTest::newRow("band not covered") << "vswr<2@100-200" << 4 << "ERROR: VSWR < 2 at 100-200 MHz";
}

void TestCliMarkers::limits()
{
    QFETCH(QString, limit);
    QFETCH(int, status);
    QFETCH(QString, says);
    // A limit counts as output of its own, so convert needs no OUT here, unlike the bare "convert
    // IN" that usageErrors expects to be refused.
    const CliRun r = cli({"convert", kLoads, "--limit", limit});
    QCOMPARE(r.status, status);
    QVERIFY2(r.out.contains(says.toUtf8()), r.out);
    // several limits: the run fails when any does
    const CliRun both = cli({"convert", kLoads, "--limit", "rl>9.5@144-147", "--limit", limit});
    // The added limit passes by itself, so the status of the pair must be that of the row's own
    // limit.
    QCOMPARE(both.status, status);
    // One line for each limit and no heading.
    QCOMPARE(both.out.count('\n'), 2);
}

void TestCliMarkers::limitsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");   // the reports, each line starting so
    // known_loads: VSWR 1, 2, 1.5 and 2 at 144 to 147 MHz; S21 -6.02 dB with no phase anywhere
    QTest::newRow("all pass, comments and blank lines")
        << QByteArray("# the antenna\nvswr<2.01@144-147   # whole band\n\n  s21>-7@144-147\ngd<1@144-147\n") << 0
        << QStringList{"PASS: VSWR < 2.01 at 144-147 MHz; worst VSWR 2.000", "PASS: S21 > -7 dB at 144-147 MHz",
                       "PASS: GD < 1 ns at 144-147 MHz; worst GD 0.000 ns"};
    // The limit rises in a straight line from 1.5 at 144 MHz to 2.5 at 147, which gives 1.5,
    // 1.833, 2.167 and 2.5 against a VSWR of 1, 2, 1.5 and 2. The load at 147 MHz reads the same 2
    // as the one at 145 but has 0.5 to spare, so just one value is outside.
    QTest::newRow("sloped fails where it is tightest")
        << QByteArray("vswr<1.5..2.5@144-147") << 4
        << QStringList{
               "FAIL: VSWR < 1.5..2.5 at 144-147 MHz; worst VSWR 2.000 at 145.000000 MHz (limit 1.833 "
               "there); 1 of 4 values outside"};
    // The -9.54 dB at 145 MHz lies between the two limits, so it passes the first and fails the
    // second. The lines end in CR LF, and the CR must not be read as part of the limit.
    QTest::newRow("s11 dB, one passes and one fails")
        << QByteArray("s11<-9@144-147\r\ns11<-10@144-146\r\n") << 4
        << QStringList{"PASS: S11 < -9 dB at 144-147 MHz",
                       "FAIL: S11 < -10 dB at 144-146 MHz; worst S11 -9.54 dB at "
                       "145.000000 MHz; 1 of 3 values outside"};
    // The three bytes of the mark come before the first quantity and must not become part of its
    // name. In the literal, the escape \xBF ends only because v is no hex digit; a limit starting
    // with a letter from a to f would be drawn into it.
    QTest::newRow("saved by a PC editor with a byte order mark")
        << QByteArray("\xEF\xBB\xBFvswr<2.01@144-147\r\n") << 0
        << QStringList{"PASS: VSWR < 2.01 at 144-147 MHz; worst VSWR 2.000"};
    // The band begins inside the sweep but ends 3 MHz beyond it. Partial cover is an error with
    // the status of a failure, not a verdict on the points that happen to be there.
    QTest::newRow("band not covered") << QByteArray("rl>9@144-150\n") << 4
                                      << QStringList{"ERROR: RL > 9 dB at 144-150 MHz: the sweep covers 144-147 MHz"};
}

void TestCliMarkers::limitsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.limits"));
    QVERIFY(writeAll(path, file));
    const CliRun r = cli({"convert", kLoads, "--limits", path});
    QCOMPARE(r.status, status);
    // A limit that fails is a result, not an error of the run: its report goes to out, and err
    // stays empty even at status 4.
    QVERIFY2(r.err.isEmpty(), r.err);
    const QStringList got = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // Must come before the loop, which uses one index for both lists; a failed QCOMPARE returns
    // from the test.
    QCOMPARE(got.size(), lines.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i].startsWith(lines[i]), qPrintable(got[i]));
    // with --limit, in the order given; a failed --limit fails the run whatever the file says
    const CliRun both = cli(
        {"convert", kLoads, "--limit", "vswr<1.1@144-147", "--limits", path, "--limit", "rl>9.5@144-147"});
    // vswr<1.1 fails on three of the four loads, so the status is 4 even in the rows whose file
    // passes by itself.
    QCOMPARE(both.status, 4);
    const QStringList all = QString::fromUtf8(both.out).split('\n', Qt::SkipEmptyParts);
    // The file's reports plus one for each --limit. The first and last lines then show that the
    // file's reports stand between the two.
    QCOMPARE(all.size(), lines.size() + 2);
    QVERIFY(all.first().startsWith("FAIL: VSWR < 1.1 at 144-147 MHz"));
    QVERIFY(all.last().startsWith("PASS: RL > 9.5 dB at 144-147 MHz"));
}

void TestCliMarkers::limitsFileRefused_data()
{
    QTest::addColumn<QByteArray>("file");   // empty: no such file
    QTest::addColumn<QString>("says");
    QTest::newRow("bad line names its number") << QByteArray("vswr<2@144-147\n\n# next\nswr<2@1-2\n")
                                               << "set.limits: line 4: limit \"swr<2@1-2\" names no quantity";
    QTest::newRow("bad slope") << QByteArray("s21>-3..@100-200\n")
                               << "line 1: limit \"s21>-3..@100-200\": \"\" is not a number";
    // A file without limits is refused, because a run that checked nothing would otherwise look
    // like one that passed.
    QTest::newRow("comments only") << QByteArray("# nothing yet\n\n") << "set.limits: the file holds no limit";
    QTest::newRow("no such file") << QByteArray() << "--limits ";
}

void TestCliMarkers::limitsFileRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.limits"));
    if (!file.isEmpty())
        QVERIFY(writeAll(path, file));
    // nothing of the file is checked, nothing is written
    const QString out = dir.filePath(QStringLiteral("out.s2p"));
    // The --limit before the file would pass by itself, since the worst VSWR is 2, and OUT could
    // be written. With no report and no output file, the run shows that the limits file is read
    // before either is acted on.
    const CliRun r = cli({"convert", kLoads, out, "--limit", "vswr<3@144-147", "--limits", path});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err);
    QVERIFY2(r.err.contains(path.toUtf8()), r.err);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(out));
}

void TestCliMarkers::fetchChecksALimitsFile()
{
    // the simulated analyser's network resonates near 300 MHz
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("antenna.limits"));
    // The narrow band around the resonance passes and the wide one cannot, so one run shows both
    // verdicts from a single file, and the status of 4 comes from the second line.
    QVERIFY(writeAll(path, "vswr<2@295-305 # the dip\nvswr<1.1@100-900\n"));
    const CliRun r = cli({"fetch", "--sim", "--limits", path});
    QCOMPARE(r.status, 4);
    QVERIFY2(r.out.startsWith("PASS: VSWR < 2 at 295-305 MHz"), r.out);
    QVERIFY(r.out.contains("\nFAIL: VSWR < 1.1 at 100-900 MHz"));
    // "# Hz" starts the option line of Touchstone data, which fetch must not print along with the
    // reports.
    QVERIFY(!r.out.contains("# Hz"));
}

void TestCliMarkers::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("marker no value") << QStringList{"convert", kLoads, "--marker"} << "--marker needs a value";
    QTest::newRow("marker word") << QStringList{"convert", kLoads, "--marker", "abc"} << "--marker abc";
    QTest::newRow("marker unit") << QStringList{"convert", kLoads, "--marker", "145X"} << "--marker 145X";
    // 0 reads well as a number, so this row tests the range check and not the parsing.
    QTest::newRow("marker zero") << QStringList{"convert", kLoads, "--marker", "0"} << "above zero";
    QTest::newRow("limit") << QStringList{"convert", kLoads, "--limit", "vswr=2@144-146"} << "--limit vswr=2@144-146";
    // --csv shapes the tables, and limit reports are plain text lines, so with nothing but a limit
    // it has nothing to act on.
    QTest::newRow("csv alone") << QStringList{"convert", kLoads, "--csv", "--limit", "vswr<2@144-146"} << "--csv";
    QTest::newRow("with --to") << QStringList{"convert", "--to", "/tmp", kLoads, "--search"} << "not with --to";
    QTest::newRow("convert without out") << QStringList{"convert", kLoads} << "convert needs IN and OUT";
    QTest::newRow("fetch marker") << QStringList{"fetch", "--sim", "--marker", "1.2.3"} << "--marker 1.2.3";
    // --delay takes a bare number in picoseconds, as in the 1000 for 1 ns of
    // delayTakenOutOfTheReadouts, so a unit is refused.
    QTest::newRow("delay word") << QStringList{"convert", kLoads, "--marker", "145", "--delay", "1ns"} << "--delay 1ns";
    // VSWR is never below 1, so no dip could reach a threshold of 0.5.
    QTest::newRow("resonances threshold") << QStringList{"convert", kLoads, "--resonances", "0.5"} << "above 1";
    QTest::newRow("match no value") << QStringList{"convert", kLoads, "--match"} << "--match needs a value";
    QTest::newRow("match word") << QStringList{"convert", kLoads, "--match", "abc"} << "--match abc";
    QTest::newRow("delay alone") << QStringList{"convert", kLoads, "--delay", "100"} << "--delay acts on the readouts";
}

void TestCliMarkers::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const CliRun r = cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(says.toUtf8()), r.err);
    // A refused command line prints nothing to out, so a script reading the output never gets part
    // of a result.
    QVERIFY(r.out.isEmpty());
}

void TestCliMarkers::fetchPrintsReadoutsInsteadOfTouchstone()
{
    // the simulated analyser's network resonates near 300 MHz
    const CliRun r = cli({"fetch", "--sim", "--marker", "300", "--search", "--csv", "--limit", "vswr<2@295-305",
                          "--limit", "vswr<1.1@100-900"});
    QCOMPARE(r.status, 4);
    QVERIFY(!r.out.contains("# Hz") && !r.out.contains("! "));
    const QList<QByteArray> blocks = r.out.split('\n');
    QVERIFY(r.out.startsWith("marker,freq_hz,"));
    // One empty line parts the tables even in CSV, which is where csvTable stops.
    QVERIFY(r.out.contains("\n\nsearch,freq_hz,value,unit\nmin VSWR,"));
    // The reports keep their text form under --csv.
    QVERIFY(r.out.contains("PASS: VSWR < 2 at 295-305 MHz"));
    QVERIFY(r.out.contains("FAIL: VSWR < 1.1 at 100-900 MHz"));
    // Stays 0 if no line starts with "min VSWR,", and 0 is outside the range checked below, so a
    // missing row fails too.
    double minHz = 0.0;
    for (const QByteArray& line : blocks)
        if (line.startsWith("min VSWR,"))
            minHz = line.split(',').value(1).toDouble();
    QVERIFY2(minHz > 290e6 && minHz < 310e6, QByteArray::number(minHz));
}

void TestCliMarkers::fetchWritesFileAndPrintsReadouts()
{
    QTemporaryDir dir;
    // {n} becomes the number of the cycle, counted from 1, so the second sweep does not overwrite
    // the first.
    const QString file = dir.filePath("cycle{n}.csv");
    const CliRun r = cli({"fetch", "--sim", "--count", "2", "-o", file, "--marker", "7100k"});
    QCOMPARE(r.status, 0);
    QVERIFY(QFile::exists(dir.filePath("cycle1.csv")) && QFile::exists(dir.filePath("cycle2.csv")));
    // one table a cycle, each marker on the sweep point nearest 7.1 MHz
    QCOMPARE(r.out.count("\nM1 "), 2);
    // the same marker read from the written file gives the same row
    const CliRun again = cli({"convert", dir.filePath("cycle2.csv"), "--marker", "7.1"});
    QCOMPARE(again.status, 0);
    // The text is cut at the newline that ends the heading, so only the marker row is compared. It
    // has to match the end of the first output because cycle 2 is printed last.
    QVERIFY(r.out.endsWith(again.out.mid(again.out.indexOf('\n'))));
}

void TestCliMarkers::delayTakenOutOfTheReadouts()
{
    // a 100 ohm load behind 1 ns of line, one way: S11 turned by 2 ns, S21 by 1 ns
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line.s2p"));
    QByteArray text = "# MHz S RI R 50\n";
    for (int mhz = 140; mhz <= 150; ++mhz) {
        // The phase of a 1 ns delay, -2 pi f t. At 145 MHz that is 0.145 of a turn, or -52.2
        // degrees for S21 and, there and back, -104.4 degrees for S11.
        const double turn = -2.0 * M_PI * mhz * 1e6 * 1e-9;
        const std::complex<double> s11 = std::polar(1.0 / 3.0, 2.0 * turn), s21 = std::polar(1.0, turn);
        // 17 significant digits bring a double back exactly, so rounding in the text takes nothing
        // from the tolerances below. The four zeros that end the line are S12 and S22.
        text += QByteArray::number(mhz) + ' ' + QByteArray::number(s11.real(), 'g', 17) + ' '
                + QByteArray::number(s11.imag(), 'g', 17) + ' ' + QByteArray::number(s21.real(), 'g', 17) + ' '
                + QByteArray::number(s21.imag(), 'g', 17) + " 0 0 0 0\n";
    }
    QVERIFY(writeAll(file, text));
    const CliRun plain = cli({"convert", file, "--csv", "--marker", "145"});
    const CliRun taken = cli({"convert", file, "--csv", "--marker", "145", "--delay", "1000"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(taken.status, 0);
    const auto value = [](const CliRun& r, const char* column) {
        const QList<QStringList> rows = csvTable(r.out);
        return rows.value(1).value(rows.value(0).indexOf(column)).toDouble();
    };
    // Shows that the line really hides the load: S11 of 1/3 at -104.4 degrees reads as about 34.8
    // ohms. Without this, the check for 100 ohms could pass with --delay doing nothing.
    QVERIFY(std::fabs(value(plain, "r_ohm") - 100.0) > 1.0);
    QVERIFY2(std::fabs(value(taken, "r_ohm") - 100.0) < 1e-4, taken.out);
    QVERIFY(std::fabs(value(taken, "x_ohm")) < 1e-4);
    QVERIFY(std::fabs(value(taken, "s21_deg")) < 1e-4);
    // the group delay of what remains: none
    QVERIFY(std::fabs(value(taken, "group_delay_s")) < 1e-13);
}

// A fifth-order Butterworth low-pass, |H|^2 = 1 / (1 + (f / 100 MHz)^10), from 1 to
// 300 MHz as Touchstone: its -3 dB edge at 100 (10^0.3 - 1)^0.1 MHz, its -60 dB edge
// beyond the sweep.
void TestCliMarkers::filterOfAFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("lowpass.s2p");
    {
        // The enclosing block ends the life of the stream, which flushes and closes the file
        // before the command reads it.
        std::ofstream out(file.toStdString());
        out << "# Hz S RI R 50\n";
        for (int i = 0; i < 1001; ++i) {
            // 1001 points 299 kHz apart, with both ends included.
            const double f = 1e6 + 299e6 * i / 1000;
            out << QString::number(f, 'f', 0).toStdString() << " 0 0 "
                << QString::number(std::sqrt(1.0 / (1.0 + std::pow(f / 100e6, 10))), 'g', 12).toStdString()
                << " 0 0 0 0 0\n";
        }
    }
    const CliRun r = cli({"convert", file, "--filter"});
    QCOMPARE(r.status, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("type lp"));
    QCOMPARE(lines.value(1), QStringLiteral("insertion_loss 0.000 dB"));
    // Splits the line into name, value and unit. An unknown name gives an empty list, on which
    // value() returns empty strings, so the comparisons fail without an index out of range.
    const auto figure = [&lines](const QString& name) {
        for (const QString& line : lines)
            if (line.startsWith(name + ' '))
                return line.split(' ');
        return QStringList();
    };
    const QStringList edge = figure("edge_3db");
    QCOMPARE(edge.value(2), QStringLiteral("MHz"));
    // 3 dB is a power ratio of 10^0.3 = 1.9953 and not 2, which puts the edge at about 99.95 MHz
    // instead of 100. The tolerance is 1 kHz and the nearest sweep point is some 16 kHz away, so
    // the edge has to be interpolated between points.
    QVERIFY2(std::fabs(edge.value(1).toDouble() - 100.0 * std::pow(std::pow(10.0, 0.3) - 1.0, 0.1)) < 1e-3,
             qPrintable(edge.join(' ')));
    // 60 dB down needs (f / 100 MHz)^10 near 10^6, so f is about 398 MHz, and the sweep ends at
    // 300.
    QCOMPARE(figure("edge_60db").join(' '), QStringLiteral("edge_60db outside MHz"));
    // The ratio needs the 60 dB edge, so it is outside as well and has no number.
    QCOMPARE(figure("shape_factor_60_6").join(' '), QStringLiteral("shape_factor_60_6 outside"));
    // At most a name, a value and a unit, so a script can split each line at its spaces.
    for (const QString& line : lines)
        QVERIFY2(line.split(' ').size() <= 3, qPrintable(line));
    // told the kind: read as a band-pass whose lower side the sweep does not reach
    const CliRun chosen = cli({"convert", file, "--filter", "bp", "--csv"});
    QCOMPARE(chosen.status, 0);
    // The type has no unit, but its comma stays, so every line has three cells.
    QVERIFY2(chosen.out.startsWith("name,value,unit\ntype,bp,\ninsertion_loss,0,dB\n"), chosen.out);
    QVERIFY2(chosen.out.contains("\nlower_3db,outside,Hz\n") && chosen.out.contains("\nupper_3db,99"), chosen.out);
    // no S21 to analyse: said, and nothing printed
    const QString onePort = dir.filePath("lowpass.s1p");
    // The .s1p ending makes the same data a one-port file, which leaves S21 behind.
    QCOMPARE(cli({"convert", file, onePort}).status, 0);
    const CliRun none = cli({"convert", onePort, "--filter"});
    // 3 and not 2: the command line is in order, but the data cannot answer it.
    QCOMPARE(none.status, 3);
    QVERIFY2(none.err.contains("no S21"), none.err);
    QVERIFY(none.out.isEmpty());
    const CliRun help = cli({"convert", "--help"});
    QVERIFY(help.out.contains("--filter [lp|hp|bp|bs]") && help.out.contains("--resonances [VSWR]"));
}

// The simulated analyser's network resonates once, near 300 MHz.
void TestCliMarkers::resonancesOfTheSimulatedAnalyser()
{
    const CliRun r = cli({"fetch", "--sim", "--resonances", "--csv"});
    QCOMPARE(r.status, 0);
    const QList<QStringList> rows = csvTable(r.out);
    // The heading and a single resonance.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].join(','), QStringLiteral("resonance,freq_hz,vswr,r_ohm,x_ohm,bw_vswr2_hz,bw_vswr3_hz"));
    QCOMPARE(rows[1].value(0), QStringLiteral("R1"));
    const double hz = rows[1].value(1).toDouble();
    QVERIFY2(hz > 290e6 && hz < 310e6, qPrintable(rows[1].join(',')));
    // The band where VSWR stays under 2 lies inside the one where it stays under 3, so it must be
    // the narrower.
    QVERIFY(rows[1].value(5).toDouble() < rows[1].value(6).toDouble());
    // below a threshold no dip reaches: the heading alone
    const CliRun strict = cli({"fetch", "--sim", "--resonances", "1.01"});
    // Finding no resonance is a valid answer, not a failure.
    QCOMPARE(strict.status, 0);
    QCOMPARE(QString::fromUtf8(strict.out).split('\n', Qt::SkipEmptyParts).size(), 1);
}

void TestCliMarkers::matchingNetworks_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QStringList>("lines");
    // 100 ohm at 145 MHz (w = 2 pi 145e6): Xs = +-50 sqrt(100/50 - 1) = +-50, B = +-50/(50 * 100) = +-0.01,
    // C = 0.01/w = 10.98 pF, L = 50/w = 54.88 nH; L = 1/(0.01 w) = 109.8 nH, C = 1/(50 w) = 21.95 pF
    QTest::newRow("100 ohm") << "145"
                             << QStringList{"match at 145.000000 MHz: 100.00 + j0.00 Ω to 50 Ω",
                                            "1. shunt C 11.0 pF at the load, then series L 54.9 nH",
                                            "2. shunt L 110 nH at the load, then series C 22.0 pF"};
    // 25 ohm at 147 MHz: X' = +-sqrt(25 * 25) = +-25, B = +-25/(25 * 50) = +-0.02,
    // L = 25/w = 27.07 nH, C = 0.02/w = 21.65 pF; C = 1/(25 w) = 43.31 pF, L = 1/(0.02 w) = 54.13 nH
    QTest::newRow("25 ohm") << "147M"
                            << QStringList{"match at 147.000000 MHz: 25.00 + j0.00 Ω to 50 Ω",
                                           "1. series L 27.1 nH at the load, then shunt C 21.7 pF",
                                           "2. series C 43.3 pF at the load, then shunt L 54.1 nH"};
    // The file has no point at 144.1 MHz. The nearest, 144 MHz, is used, and the heading names
    // that frequency and not the one asked for.
    QTest::newRow("50 ohm") << "144.1"
                            << QStringList{"match at 144.000000 MHz: 50.00 + j0.00 Ω to 50 Ω",
                                           "already matched: no network needed"};
}

void TestCliMarkers::matchingNetworks()
{
    QFETCH(QString, at);
    QFETCH(QStringList, lines);
    const CliRun r = cli({"convert", kLoads, "--match", at});
    QCOMPARE(r.status, 0);
    // The whole output is compared, so a further network or a change in their order fails too.
    QCOMPARE(QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts), lines);
    for (const char* command : {"fetch", "convert"})
        QVERIFY(cli({command, "--help"}).out.contains("--match F lists every L-network"));
}

QTEST_GUILESS_MAIN(TestCliMarkers)
#include "test_cli_markers.moc"
