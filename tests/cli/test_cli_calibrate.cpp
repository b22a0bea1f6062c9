// velquor-cli calibrate and convert --cal, run as a separate program on files
// of raw standards made by formula from known error terms.
#include "clirun.h"
#include "tests/calibration/calmodel.h"

#include "calibration/calfile.h"
#include "data/numfmt.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds raw sweeps from known error terms, runs calibrate on the standards and convert --cal on a
// DUT, and compares the corrected values with the DUT's true ones. init() fills a new folder with
// the input files before every test and every data row, and the tests reach them through path()
// and the shared grid m_hz. The settings-file test checks that a kit given by name yields the same
// calibration as one given by file. The refusal rows check status and message, and that no output
// file appears.
TVNASample sample(CalComplex z)
{
    return {static_cast<float>(z.real()), static_cast<float>(z.imag())};
}

// One standard, or the DUT, as a data file of raw samples.
bool writeSweep(const QString& path, const std::vector<double>& hz, const std::vector<CalComplex>& s11,
                const std::vector<CalComplex>& s21)
{
    // a collects S11 and b S21. An empty s21 stands for a one-port measurement and is written as
    // zeros; otherwise both vectors need a value for every frequency in hz.
    TVNADataFld a, b;
    for (size_t i = 0; i < hz.size(); ++i) {
        a.push_back(sample(s11[i]));
        b.push_back(sample(s21.empty() ? 0.0 : s21[i]));
    }
    return WriteDataFile(path.toStdString(), SweepOfPoints(hz, a, b, true), "raw");
}

// Gives one "key value" line for each kit key, after a # line that the kit reader has to skip. The
// same text serves as the --kit-file input and, rewritten, as a section of the settings file.
std::string kitText(const TCalKit& kit)
{
    std::string out = "# a kit of the tests\n";
    for (int k = 0; k < kKitKeyCount; ++k)
        out += std::string(kKitKeys[static_cast<size_t>(k)].name) + " "
               + PlainDecimal(kit.value[static_cast<size_t>(k)]) + "\n";
    return out;
}

}   // namespace

class TestCliCalibrate : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another.
    void init();
    void calibrateThenCorrect_data();
    void calibrateThenCorrect();
    void kitFromTheSettingsFile();
    void refusals_data();
    void refusals();

private:
    // Valid only once init() has run, since m_dir is null until then.
    QString path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    // Owns the folder: giving it a new one deletes the old folder with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The grid of the standards and of dut.csv, in hertz; a calibration made from these files has
    // the same points.
    std::vector<double> m_hz;
};

// The standards of a kit unlike the ideal one, at 1,001 points, and a DUT.
void TestCliCalibrate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_hz = LinearGrid(1001, 50e3, 1.5e9);
    // The standards are computed with the non-ideal kit, so a calibration told nothing of that kit
    // must come out wrong. The "ideal kit misses" row relies on this.
    const TCalStandards s = MeasuredStandards(m_hz, NonIdealKit(), TS21Model::Enhanced, true);
    std::vector<CalComplex> dut11(m_hz.size()), dut21(m_hz.size());
    for (size_t i = 0; i < m_hz.size(); ++i)
        RawDut(m_hz[i], true, dut11[i], dut21[i]);
    // Short, open and load are reflection only and get zeros for S21. The isolation file pairs the
    // load's reflection with the leakage as its S21. The chain stops at the first file that cannot
    // be written.
    QVERIFY(writeSweep(path("short.csv"), m_hz, s.shortRaw, {}) && writeSweep(path("open.csv"), m_hz, s.openRaw, {})
            && writeSweep(path("load.csv"), m_hz, s.loadRaw, {})
            && writeSweep(path("thru.csv"), m_hz, s.thru11, s.thru21)
            && writeSweep(path("isolation.csv"), m_hz, s.loadRaw, s.isolation)
            && writeSweep(path("dut.csv"), m_hz, dut11, dut21));
    QVERIFY(writeAll(path("kit.txt"), bytes(kitText(NonIdealKit()))));
    // the kit's open as measured data, on points of its own
    std::string s1p = "! the open of the kit\n# Hz S RI R 50\n";
    // 1500 points from 10 kHz to 2 GHz enclose the sweep's 50 kHz to 1.5 GHz but follow another
    // spacing, so the open's values have to be interpolated.
    for (const double f : LinearGrid(1500, 10e3, 2e9)) {
        const CalComplex g = OpenActual(NonIdealKit(), f);
        s1p += PlainDecimal(f) + " " + PlainDecimal(g.real()) + " " + PlainDecimal(g.imag()) + "\n";
    }
    QVERIFY(writeAll(path("open.s1p"), bytes(s1p)));
    // Begins at 1 MHz, above the sweep's first point at 50 kHz, for the refusal of data that does
    // not cover the sweep.
    QVERIFY(writeAll(path("narrow.s1p"), "# Hz S RI R 50\n1000000 1 0\n1000000000 1 0\n"));
}

void TestCliCalibrate::calibrateThenCorrect_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("points");   // of the DUT's sweep
    // The largest error allowed in S11 or S21, as a distance in the complex plane. A negative
    // value turns the check round: the error must then be large.
    QTest::addColumn<double>("worst");
    QTest::addColumn<QString>("said");
    // KIT and OPENDATA are placeholders. The rows are built before init() makes the folder, so the
    // test puts in the real paths.
    QTest::newRow("kit, same points") << QStringList{"--kit-file", "KIT"} << 1001 << 1e-5 << "";
    // 777 points from 1 MHz to 1.5 GHz lie inside the calibration but mostly between its points,
    // hence the wider tolerance and the note expected on standard error.
    QTest::newRow("kit, other points inside")
        << QStringList{"--kit-file", "KIT"} << 777 << 1e-3 << "error terms are interpolated";
    QTest::newRow("kit, the open as data")
        << QStringList{"--kit-file", "KIT", "--open-s1p", "OPENDATA"} << 1001 << 1e-4 << "";
    QTest::newRow("ideal kit misses") << QStringList{} << 1001 << -1.0 << "";
}

void TestCliCalibrate::calibrateThenCorrect()
{
    QFETCH(QStringList, extra);
    QFETCH(int, points);
    QFETCH(double, worst);
    QFETCH(QString, said);
    extra.replaceInStrings("KIT", path("kit.txt")).replaceInStrings("OPENDATA", path("open.s1p"));
    const CliRun made = cli(QStringList{"calibrate", "-o", path("a.cal"), "--short", path("short.csv"), "--open",
                                        path("open.csv"), "--load", path("load.csv"), "--thru", path("thru.csv"),
                                        "--isolation", path("isolation.csv")}
                            + extra);
    QVERIFY2(made.status == 0, made.err.constData());
    TCalFile cal;
    QVERIFY(LoadCalFile(path("a.cal").toStdString(), cal, nullptr));
    // No option names a model, so giving the thru has to be enough to select the enhanced one.
    QCOMPARE(cal.s21, TS21Model::Enhanced);
    // The calibration keeps the standards' points, also when the open's data comes on 1500 points
    // of its own.
    QCOMPARE(cal.hz.size(), m_hz.size());

    QString raw = path("dut.csv");
    std::vector<double> hz = m_hz;
    // dut.csv lies on the calibration's own points, so a row with another count needs a DUT
    // computed afresh on its own grid.
    if (points != 1001) {
        hz = LinearGrid(points, 1e6, 1.5e9);
        std::vector<CalComplex> s11(hz.size()), s21(hz.size());
        for (size_t i = 0; i < hz.size(); ++i)
            RawDut(hz[i], true, s11[i], s21[i]);
        raw = path("dut2.csv");
        QVERIFY(writeSweep(raw, hz, s11, s21));
    }
    const CliRun run = cli({"convert", "--cal", path("a.cal"), raw, path("out.csv")});
    QVERIFY2(run.status == 0, run.err.constData());
    // An empty text is contained in any output, so only a row with a text in said asks for a
    // message here.
    QCOMPARE(run.err.contains(said.toUtf8()), true);
    const TSweepRecord out = opened(path("out.csv"));
    QCOMPARE(out.Points(), points);
    // One figure covers both parameters and all points: the greatest distance between a corrected
    // value and the formula's value at the same frequency.
    double largest = 0.0;
    for (int i = 0; i < points; ++i) {
        const auto k = static_cast<size_t>(i);
        largest = std::max({largest, std::abs(CalComplex(out.S11Data[k].re, out.S11Data[k].im) - DutS11(hz[k])),
                            std::abs(CalComplex(out.S21Data[k].re, out.S21Data[k].im) - DutS21(hz[k]))});
    }
    if (worst > 0.0)
        QVERIFY2(largest <= worst, qPrintable(QString::number(largest)));
    else   // ideal standards are not what was measured: the kit shows
        QVERIFY2(largest > 1e-3, qPrintable(QString::number(largest)));
}

// --kit NAME: the section [kit NAME] of the settings file beside the program.
void TestCliCalibrate::kitFromTheSettingsFile()
{
    // Settings are looked up beside the program, so the copy goes into the test's folder and is
    // run from there.
    const QString program = path("velquor-cli");
    QVERIFY(QFile::copy(kCli, program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Another section comes first and the kit's name contains a space, so the lookup has to match
    // the whole header [kit bench SMA].
    QByteArray ini = "[ports]\r\n1=/dev/null\r\n[kit bench SMA]\r\n";
    // Turns each "key value" line into key=value. The # line and the empty piece after the last
    // newline are dropped.
    for (const QByteArray& line : bytes(kitText(NonIdealKit())).split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            ini += QByteArray(line).replace(' ', '=') + "\r\n";
    QVERIFY(writeAll(path("ini"), ini));
    const QStringList standards{"--short", path("short.csv"), "--open", path("open.csv"), "--load", path("load.csv")};
    const CliRun byName = cli(QStringList{"calibrate", "-o", path("n.cal"), "--kit", "bench SMA"} + standards, program);
    QVERIFY2(byName.status == 0, byName.err.constData());
    const CliRun byFile = cli(QStringList{"calibrate", "-o", path("f.cal"), "--kit-file", path("kit.txt")} + standards);
    QVERIFY2(byFile.status == 0, byFile.err.constData());
    // The files must match byte for byte, so a calibration may depend on the kit's values but not
    // on how the kit was named.
    QCOMPARE(readAll(path("n.cal")), readAll(path("f.cal")));
    // The settings file exists but lacks this section; the message must name the section to add.
    const CliRun missing = cli(QStringList{"calibrate", "-o", path("m.cal"), "--kit", "other"} + standards, program);
    QCOMPARE(missing.status, 3);
    QVERIFY2(missing.err.contains("has no kit other (a section [kit other])"), missing.err.constData());
}

void TestCliCalibrate::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    // In these rows 2 means the command line itself is wrong, and 3 that a file's contents cannot
    // be used.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("no load") << QStringList{"calibrate", "-o", "OUT", "--short", "SHORT", "--open", "OPEN"} << 2
                             << "calibrate needs -o CAL, --short, --open and --load";
    QTest::newRow("both kits") << QStringList{"calibrate", "-o",   "OUT",   "--short", "SHORT",      "--open", "OPEN",
                                              "--load",    "LOAD", "--kit", "a",       "--kit-file", "KIT"}
                               << 2 << "--kit or --kit-file, not both";
    // THRU only supplies some file name here: the refusal is about the missing --thru option, not
    // about the file.
    QTest::newRow("isolation without thru")
        << QStringList{"calibrate", "-o",     "OUT",  "--short",     "SHORT", "--open",
                       "OPEN",      "--load", "LOAD", "--isolation", "THRU"}
        << 2 << "--isolation needs --thru";
    QTest::newRow("bad kit") << QStringList{"calibrate", "-o",     "OUT",  "--short",    "SHORT", "--open",
                                            "OPEN",      "--load", "LOAD", "--kit-file", "BADKIT"}
                             << 3 << "bad.txt line 2: unknown key open_c9";
    // The short's file is also given as the open. Three error terms need three different
    // standards, and two equal measurements leave only two independent equations.
    QTest::newRow("two alike") << QStringList{"calibrate", "-o",    "OUT",    "--short", "SHORT",
                                              "--open",    "SHORT", "--load", "LOAD"}
                               << 3 << "the short, open and load do not determine the error terms";
    // small.csv spans the same range with 11 points; the standards must share one grid, so the
    // differing count is enough to refuse.
    QTest::newRow("other points") << QStringList{"calibrate", "-o",    "OUT",    "--short", "SHORT",
                                                 "--open",    "SMALL", "--load", "LOAD"}
                                  << 3 << "points are not the short's 1001";
    QTest::newRow("data not covering") << QStringList{"calibrate", "-o",     "OUT",  "--short",    "SHORT", "--open",
                                                      "OPEN",      "--load", "LOAD", "--open-s1p", "NARROW"}
                                       << 3 << "point 1 at 50000 Hz lies outside ";
    QTest::newRow("data of two ports") << QStringList{"calibrate", "-o",     "OUT",  "--short",    "SHORT", "--open",
                                                      "OPEN",      "--load", "LOAD", "--load-s1p", "THRU"}
                                       << 3 << "a standard's data is a one-port Touchstone file";
    // wide.csv runs to 2 GHz while the calibration ends at 1.5 GHz. Terms are interpolated inside
    // the range but not extended beyond it.
    QTest::newRow("outside the range") << QStringList{"convert", "--cal", "CAL", "WIDE", "OUTCSV"} << 3
                                       << "lies outside the calibration's range";
    QTest::newRow("broken calibration") << QStringList{"convert", "--cal", "KIT", "SHORT", "OUTCSV"} << 3
                                        << "kit.txt line 2: not a calibration file";
    QTest::newRow("cal with --to") << QStringList{"convert", "--cal", "CAL", "--to", "DIR", "SHORT"} << 2
                                   << "--cal corrects one sweep";
}

// Each says why, and no file is written.
void TestCliCalibrate::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    QVERIFY(writeAll(path("bad.txt"), "open_c0 1\nopen_c9 2\n"));
    // Makes the real calibration that the convert rows need, so that they fail for their own
    // reason and not for want of a.cal.
    QVERIFY(cli({"calibrate", "-o", path("a.cal"), "--short", path("short.csv"), "--open", path("open.csv"), "--load",
                 path("load.csv")})
                .status
            == 0);
    const std::vector<double> small = LinearGrid(11, 50e3, 1.5e9), wide = LinearGrid(11, 50e3, 2e9);
    QVERIFY(writeSweep(path("small.csv"), small, std::vector<CalComplex>(11, 0.5), {})
            && writeSweep(path("wide.csv"), wide, std::vector<CalComplex>(11, 0.5), {}));
    // replaceInStrings replaces inside longer words too, so the longer placeholders go first. With
    // OUT before OUTCSV the name would end in out.calCSV, and with KIT before BADKIT in BAD
    // followed by a path.
    args.replaceInStrings("OUTCSV", path("out.csv"))
        .replaceInStrings("OUT", path("out.cal"))
        .replaceInStrings("BADKIT", path("bad.txt"));
    args.replaceInStrings("SHORT", path("short.csv")).replaceInStrings("OPEN", path("open.csv"));
    args.replaceInStrings("LOAD", path("load.csv")).replaceInStrings("THRU", path("thru.csv"));
    args.replaceInStrings("KIT", path("kit.txt")).replaceInStrings("CAL", path("a.cal"));
    args.replaceInStrings("SMALL", path("small.csv")).replaceInStrings("WIDE", path("wide.csv"));
    args.replaceInStrings("DIR", m_dir->path()).replaceInStrings("NARROW", path("narrow.s1p"));
    const CliRun r = cli(args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
    // These are the only two names the rows use for output files; a.cal was written by the setup
    // above and is not counted.
    QVERIFY(!QFile::exists(path("out.cal")) && !QFile::exists(path("out.csv")));
}

// Starts only a core application, as the test needs no windows. The moc file included below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCliCalibrate)
#include "test_cli_calibrate.moc"
