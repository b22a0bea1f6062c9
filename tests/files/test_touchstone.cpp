// Standard Touchstone out and in, and the spreadsheet table: exact bytes, round
// trips through our reader and through scikit-rf, foreign files written by hand
// from the format's rules, and malformed files refused at their line.
#include "data/numfmt.h"
#include "data/stdtouchstone.h"
#include "data/sweeptable.h"
#include "data/touchstone.h"
#include "data/touchstoneread.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// VELQUOR_FIXTURES has to be a string literal supplied by the build, as it is joined to the next
// literal at compile time.
QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/touchstone/") + QLatin1String(name);
}

bool sameBits(const TVNADataFld& a, const TVNADataFld& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TVNASample)) == 0);
}

float floatFromBits(std::uint32_t bits)
{
    // Copying the bytes is the defined way to reinterpret them; reading the integer through a
    // float pointer would break the aliasing rules.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A sweep on the analyser's own grid. Random bit patterns (every finite single,
// subnormals and extremes included) or moderate values of magnitude up to 2.
TSweepRecord sweepOf(int points, unsigned seed, bool randomBits)
{
    // A fixed seed makes a failing row fail again with the same samples.
    std::mt19937 gen(seed);
    // Both parts at 1.4 give a magnitude of 1.98, which is where the limit of 2 comes from.
    std::uniform_real_distribution<float> moderate(-1.4f, 1.4f);
    auto value = [&] {
        if (!randomBits)
            return moderate(gen);
        // Patterns with the exponent bits all set are infinities or NaN, one in 256. They are
        // drawn again, since a sample must be finite to be written and read back.
        for (;;) {
            const float f = floatFromBits(static_cast<std::uint32_t>(gen()));
            if (std::isfinite(f))
                return f;
        }
    };
    TSweepRecord r;
    r.S11Data.resize(static_cast<size_t>(points));
    r.S21Data.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(50000, 1500000000, points, i)));
        // Braces evaluate their items from left to right, so re is drawn before im and the
        // sequence is the same with each compiler.
        r.S11Data[static_cast<size_t>(i)] = {value(), value()};
        r.S21Data[static_cast<size_t>(i)] = {value(), value()};
    }
    // Random draws would hardly ever hit the edges, so they are planted: a negative zero, the
    // smallest subnormal (bit pattern 1) and both ends of the range. The size check keeps the
    // one-point sweep from being written past its end.
    if (randomBits && points > 2) {
        r.S11Data[0] = {-0.0f, floatFromBits(1)};
        r.S11Data[1] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    }
    // Set apart from FreqHz because the writer's range comment is made from these two fields;
    // standardBytes shows them differing from the last point.
    r.StartFreq = 50000.0f;
    r.StopFreq = 1.5e9f;
    return r;
}

// Program and date are fixed here so that the header can be compared byte for byte.
TStandardTouchstone how(int ports, TTouchstoneUnit unit = TTouchstoneUnit::Hz,
                        TTouchstoneFormat format = TTouchstoneFormat::RI)
{
    TStandardTouchstone h;
    h.ports = ports;
    h.program = "Velquor 9.9";
    h.date = "2025-01-02 03:04";
    h.comment = "a comment";
    h.unit = unit;
    h.format = format;
    return h;
}

// Within single precision of what was written: 2^-23 of the sample's magnitude.
bool closeSample(const TVNASample& got, const TVNASample& want, double slack = 1.0)
{
    // The tolerance is taken from the whole sample and not from each part. An error in the angle
    // moves a small part by a share of the large one, so a tiny imaginary part beside a large real
    // one cannot be held to its own size. For a magnitude of 0.5 the limit is about 6e-8.
    const double magnitude = std::hypot(double(want.re), double(want.im));
    // The added 1e-15 gives a wanted zero some room, as its relative tolerance would be 0.
    const double tolerance = slack * std::ldexp(magnitude, -23) + 1e-15;
    return std::fabs(double(got.re) - want.re) <= tolerance && std::fabs(double(got.im) - want.im) <= tolerance;
}

// Used for failure messages only. Nine significant digits are enough to tell any two singles
// apart.
QByteArray samplesText(const TVNADataFld& trace, int i)
{
    return QByteArray::number(double(trace[size_t(i)].re), 'g', 9) + " "
           + QByteArray::number(double(trace[size_t(i)].im), 'g', 9);
}

}   // namespace

class TestTouchstone : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void standardBytes();
    void standardWithoutS21();
    void standardIgnoresProcessLocale();
    void standardRoundTrip_data();
    void standardRoundTrip();
    void scikitRfReadsOurFiles_data();
    void scikitRfReadsOurFiles();
    void foreignFile_data();
    void foreignFile();
    void malformedFile_data();
    void malformedFile();
    void unreadableFile();
    void reverseValuesNoted_data();
    void reverseValuesNoted();
    void classicExportReadsBack();

    void tableRows_data();
    void tableRows();
    void tableLayout();
};

void TestTouchstone::standardBytes()
{
    TSweepRecord r;
    // Chosen for the digits: the single nearest to -0.003 shows as -3.00000003e-03 at nine
    // significant digits.
    r.S11Data = {{0.5f, -0.25f}, {-0.003f, 1.0f}};
    // Covers a negative zero, which must keep its sign in the text, and values near both ends of
    // the exponent range.
    r.S21Data = {{0.0f, -0.0f}, {1e-30f, 3.4e38f}};
    // The second frequency needs a double. It is expected as 899999938.9648438, the shortest text
    // that reads back to the same value.
    r.FreqHz = {100000.0, 899999938.96484375};
    r.StartFreq = 100000.0f;
    // Differs from the last frequency on purpose: the range comment must say 900000000 while the
    // last row says 899999938.9648438.
    r.StopFreq = 9e8f;
    QCOMPARE(QByteArray::fromStdString(StandardTouchstoneBytes(r, how(1))),
             QByteArray("! Velquor 9.9, standard Touchstone\r\n"
                        "! date: 2025-01-02 03:04\r\n"
                        "! range: 100000 Hz to 900000000 Hz, 2 points\r\n"
                        "! comment: a comment\r\n"
                        "# HZ S RI R 50\r\n"
                        "! freq re im of S11\r\n"
                        "100000 5.00000000e-01 -2.50000000e-01\r\n"
                        "899999938.9648438 -3.00000003e-03 1.00000000e+00\r\n"));
    TStandardTouchstone two = how(2);
    // CR and LF each become one space, so two spaces are expected. Left as they are, they would
    // end the comment line, and "break" would be read as data.
    two.comment = "line\r\nbreak";
    QCOMPARE(QByteArray::fromStdString(StandardTouchstoneBytes(r, two)),
             QByteArray("! Velquor 9.9, standard Touchstone\r\n"
                        "! date: 2025-01-02 03:04\r\n"
                        "! range: 100000 Hz to 900000000 Hz, 2 points\r\n"
                        "! comment: line  break\r\n"
                        "! the analyser does not measure S12 and S22: they are written as 0\r\n"
                        "# HZ S RI R 50\r\n"
                        "! freq re im of S11, S21, S12, S22\r\n"
                        "100000 5.00000000e-01 -2.50000000e-01 0.00000000e+00 -0.00000000e+00 "
                        "0.00000000e+00 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"
                        "899999938.9648438 -3.00000003e-03 1.00000000e+00 1.00000000e-30 3.39999995e+38 "
                        "0.00000000e+00 0.00000000e+00 0.00000000e+00 0.00000000e+00\r\n"));
    TStandardTouchstone ghz = how(1, TTouchstoneUnit::GHz, TTouchstoneFormat::DB);
    ghz.comment.clear();
    // Splitting at LF leaves the CR on each line. With the comment cleared its line is gone, so
    // the option line is at index 3, the column note at 4 and the points from 5.
    const QList<QByteArray> lines = QByteArray::fromStdString(StandardTouchstoneBytes(r, ghz)).split('\n');
    QCOMPARE(lines[3], QByteArray("# GHZ S DB R 50\r"));
    // First point by hand: the magnitude of 0.5 - 0.25j is the root of 0.3125, or 0.559, which is
    // -5.05 dB, and its angle is -26.57 degrees. 100000 Hz is 0.0001 GHz.
    QCOMPARE(lines[5], QByteArray("0.0001 -5.05149978319906 -26.56505117707799\r"));
    // A magnitude just above 1 gives a tiny positive dB value, which must keep its digits and not
    // be rounded to 0.
    QCOMPARE(lines[6], QByteArray("0.8999999389648438 3.908632816258327e-05 90.17188682437411\r"));
}

void TestTouchstone::standardWithoutS21()
{
    TSweepRecord r = sweepOf(3, 1, false);
    // S21Data still holds random samples, so the zeros read back below show that the writer goes
    // by the flag and not by the data.
    r.HasS21 = false;
    const std::string bytes = StandardTouchstoneBytes(r, how(2));
    QVERIFY(bytes.find("! S21 was not measured in this sweep and is written as 0\r\n") != std::string::npos);
    const TTouchstoneResult back = ParseTouchstone(bytes, 2, "x.s2p");
    QVERIFY2(back.ok, back.errorText.c_str());
    for (const TVNASample& s : back.sweep.S21Data)
        QVERIFY(s.re == 0.0f && s.im == 0.0f);
}

void TestTouchstone::standardIgnoresProcessLocale()
{
    const TSweepRecord r = sweepOf(101, 2, true);
    // The reference texts are written before the locale is switched; a C++ program starts in the
    // "C" locale.
    const std::string inC = StandardTouchstoneBytes(r, how(2, TTouchstoneUnit::MHz));
    const std::string tableC = SweepTableBytes(r);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Systems spell the same locale either way. A failed setlocale changes nothing, so the skip
    // needs no restoring.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        QSKIP("no decimal-comma locale installed (Debian: locales-all)");
    const std::string inGerman = StandardTouchstoneBytes(r, how(2, TTouchstoneUnit::MHz));
    const std::string tableGerman = SweepTableBytes(r);
    // Parsed while the German locale is still active, so the reader is tested against decimal
    // commas as well as the writer.
    const TTouchstoneResult back = ParseTouchstone(inC, 2, "x.s2p");
    // The old locale comes back before the first check: a failing QVERIFY returns at once and
    // would leave the German locale to the tests that follow.
    std::setlocale(LC_ALL, old.c_str());
    QVERIFY(inGerman == inC);
    QVERIFY(tableGerman == tableC);
    QVERIFY2(back.ok, back.errorText.c_str());
    QVERIFY(sameBits(back.sweep.S11Data, r.S11Data));
}

void TestTouchstone::standardRoundTrip_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("points");
    // The row stores the position in these lists, and standardRoundTrip casts it to the enum. The
    // order here must match TTouchstoneUnit and TTouchstoneFormat, or a row would test something
    // other than its name says.
    const char* units[] = {"Hz", "kHz", "MHz", "GHz"};
    const char* formats[] = {"RI", "MA", "DB"};
    // 2 port counts, 4 units and 3 formats make 24 rows, each with 101 points.
    for (int ports : {1, 2})
        for (int unit = 0; unit < 4; ++unit)
            for (int format = 0; format < 3; ++format)
                QTest::addRow("%d port, %s, %s", ports, units[unit], formats[format]) << ports << unit << format << 101;
    QTest::newRow("2 port, Hz, RI, 10001 points") << 2 << 0 << 0 << 10001;
    // With one point the first and last frequency are the same, and there is no following row to
    // compare with.
    QTest::newRow("1 port, GHz, RI, 1 point") << 1 << 3 << 0 << 1;
}

// RI gives back every single bit for bit. MA and DB go through magnitude and
// angle, which cannot hold every single exactly (an angle near 180 degrees
// loses a tiny imaginary part), so they come back within single precision.
void TestTouchstone::standardRoundTrip()
{
    QFETCH(int, ports);
    QFETCH(int, unit);
    QFETCH(int, format);
    QFETCH(int, points);
    // Random bit patterns go only through RI, the format that can promise them back exactly.
    const bool ri = format == 0;
    // The seed is built from the row, for example 222 for two ports, MHz and DB, so the rows do
    // not share their samples.
    TSweepRecord r = sweepOf(points, static_cast<unsigned>(ports * 100 + unit * 10 + format), ri);
    // Only the 101-point sweep can take this value. Its points lie about 15 MHz apart, so 30.05
    // MHz at index 2 stays in order. With 10001 points they are about 150 kHz apart, and the
    // reader would refuse the frequency after it for falling back.
    if (points == 101)
        r.FreqHz[2] = 30049999.572753906;   // not whole hertz
    const std::string bytes = StandardTouchstoneBytes(
        r, how(ports, static_cast<TTouchstoneUnit>(unit), static_cast<TTouchstoneFormat>(format)));
    const TTouchstoneResult back = ParseTouchstone(bytes, ports, "round.s2p");
    QVERIFY2(back.ok, back.errorText.c_str());
    QCOMPARE(back.ports, ports);
    // Exact equality, with no tolerance: writing in kHz, MHz or GHz and scaling back to hertz must
    // not change a single bit of the double.
    QVERIFY(back.sweep.FreqHz == r.FreqHz);
    QCOMPARE(back.sweep.HasS21, ports == 2);
    // The limits are expected from the points in the file and not from the record's StartFreq and
    // StopFreq.
    QCOMPARE(back.sweep.StartFreq, static_cast<float>(r.FreqHz.front()));
    QCOMPARE(back.sweep.StopFreq, static_cast<float>(r.FreqHz.back()));
    // A one-port file must still yield S21Data of full length, filled with positive zeros, so that
    // both traces have the same number of samples.
    const TVNADataFld noS21(static_cast<size_t>(points));
    if (ri) {
        QVERIFY(sameBits(back.sweep.S11Data, r.S11Data));
        QVERIFY(sameBits(back.sweep.S21Data, ports == 2 ? r.S21Data : noS21));
        // RI has been checked to the bit by now; the tolerant loop is for MA and DB.
        return;
    }
    for (int i = 0; i < points; ++i) {
        QVERIFY2(closeSample(back.sweep.S11Data[size_t(i)], r.S11Data[size_t(i)]), samplesText(back.sweep.S11Data, i));
        if (ports == 2)
            QVERIFY2(closeSample(back.sweep.S21Data[size_t(i)], r.S21Data[size_t(i)]),
                     samplesText(back.sweep.S21Data, i));
    }
}

void TestTouchstone::scikitRfReadsOurFiles_data()
{
    QTest::addColumn<int>("ports");
    QTest::newRow("s1p") << 1;
    QTest::newRow("s2p") << 2;
}

// A real consumer of our files: scikit-rf from Debian (python3-scikit-rf, which
// scripts/deps installs for the tests) prints what it read, every digit.
void TestTouchstone::scikitRfReadsOurFiles()
{
    QFETCH(int, ports);
    QTemporaryDir dir;
    // The ending has to match the port count, because Touchstone readers take the number of ports
    // from it.
    const QString path = dir.filePath(ports == 2 ? "sweep.s2p" : "sweep.s1p");
    TSweepRecord r = sweepOf(201, 7, false);
    // Needs an exponent in the text: fixed decimals would turn both parts into 0. closeSample's
    // limit for this sample is about 4.6e-15, so losing the imaginary part of -3e-8 would show.
    r.S11Data[3] = {1e-20f, -3e-8f};   // far below any plot, still a value
    r.S21Data[4] = {-0.0f, 0.0f};
    std::string error;
    QVERIFY2(WriteStandardTouchstone(path.toStdString(), r, how(ports), &error), error.c_str());
    // what it prints on importing (a missing plotting library) comes before the mark
    const char* script =
        "import sys, skrf\n"
        "n = skrf.Network(sys.argv[1])\n"
        "print('read:')\n"
        "print(n.number_of_ports, len(n.f), *[repr(float(z.real)) for z in n.z0[0]])\n"
        "for f, s in zip(n.f, n.s):\n"
        "    print(repr(float(f)), *[repr(float(v)) for c in s.T for z in c for v in (z.real, z.imag)])\n";
    QProcess python;
    // The path is passed as an argument of its own and read from sys.argv, so no shell sees it and
    // spaces in it do no harm.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Up to two minutes, as a first import of the Python libraries can be slow. The call also
    // returns false if python3 could not be started.
    QVERIFY2(python.waitForFinished(120000), "python3 did not finish");
    const QByteArray err = python.readAllStandardError();
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        QFAIL(qPrintable(QStringLiteral("scikit-rf could not read our file (scripts/deps test installs "
                                        "python3-scikit-rf): ")
                         + QString::fromUtf8(err)));
    const QByteArray out = python.readAllStandardOutput();
    // Whatever was printed before the mark is dropped. The mark is six characters long with its
    // LF, which is the 6 added below.
    const qsizetype mark = out.indexOf("read:\n");
    QVERIFY2(mark >= 0, out.constData());
    const QList<QByteArray> lines = out.mid(mark + 6).trimmed().split('\n');
    // One head line and one line per point: 202 lines for the 201 points.
    QCOMPARE(lines.size(), 1 + r.Points());
    const QList<QByteArray> head = lines[0].split(' ');
    // value() gives an empty array for a missing field, so a short head line fails the comparison
    // instead of stopping the program.
    QCOMPARE(head.value(0), QByteArray::number(ports));
    QCOMPARE(head.value(1), QByteArray::number(r.Points()));
    // The head ends with one reference impedance per port, which comes from the R 50 in the option
    // line.
    for (int p = 0; p < ports; ++p)
        QCOMPARE(head.value(2 + p), QByteArray("50.0"));
    for (int i = 0; i < r.Points(); ++i) {
        const QList<QByteArray> v = lines[1 + i].split(' ');
        // A frequency and a re and im pair for each S parameter: 3 fields for one port, 9 for two.
        QCOMPARE(v.size(), 1 + 2 * ports * ports);
        double f = 0.0;
        QVERIFY(ParseDecimal(v[0].toStdString(), '.', f));
        // repr prints enough digits to restore the double, so the frequency can be compared
        // exactly.
        QCOMPARE(f, r.FreqHz[size_t(i)]);
        // numpy's s[f] is [[S11, S12], [S21, S22]]; its columns, transposed, run S11 S21 S12 S22
        const TVNASample want[4] = {r.S11Data[size_t(i)], r.S21Data[size_t(i)], {}, {}};
        // Pair k stands in fields 1 + 2k and 2 + 2k, so S21 (k = 1) is in fields 3 and 4. For one
        // port the loop ends after S11.
        for (int k = 0; k < ports * ports; ++k) {
            double re = 0.0, im = 0.0;
            QVERIFY(ParseDecimal(v[1 + 2 * k].toStdString(), '.', re)
                    && ParseDecimal(v[2 + 2 * k].toStdString(), '.', im));
            // Python works in doubles, so its values are narrowed to the sample's own type before
            // they are compared.
            const TVNASample got{static_cast<float>(re), static_cast<float>(im)};
            QVERIFY2(closeSample(got, want[k]), lines[1 + i].constData());
        }
    }
}

void TestTouchstone::foreignFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("ohms");
    // Counted from 0. Each row checks one point, which is why a file appears in several rows.
    QTest::addColumn<int>("at");   // the point checked
    QTest::addColumn<double>("hertz");
    QTest::addColumn<float>("s11re");
    QTest::addColumn<float>("s11im");
    QTest::addColumn<float>("s21re");   // two ports only
    QTest::addColumn<float>("s21im");
    // One over the root of 2 and of 8: the parts of a magnitude of 1 and of 0.5 at 45 degrees.
    const float r2 = 0.70710678f, r8 = 0.35355339f;
    QTest::newRow("RI, Hz") << fixture("ri_hz.s1p") << 3 << 50.0 << 1 << 2e6 << -0.125f << 0.75f << 0.f << 0.f;
    QTest::newRow("RI, Hz, last point zero")
        << fixture("ri_hz.s1p") << 3 << 50.0 << 2 << 3e6 << 0.f << 0.f << 0.f << 0.f;
    QTest::newRow("MA, lower-case MHz, tabs")
        << fixture("ma_mhz_lower.s1p") << 3 << 50.0 << 0 << 1.5e6 << 0.f << 0.5f << 0.f << 0.f;
    QTest::newRow("MA, -45 degrees") << fixture("ma_mhz_lower.s1p") << 3 << 50.0 << 1 << 2.5e6 << r2 << -r2 << 0.f
                                     << 0.f;
    QTest::newRow("MA, 180 degrees") << fixture("ma_mhz_lower.s1p") << 3 << 50.0 << 2 << 3.5e6 << -0.25f << 0.f << 0.f
                                     << 0.f;
    // By the Touchstone standard a file without an option line means GHz, S, MA and R 50.
    QTest::newRow("no option line: GHz MA")
        << fixture("no_option_line.s1p") << 2 << 50.0 << 0 << 1e6 << 0.f << -0.5f << 0.f << 0.f;
    // -0.5 is a magnitude of 0.5 at 180 degrees, or about -6.02 dB.
    QTest::newRow("DB, kHz, half") << fixture("db_khz.s1p") << 3 << 50.0 << 0 << 1e6 << -0.5f << 0.f << 0.f << 0.f;
    QTest::newRow("DB, 0 dB") << fixture("db_khz.s1p") << 3 << 50.0 << 1 << 2e6 << 0.f << -1.f << 0.f << 0.f;
    // -20 dB is a magnitude of 0.1, so at 45 degrees each part is 0.0707.
    QTest::newRow("DB, -20 dB at 45") << fixture("db_khz.s1p") << 3 << 50.0 << 2 << 3e6 << 0.1f * r2 << 0.1f * r2 << 0.f
                                      << 0.f;
    // 100 ohms: 1/7 against 75 ohms is 1/3 against 50; a short and an open stay what they are
    QTest::newRow("R 75: 100 ohms") << fixture("r75_ri.s1p") << 3 << 75.0 << 0 << 1e7 << 1.f / 3 << 0.f << 0.f << 0.f;
    QTest::newRow("R 75: short") << fixture("r75_ri.s1p") << 3 << 75.0 << 1 << 2e7 << -1.f << 0.f << 0.f << 0.f;
    QTest::newRow("R 75: open") << fixture("r75_ri.s1p") << 3 << 75.0 << 2 << 3e7 << 1.f << 0.f << 0.f << 0.f;
    // 50 ohms against 25 is (50 - 25) / (50 + 25) = 1/3; converted to 50 ohms it must come out as
    // 0.
    QTest::newRow("R 25, MA: 50 ohms is matched")
        << fixture("r25_ma.s1p") << 2 << 25.0 << 1 << 2e9 << 0.f << 0.f << 0.f << 0.f;
    QTest::newRow("byte order mark") << fixture("byte_order_mark.s1p") << 1 << 50.0 << 0 << 5e8 << 0.25f << -0.5f << 0.f
                                     << 0.f;
    QTest::newRow("CR line ends") << fixture("cr_only.s1p") << 2 << 50.0 << 1 << 2000.0 << 0.25f << 0.f << 0.f << 0.f;
    // Two points are expected although more numeric lines follow: noise data must not be counted
    // as points of the sweep.
    QTest::newRow("2 ports, noise data after")
        << fixture("two_port_noise.s2p") << 2 << 50.0 << 1 << 2e6 << -0.5f << 0.25f << 0.75f << -0.125f;
    QTest::newRow("2 ports, continued lines")
        << fixture("two_port_continued.s2p") << 2 << 50.0 << 0 << 1e8 << 0.f << 0.5f << 0.f << -0.25f;
    // 0.5 at 45 degrees for S21. The comment between the lines of a point must not end that point.
    QTest::newRow("2 ports, continued, comment inside")
        << fixture("two_port_continued.s2p") << 2 << 50.0 << 1 << 2e8 << 1.f << 0.f << r8 << r8;
    // a 50 ohm series resistor: 1/4 and 3/4 against 75 ohms, 1/3 and 2/3 against 50
    QTest::newRow("2 ports, R 75") << fixture("series_r75.s2p") << 1 << 75.0 << 0 << 1e6 << 1.f / 3 << 0.f << 2.f / 3
                                   << 0.f;
}

void TestTouchstone::foreignFile()
{
    QFETCH(QString, file);
    QFETCH(int, points);
    QFETCH(double, ohms);
    QFETCH(int, at);
    QFETCH(double, hertz);
    QFETCH(float, s11re);
    QFETCH(float, s11im);
    QFETCH(float, s21re);
    QFETCH(float, s21im);
    const TTouchstoneResult r = LoadTouchstone(file.toStdString());
    QVERIFY2(r.ok, r.errorText.c_str());
    // The fixture's ending supplies the expected port count, just as it tells LoadTouchstone what
    // to read.
    const bool twoPorts = file.endsWith(QLatin1String(".s2p"));
    QCOMPARE(r.ports, twoPorts ? 2 : 1);
    // The file's own reference resistance is reported unchanged, even though the samples checked
    // below are already converted to 50 ohms.
    QCOMPARE(r.referenceOhms, ohms);
    QCOMPARE(r.sweep.Points(), points);
    QCOMPARE(static_cast<int>(r.sweep.FreqHz.size()), points);
    QCOMPARE(r.sweep.HasS21, twoPorts);
    QCOMPARE(r.sweep.FreqHz[size_t(at)], hertz);
    // Twice the usual tolerance, because the expected constants are rounded singles themselves and
    // some samples pass through a change of reference. The series resistor shows that change: S11
    // is Z / (Z + 2R), so 50/200 = 1/4 at 75 ohms becomes 50/150 = 1/3 at 50, and S21 is 2R / (Z +
    // 2R), so 3/4 becomes 2/3.
    QVERIFY2(closeSample(r.sweep.S11Data[size_t(at)], {s11re, s11im}, 2.0), samplesText(r.sweep.S11Data, at));
    // Checked for one port too, where S21Data must hold zeros.
    QVERIFY2(closeSample(r.sweep.S21Data[size_t(at)], {s21re, s21im}, 2.0), samplesText(r.sweep.S21Data, at));
}

void TestTouchstone::malformedFile_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("not a number") << 1 << QByteArray("# Hz S RI R 50\n1e6 0.5 x\n") << 2 << "\"x\" is not a number";
    QTest::newRow("decimal comma") << 1 << QByteArray("# Hz S RI R 50\n1e6 0,5 0\n") << 2 << "\"0,5\" is not a number";
    QTest::newRow("a value too many")
        << 1 << QByteArray("!\n# Hz S RI R 50\n1 0.5 0.5 0.5\n") << 3
        << "more values than a point holds: a one-port point has 3 (frequency and 2 numbers)";
    QTest::newRow("point cut short by the end") << 2 << QByteArray("# Hz S RI R 50\n1 1 2 3 4 5 6 7 8\n2 1 2 3 4\n\n")
                                                << 3 << "the point has 5 of 9 values when the file ends";
    QTest::newRow("frequency falls back")
        << 1 << QByteArray("# MHz S MA R 50\n2 1 0\n1 1 0\n") << 3 << "frequency \"1\" is not above the one before";
    // Equal is refused as well as lower: frequencies have to rise strictly.
    QTest::newRow("frequency repeats") << 1 << QByteArray("# MHz S MA R 50\n2 1 0\n2 1 0\n") << 3
                                       << "frequency \"2\" is not above the one before";
    QTest::newRow("negative frequency") << 1 << QByteArray("# MHz S MA R 50\n-2 1 0\n") << 2
                                        << "frequency \"-2\" is negative";
    QTest::newRow("negative magnitude") << 1 << QByteArray("# MHz S MA R 50\n2 -1 0\n") << 2
                                        << "magnitude \"-1\" is negative";
    QTest::newRow("second option line") << 1 << QByteArray("# MHz S MA R 50\n# Hz S RI R 50\n1 0 0\n") << 2
                                        << "a second option line";
    QTest::newRow("option line after data")
        << 1 << QByteArray("1 0 0\n# Hz S RI R 50\n") << 2 << "the option line comes after data";
    QTest::newRow("unknown option") << 1 << QByteArray("# MHz S MA R 50 XY\n") << 1 << "unknown option \"XY\"";
    // The unit appears in lower case in the message although the file says GHz, as option words
    // are matched without regard to case.
    QTest::newRow("unit twice") << 1 << QByteArray("# MHz GHz S MA\n") << 1 << "the option line sets ghz a second time";
    QTest::newRow("Z parameters") << 1 << QByteArray("# MHz Z RI R 50\n1 50 0\n") << 1
                                  << "only S parameters are read; this file holds Z parameters";
    QTest::newRow("R without a value") << 1 << QByteArray("# MHz S RI R\n") << 1
                                       << "R needs a reference resistance above 0 ohms";
    QTest::newRow("R of zero") << 1 << QByteArray("# MHz S RI R 0\n") << 1
                               << "R needs a reference resistance above 0 ohms";
    QTest::newRow("version 2 keyword") << 2 << QByteArray("! new\n# GHz S MA R 50\n[Version] 2.0\n") << 3
                                       << "\"[Version]\" belongs to Touchstone version 2; a version 2 file starts with "
                                          "[Version] 2.0";
    QTest::newRow("no data") << 1 << QByteArray("! only\n# MHz S RI R 50\n! comments\n") << 4
                             << "the file holds no data";
    QTest::newRow("empty file") << 1 << QByteArray() << 1 << "the file holds no data";
    QTest::newRow("sample beyond a single")
        << 1 << QByteArray("# Hz S RI R 50\n1 1e39 0\n") << 2 << "a value of this point is too large for a sample";
    // The text is harmless, but 800 dB is a magnitude of 10^40, more than a single can hold. The
    // limit applies after conversion.
    QTest::newRow("decibels beyond a single")
        << 1 << QByteArray("# Hz S DB R 50\n1 800 0\n") << 2 << "a value of this point is too large for a sample";
    // In a two-port file a frequency that falls back starts the noise data, so this is not the
    // "not above the one before" error that a one-port file gets. The line is then judged as noise
    // and found one value short.
    QTest::newRow("noise line of 4 values") << 2 << QByteArray("# Hz S RI R 50\n2 1 2 3 4 5 6 7 8\n1 1 2 3\n") << 3
                                            << "4 values; a line of noise data has 5";
    // Nine values would make a valid point, but at 1 Hz after 2 Hz the row is taken for noise
    // data, which has five values to a line.
    QTest::newRow("S parameters where noise data starts")
        << 2 << QByteArray("# Hz S RI R 50\n2 1 2 3 4 5 6 7 8\n1 1 2 3 4 5 6 7 8\n") << 3
        << "9 values; a line of noise data has 5";
    QTest::newRow("one-port points in a two-port file") << 2 << QByteArray("# Hz S RI R 50\n1 0.5 0\n2 0.5 0\n") << 2
                                                        << "a short row: 3 values where a two-port point has 9 "
                                                           "(frequency and 8 numbers)";
    // a row that stops early is named at its own line, not where the next row overfills the point
    QTest::newRow("short row, half a pair")
        << 1 << QByteArray("# Hz S RI R 50\n1 0.5 0\n2 0.5\n3 0.5 0.5\n") << 3
        << "a short row: 2 values where a one-port point has 3 (frequency and 2 numbers)";
    QTest::newRow("short row of whole pairs")
        << 2 << QByteArray("# Hz S RI R 50\n1 1 2 3 4\n2 1 2 3 4 5 6 7 8\n") << 2
        << "a short row: 5 values where a two-port point has 9 (frequency and 8 numbers)";
    // If the rows were simply joined, the next row's frequency 2 would fill the ninth place, and
    // the error would turn up a line late with a misleading reason.
    QTest::newRow("short row, two ports, half a pair")
        << 2 << QByteArray("# Hz S RI R 50\n1 1 2 3 4 5 6 7\n2 1 2 3 4 5 6 7 8\n") << 2
        << "a short row: 8 values where a two-port point has 9 "
           "(frequency and 8 numbers)";
    QTest::newRow("short row of a frequency alone")
        << 1 << QByteArray("# Hz S RI R 50\n1\n2 0.5 0\n") << 2
        << "a short row: 1 value where a one-port point has 3 (frequency and 2 numbers)";
}

void TestTouchstone::malformedFile()
{
    QFETCH(int, ports);
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, why);
    // The port count is passed in and decides how the text is read. The name only goes into the
    // message, so bad.s2p serves the one-port rows too.
    const TTouchstoneResult r = ParseTouchstone(bytes.toStdString(), ports, "bad.s2p");
    QVERIFY(!r.ok);
    QCOMPARE(r.lineNumber, line);
    QCOMPARE(QString::fromStdString(r.errorText), QStringLiteral("bad.s2p, line %1: ").arg(line) + why);
    QCOMPARE(r.sweep.Points(), SweepPoints);   // nothing handed out
}

void TestTouchstone::unreadableFile()
{
    QTemporaryDir dir;
    const TTouchstoneResult missing = LoadTouchstone(dir.filePath("missing.s1p").toStdString());
    QVERIFY(!missing.ok);
    QCOMPARE(missing.lineNumber, 0);
    QVERIFY2(missing.errorText.find("missing.s1p: ") != std::string::npos, missing.errorText.c_str());
    // This file does not exist either, yet the complaint is about its ending: the name is judged
    // before the file is opened.
    const TTouchstoneResult other = LoadTouchstone(dir.filePath("sweep.txt").toStdString());
    QVERIFY(!other.ok);
    QVERIFY2(other.errorText.find("ends in .s1p or .s2p") != std::string::npos, other.errorText.c_str());
    // The ending counts in either case, and only at the end of the path: a directory named dir.s1p
    // does not make the file inside it a one-port file.
    QCOMPARE(TouchstonePorts("A.S2P"), 2);
    QCOMPARE(TouchstonePorts("dir.s1p/file"), 0);
}

// The program's own one-port export is Touchstone too: read back within its
// three decimals. Its two-port file has five columns, which no reader of the
// format takes; it says so at the first point, a short row.
void TestTouchstone::classicExportReadsBack()
{
    const TSweepRecord r = sweepOf(101, 5, false);
    const TTouchstoneResult back = ParseTouchstone(TouchstoneBytes(1, r, '.'), 1, "classic.s1p");
    QVERIFY2(back.ok, back.errorText.c_str());
    QCOMPARE(back.sweep.Points(), 101);
    for (int i = 0; i < 101; ++i) {
        // 500 Hz is the largest error of rounding to three decimals of a megahertz.
        QVERIFY(std::fabs(back.sweep.FreqHz[size_t(i)] - r.FreqHz[size_t(i)]) <= 500.0);
        const TVNASample a = back.sweep.S11Data[size_t(i)], b = r.S11Data[size_t(i)];
        // The distance between the two samples is measured, so an error in either part counts.
        QVERIFY(std::hypot(double(a.re) - b.re, double(a.im) - b.im) < 0.005);
    }
    const TTouchstoneResult two = ParseTouchstone(TouchstoneBytes(2, r, '.'), 2, "classic.s2p");
    QVERIFY(!two.ok);
    QCOMPARE(two.lineNumber, 4);
    QVERIFY2(two.errorText.find("a short row: 5 values where a two-port point has 9") != std::string::npos,
             two.errorText.c_str());
}

void TestTouchstone::reverseValuesNoted_data()
{
    QTest::addColumn<int>("ports");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("reverse");
    // S12 is zero in the first point and 0.01 in the second: one value anywhere in the file is
    // enough.
    QTest::newRow("S12 given") << 2 << QByteArray("# Hz S RI R 50\n1 0.5 0 0.25 0 0 0 0 0\n2 0.5 0 0.25 0 0.01 0 0 0\n")
                               << true;
    // S22 at -20 dB is a magnitude of 0.1. In DB a written 0 is a magnitude of 1, so the test for
    // zero has to look at the converted sample and not at the text.
    QTest::newRow("S22 given, DB") << 2 << QByteArray("# Hz S DB R 50\n1 0 0 -3 0 -400 0 -20 45\n") << true;
    // What our own two-port files look like, as they fill S12 and S22 with 0; they must not raise
    // the note.
    QTest::newRow("S12 and S22 zero") << 2 << QByteArray("# Hz S RI R 50\n1 0.5 0 0.25 0 0 0 0 0\n") << false;
    QTest::newRow("one port") << 1 << QByteArray("# Hz S RI R 50\n1 0.5 0\n") << false;
}

void TestTouchstone::reverseValuesNoted()
{
    QFETCH(int, ports);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, reverse);
    const TTouchstoneResult r = ParseTouchstone(bytes.toStdString(), ports, "r.s2p");
    QVERIFY2(r.ok, r.errorText.c_str());
    QCOMPARE(r.reverseValues, reverse);
}

void TestTouchstone::tableRows_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<QByteArray>("row");   // after the frequency, up to the S21 columns
    // Zero reflection has no finite dB value, so -inf is written, with a VSWR of 1 and the
    // reference 50 ohms.
    QTest::newRow("matched") << 0.f << 0.f << QByteArray("0,0,-inf,0,1,50,0");
    // With a reflection of 1/3 the VSWR is (4/3) / (2/3) = 2, and the impedance is 50 * (4/3) /
    // (2/3) = 100 ohms.
    QTest::newRow("100 ohms") << 1.f / 3 << 0.f << QByteArray("0.33333334,0,-9.542425,0,2,100,0");
    QTest::newRow("short") << -1.f << 0.f << QByteArray("-1,0,0,180,inf,0,0");
    // Full reflection makes the VSWR infinite, as 1 minus the magnitude is 0, while the impedance
    // 50 * (1 + j) / (1 - j) is still a finite j50.
    QTest::newRow("j50 ohms") << 0.f << 1.f << QByteArray("0,1,0,90,inf,0,50");
    // Here the divisor of the impedance, 1 minus the reflection, is 0 too, so R and X are both
    // written as inf.
    QTest::newRow("open: no finite impedance") << 1.f << 0.f << QByteArray("1,0,0,0,inf,inf,inf");
    // The squared magnitude is 0.04 + 0.16 = 0.2, or -6.9897 dB. The magnitude 0.4472 gives a VSWR
    // of 1.4472 / 0.5528 = 2.618. This row is the one with both parts non-zero, so a wrong sign in
    // X or in the phase shows here.
    QTest::newRow("25 - j25 ohms") << -0.2f << -0.4f << QByteArray("-0.2,-0.4,-6.9897,-116.56505,2.6180341,25,-25");
}

void TestTouchstone::tableRows()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(QByteArray, row);
    TSweepRecord r;
    r.S11Data = {{re, im}};
    r.S21Data = {{0.5f, 0.5f}};
    r.FreqHz = {1.5e9};
    const QList<QByteArray> lines = QByteArray::fromStdString(SweepTableBytes(r)).split('\n');
    // 0.5 + 0.5j has the magnitude 0.7071, which is -3.0103 dB at 45 degrees. Index 1 is the first
    // row after the header, with its CR still attached.
    QCOMPARE(lines.value(1), "1500000000," + row + ",-3.0103,45\r");
}

void TestTouchstone::tableLayout()
{
    TSweepRecord r = sweepOf(11, 3, false);
    // A frequency with a tiny fraction, which rounding to a few decimals would lose; it still lies
    // between its neighbours.
    r.FreqHz[1] = 100000.00149011612;
    QList<QByteArray> lines = QByteArray::fromStdString(SweepTableBytes(r)).split('\n');
    // The header, eleven rows and the empty piece after the last LF, which is then taken off the
    // list.
    QCOMPARE(lines.size(), 1 + 11 + 1);
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines[0],
             QByteArray("frequency_Hz,S11_re,S11_im,S11_dB,S11_phase_deg,VSWR,R_ohm,X_ohm,S21_dB,S21_phase_deg\r"));
    for (int i = 1; i <= 11; ++i) {
        QVERIFY(lines[i].endsWith('\r'));
        // Nine commas make ten cells, as many as the header names.
        QCOMPARE(lines[i].count(','), 9);
        double f = 0.0;
        QVERIFY(ParseDecimal(lines[i].left(lines[i].indexOf(',')).toStdString(), '.', f));
        QCOMPARE(f, r.FreqHz[size_t(i - 1)]);
        float s11re = 0.0f;
        QVERIFY(ParseDecimal(lines[i].split(',')[1].toStdString(), '.', s11re));
        // Exact comparison: the shortest text of a single must read back as that same single.
        QCOMPARE(s11re, r.S11Data[size_t(i - 1)].re);
    }
    // a sweep without transmission leaves its columns empty
    r.HasS21 = false;
    // The two S21 cells are empty but their commas stay, so a row has ten cells with or without
    // S21.
    QVERIFY(QByteArray::fromStdString(SweepTableBytes(r)).split('\n')[1].endsWith(",,\r"));
}

// No QCoreApplication is created. On Unix that object would take over the user's locale at start,
// whereas standardIgnoresProcessLocale expects to begin in "C".
QTEST_APPLESS_MAIN(TestTouchstone)
#include "test_touchstone.moc"
