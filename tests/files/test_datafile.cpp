// The native data file and the Touchstone export on their own: bytes, round
// trips, refused files and failed writes. No windows here.
#include "data/datafile.h"
#include "data/numfmt.h"
#include "data/touchstone.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

namespace {

// VELQUOR_FIXTURES has to expand to a string literal, because the "/" is joined to it at compile
// time.
QString fixture(const char* name)
{
    return QStringLiteral(VELQUOR_FIXTURES "/") + QLatin1String(name);
}

// Splits written bytes at CR LF only. A stray lone LF or CR stays inside its line and upsets the
// comparison there, which splitting on either would hide.
QStringList crlfLines(const std::string& bytes)
{
    QString text = QString::fromStdString(bytes);
    // The marker line makes a file with a wrong ending fail on its line count or first line, with
    // a readable reason in the test output.
    if (!text.endsWith(QLatin1String("\r\n")))
        return {QStringLiteral("(no CR LF at the end)")};
    // The final CR LF goes before the split. Left in place it would add an empty last entry, and a
    // file of 206 lines would count as 207.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// Compares bit patterns, since == would take -0.0 for 0.0 and the tests require the sign of zero
// to survive a round trip.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bitwise equality of a whole record. Sizes are compared before contents, because each memcmp
// takes its length from a and would read past the end of a shorter b.
bool sameRecord(const TSweepRecord& a, const TSweepRecord& b)
{
    if (!sameBits(a.StartFreq, b.StartFreq) || !sameBits(a.StopFreq, b.StopFreq))
        return false;
    // FreqHz is empty in a default record, and data() of an empty vector may be null, which memcmp
    // must not be given even for zero bytes. Hence the test for empty in front of it.
    if (a.FreqHz.size() != b.FreqHz.size()
        || (!a.FreqHz.empty() && std::memcmp(a.FreqHz.data(), b.FreqHz.data(), a.FreqHz.size() * sizeof(double)) != 0))
        return false;
    if (a.S11Data.size() != b.S11Data.size() || a.S21Data.size() != b.S21Data.size())
        return false;
    return std::memcmp(a.S11Data.data(), b.S11Data.data(), a.S11Data.size() * sizeof(TVNASample)) == 0
           && std::memcmp(a.S21Data.data(), b.S21Data.data(), a.S21Data.size() * sizeof(TVNASample)) == 0;
}

// Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
// aliasing rules.
float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every kind of finite single: random bit patterns, signed zeros, subnormals and the extremes.
// Other point counts than 101 stand on the analyser's own grid, as a sweep of them is measured.
TSweepRecord awkwardRecord(unsigned seed, int points = SweepPoints)
{
    // The standard fixes the sequence of mt19937 for a given seed, so a seed names the same record
    // on every platform. The golden fixtures depend on that: a change in the number or order of
    // the draws below changes every record and no longer matches them.
    std::mt19937 gen(seed);
    TSweepRecord r;
    // A default record already has its 101 samples per trace and an empty FreqHz. For any other
    // count both traces are resized and FreqHz gets one entry per point, so all three have the
    // same length.
    if (points != SweepPoints) {
        r.S11Data.resize(static_cast<size_t>(points));
        r.S21Data.resize(static_cast<size_t>(points));
        for (int i = 0; i < points; ++i)
            r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(12345, 2700000000u, points, i)));
    }
    // Draws again while the pattern is an infinity or a NaN, which are the patterns with all eight
    // exponent bits set, about one in 256. The number of draws therefore depends on the seed.
    auto finite = [&] {
        for (;;) {
            const float f = floatFromBits(static_cast<std::uint32_t>(gen()));
            if (std::isfinite(f))
                return f;
        }
    };
    // S11 is filled completely before S21, and the braces guarantee that the first member is drawn
    // before the second. Writing this as a call with two arguments would leave the order open.
    for (TVNADataFld* trace : {&r.S11Data, &r.S21Data})
        for (TVNASample& s : *trace)
            s = {finite(), finite()};
    // as many of the extremes as the record has points for
    const TVNASample extremes[] = {{-0.0f, 0.0f},
                                   {floatFromBits(1), -floatFromBits(0x007FFFFF)},
                                   {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()},
                                   {std::numeric_limits<float>::min(), -0.003f}};
    // The extremes overwrite samples already drawn, so they do not shift the random sequence. A
    // one-point record takes just the pair of zeros, and S21 keeps its random bits throughout.
    for (size_t i = 0; i < std::size(extremes) && i < r.S11Data.size(); ++i)
        r.S11Data[i] = extremes[i];
    // A start with a fraction that a single can only approximate, so the range line is tested with
    // awkward digits as well. For other point counts it also differs from the 12345 the grid was
    // built from.
    r.StartFreq = 12345.678f;
    r.StopFreq = 2.7e9f;
    return r;
}

// A sweep whose every value differs from the fixtures', so a changed sample shows.
TSweepRecord previousRecord()
{
    TSweepRecord r;
    // The real part of S11 and the imaginary part of S21 grow with the point number, so a sample
    // that ends up at another point shows as well as one left over.
    for (int i = 0; i < SweepPoints; ++i) {
        r.S11Data[static_cast<size_t>(i)] = {0.25f + static_cast<float>(i), -1.0f};
        r.S21Data[static_cast<size_t>(i)] = {-0.5f, 3.0f + static_cast<float>(i)};
    }
    r.StartFreq = 50000.0f;
    r.StopFreq = 1.5e9f;
    return r;
}

// Opened without the Text flag so that CR LF arrives untranslated. The marker for a failed open
// keeps a missing file from passing as an empty one.
std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return f.readAll().toStdString();
}

// Replaces the whole content of an existing file. True means that every byte was accepted; the
// file is closed when f goes out of scope.
bool writeBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(bytes.data(), static_cast<qint64>(bytes.size())) == qint64(bytes.size());
}

}   // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. The class has no data
// members, so every test builds its own records and directories.
class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    // The pattern matches any warning text. Qt forgets it when a test function ends, so it is set
    // in init(), which runs before each function and each data row.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void defaultSweepFile();
    void rowLayout();
    void commentLineStaysOneLine();
    void bytesIgnoreProcessLocale();
    void roundTrip_data();
    void roundTrip();
    void classicFilesKeepTheirBytes_data();
    void classicFilesKeepTheirBytes();
    void anyPointCountRoundTrips_data();
    void anyPointCountRoundTrips();
    void longFormOfDoubles_data();
    void longFormOfDoubles();
    void scaledDecimals_data();
    void scaledDecimals();
    void rowsCarryTheirFrequencies();
    void missingRowsRefusedOrZero();
    void rowsInAnyOrder();
    void acceptedFixture_data();
    void acceptedFixture();
    void refusedFixture_data();
    void refusedFixture();
    void unreadableFile_data();
    void unreadableFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

    void touchstoneLines_data();
    void touchstoneLines();
    void touchstoneLayout();
    void touchstoneSameBytesForEverySeparator();
    void touchstoneTakesTheSweepsFrequencies();
};

// Pins the complete layout of a default sweep: four header lines, then 101 rows for S11 and 101
// for S21, which makes 206. Numbers have 15 significant digits, a four-digit exponent and a blank
// where a minus sign would stand.
void TestDataFile::defaultSweepFile()
{
    const QStringList lines = crlfLines(DataFileBytes(TSweepRecord{}, ""));
    QCOMPARE(lines.size(), 206);
    QCOMPARE(lines[0], QStringLiteral("version; 1.0"));
    QCOMPARE(lines[1], QStringLiteral("fStart ; 1.00000000000000E+0005;fStop ; 9.00000000000000E+0008;cnt ;101"));
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[3], QString());
    // Rows give the frequency in MHz while the range line gives hertz. The digits after 1.0000000
    // are those of the single nearest to 0.1, widened to double, and belong to the format.
    QCOMPARE(lines[4], QStringLiteral("1;11; 1.00000001490116E-0001; 0.00000000000000E+0000; 0.00000000000000E+0000"));
    QCOMPARE(lines[104].left(7), QStringLiteral("101;11;"));
    QCOMPARE(lines[105].left(5), QStringLiteral("1;21;"));
    // The last point prints as 899.999938964844, the single just below 900, and not as 900.
    // Computing the grid in doubles would change this line.
    QCOMPARE(lines[205],
             QStringLiteral("101;21; 8.99999938964844E+0002; 0.00000000000000E+0000; 0.00000000000000E+0000"));
    for (int i = 4; i < 206; ++i) {
        const QStringList f = lines[i].split(';');
        QCOMPARE(f.size(), 5);
        QCOMPARE(f[0].toInt(), (i - 4) % 101 + 1);
        QCOMPARE(f[1], i < 105 ? QStringLiteral("11") : QStringLiteral("21"));
        QCOMPARE(f[3], QStringLiteral(" 0.00000000000000E+0000"));
        QCOMPARE(f[4], QStringLiteral(" 0.00000000000000E+0000"));
    }
}

// The comment line is free text, so a point and a semicolon in it stay as they are. In the rows a
// negative zero keeps its minus sign, and -0.003f shows the digits of its single,
// -0.00300000002607703.
void TestDataFile::rowLayout()
{
    TSweepRecord r;
    r.S11Data[0] = {0.5f, -0.25f};
    r.S21Data[100] = {-0.0f, -0.003f};
    const QStringList lines = crlfLines(DataFileBytes(r, "a.b;c"));
    QCOMPARE(lines[2], QStringLiteral("a.b;c"));
    QCOMPARE(lines[4], QStringLiteral("1;11; 1.00000001490116E-0001; 5.00000000000000E-0001;-2.50000000000000E-0001"));
    QCOMPARE(lines[205],
             QStringLiteral("101;21; 8.99999938964844E+0002;-0.00000000000000E+0000;-3.00000002607703E-0003"));
}

// Each CR, LF and Ctrl-Z becomes one blank, so CR LF leaves two between "one" and "two". The
// literal is split after \x1A because the f of "four" is a hex digit and would be read as part of
// the escape.
void TestDataFile::commentLineStaysOneLine()
{
    // a pasted line break or Ctrl-Z would cut the file apart on reading
    const std::string bytes = DataFileBytes(TSweepRecord{},
                                            "one\r\ntwo\nthree\x1A"
                                            "four");
    const QStringList lines = crlfLines(bytes);
    QCOMPARE(lines.size(), 206);
    QCOMPARE(lines[2], QStringLiteral("one  two three four"));
    const TDataFileResult r = ParseDataFile(bytes, '.', "x.csv");
    QVERIFY2(r.ok, r.errorText.c_str());
    QCOMPARE(r.comment, std::string("one  two three four"));
}

// Writes the same record under the C locale and under one with a decimal comma and expects
// identical bytes. The parser runs in the German locale too, and is told to expect a comma while
// the file has points.
void TestDataFile::bytesIgnoreProcessLocale()
{
    const TSweepRecord r = awkwardRecord(7);
    const std::string inC = DataFileBytes(r, "x");
    const std::string touchC = TouchstoneBytes(2, r, '.');
    // Copied into a string because the next setlocale call may overwrite the buffer the pointer
    // refers to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // Systems spell the name of the encoding differently, so both forms are tried. When both calls
    // fail the locale is unchanged, and the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        QSKIP("no decimal-comma locale installed (Debian: locales-all)");
    const std::string inGerman = DataFileBytes(r, "x");
    const std::string touchGerman = TouchstoneBytes(2, r, '.');
    TDataFileResult back = ParseDataFile(inC, ',', "x.csv");
    // Restored before the first check, since a failing QVERIFY returns from the function at once
    // and would leave the German locale to the tests after it.
    std::setlocale(LC_ALL, old.c_str());
    QVERIFY(inGerman == inC);
    QVERIFY(touchGerman == touchC);
    QVERIFY2(back.ok, back.errorText.c_str());
    TSweepRecord got = previousRecord();
    CommitDataFile(back, got);
    QVERIFY(sameRecord(got, r));
}

void TestDataFile::roundTrip_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<char>("readSep");
    QTest::addColumn<bool>("commaEdited");
    QTest::newRow("point reader") << 1u << '.' << false;
    QTest::newRow("comma reader") << 2u << ',' << false;
    QTest::newRow("numbers edited to commas, point reader") << 3u << '.' << true;
    QTest::newRow("numbers edited to commas, comma reader") << 4u << ',' << true;
}

void TestDataFile::roundTrip()
{
    QFETCH(unsigned, seed);
    QFETCH(char, readSep);
    QFETCH(bool, commaEdited);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("sweep.csv");
    const TSweepRecord written = awkwardRecord(seed);
    std::string error;
    QVERIFY2(WriteDataFile(path.toStdString(), written, "round trip; 1.5", &error), error.c_str());
    // Swaps every point in the file, not just those in the rows: the first line becomes "version;
    // 1,0" and the comment changes along with the numbers. The expected comment below differs for
    // that reason.
    if (commaEdited) {
        std::string bytes = readBytes(path);
        for (char& c : bytes)
            if (c == '.')
                c = ',';
        QVERIFY(writeBytes(path, bytes));
    }
    // The target starts out full of other values, so anything the reader fails to set makes the
    // comparison fail.
    TSweepRecord read = previousRecord();
    std::int32_t count = 0;
    std::string comment;
    QVERIFY2(ReadDataFile(path.toStdString(), readSep, read, count, comment, &error), error.c_str());
    QVERIFY(sameRecord(read, written));
    QCOMPARE(count, 101);
    QCOMPARE(comment, std::string(commaEdited ? "round trip; 1,5" : "round trip; 1.5"));
    // and what was read writes the same file again
    if (!commaEdited)
        QVERIFY(DataFileBytes(read, comment) == readBytes(path));
}

void TestDataFile::classicFilesKeepTheirBytes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");   // 0 data file, 1 or 2 Touchstone ports
    QTest::addColumn<bool>("gentle");
    QTest::newRow("data file of random bits") << fixture("golden_awkward.csv") << 0 << false;
    QTest::newRow("touchstone of random bits") << fixture("golden_awkward.s2p") << 2 << false;
    QTest::newRow("data file of a narrow sweep") << fixture("golden_gentle.csv") << 0 << true;
    QTest::newRow("touchstone one port, narrow") << fixture("golden_gentle.s1p") << 1 << true;
    QTest::newRow("touchstone two ports, narrow") << fixture("golden_gentle.s2p") << 2 << true;
}

// The fixtures were written by the program before sweeps had any point count.
void TestDataFile::classicFilesKeepTheirBytes()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(bool, gentle);
    // Seed 21 and the comment "golden; 1.5" belong to the stored fixtures; changing either means
    // the files no longer match.
    TSweepRecord r = awkwardRecord(21);
    // The gentle record spans only 1000 Hz around 7.1 MHz, 10 Hz per point, which is where
    // rounding of frequencies in singles shows. Its sample formulas must keep their form, since
    // regrouping the single-precision arithmetic can change the last digits in the fixtures.
    if (gentle) {
        r = TSweepRecord{};
        r.StartFreq = 7099500.0f;
        r.StopFreq = 7100500.0f;
        for (int i = 0; i < SweepPoints; ++i) {
            r.S11Data[static_cast<size_t>(i)] = {0.9f - 0.017f * static_cast<float>(i),
                                                 -0.003f * static_cast<float>(i) + 0.25f};
            r.S21Data[static_cast<size_t>(i)] = {0.0001f * static_cast<float>(i),
                                                 -0.5f + 0.01f * static_cast<float>(i)};
        }
    }
    const std::string expected = readBytes(file);
    const std::string written = kind == 0 ? DataFileBytes(r, gentle ? "" : "golden; 1.5")
                                          : TouchstoneBytes(kind, r, '.');
    QVERIFY(written == expected);
    // so does the same sweep when its frequencies are spelt out, each on the file's classic grid
    TSweepRecord spelt = r;
    // PointFrequency gives the point in MHz. It is widened before the multiplication, so the
    // product is formed in double and the hertz value still leads back to the single that the
    // classic file prints.
    for (int i = 0; i < SweepPoints; ++i)
        spelt.FreqHz.push_back(static_cast<double>(PointFrequency(i, r.StartFreq, r.StopFreq)) * kMHz);
    QVERIFY(OnClassicGrid(spelt));
    QVERIFY((kind == 0 ? DataFileBytes(spelt, gentle ? "" : "golden; 1.5") : TouchstoneBytes(kind, spelt, '.'))
            == expected);
    // A file on the classic grid reads back with FreqHz empty, the same form a default record has,
    // although its rows do state frequencies.
    if (kind == 0) {
        const TDataFileResult back = ParseDataFile(expected, '.', "golden.csv");
        QVERIFY2(back.ok, back.errorText.c_str());
        QVERIFY(back.FreqHz.empty());
    }
}

// 1 and 10001 are the limits the reader accepts for the point count, so both ends of the range are
// written and read here.
void TestDataFile::anyPointCountRoundTrips_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<char>("readSep");
    QTest::newRow("11 points") << 11 << '.';
    QTest::newRow("401 points, comma reader") << 401 << ',';
    QTest::newRow("10001 points") << 10001 << '.';
    QTest::newRow("1 point") << 1 << '.';
}

void TestDataFile::anyPointCountRoundTrips()
{
    QFETCH(int, points);
    QFETCH(char, readSep);
    QTemporaryDir dir;
    const QString path = dir.filePath("sweep.csv");
    // The point count doubles as the seed, so each row of the table has its own samples.
    const TSweepRecord written = awkwardRecord(static_cast<unsigned>(points), points);
    std::string error;
    QVERIFY2(WriteDataFile(path.toStdString(), written, "n points", &error), error.c_str());
    const std::string bytes = readBytes(path);
    const QStringList lines = crlfLines(bytes);
    // Four header lines and one row per point for each of the two traces: 26 lines for 11 points,
    // 20006 for 10001.
    QCOMPARE(lines.size(), 4 + 2 * points);
    QVERIFY(lines[1].endsWith(QStringLiteral(";cnt ;%1").arg(points)));
    // The target holds 101 samples per trace and no frequencies, so reading has to shrink or grow
    // both traces and fill FreqHz as well.
    TSweepRecord read = previousRecord();
    std::int32_t count = 0;
    std::string comment;
    QVERIFY2(ReadDataFile(path.toStdString(), readSep, read, count, comment, &error), error.c_str());
    QCOMPARE(count, points);
    QCOMPARE(read.Points(), points);
    QVERIFY(sameRecord(read, written));
    QVERIFY(DataFileBytes(read, comment) == bytes);
}

void TestDataFile::longFormOfDoubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.1") << 0.1 << " 1.00000000000000E-0001";
    QTest::newRow("whole hertz") << 2700000000.0 << " 2.70000000000000E+0009";
    QTest::newRow("negative zero") << -0.0 << "-0.00000000000000E+0000";
    // the sixteenth digit decides, a five rounding up as for singles
    QTest::newRow("tie rounds up") << 1000000000000005.0 << " 1.00000000000001E+0015";
    // Doubles near 1e15 are 0.125 apart, so this is the nearest one below the tie. Rounding in two
    // steps, first to 16 digits and then to 15, would turn the 4.875 into 5 and round up wrongly.
    QTest::newRow("just below a tie") << 1000000000000004.875 << " 1.00000000000000E+0015";
    // All fifteen nines roll over, so the mantissa becomes 1 again and the exponent rises from 14
    // to 15.
    QTest::newRow("tie carries into a new digit") << 999999999999999.5 << " 1.00000000000000E+0015";
    // The smallest subnormal needs a three-digit exponent, which is still padded to four.
    QTest::newRow("smallest double") << 4.9406564584124654e-324 << " 4.94065645841247E-0324";
}

void TestDataFile::longFormOfDoubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatLong(value)), text);
}

// The number in the text is multiplied by ten to the power pow10, for example "0.1" with 6 gives
// 100000.
void TestDataFile::scaledDecimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("sep");
    QTest::addColumn<int>("pow10");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("MHz to Hz") << "0.1" << '.' << 6 << true << 100000.0;
    QTest::newRow("GHz with an exponent") << "1.5E+0" << '.' << 9 << true << 1.5e9;
    QTest::newRow("decimal comma, kHz") << "-2,5" << ',' << 3 << true << -2500.0;
    QTest::newRow("down to one") << "1e-9" << '.' << 9 << true << 1.0;
    // Both the number in the text and the scaled result fit a double exactly, so the expected
    // value is the true product without any rounding.
    QTest::newRow("nearest double, once") << "899.99993896484375" << '.' << 6 << true << 899999938.96484375;
    // 1e300 times 1e9 is 1e309, above the largest double of about 1.8e308. That counts as a
    // refusal and not as an infinity.
    QTest::newRow("beyond a double") << "1e300" << '.' << 9 << false << 0.0;
    QTest::newRow("not a number") << "1.2.3" << '.' << 6 << false << 0.0;
}

void TestDataFile::scaledDecimals()
{
    QFETCH(QString, text);
    QFETCH(char, sep);
    QFETCH(int, pow10);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double out = 0.0;
    QCOMPARE(ParseDecimalScaled(text.toStdString(), sep, pow10, out), ok);
    if (ok)
        QCOMPARE(out, value);
}

void TestDataFile::rowsCarryTheirFrequencies()
{
    // 101 points off the classic grid are a sweep of their own frequencies too
    TSweepRecord r = awkwardRecord(3);
    r.StartFreq = 100000.0f;
    r.StopFreq = 900000000.0f;
    // The extra half hertz moves the points off the classic grid, so the frequencies must be
    // stored as they are although the count is the usual 101.
    for (int i = 0; i < SweepPoints; ++i)
        r.FreqHz.push_back(static_cast<double>(FirmwareGridHz(100000, 900000000, SweepPoints, i)) + 0.5);
    QVERIFY(!OnClassicGrid(r));
    const QStringList lines = crlfLines(DataFileBytes(r, ""));
    QCOMPARE(lines[4].section(';', 2, 2), QStringLiteral(" 1.00000500000000E-0001"));
    QCOMPARE(lines[104].section(';', 2, 2), QStringLiteral(" 9.00000000500000E+0002"));
    QCOMPARE(lines[205].section(';', 2, 2), QStringLiteral(" 9.00000000500000E+0002"));
    const TDataFileResult back = ParseDataFile(DataFileBytes(r, ""), '.', "grid.csv");
    QVERIFY2(back.ok, back.errorText.c_str());
    QVERIFY(back.FreqHz == r.FreqHz);
    // The middle point is 100000 + 50 * 8999000 = 450050000 Hz, plus the half hertz added above.
    QCOMPARE(back.FreqHz[50], 450050000.5);

    // frequencies with fractions of a hertz and zero keep every digit they have
    TSweepRecord fine = awkwardRecord(4, 3);
    fine.FreqHz = {0.0, 1234.5678, 2.5e9};
    const TDataFileResult f = ParseDataFile(DataFileBytes(fine, ""), '.', "fine.csv");
    QVERIFY2(f.ok, f.errorText.c_str());
    QVERIFY(f.FreqHz == fine.FreqHz);
}

void TestDataFile::missingRowsRefusedOrZero()
{
    // what earlier versions kept from the sweep before: the header and the S11 rows of another
    const TSweepRecord fetched = awkwardRecord(11);
    const std::string full = DataFileBytes(fetched, "s11 only");
    size_t cut = 0;
    // Steps over 105 line ends, the four header lines and the 101 rows of S11. cut then stands at
    // the start of the first S21 row, and everything from there on is dropped.
    for (int line = 0; line < 105; ++line)
        cut = full.find("\r\n", cut) + 2;
    // A view into full, which therefore has to stay alive and unchanged as long as s11Only is
    // used.
    const std::string_view s11Only = std::string_view(full).substr(0, cut);
    const TDataFileResult refused = ParseDataFile(s11Only, '.', "s11.csv");
    QVERIFY(!refused.ok);
    // The error names the line after the last one present, which is where the missing row would
    // have stood.
    QCOMPARE(refused.lineNumber, 106);
    QCOMPARE(refused.errorText,
             std::string("s11.csv, line 106: the file has no row for S21 point 1 (101 of 202 rows are missing)"));
    TSweepRecord target = previousRecord();
    const TSweepRecord before = target;
    // Committing a refused result must leave the record alone, so a caller that forgets to look at
    // ok does not lose its sweep.
    CommitDataFile(refused, target);
    QVERIFY(sameRecord(target, before));

    // taken on request, the missing samples are zeros, never the previous sweep's
    const TDataFileResult zeros = ParseDataFile(s11Only, '.', "s11.csv", TMissingRows::Zero);
    QVERIFY2(zeros.ok, zeros.errorText.c_str());
    QCOMPARE(zeros.missingSamples, 101);
    CommitDataFile(zeros, target);
    QVERIFY(std::memcmp(target.S11Data.data(), fetched.S11Data.data(), sizeof(TVNASample) * SweepPoints) == 0);
    // The sign bits are tested separately because -0.0f == 0.0f holds. The target had non-zero S21
    // values before, so leftovers would show here.
    for (const TVNASample& s : target.S21Data)
        QVERIFY(s.re == 0.0f && s.im == 0.0f && !std::signbit(s.re) && !std::signbit(s.im));
    // The S11 rows alone are enough to recognise the classic grid, so no frequency list is kept.
    QVERIFY(target.FreqHz.empty());
}

void TestDataFile::rowsInAnyOrder()
{
    const TSweepRecord written = awkwardRecord(5);
    QStringList lines = crlfLines(DataFileBytes(written, ""));
    // Only the rows are shuffled. The four header lines are read by position and go back in front
    // unchanged.
    QStringList rows = lines.mid(4);
    std::mt19937 gen(99);
    // Libraries may turn the same generator into different permutations. That does not matter
    // here, as each row carries its trace and point number and any order has to give the same
    // record.
    std::shuffle(rows.begin(), rows.end(), gen);
    const QString text = (lines.mid(0, 4) + rows).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const TDataFileResult r = ParseDataFile(text.toStdString(), '.', "shuffled.csv");
    QVERIFY2(r.ok, r.errorText.c_str());
    TSweepRecord got;
    CommitDataFile(r, got);
    QVERIFY(sameRecord(got, written));
}

void TestDataFile::acceptedFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("comma decimals") << fixture("comma_decimals.csv");
    QTest::newRow("LF only") << fixture("lf_only.csv");
    QTest::newRow("Ctrl-Z ends the file") << fixture("ctrl_z_end.csv");
    QTest::newRow("blank lines among the rows") << fixture("blank_lines.csv");
    QTest::newRow("other first line") << fixture("other_version.csv");
}

// Each fixture holds the same two-point sweep at 1 and 2 MHz.
void TestDataFile::acceptedFixture()
{
    QFETCH(QString, file);
    // Every file is read with both separators, because the setting must not decide whether a file
    // with points or with commas is accepted.
    for (char sep : {'.', ','}) {
        TSweepRecord record = previousRecord();
        std::int32_t count = 0;
        std::string comment, error;
        QVERIFY2(ReadDataFile(file.toStdString(), sep, record, count, comment, &error), error.c_str());
        QCOMPARE(record.StartFreq, 1e6f);
        // The range line says 1 to 101 MHz while the rows stop at 2 MHz. The two are kept apart:
        // the range fields come from the header, FreqHz from the rows.
        QCOMPARE(record.StopFreq, 1.01e8f);
        QCOMPARE(count, 2);
        QCOMPARE(comment, std::string("fixture comment"));
        QCOMPARE(record.Points(), 2);
        QCOMPARE(record.S11Data[0].re, 0.5f);
        QCOMPARE(record.S11Data[0].im, -0.25f);
        QCOMPARE(record.S11Data[1].re, 0.125f);
        QCOMPARE(record.S11Data[1].im, 0.75f);
        QCOMPARE(record.S21Data[0].re, -0.003f);
        QCOMPARE(record.S21Data[0].im, 1.0f);
        QCOMPARE(record.S21Data[1].re, 0.0625f);
        QCOMPARE(record.S21Data[1].im, -1.0f);
        QVERIFY(record.FreqHz == (std::vector<double>{1e6, 2e6}));
    }
}

// line is the number a user would look up in an editor, counted from 1. For a file that ends too
// early it is the line after the last: 4 after three lines, 1 for an empty file.
void TestDataFile::refusedFixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");
    QTest::newRow("three lines") << fixture("three_lines.csv") << 4 << "ends after 3 lines";
    QTest::newRow("empty file") << fixture("empty_file.csv") << 1 << "ends after 0 lines";
    QTest::newRow("range line short") << fixture("short_range_line.csv") << 2 << "4 fields, the range line needs 6";
    QTest::newRow("range number") << fixture("bad_range_number.csv") << 2
                                  << "field 2 \" 1.0E+0006 MHz\" is not a number";
    QTest::newRow("point count 10002") << fixture("count_10002.csv") << 2 << "point count 10002 is outside 1 to 10001";
    QTest::newRow("a row missing") << fixture("missing_row.csv") << 8
                                   << "no row for S21 point 2 (1 of 4 rows are missing)";
    QTest::newRow("rows of a point at two frequencies")
        << fixture("frequency_mismatch.csv") << 8
        << "field 3 \" 2.50000000000000E+0000\" is not the frequency of point 2 in line 6";
    QTest::newRow("short row") << fixture("short_row.csv") << 6 << "4 fields, a row needs 5";
    QTest::newRow("point 150") << fixture("point_150.csv") << 6 << "point number 150 is outside 1 to 101";
    QTest::newRow("point 0") << fixture("point_0.csv") << 5 << "point number 0 is outside 1 to 101";
    QTest::newRow("bad number") << fixture("bad_number.csv") << 6 << "field 3 \"x\" is not a number";
    QTest::newRow("fraction as point number")
        << fixture("row_fraction_point_number.csv") << 5 << "field 1 \"1.5\" is not a whole number";
}

void TestDataFile::refusedFixture()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, what);
    TSweepRecord record = previousRecord();
    const TSweepRecord before = record;
    // 77 and "old" are recognisable values: a refused file must leave the count and the comment
    // untouched, just like the record.
    std::int32_t count = 77;
    std::string comment = "old", error;
    QVERIFY(!ReadDataFile(file.toStdString(), '.', record, count, comment, &error));
    QVERIFY(sameRecord(record, before));
    QCOMPARE(count, 77);
    QCOMPARE(comment, std::string("old"));
    const QString expected = file + QStringLiteral(", line %1: ").arg(line);
    QVERIFY2(QString::fromStdString(error).startsWith(expected), error.c_str());
    QVERIFY2(QString::fromStdString(error).contains(what), error.c_str());
    // The comma setting has to lead to the same refusal at the same line, this time through the
    // result object without a record involved.
    const TDataFileResult r = LoadDataFile(file.toStdString(), ',');
    QVERIFY(!r.ok);
    QCOMPARE(r.lineNumber, line);
}

void TestDataFile::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("systemText");
    // The expected text comes from strerror at run time, so the test also holds where the system
    // reports errors in another language.
    QTest::newRow("missing") << "missing.csv" << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("a directory") << "folder.csv" << QStringLiteral("not a regular file");
    // a named pipe would block the open, a device would be read without end
    QTest::newRow("a named pipe") << "pipe.csv" << QStringLiteral("not a regular file");
    QTest::newRow("a device") << "/dev/zero" << QStringLiteral("not a regular file");
    QTest::newRow("far too large") << "huge.csv" << QStringLiteral("too large for this kind of file");
}

void TestDataFile::unreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QString, systemText);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
    // All the obstacles are created for every row of the table, and the row picks one by name.
    // "missing.csv" is the one never created.
    QCOMPARE(::mkfifo(dir.filePath("pipe.csv").toLocal8Bit().constData(), 0600), 0);
    QFile huge(dir.filePath("huge.csv"));
    // 5 << 20 is 5242880 bytes. The rows of a sweep of 10001 points, about 82 bytes each, come to
    // roughly 1.6 million, so the size limit does not touch real files.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(5 << 20));
    huge.close();
    // An absolute name such as /dev/zero is used as it is; the others are placed in the temporary
    // directory.
    const QString path = name.startsWith('/') ? name : dir.filePath(name);
    TSweepRecord record = previousRecord();
    const TSweepRecord before = record;
    std::int32_t count = 0;
    std::string comment, error;
    QVERIFY(!ReadDataFile(path.toStdString(), '.', record, count, comment, &error));
    QVERIFY(sameRecord(record, before));
    QCOMPARE(QString::fromStdString(error), path + QStringLiteral(": ") + systemText);
    QCOMPARE(LoadDataFile(path.toStdString(), '.').lineNumber, 0);
}

void TestDataFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("touchstone");
    // Crosses the two writers with the four obstacles, eight rows in all, since both have to keep
    // the old file in the same way.
    for (bool touchstone : {false, true}) {
        const char* w = touchstone ? "touchstone" : "data file";
        for (const char* how :
             {"missing directory", "directory in place of the file", "read-only directory", "read-only file"})
            QTest::addRow("%s, %s", w, how) << QString::fromLatin1(how) << touchstone;
    }
}

void TestDataFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(bool, touchstone);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sub = dir.filePath("sub");
    QVERIFY(QDir().mkdir(sub));
    QString target = sub + QStringLiteral("/old.csv");
    const std::string oldBytes = "the last good file\r\n";
    QVERIFY(writeBytes(target, oldBytes));
    // Root may write regardless of permission bits, so the two read-only cases would succeed there
    // and are skipped.
    const bool permissionsBind = ::geteuid() != 0;
    if (how == QLatin1String("missing directory")) {
        target = dir.filePath("nowhere/new.csv");
    } else if (how == QLatin1String("directory in place of the file")) {
        target = sub + QStringLiteral("/folder.csv");
        QVERIFY(QDir().mkdir(target));
    } else if (how == QLatin1String("read-only directory")) {
        if (!permissionsBind)
            QSKIP("running as root: permissions do not stop writes");
        // Read and execute still allow listing and opening entries, but no new file can be created
        // in the directory, a temporary one included.
        QVERIFY(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        if (!permissionsBind)
            QSKIP("running as root: permissions do not stop writes");
        // Replacing a file by renaming another over it needs write permission on the directory
        // only, which is granted here. The writer has to respect the permission of the file itself
        // for this case to fail as expected.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner));
    }
    // Listed after the set-up, so that folder.csv counts as present before the write.
    const QStringList before = QDir(sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    std::string error;
    const TSweepRecord r = awkwardRecord(3);
    const bool ok = touchstone ? WriteTouchstone(2, target.toStdString(), r, '.', &error)
                               : WriteDataFile(target.toStdString(), r, "c", &error);
    // The permissions come back before any check: a failing check returns at once, and the
    // temporary directory could not delete the contents of a read-only one.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!ok);
    QVERIFY2(QString::fromStdString(error).startsWith(target + QStringLiteral(": ")), error.c_str());
    // Where the target is another path, old.csv is a bystander that has to survive as well.
    QVERIFY(readBytes(sub + QStringLiteral("/old.csv")) == oldBytes);
    // no temporary file left behind
    QCOMPARE(QDir(sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestDataFile::touchstoneLines_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<QString>("line");
    // The columns are frequency in MHz, magnitude and angle in degrees: sqrt(0.25 + 0.0625) =
    // 0.559 and atan2(-0.25, 0.5) = -26.565.
    QTest::newRow("0.5-0.25j") << 0.5f << -0.25f << "0.100 0.559 -26.565";
    QTest::newRow("zero") << 0.0f << 0.0f << "0.100 0.000 0.000";
    QTest::newRow("negative real axis") << -1.0f << 0.0f << "0.100 1.000 180.000";
    QTest::newRow("negative imaginary axis") << 0.0f << -1.0f << "0.100 1.000 -90.000";
    // tan(-0.0004 degrees): the angle rounds to zero and loses its sign
    QTest::newRow("angle -0.0004") << 1.0f << -6.981317e-6f << "0.100 1.000 0.000";
    // The magnitude of 0.00042 prints as zero, but the angle is taken from the sample before
    // rounding and stays 45 degrees.
    QTest::newRow("magnitude below 0.0005") << 0.0003f << 0.0003f << "0.100 0.000 45.000";
}

void TestDataFile::touchstoneLines()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(QString, line);
    TSweepRecord r;
    r.S11Data[0] = {re, im};
    // Index 3 is the first point, after the three header lines.
    QCOMPARE(crlfLines(TouchstoneBytes(1, r, '.'))[3], line);
}

void TestDataFile::touchstoneLayout()
{
    TSweepRecord r;
    r.S11Data[100] = {0.0f, 1.0f};
    r.S21Data[100] = {-0.5f, 0.0f};
    const QStringList one = crlfLines(TouchstoneBytes(1, r, '.'));
    // Three header lines and one line per point. Unlike the data file, both traces share a line,
    // so the two-port file has 104 lines as well.
    QCOMPARE(one.size(), 104);
    QCOMPARE(one.mid(0, 3), (QStringList{"!Velquor", "# MHZ S MA R 50", "!freq magS11 angS11"}));
    QCOMPARE(one[103], QStringLiteral("900.000 1.000 90.000"));
    for (int i = 3; i < 103; ++i)
        QVERIFY2(one[i].endsWith(QLatin1String(" 0.000 0.000")), qPrintable(one[i]));
    // A port count other than 1 or 2, here 3, gives the one-port file.
    QVERIFY(TouchstoneBytes(3, r, '.') == TouchstoneBytes(1, r, '.'));
    const QStringList two = crlfLines(TouchstoneBytes(2, r, '.'));
    QCOMPARE(two.size(), 104);
    QCOMPARE(two[2], QStringLiteral("!freq magS11 angS11 magS21 angS21"));
    QCOMPARE(two[3], QStringLiteral("0.100 0.000 0.000 0.000 0.000"));
    // -0.5 becomes magnitude 0.5 at 180 degrees, as a magnitude has no sign.
    QCOMPARE(two[103], QStringLiteral("900.000 1.000 90.000 0.500 180.000"));
}

void TestDataFile::touchstoneSameBytesForEverySeparator()
{
    const TSweepRecord r = awkwardRecord(13);
    QTemporaryDir dir;
    for (int ports : {1, 2}) {
        const std::string point = TouchstoneBytes(ports, r, '.');
        QVERIFY(point.find(',') == std::string::npos);
        // The minus sign is among the separators because it also occurs in the numbers: replacing
        // characters in the finished text would damage negative angles.
        for (char sep : {',', '-', '\''}) {
            QVERIFY2(TouchstoneBytes(ports, r, sep) == point, std::string(1, sep).c_str());
            // The name uses the character code, for example t44.s2p for the comma. The pass with
            // two ports reuses the names of the first, so writing over an existing file is covered
            // too.
            const QString path = dir.filePath(QStringLiteral("t%1.s2p").arg(int(sep)));
            std::string error;
            QVERIFY2(WriteTouchstone(ports, path.toStdString(), r, sep, &error), error.c_str());
            QVERIFY(readBytes(path) == point);
        }
    }
}

void TestDataFile::touchstoneTakesTheSweepsFrequencies()
{
    TSweepRecord r = awkwardRecord(8, 11);
    // The list replaces the grid from awkwardRecord and must keep its 11 entries, one per sample.
    // The points are 100 Hz apart, too close for three decimals of a megahertz to separate them
    // all.
    r.FreqHz = {7099500, 7099600, 7099700, 7099800, 7099900, 7100000, 7100100, 7100200, 7100300, 7100400, 7100500};
    for (TVNADataFld* trace : {&r.S11Data, &r.S21Data})
        for (TVNASample& s : *trace)
            s = {0.5f, -0.25f};
    const QStringList one = crlfLines(TouchstoneBytes(1, r, '.'));
    QCOMPARE(one.size(), 3 + 11);
    // 7.0995 MHz has no exact double: the one just below it rounds down
    QCOMPARE(one[3], QStringLiteral("7.099 0.559 -26.565"));
    const QStringList two = crlfLines(TouchstoneBytes(2, r, '.'));
    QCOMPARE(two.size(), 3 + 11);
    // Entry 8 is three header lines plus point index 5, the one at exactly 7100000 Hz.
    QCOMPARE(two[8], QStringLiteral("7.100 0.559 -26.565 0.559 -26.565"));
    // 401 points a megahertz apart: each line its own frequency, none recomputed from 101
    TSweepRecord wide = awkwardRecord(9, 401);
    for (int i = 0; i < 401; ++i)
        wide.FreqHz[static_cast<size_t>(i)] = 1e6 * (i + 1);
    const QStringList lines = crlfLines(TouchstoneBytes(1, wide, '.'));
    QCOMPARE(lines.size(), 3 + 401);
    // Whole megahertz from 1.000 to 401.000, so every line can be checked against its own index.
    for (int i = 0; i < 401; ++i)
        QCOMPARE(lines[3 + i].section(' ', 0, 0), QStringLiteral("%1.000").arg(i + 1));
}

// No application object is created, as nothing here needs an event loop or a window. The moc
// output has to be included below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_APPLESS_MAIN(TestDataFile)
#include "test_datafile.moc"
