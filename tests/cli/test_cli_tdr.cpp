// velquor-cli tdr on lines known in closed form (tests/fixtures/tdr) and on
// the simulated analyser's cables: the reflections a script reads, the
// impedance rows, and what it refuses.
#include "tests/cli/clirun.h"

#include <QImage>
#include <QtTest>
#include <QTemporaryDir>

namespace {

QString tdrFixture(const char* name)
{
    return kFixtures + QStringLiteral("/tdr/") + QLatin1String(name);
}

// The output ends in a newline, so split() gives one empty element after it; dropping it makes
// size() the number of printed lines. Only one is dropped, so a blank line before the end would
// still count. Empty output gives an empty list.
QList<QByteArray> lines(const QByteArray& out)
{
    QList<QByteArray> all = out.split('\n');
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

}   // namespace

// Each test runs the command line through cli() and judges exit status, standard output and
// standard error apart. A slot ending in _data fills the rows for the slot of the same name, which
// runs once per row. Tests on the simulated analyser first make a sweep file with measured() and
// then read it with tdr.
class TestCliTdr : public QObject {
    Q_OBJECT
private slots:
    void helpNamesTheCommandAndOptions();
    void peaksOfAnOpenLine_data();
    void peaksOfAnOpenLine();
    void stepRowsReadTheSectionImpedance();
    void dataFileAsInput();
    void offGridSweepIsToldHowToSetTheRange();
    void refused_data();
    void refused();
    void unevenSweepRefused();
    void gateLeavesTheFarEnd_data();
    void gateLeavesTheFarEnd();
    void convertWritesTheGatedSweep();
    void simulatedOpenLine_data();
    void simulatedOpenLine();
    void measuresOnTheAnalyserAsFetchDoes();
    void renderDrawsTheTimeDomainView();
    void simulatedStepLevels_data();
    void simulatedStepLevels();
    void simulatedCableRefused_data();
    void simulatedCableRefused();

private:
    // The simulated analyser with the cable connected, swept from start to
    // 1001 MHz (the classic model's 101-point segments joined) into a file;
    // empty, with the reason in `failure`, when fetch failed.
    QString measured(const QString& cable, const QString& startMhz = "1", int points = 1001);
    // Shared by the tests of this object, so the sweeps of several rows lie side by side in it
    // until the object is destroyed.
    QTemporaryDir m_dir;
    // Counts up for each call of measured() and is not reset, which keeps one row's sweep from
    // overwriting another's.
    int m_files = 0;
    // Standard error of the latest fetch, set on success as well, so it explains a failure only
    // when measured() has just returned an empty path.
    QByteArray m_failure;
};

void TestCliTdr::helpNamesTheCommandAndOptions()
{
    QVERIFY(cli({"--help"}).out.contains("tdr FILE"));
    const CliRun r = cli({"tdr", "--help"});
    QCOMPARE(r.status, 0);
    // The word itself is the failure message, so a failing run names the one missing from the
    // help.
    for (const char* option : {"--mode", "lowpass-step", "--window", "kaiser:BETA", "--vf", "--peaks", "--min-rho",
                               "--csv", "distance_m,rho", "stop / points", "--gate A:B[:WINDOW]", "alias-free range"})
        QVERIFY2(r.out.contains(option), option);
}

// The head column is compared as the start of the first output line, metres with the distance of
// the single peak. An open reflects everything, so rho is 1 in each row and needs no column. At vf
// 0.825 the 10 m read at 0.66 become 10 * 0.825 / 0.66 = 12.5 m.
void TestCliTdr::peaksOfAnOpenLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<double>("metres");
    QTest::newRow("defaults") << QStringList{} << QByteArray("# lowpass-impulse, window kaiser:6, vf 0.66,") << 10.0;
    QTest::newRow("band-pass, hann") << QStringList{"--mode", "bandpass", "--window", "hann"}
                                     << QByteArray("# bandpass, window hann, vf 0.66,") << 10.0;
    // the same time read on a faster line is a longer one
    QTest::newRow("vf 0.825, kaiser 13") << QStringList{"--vf", "0.825", "--window", "kaiser:13"}
                                         << QByteArray("# lowpass-impulse, window kaiser:13, vf 0.825,") << 12.5;
    // peaks are the impulse's even when the step is asked for
    QTest::newRow("step") << QStringList{"--mode", "lowpass-step"} << QByteArray("# lowpass-step,") << 10.0;
}

void TestCliTdr::peaksOfAnOpenLine()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, head);
    QFETCH(double, metres);
    // The row's options follow --peaks, and an empty list leaves the command on its defaults.
    const CliRun r = cli(QStringList{"tdr", tdrFixture("open_10m.s1p"), "--peaks"} + options);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QList<QByteArray> out = lines(r.out);
    // One heading line and one peak: window side lobes listed as peaks would fail here.
    QCOMPARE(out.size(), 2);
    QVERIFY2(out[0].startsWith(head), out[0].constData());
    const QList<QByteArray> peak = out[1].split(' ');
    QCOMPARE(peak.size(), 2);
    QVERIFY2(std::abs(peak[0].toDouble() - metres) < 0.1, out[1].constData());
    QVERIFY2(std::abs(peak[1].toDouble() - 1.0) < 0.02, out[1].constData());
}

// Reads the impedance along a 75 ohm section between 50 ohm parts, first row by row from the step
// response, then as peaks of the impulse response. In a 50 ohm system 75 ohm gives rho = 25 / 125
// = 0.2.
void TestCliTdr::stepRowsReadTheSectionImpedance()
{
    const CliRun r = cli({"tdr", tdrFixture("section_75ohm.s1p"), "--mode", "lowpass-step", "--csv"});
    QCOMPARE(r.status, 0);
    const QList<QByteArray> out = lines(r.out);
    QCOMPARE(out.value(0), QByteArray("distance_m,rho,ohm"));
    int inSection = 0;
    // Lies below the first distance, so a first row at 0 m passes the check that distances
    // strictly rise.
    double previous = -1.0;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QList<QByteArray> cells = out[i].split(',');
        QCOMPARE(cells.size(), 3);
        const double m = cells[0].toDouble();
        QVERIFY(m > previous);
        previous = m;
        const double ohm = cells[2].toDouble();
        // The section runs from 2 to 5 m. The half metre on either side of each end is left
        // unchecked, because the windowed step needs some length to pass from one level to the
        // other. From 10 m on nothing is checked but the order of the rows.
        if (m > 2.5 && m < 4.5) {
            ++inSection;
            QVERIFY2(std::abs(ohm - 75.0) < 1.0, out[i].constData());
        } else if (m < 1.5 || (m > 5.5 && m < 10.0)) {
            QVERIFY2(std::abs(ohm - 50.0) < 1.0, out[i].constData());
        }
    }
    // Without this count the test would pass on output with no row inside the section.
    QVERIFY(inSection > 10);
    // with --peaks: the section's two ends, the far one weaker by what the near one passed
    const CliRun p = cli({"tdr", tdrFixture("section_75ohm.s1p"), "--peaks", "--csv"});
    const QList<QByteArray> peaks = lines(p.out);
    // A heading and two peaks. The next echo inside the section has only 0.2^3 * 0.96 = 0.0077 and
    // must not be listed.
    QCOMPARE(peaks.size(), 3);
    QCOMPARE(peaks[0], QByteArray("distance_m,rho"));
    // The far end is reached through the near end twice, which leaves 1 - 0.2^2 = 0.96 of it: 0.2
    // * 0.96 = 0.192. Going from 75 back to 50 ohm reflects with a negative sign, yet the value
    // wanted is positive, so peaks are given as magnitudes.
    const struct {
        double metres, rho;
    } want[] = {{2.0, 0.2}, {5.0, 0.2 * (1.0 - 0.2 * 0.2)}};
    for (int i = 0; i < 2; ++i) {
        const QList<QByteArray> cells = peaks[i + 1].split(',');
        QVERIFY2(std::abs(cells.value(0).toDouble() - want[i].metres) < 0.1, peaks[i + 1].constData());
        // The tolerance has to stay below 0.008, the gap between 0.2 and 0.192, or the loss at the
        // near end would go untested.
        QVERIFY2(std::abs(cells.value(1).toDouble() - want[i].rho) < 0.002, peaks[i + 1].constData());
    }
}

// Sends a short through convert into a CSV file and has tdr read that, so the distance must
// survive the change of format.
void TestCliTdr::dataFileAsInput()
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("short.csv");
    QCOMPARE(cli({"convert", tdrFixture("short_5m.s1p"), csv}).status, 0);
    // A short reflects with rho -1, so passing a threshold of 0.5 also shows that the limit
    // applies to the magnitude.
    const CliRun r = cli({"tdr", csv, "--peaks", "--min-rho", "0.5"});
    QCOMPARE(r.status, 0);
    const QList<QByteArray> out = lines(r.out);
    QCOMPARE(out.size(), 2);
    QVERIFY2(std::abs(out[1].split(' ')[0].toDouble() - 5.0) < 0.1, out[1].constData());
}

void TestCliTdr::offGridSweepIsToldHowToSetTheRange()
{
    const CliRun r = cli({"tdr", tdrFixture("section_75ohm_offgrid.s1p"), "--peaks"});
    // The advice goes to standard error and the status stays 0. The rows are still printed: a
    // heading and the section's two ends.
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains("starts at 2.500000 MHz") && r.err.contains("2.990033 MHz"), r.err.constData());
    QCOMPARE(lines(r.out).size(), 3);
    // band-pass takes any grid as it is
    QVERIFY(cli({"tdr", tdrFixture("section_75ohm_offgrid.s1p"), "--mode", "bandpass"}).err.isEmpty());
}

// The status tells a script what went wrong: 2 for a command line that cannot be carried out, 3
// for a file that cannot be used, 1 for an analyser that cannot be reached. The message column
// holds only a fragment of the text.
void TestCliTdr::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString open = tdrFixture("open_10m.s1p");
    QTest::newRow("no file") << QStringList{"tdr"} << 2 << "tdr needs a FILE";
    QTest::newRow("two files") << QStringList{"tdr", open, open} << 2 << "one more";
    QTest::newRow("mode") << QStringList{"tdr", open, "--mode", "lowpass"} << 2 << "--mode lowpass is not a mode";
    QTest::newRow("window") << QStringList{"tdr", open, "--window", "kaiser:-2"} << 2 << "--window kaiser:-2 is not";
    QTest::newRow("vf 0") << QStringList{"tdr", open, "--vf", "0"} << 2 << "--vf 0 is not a velocity factor";
    QTest::newRow("vf above 1") << QStringList{"tdr", open, "--vf", "1.5"} << 2 << "at most 1";
    QTest::newRow("min-rho alone") << QStringList{"tdr", open, "--min-rho", "0.1"} << 2 << "give --peaks too";
    QTest::newRow("min-rho above 1") << QStringList{"tdr", open, "--peaks", "--min-rho", "2"} << 2 << "from 0 to 1";
    QTest::newRow("min-rho below 0") << QStringList{"tdr", open, "--peaks", "--min-rho", "-0.1"} << 2
                                     << "--min-rho -0.1 is not";
    QTest::newRow("value missing") << QStringList{"tdr", open, "--vf"} << 2 << "--vf needs a value";
    QTest::newRow("unknown option") << QStringList{"tdr", open, "--gates", "1:2"} << 2 << "unknown option --gates";
    QTest::newRow("gate value missing") << QStringList{"tdr", open, "--gate"} << 2 << "--gate needs a value";
    QTest::newRow("gate reversed") << QStringList{"tdr", open, "--gate", "13:7"} << 2 << "--gate 13:7 is not a gate";
    QTest::newRow("gate of one end") << QStringList{"tdr", open, "--gate", "7"} << 2 << "--gate 7 is not a gate";
    // The range itself is good here; an unknown window name after it makes the whole value not a
    // gate.
    QTest::newRow("gate window") << QStringList{"tdr", open, "--gate", "7:13:blackman"} << 2 << "is not a gate";
    QTest::newRow("gate not a number") << QStringList{"tdr", open, "--gate", "7:x"} << 2 << "is not a gate";
    // 1 MHz steps wrap round at 500 ns: 49.47 m at vf 0.66, 74.95 m at 1
    QTest::newRow("gate past the range") << QStringList{"tdr", open, "--gate", "40:50"} << 2
                                         << "--gate 40:50 reaches past the alias-free range of its step of 1.000000 "
                                            "MHz: at vf 0.66 the gate must lie within -49.47 and 49.47 m";
    // Here the near end breaks the limit. Negative distances are allowed as such, but -80 lies
    // below -74.95.
    QTest::newRow("gate past the range, vf 1")
        << QStringList{"tdr", open, "--vf", "1", "--gate", "-80:10"} << 2 << "within -74.95 and 74.95 m";
    // Ends in order and within range, refused for the width of 5 cm alone.
    QTest::newRow("gate too narrow") << QStringList{"tdr", open, "--gate", "10:10.05"} << 2 << "narrower than two";
    QTest::newRow("missing file") << QStringList{"tdr", "nothere.s1p"} << 3 << "nothere.s1p";
    QTest::newRow("file and analyser") << QStringList{"tdr", open, "--sim"} << 2 << "not both";
    QTest::newRow("cable without analyser") << QStringList{"tdr", "--dut", "line:1+open"} << 2
                                            << "--dut is for an analyser: give --port N, --device PATH or --sim";
    QTest::newRow("points without value") << QStringList{"tdr", "--sim", "--points"} << 2 << "--points needs a value";
    // The point count is checked for tdr too, and is a command line error like the others, not a
    // failed measurement.
    QTest::newRow("points fetch refuses") << QStringList{"tdr", "--sim", "--points", "5"} << 2 << "--points";
    QTest::newRow("analyser gone") << QStringList{"tdr", "--device", "/nonexistent/tty", "--peaks"} << 1
                                   << "/nonexistent/tty";
}

void TestCliTdr::refused()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const CliRun r = cli(args);
    QCOMPARE(r.status, status);
    // Nothing may reach standard output on a refusal, or a script could take part of a result for
    // a whole one.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
}

// The steps are 1 MHz and then 2 MHz. The command line is in order and the file is at fault, so
// the status is 3 and the message names the file.
void TestCliTdr::unevenSweepRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("uneven.s1p");
    QVERIFY(writeAll(path, "# MHz S RI R 50\n1 0.5 0\n2 0.5 0\n4 0.5 0\n"));
    const CliRun r = cli({"tdr", path});
    QCOMPARE(r.status, 3);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("uneven.s1p") && r.err.contains("equally spaced"), r.err.constData());
}

QString TestCliTdr::measured(const QString& cable, const QString& startMhz, int points)
{
    // The counter is raised before use, so the first file is cable1.s1p.
    const QString path = m_dir.filePath(QStringLiteral("cable%1.s1p").arg(++m_files));
    const CliRun r = cli({"fetch", "--sim", "--dut", cable, "--range", startMhz, "1001", "--points",
                          QString::number(points), "-o", path});
    // Stored before the status is looked at, so that callers can print it when they get an empty
    // path.
    m_failure = r.err;
    return r.status == 0 ? path : QString();
}

// A sweep is on the grid when its frequencies are whole multiples of the step, beginning with the
// step itself. From 1 to 1001 MHz, 1001 points step by 1 MHz and start at 1. With 10001 points the
// step is 0.1 MHz, so 0.1 to 0.9 are absent; 401 points from 2.5 MHz step by 2.49625 MHz and miss
// the multiples altogether.
void TestCliTdr::simulatedOpenLine_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("onGrid");
    QTest::newRow("1001 points from 1 MHz") << "1" << 1001 << true;
    QTest::newRow("10001 points, extrapolated to DC") << "1" << 10001 << false;
    QTest::newRow("401 points from 2.5 MHz, extrapolated") << "2.5" << 401 << false;
}

void TestCliTdr::simulatedOpenLine()
{
    QFETCH(QString, start);
    QFETCH(int, points);
    QFETCH(bool, onGrid);
    const QString file = measured("line:10.00:vf=0.66+open", start, points);
    QVERIFY2(!file.isEmpty(), m_failure.constData());
    const CliRun r = cli({"tdr", file, "--peaks"});
    QCOMPARE(r.status, 0);
    // Works in both directions: a sweep on the grid must give no notice, one off it must give one.
    // The peak checked below is the same in either case.
    QVERIFY2(r.err.isEmpty() == onGrid, r.err.constData());
    const QList<QByteArray> out = lines(r.out);
    QCOMPARE(out.size(), 2);
    const QList<QByteArray> peak = out[1].split(' ');
    QVERIFY2(std::abs(peak.value(0).toDouble() - 10.0) < 0.1, out[1].constData());
    QVERIFY2(std::abs(peak.value(1).toDouble() - 1.0) < 0.02, out[1].constData());
}

// render --view tdr: the time-domain window's first picture of the sweep, as PNG and SVG.
void TestCliTdr::renderDrawsTheTimeDomainView()
{
    const QString png = m_dir.filePath("tdr.png"), svg = m_dir.filePath("tdr.svg");
    // No --size here, so the picture must have the default size of 900 by 460.
    CliRun r = cli({"render", tdrFixture("open_10m.s1p"), png, "--view", "tdr"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(QImage(png).size(), QSize(900, 460));
    r = cli({"render", tdrFixture("open_10m.s1p"), svg, "--view", "tdr", "--size", "640x300"});
    QCOMPARE(r.status, 0);
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The closing quote is left out of the pattern, so a unit may follow the number.
    QVERIFY(text.contains("width=\"640"));
    for (const char* words : {"S11 low-pass impulse, kaiser:6, vf 0.66", "distance [m]"})
        QVERIFY2(text.contains(words), words);
}

// tdr --sim is fetch's sweep and tdr of that file, to the last digit.
void TestCliTdr::measuresOnTheAnalyserAsFetchDoes()
{
    // Uses the defaults of measured(), 1 to 1001 MHz in 1001 points. The direct run below has to
    // spell out the same range and count, or the two outputs would not be comparable.
    const QString file = measured("line:10+open");
    QVERIFY2(!file.isEmpty(), m_failure.constData());
    const CliRun fromFile = cli({"tdr", file, "--peaks"});
    const CliRun measuredNow = cli(
        {"tdr", "--sim", "--dut", "line:10+open", "--range", "1", "1001", "--points", "1001", "--peaks"});
    QCOMPARE(measuredNow.status, 0);
    QVERIFY2(measuredNow.err.isEmpty(), measuredNow.err.constData());
    // Compares the whole text, heading included, not just the numbers within a tolerance.
    QCOMPARE(measuredNow.out, fromFile.out);
    QVERIFY(measuredNow.out.contains("\n10.0000 1.0000\n"));
}

// A step response settles at rho = (Z - 50) / (Z + 50) between reflections, so each row names a
// flat stretch and its level: 100 ohm gives 50 / 150 = 1/3, a short -1 and so 0 ohm. The stretches
// keep clear of the places where the level changes.
void TestCliTdr::simulatedStepLevels_data()
{
    QTest::addColumn<QString>("cable");
    QTest::addColumn<double>("from");   // metres of the flat part looked at
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("rho");
    QTest::addColumn<double>("ohm");
    const QString section = "line:2+line:3:z0=75+line:2+load";
    QTest::newRow("75 ohm section") << section << 2.5 << 4.5 << 0.2 << 75.0;
    QTest::newRow("50 ohm before it") << section << 0.2 << 1.5 << 0.0 << 50.0;
    // Past the section the far end takes 0.192 off the 0.2, leaving 0.008 or 50.8 ohm until the
    // next echo arrives at 8 m. That is within the tolerances of 0.01 and 1 ohm, with little to
    // spare.
    QTest::newRow("50 ohm after it, to port 2") << section << 5.5 << 20.0 << 0.0 << 50.0;
    QTest::newRow("short end") << "line:5+short" << 5.5 << 20.0 << -1.0 << 0.0;
    QTest::newRow("100 ohm end") << "line:4:vf=0.82+r=100" << 4.5 << 20.0 << 1.0 / 3.0 << 100.0;
}

void TestCliTdr::simulatedStepLevels()
{
    QFETCH(QString, cable);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, rho);
    QFETCH(double, ohm);
    // The distance scale must use the cable's own velocity factor: read at 0.66, the end of the 4
    // m line at 0.82 would appear at 3.22 m.
    const QString vf = cable.contains("vf=0.82") ? "0.82" : "0.66";
    const QString file = measured(cable);
    QVERIFY2(!file.isEmpty(), m_failure.constData());
    const CliRun r = cli({"tdr", file, "--mode", "lowpass-step", "--vf", vf, "--csv"});
    QCOMPARE(r.status, 0);
    int looked = 0;
    // mid(1) passes over the heading row.
    for (const QByteArray& row : lines(r.out).mid(1)) {
        const QList<QByteArray> cells = row.split(',');
        QCOMPARE(cells.size(), 3);
        const double m = cells[0].toDouble();
        if (m < from || m > to)
            continue;
        ++looked;
        QVERIFY2(std::abs(cells[1].toDouble() - rho) < 0.01, row.constData());
        QVERIFY2(std::abs(cells[2].toDouble() - ohm) < 1.0, row.constData());
    }
    // Shows that the stretch held rows at all; otherwise a wrong range would pass unseen.
    QVERIFY(looked > 10);
}

// Cable texts and options refused before any measurement. Sections are counted from 1, so the
// faulty second one is named as section 2 with its own text quoted.
void TestCliTdr::simulatedCableRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("fetch") << QStringList{"fetch", "--sim", "--dut", "line:5+line:2:z0=x+open"}
                           << "--dut line:5+line:2:z0=x+open: section 2 \"line:2:z0=x\": z0 takes ohms above 0";
    QTest::newRow("info") << QStringList{"info", "--sim", "--dut", "line:5"}
                          << "--dut line:5: the cable has no end after section 1";
    QTest::newRow("no value") << QStringList{"fetch", "--sim", "--dut"} << "--dut needs a value";
    QTest::newRow("not the simulated analyser") << QStringList{"fetch", "--device", "/dev/null", "--dut", "line:1+open"}
                                                << "--dut connects a cable to the simulated analyser: give --sim";
    QTest::newRow("cal, unknown option") << QStringList{"cal", "state", "--sim", "--cable", "line:1+open"}
                                         << "takes only --port N, --device PATH or --sim [--dut CABLE]";
}

void TestCliTdr::simulatedCableRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliRun r = cli(args);
    QCOMPARE(r.status, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
}

// The head column is matched against the end of the heading line here. The second row writes 8,5
// with a decimal comma, and the heading must give it back as 8.5.
void TestCliTdr::gateLeavesTheFarEnd_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("low-pass, kaiser 6") << QStringList{"--gate", "7:13"} << QByteArray("m, gate 7 to 13 m, kaiser:6");
    QTest::newRow("band-pass, hann gate")
        << QStringList{"--mode", "bandpass", "--gate", "8,5:11.5:hann"} << QByteArray("m, gate 8.5 to 11.5 m, hann");
}

// An adapter (0.3 m of 75 ohm, 0.2 m from the port) then 9.5 m more of cable
// to an open: the adapter's two ends and the open's echoes ungated. Gated from
// 7 to 13 m, the open alone, through the adapter twice, (1 - 0.2^2)^2, and its
// echo inside the adapter 0.3 m behind it.
void TestCliTdr::gateLeavesTheFarEnd()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, head);
    const QString file = tdrFixture("adapter_open_10m.s1p");
    const QList<QByteArray> all = lines(cli({"tdr", file, "--peaks"}).out);
    int adapter = 0;
    // Counts the peaks nearer than 1 m. The adapter's ends lie at 0.2 and 0.5 m, and both must
    // show ungated, or their absence after gating would prove nothing.
    for (const QByteArray& line : all.mid(1))
        adapter += line.split(' ')[0].toDouble() < 1.0 ? 1 : 0;
    QVERIFY2(adapter == 2, all.join('\n').constData());
    const CliRun r = cli(QStringList{"tdr", file, "--peaks"} + options);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    const QList<QByteArray> out = lines(r.out);
    // Heading, open and echo: a third peak would mean that the adapter came through the gate.
    QVERIFY2(out.size() == 3 && out[0].endsWith(head), r.out.constData());
    // The open gives 0.96^2 = 0.9216. The extra round trip inside the adapter costs 0.2^2 and can
    // happen on the way out or on the way back, so the echo is about 2 * 0.04 * 0.9216 = 0.074,
    // within 0.01 of the 0.07 given.
    const struct {
        double metres, rho, within;
    } want[] = {{10.0, 0.9216, 0.01}, {10.3, 0.07, 0.01}};
    for (int i = 0; i < 2; ++i) {
        const QList<QByteArray> peak = out[i + 1].split(' ');
        QVERIFY2(std::abs(peak.value(0).toDouble() - want[i].metres) < 0.1, out[i + 1].constData());
        QVERIFY2(std::abs(peak.value(1).toDouble() - want[i].rho) < want[i].within, out[i + 1].constData());
    }
}

// The gated sweep as a file, which tdr then reads without the adapter; S21 as it was.
void TestCliTdr::convertWritesTheGatedSweep()
{
    QTemporaryDir dir;
    const QString file = tdrFixture("adapter_open_10m.s1p");
    const QString gated = dir.filePath("gated.s1p");
    const CliRun r = cli({"convert", file, gated, "--gate", "7:13:kaiser:13", "--vf", "0.66"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());
    // No --gate in this run, so the missing adapter peaks can only come from the file itself.
    const QList<QByteArray> peaks = lines(cli({"tdr", gated, "--peaks"}).out);
    QVERIFY2(peaks.size() == 3 && std::abs(peaks[1].split(' ')[0].toDouble() - 10.0) < 0.1,
             peaks.join('\n').constData());
    // in a run of many files too, and at another velocity factor the same gate is elsewhere
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    // Distances scale with the velocity factor, so at vf 1 the gate covers 12.1 * 0.66 = 8.0 to
    // 18.2 * 0.66 = 12.0 m as tdr reads it at 0.66. The open at 10 m stays inside.
    QCOMPARE(cli({"convert", "--to", out, "--format", "s1p", "--gate", "12.1:18.2", "--vf", "1", file}).status, 0);
    const QList<QByteArray> far = lines(cli({"tdr", out + "/adapter_open_10m.s1p", "--peaks"}).out);
    QVERIFY2(far.size() == 3 && std::abs(far[1].split(' ')[0].toDouble() - 10.0) < 0.1, far.join('\n').constData());

    const struct {
        QStringList args;
        int status;
        const char* message;
    } refused[] = {
        {{"convert", file, gated, "--vf", "0.7"}, 2, "--vf is the velocity factor of --gate: give --gate too"},
        {{"convert", file, gated, "--gate", "7:13", "--vf", "0"}, 2, "--vf 0 is not a velocity factor"},
        {{"convert", file, gated, "--gate", "7:"}, 2, "convert: --gate 7: is not a gate"},
        {{"convert", file, gated, "--gate", "60:70"}, 2, "within -49.47 and 49.47 m"}};
    for (const auto& c : refused) {
        // Clears what an earlier run wrote, so the check at the end of the loop shows that the
        // refused run made no file.
        QFile::remove(gated);
        const CliRun bad = cli(c.args);
        QCOMPARE(bad.status, c.status);
        QVERIFY2(bad.err.contains(c.message), bad.err.constData());
        QVERIFY(!QFile::exists(gated));
    }
}

// QImage works without a GUI application, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestCliTdr)
#include "test_cli_tdr.moc"
