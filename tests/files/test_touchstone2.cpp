// Touchstone files of any port count and of version 2.0: scikit-rf's own test
// files read by scikit-rf and by us, the pair of ports that becomes S11 and S21,
// hand-written version 2.0 files with known values, and malformed ones refused
// at their line.
#include "data/numfmt.h"
#include "data/touchstoneread.h"

#include <QtTest>

#include <cmath>
#include <complex>

namespace {

// Runs the Touchstone reader against three sources of truth: scikit-rf's reading of real files,
// fixtures with known values, and short texts that must be refused. Qt Test calls each slot ending
// in _data to fill a table, then runs the slot of the same name once per row, with QFETCH taking
// that row's columns. Rows that name a file go through LoadTouchstone with a pair of ports, while
// malformed rows hand their bytes straight to ParseTouchstone. Samples pass through cx into close,
// which sets the tolerance. Without python3 or scikit-rf the comparison rows are skipped, and the
// other tests still run.
const QString kSkrf = QStringLiteral("/usr/lib/python3/dist-packages/skrf/");

QString fixture(const char* name)
{
    // The macro must expand to a quoted string, since it is joined to the next literal at compile
    // time.
    return QStringLiteral(VELQUOR_FIXTURES "/touchstone2/") + QLatin1String(name);
}

std::complex<double> cx(const TVNASample& s)
{
    // Widened to double here, so that the subtraction in close adds no single-precision rounding
    // of its own.
    return {s.re, s.im};
}

// What scikit-rf reads, at 50 ohms: per point the frequency and the matrix row by row.
struct SkrfNetwork {
    int ports = 0;
    // Grows in step with s: hz[k] belongs to the matrix s[k].
    std::vector<double> hz;
    // Each matrix is flat, ports * ports long; the entry at zero-based row r and column c is at r
    // * ports + c.
    std::vector<std::vector<std::complex<double>>> s;
};

// Empty with why set when python3 or scikit-rf is not there.
bool readWithSkrf(const QString& path, SkrfNetwork& out, QString& why)
{
    QProcess python;
    // The arguments go as a list with no shell between, so a path with spaces, such as "ring slot
    // measured.s1p", arrives as one argument.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(VELQUOR_SOURCE_DIR "/tests/files/skrf_sparams.py"), path});
    if (!python.waitForStarted(10000)) {
        why = QStringLiteral("no /usr/bin/python3");
        return false;
    }
    // Four minutes instead of Qt's default of 30 seconds. On a timeout the QProcess destructor
    // kills the script as this function returns.
    if (!python.waitForFinished(240000)) {
        why = QStringLiteral("python3 did not finish");
        return false;
    }
    const QByteArray printed = python.readAllStandardOutput();
    // Whatever was printed before this marker is dropped, so stray output ahead of it does not
    // reach the number parsing.
    const qsizetype mark = printed.indexOf("read:\n");
    // Both conditions are needed: a script can exit with 0 and still not have printed the marker.
    if (python.exitCode() != 0 || mark < 0) {
        why = QString::fromUtf8(python.readAllStandardError()).trimmed();
        return false;
    }
    // The marker is 6 bytes long. Trimming removes the last newline, which would otherwise give an
    // empty final line that fails the field count below.
    const QList<QByteArray> lines = printed.mid(mark + 6).trimmed().split('\n');
    const QList<QByteArray> head = lines.value(0).split(' ');
    out.ports = head.value(0).toInt();
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> v = lines[k].split(' ');
        double f = 0.0;
        // A line holds the frequency and two numbers per matrix entry: 3 ports need 1 + 2 * 9 = 19
        // fields. A line of another length ends the read, and the caller then skips the row.
        if (v.size() != 1 + 2 * out.ports * out.ports || !ParseDecimal(v[0].toStdString(), '.', f)) {
            why = QStringLiteral("scikit-rf printed ") + QString::fromLatin1(lines[k].left(80));
            return false;
        }
        out.hz.push_back(f);
        std::vector<std::complex<double>> row;
        // Starts after the frequency and takes real and imaginary parts in pairs; for 3 ports p
        // runs 1, 3, ... 17, giving nine entries.
        for (qsizetype p = 1; p + 1 < v.size(); p += 2) {
            double re = 0.0, im = 0.0;
            ParseDecimal(v[p].toStdString(), '.', re);
            ParseDecimal(v[p + 1].toStdString(), '.', im);
            row.emplace_back(re, im);
        }
        out.s.push_back(std::move(row));
    }
    return true;
}

// Within a single's rounding of the value, and of the matrix's scale where the
// references were brought to 50 ohms (the value is then a sum of larger terms).
bool close(std::complex<double> got, std::complex<double> want, double scale)
{
    // The tolerance is a sum. A wanted magnitude of 0.5 at scale 0 allows 1.2e-7, and scale 1
    // raises that to 3.2e-7. The relative term keeps tiny values honest, as a fixed tolerance
    // would pass any small number. The last term leaves a little room when both want and scale are
    // 0. A NaN fails, because the comparison is then false.
    return std::abs(got - want) <= 2.4e-7 * std::abs(want) + 2e-7 * scale + 1e-37;
}

}   // namespace

// The slots are paired by name alone, so renaming one without its _data partner leaves QFETCH
// without its columns.
class TestTouchstone2 : public QObject {
    Q_OBJECT
private slots:
    void scikitRfFiles_data();
    void scikitRfFiles();
    void knownFiles_data();
    void knownFiles();
    void names_data();
    void names();
    void malformed_data();
    void malformed();
    void pairRefused_data();
    void pairRefused();
};

void TestTouchstone2::scikitRfFiles_data()
{
    QTest::addColumn<QString>("file");   // under scikit-rf's installed folder
    QTest::addColumn<int>("i");          // 0 0: the default pair
    QTest::addColumn<int>("j");
    // One-port rows have to stay at 0 0: asking a one-port file for a pair is an error, as
    // pairRefused checks.
    QTest::newRow("one port, open") << "io/tests/open.s1p" << 0 << 0;
    QTest::newRow("one port, ring slot") << "data/ring slot measured.s1p" << 0 << 0;
    QTest::newRow("two ports") << "tests/ntwk1.s2p" << 0 << 0;
    QTest::newRow("two ports reversed") << "data/ring slot.s2p" << 2 << 1;
    QTest::newRow("tee, 3 ports") << "data/tee.s3p" << 3 << 1;
    QTest::newRow("HFSS 3 ports, DB") << "tests/hfss_threeport_DB_50Ohm.s3p" << 2 << 3;
    QTest::newRow("HFSS 3 ports, MA") << "tests/hfss_threeport_MA_50Ohm.s3p" << 0 << 0;
    QTest::newRow("HFSS 3 ports, no comments") << "tests/hfss_threeport_MA_without_gamma_z0_50Ohm.s3p" << 3 << 2;
    // -300 dB is a magnitude of 10^(-300/20) = 1e-15, far below the scale term of close, so this
    // row is a sharp test only while scale is 0.
    QTest::newRow("Wilkinson, -300 dB") << "tests/designer_wilkinson_splitter.s3p" << 1 << 3;
    QTest::newRow("CST 4 ports") << "tests/cst_example_4ports.s4p" << 4 << 3;
    QTest::newRow("E5071B, 75 ohms") << "tests/Agilent_E5071B.s4p" << 3 << 4;
    QTest::newRow("ZNB8 4 ports") << "tests/RS_ZNB8.s4p" << 2 << 1;
    QTest::newRow("CST 6 ports") << "tests/cst_example_6ports.s6p" << 1 << 6;
    QTest::newRow("CST 6 ports, version 2.0 at 15 ohms") << "tests/cst_example_6ports_V2.s6p" << 6 << 2;
    QTest::newRow("coupler, 4 ports") << "tests/designer_variable_coupler_ideal_75deg.s4p" << 1 << 4;
}

// Every frequency and the pair's Sii and Sji, as scikit-rf reads them.
void TestTouchstone2::scikitRfFiles()
{
    QFETCH(QString, file);
    QFETCH(int, i);
    QFETCH(int, j);
    const QString path = kSkrf + file;
    // A missing file counts as a skip, not a failure, so the suite can run on machines without the
    // package.
    if (!QFileInfo::exists(path))
        QSKIP("python3-scikit-rf is not installed");
    SkrfNetwork want;
    QString why;
    if (!readWithSkrf(path, want, why))
        QSKIP(qPrintable("scikit-rf did not read it: " + why));
    const TTouchstoneResult r = LoadTouchstone(path.toStdString(), TPortPair{i, j});
    // QVERIFY2 leaves the function when it fails, so nothing below reads the sweep of a refused
    // file.
    QVERIFY2(r.ok, r.errorText.c_str());
    QCOMPARE(r.ports, want.ports);
    // Has to come before the loop, which indexes our sweep by scikit-rf's point count.
    QCOMPARE(r.sweep.Points(), int(want.hz.size()));
    QCOMPARE(r.sweep.HasS21, want.ports > 1);
    const int n = want.ports;
    // Turns the one-based pair into zero-based indices, with 0 standing for the default: port 1
    // for i, and port 2 for j, or port 1 when there is only one. For the pair 2 3 of a 3-port file
    // ii = 1 and jj = 2, so S11 is checked against entry 1 * 3 + 1 = 4 (S22) and S21 against 2 * 3
    // + 1 = 7 (S32).
    const size_t ii = size_t(i == 0 ? 0 : i - 1), jj = size_t(j == 0 ? (n > 1 ? 1 : 0) : j - 1);
    for (size_t k = 0; k < want.hz.size(); ++k) {
        QCOMPARE(r.sweep.FreqHz[k], want.hz[k]);
        // Stays 0 for a file already at 50 ohms, leaving only the relative tolerance. Otherwise it
        // becomes the largest magnitude in this point's whole matrix, not just in the two entries
        // compared, because renormalizing mixes the entries.
        double scale = 0.0;
        if (r.referenceOhms != 50.0)
            for (const auto& v : want.s[k])
                scale = std::max(scale, std::abs(v));
        // The row is the port where the wave comes out and the column the port that is driven, so
        // the transmission from i to j is wanted(jj, ii).
        const auto wanted = [&](size_t row, size_t column) { return want.s[k][row * size_t(n) + column]; };
        QVERIFY2(close(cx(r.sweep.S11Data[k]), wanted(ii, ii), scale), qPrintable(QStringLiteral("S11 at %1").arg(k)));
        if (n > 1)
            QVERIFY2(close(cx(r.sweep.S21Data[k]), wanted(jj, ii), scale),
                     qPrintable(QStringLiteral("S21 at %1").arg(k)));
    }
}

void TestTouchstone2::knownFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("j");
    QTest::addColumn<int>("ports");
    QTest::addColumn<double>("hz");   // of the last point
    QTest::addColumn<double>("s11Magnitude");
    QTest::addColumn<double>("s11Degrees");
    QTest::addColumn<double>("s21Magnitude");
    QTest::addColumn<double>("s21Degrees");
    // Expected value of the result's reverseValues flag; true in all the rows below.
    QTest::addColumn<bool>("reverse");
    // the thru's reflections vanish at 50 ohms however the rows are wrapped
    QTest::newRow("thru at 25 and 100 ohms")
        << fixture("thru_25_100.ts") << 0 << 0 << 2 << 2e6 << 0.0 << 0.0 << 1.0 << 0.0 << true;
    // With the pair 2 1 the file's S22 is read as S11 and its S12 as S21.
    QTest::newRow("thru, backwards") << fixture("thru_25_100.ts") << 2 << 1 << 2 << 2e6 << 0.0 << 0.0 << 1.0 << 0.0
                                     << true;
    QTest::newRow("thru at 50 and 200 ohms")
        << fixture("thru_50_200.ts") << 0 << 0 << 2 << 3e6 << 0.0 << 0.0 << 1.0 << 0.0 << true;
    QTest::newRow("thru at 50 and 200 ohms, backwards")
        << fixture("thru_50_200.ts") << 2 << 1 << 2 << 3e6 << 0.0 << 0.0 << 1.0 << 0.0 << true;
    // The expected values number the lower triangle row by row: S11 is 0.1 at 10 degrees, S21 0.2
    // at 20, S22 0.3 at 30, S31 0.4 at 40, S32 0.5 at 50 and S33 0.6 at 60. Each entry differs
    // from the others, so picking the wrong one cannot pass.
    QTest::newRow("lower: S11, S21") << fixture("lower_3port.ts") << 1 << 2 << 3 << 1e6 << 0.1 << 10.0 << 0.2 << 20.0
                                     << true;
    // S13 lies above the diagonal, where a Lower file holds nothing, so it has to be mirrored from
    // S31.
    QTest::newRow("lower: S33, S13 from S31")
        << fixture("lower_3port.ts") << 3 << 1 << 3 << 1e6 << 0.6 << 60.0 << 0.4 << 40.0 << true;
    QTest::newRow("lower: S22, S32") << fixture("lower_3port.ts") << 2 << 3 << 3 << 1e6 << 0.3 << 30.0 << 0.5 << 50.0
                                     << true;
    // The mirror image of the Lower case: S32 is below the diagonal and comes from S23, with the
    // same expected values as the Lower row for this pair.
    QTest::newRow("upper: S22, S32 from S23")
        << fixture("upper_3port.ts") << 2 << 3 << 3 << 1e6 << 0.3 << 30.0 << 0.5 << 50.0 << true;
    QTest::newRow("upper: S11, S31") << fixture("upper_3port.ts") << 1 << 3 << 3 << 1e6 << 0.1 << 10.0 << 0.4 << 40.0
                                     << true;
    // 0.5011872336272722 is 10^(-6/20), that is -6 dB. The checks look at the last point, which is
    // where a noise row mistaken for a network point would end up.
    QTest::newRow("21_12 with noise") << fixture("noise_2port.ts") << 0 << 0 << 2 << 2e9 << 0.1 << 90.0
                                      << 0.5011872336272722 << 0.0 << true;
}

void TestTouchstone2::knownFiles()
{
    QFETCH(QString, file);
    QFETCH(int, i);
    QFETCH(int, j);
    QFETCH(int, ports);
    QFETCH(double, hz);
    QFETCH(double, s11Magnitude);
    QFETCH(double, s11Degrees);
    QFETCH(double, s21Magnitude);
    QFETCH(double, s21Degrees);
    QFETCH(bool, reverse);
    const TTouchstoneResult r = LoadTouchstone(file.toStdString(), TPortPair{i, j});
    QVERIFY2(r.ok, r.errorText.c_str());
    QCOMPARE(r.version, 2);
    QCOMPARE(r.ports, ports);
    QCOMPARE(r.reverseValues, reverse);
    QCOMPARE(r.sweep.FreqHz.back(), hz);
    const double rad = M_PI / 180.0;
    // A scale of 1 gives an absolute allowance of 2e-7. The thru rows need it: their wanted S11 is
    // 0, so the relative term vanishes, while renormalizing can leave a rounding remainder.
    QVERIFY(close(cx(r.sweep.S11Data.back()), std::polar(s11Magnitude, s11Degrees * rad), 1.0));
    QVERIFY(close(cx(r.sweep.S21Data.back()), std::polar(s21Magnitude, s21Degrees * rad), 1.0));
}

void TestTouchstone2::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ports");   // of the name
    QTest::addColumn<bool>("read");
    QTest::newRow("four ports") << "a/filter.s4p" << 4 << true;
    QTest::newRow("three ports, capitals") << "x.S3P" << 3 << true;
    QTest::newRow("twelve ports") << "x.s12p" << 12 << true;
    // The name gives no port count, so 0 here means that the file itself has to state it; the read
    // column tells this apart from the refused names, which also give 0.
    QTest::newRow("version 2.0") << "x.ts" << 0 << true;
    QTest::newRow("version 2.0, capitals") << "x.TS" << 0 << true;
    QTest::newRow("no ports") << "x.s0p" << 0 << false;
    QTest::newRow("a data file") << "x.csv" << 0 << false;
    // The ending counts only in the last part of the path, not in a folder's name.
    QTest::newRow("a folder with a point") << "a.s4p/x" << 0 << false;
}

void TestTouchstone2::names()
{
    QFETCH(QString, name);
    QFETCH(int, ports);
    QFETCH(bool, read);
    QCOMPARE(TouchstoneNamePorts(name.toStdString()), ports);
    QCOMPARE(IsTouchstoneName(name.toStdString()), read);
    // the writers keep to what they write
    QCOMPARE(TouchstonePorts(name.toStdString()), ports == 1 || ports == 2 ? ports : 0);
}

void TestTouchstone2::malformed_data()
{
    QTest::addColumn<int>("ports");   // of the name; 0 for .ts
    QTest::addColumn<QByteArray>("bytes");
    // Counted from 1; 0 in the rows that must be accepted, where why is empty and the line is not
    // checked.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("why");
    const QByteArray head = "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 1\n[Number of Frequencies] 1\n";
    // Shows that head is acceptable by itself, so the refusals built on it come from what each row
    // adds.
    QTest::newRow("a good file") << 0 << head + "[Network Data]\n1 0.5 0\n[End]\n" << 0 << "";
    QTest::newRow(".ts without [Version]")
        << 0 << QByteArray("# Hz S RI R 50\n1 0 0\n") << 1 << "a .ts file starts with [Version] 2.0";
    QTest::newRow("version 3") << 0 << QByteArray("[Version] 3.0\n") << 1
                               << "Touchstone version \"3.0\" is not read; version 1 and 2.0 files are";
    QTest::newRow("keyword in version 1") << 2 << QByteArray("# GHz S MA R 50\n[Number of Ports] 2\n") << 2
                                          << "\"[Number of Ports]\" belongs to Touchstone version 2; a version 2 file "
                                             "starts with [Version] 2.0";
    QTest::newRow("ports against the name")
        << 3 << QByteArray("[Version] 2.0\n[Number of Ports] 4\n") << 2 << "[Number of Ports] says 4; the name says 3";
    QTest::newRow("no [End]") << 0 << head + "[Network Data]\n1 0.5 0\n" << 7 << "the file ends without [End]";
    QTest::newRow("count of frequencies") << 0 << head + "[Network Data]\n1 0.5 0\n2 0.5 0\n[End]\n"
                                          << 4 << "[Number of Frequencies] says 1; the file has 2 points";
    QTest::newRow("numbers before data") << 0 << head + "1 0.5 0\n" << 5 << "numbers before [Network Data]";
    QTest::newRow("two-port without order") << 0
                                            << QByteArray(
                                                   "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n"
                                                   "[Number of Frequencies] 1\n[Network Data]\n")
                                            << 5 << "[Network Data] of two ports needs [Two-Port Data Order] before it";
    QTest::newRow("bad order") << 0 << QByteArray("[Version] 2.0\n[Number of Ports] 2\n[Two-Port Data Order] 12-21\n")
                               << 3 << "[Two-Port Data Order] is 12_21 or 21_12";
    QTest::newRow("references short") << 0
                                      << QByteArray(
                                             "[Version] 2.0\n[Number of Ports] 3\n[Reference] 50 50\n"
                                             "[Number of Frequencies] 1\n")
                                      << 4 << "[Reference] gives 2 of 3 ports' references";
    QTest::newRow("reference of 0") << 0 << QByteArray("[Version] 2.0\n[Number of Ports] 2\n[Reference] 50 0\n") << 3
                                    << "[Reference] needs resistances above 0 ohms; \"0\" is not one";
    QTest::newRow("reference before ports")
        << 0 << QByteArray("[Version] 2.0\n[Reference] 50\n") << 2 << "[reference] comes after [Number of Ports]";
    QTest::newRow("matrix format") << 0 << QByteArray("[Version] 2.0\n[Number of Ports] 3\n[Matrix Format] Diagonal\n")
                                   << 3 << "[Matrix Format] is Full, Lower or Upper";
    QTest::newRow("mixed mode") << 0 << QByteArray("[Version] 2.0\n[Number of Ports] 4\n[Mixed-Mode Order] D2,3 D1,4\n")
                                << 3 << "mixed-mode data ([Mixed-Mode Order]) is not read";
    // The message gives the keyword in lower case although the file writes [Colour].
    QTest::newRow("unknown keyword") << 0 << QByteArray("[Version] 2.0\n[Colour] red\n") << 2
                                     << "unknown keyword [colour]";
    // A lower triangle of 3 ports has 6 entries, so a point takes 1 + 2 * 6 = 13 values; these
    // rows hold 3 + 4 + 4 = 11. The line reported is 7, where the point starts.
    QTest::newRow("lower, short") << 0
                                  << QByteArray(
                                         "[Version] 2.0\n# Hz S RI\n[Number of Ports] 3\n[Number of Frequencies] 1\n"
                                         "[Matrix Format] Lower\n[Network Data]\n1 0 0\n0 0 0 0\n0 0 0 0\n[End]\n")
                                  << 7
                                  << "a short row: 11 values where a 3-port point has 13 (frequency and 12 numbers)";
    QTest::newRow("after [End]") << 0 << head + "[Network Data]\n1 0.5 0\n[End]\n2 0.5 0\n"
                                 << 8 << "a line after [End]";
    QTest::newRow("noise without count") << 0
                                         << QByteArray(
                                                "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n"
                                                "[Two-Port Data Order] 21_12\n[Number of Frequencies] 1\n"
                                                "[Network Data]\n1 0 0 0 0 0 0 0 0\n[Noise Data]\n")
                                         << 8
                                         << "[Noise Data] needs [Number of Noise Frequencies] before [Network Data]";
    // In version 1 a falling frequency marks the start of a two-port file's noise data. Version
    // 2.0 has a keyword for that, so here a fall is an error.
    QTest::newRow("falling frequency") << 0
                                       << QByteArray(
                                              "[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n"
                                              "[Two-Port Data Order] 21_12\n[Number of Frequencies] 2\n"
                                              "[Network Data]\n2 0 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0 0\n")
                                       << 8 << "frequency \"1\" is not above the one before";
    // HFSS writes the ports' own impedances as comments when it leaves the values against them
    const QByteArray hfss = "! Exported from HFSS\n!Data is not renormalized\n# GHZ S MA\n1 0.5 10\n";
    const QString why = QStringLiteral(
        "the file says its data is not renormalized, and this port impedance is not 50 ohms: "
        "its values are against impedances that are no part of Touchstone; export them "
        "renormalized to 50 ohms");
    QTest::newRow("HFSS, not renormalized, 376 ohms")
        << 1 << hfss + "! Gamma  0.0E+00 6.4E+03\n! Port Impedance  3.763664694078020E+02 0.0E+00\n"
        << 6 << why;
    QTest::newRow("HFSS, not renormalized, number against the words")
        << 1 << hfss + "! Port Impedance526.440740114976 0\n"
        << 5 << why;
    // The real part is 50; the imaginary part alone is enough for a refusal.
    QTest::newRow("HFSS, not renormalized, complex") << 1 << hfss + "! Port Impedance  50 -0.11\n" << 5 << why;
    // The numbers are pairs of real and imaginary parts, here two impedances of 50 ohms, so the
    // values are accepted despite the "not renormalized" comment.
    QTest::newRow("HFSS, not renormalized, 50 ohms") << 1 << hfss + "! Port Impedance50 0   50.0 0\n" << 0 << "";
    // brought to the option line's 50 ohms; the comment names the port's own impedance
    QTest::newRow("HFSS, renormalized") << 1 << QByteArray("# GHZ S MA R 50\n1 0.5 10\n! Port Impedance 75 0\n") << 0
                                        << "";
    // Five ports need 1 + 2 * 25 = 51 values; the row has 1 + 52 = 53.
    QTest::newRow("five ports, a row too long")
        << 5 << QByteArray("# Hz S RI\n1" + QByteArray(" 0").repeated(52) + "\n") << 2
        << "more values than a point holds: a 5-port point has 51 (frequency and "
           "50 numbers)";
}

void TestTouchstone2::malformed()
{
    QFETCH(int, ports);
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, why);
    // The name only labels the messages. The ports argument decides how the bytes are taken, which
    // is why version 1 rows can run under "bad.ts" too.
    const TTouchstoneResult r = ParseTouchstone(bytes.toStdString(), ports, "bad.ts");
    QCOMPARE(r.ok, why.isEmpty());
    if (why.isEmpty())
        return;
    // The reason is appended after arg has run, so nothing in it can be taken for a placeholder.
    QCOMPARE(QString::fromStdString(r.errorText), QStringLiteral("bad.ts, line %1: ").arg(line) + why);
    QCOMPARE(r.lineNumber, line);
    // Measured against a fresh record, so the check holds whatever number of points a new one
    // starts with.
    QCOMPARE(r.sweep.Points(), TSweepRecord{}.Points());   // nothing handed out
}

void TestTouchstone2::pairRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("j");
    // Begins with its own punctuation, since it is appended directly to the path and only one of
    // the two errors names a line.
    QTest::addColumn<QString>("why");
    QTest::newRow("port beyond the file")
        << fixture("lower_3port.ts") << 1 << 4 << ", line 5: port 4 is not one of the file's 3";
    QTest::newRow("a one-port file") << QStringLiteral(VELQUOR_FIXTURES "/touchstone/ri_hz.s1p") << 1 << 2
                                     << ": a one-port file has no pair of ports to choose";
}

void TestTouchstone2::pairRefused()
{
    QFETCH(QString, file);
    QFETCH(int, i);
    QFETCH(int, j);
    QFETCH(QString, why);
    const TTouchstoneResult r = LoadTouchstone(file.toStdString(), TPortPair{i, j});
    QVERIFY(!r.ok);
    QCOMPARE(QString::fromStdString(r.errorText), file + why);
}

// Creates no application object. That is enough here because QProcess is used only through its
// blocking waitFor calls, which need no event loop.
QTEST_APPLESS_MAIN(TestTouchstone2)
#include "test_touchstone2.moc"
