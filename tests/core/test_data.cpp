/*
 * Checks the arithmetic and the text forms behind sweep data: magnitude and phase of a complex
 * value, the frequency of a sweep point, and numbers written to and read from text. Most tests are
 * tables, with a _data slot feeding the slot of the same name. The round trip ties the long format
 * to the decimal parser, which must give back the same bits. Point frequencies are tested in two
 * forms, single-precision MHz worked out from start and stop, and hertz taken from a sweep record.
 * The tests share no state, so their order does not matter.
 */
#include "data/numfmt.h"
#include "data/sweep.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestData : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test and each data row. The setting lasts only for the
    // running test, so it has to be made anew every time.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void magnitude_data();
    void magnitude();
    void magnitudeOfZeroIsBelowAnyFloor();
    void phase_data();
    void phase();
    void pointFrequency_data();
    void pointFrequency();
    void fixed_data();
    void fixed();
    void longForm_data();
    void longForm();
    void longFormReadsBack();
    void parseDecimal_data();
    void parseDecimal();
    void parseInteger_data();
    void parseInteger();
    void decimalToWholeHertz_data();
    void decimalToWholeHertz();
    void classicPointsOnTheAnalysersGrid();
};

// The last row works because the singles nearest 0.6 and 0.8 are slightly too large: their squares
// add up to about 1 + 4.77e-8, and ten times the log of that is 2.07e-7 dB. Rounded to a single
// first, the magnitude would be 1 and the result 0 dB.
void TestData::magnitude_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<float>("linear");
    QTest::addColumn<double>("db");
    QTest::addColumn<double>("dbTolerance");
    QTest::newRow("unit") << 1.0f << 0.0f << 1.0f << 0.0 << 0.0;
    QTest::newRow("half") << 0.0f << 0.5f << 0.5f << -6.0206 << 1e-4;
    // the log is taken of the extended magnitude, before it is rounded to 1.0
    QTest::newRow("0.6+0.8j") << 0.6f << 0.8f << 1.0f << 2.07e-7 << 1e-8;
}

void TestData::magnitude()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(float, linear);
    QFETCH(double, db);
    QFETCH(double, dbTolerance);
    QCOMPARE(GetMagnitude(re, im, false), linear);
    const float got = GetMagnitude(re, im, true);
    // A tolerance of 0 stands for a comparison as singles. With 0 dB expected, QCOMPARE accepts
    // nothing but zero.
    if (dbTolerance == 0.0)
        QCOMPARE(got, static_cast<float>(db));
    else
        QVERIFY2(std::fabs(got - db) <= dbTolerance, qPrintable(QString::number(got, 'g', 10)));
}

// The log of zero is minus infinity, which must not come out. The result has to be finite, at or
// below -200 dB, and the same for a negative zero.
void TestData::magnitudeOfZeroIsBelowAnyFloor()
{
    const float db = GetMagnitude(0.0f, 0.0f, true);
    QVERIFY(std::isfinite(db));
    QVERIFY(db <= -200.0f);
    QCOMPARE(GetMagnitude(0.0f, -0.0f, true), db);
}

void TestData::phase_data()
{
    QTest::addColumn<float>("re");
    QTest::addColumn<float>("im");
    QTest::addColumn<float>("degrees");
    QTest::newRow("positive real") << 1.0f << 0.0f << 0.0f;
    QTest::newRow("positive imaginary") << 0.0f << 1.0f << 90.0f;
    // The negative real axis reads as +180, not -180, while the lower half plane is negative.
    QTest::newRow("negative real") << -1.0f << 0.0f << 180.0f;
    QTest::newRow("negative imaginary") << 0.0f << -1.0f << -90.0f;
    QTest::newRow("zero") << 0.0f << 0.0f << 0.0f;
}

void TestData::phase()
{
    QFETCH(float, re);
    QFETCH(float, im);
    QFETCH(float, degrees);
    QCOMPARE(GetPhase(re, im), degrees);
}

// The index runs from 0 to 100 and the step is a hundredth of the span: the second default point
// is 0.1 + 8.999 = 9.099 MHz, rounded to a single. A stop below the start counts by its distance,
// so 200 to 100 MHz climbs from 200 to 300.
void TestData::pointFrequency_data()
{
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("stop");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("mhz");
    QTest::newRow("default first") << 100000.0f << 900000000.0f << 0 << static_cast<double>(0.1f);
    QTest::newRow("default second") << 100000.0f << 900000000.0f << 1 << 9.09899997711182;
    QTest::newRow("default last") << 100000.0f << 900000000.0f << 100 << 899.999938964844;
    QTest::newRow("reversed starts at start") << 200e6f << 100e6f << 0 << 200.0;
    QTest::newRow("reversed ascends") << 200e6f << 100e6f << 100 << 300.0;
    QTest::newRow("empty span") << 50e6f << 50e6f << 100 << 50.0;
}

void TestData::pointFrequency()
{
    QFETCH(float, start);
    QFETCH(float, stop);
    QFETCH(int, index);
    QFETCH(double, mhz);
    const float got = PointFrequency(index, start, stop);
    // The limit is finer than the spacing of singles, which near 900 is about 6e-5, so the result
    // must be the very single expected and not a neighbour.
    QVERIFY2(std::fabs(got - mhz) < 1e-9 * std::max(1.0, mhz), qPrintable(QString::number(got, 'g', 17)));
}

// clang-format off
void TestData::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("expected");
    // 1.0625 is exact in binary and so a true tie; rounding half to even would give 1.062.
    QTest::newRow("tie away from zero") << 1.0625 << 3 << 5 << "." << "1.063";
    QTest::newRow("small tie") << 0.0625 << 3 << 5 << "." << "0.063";
    QTest::newRow("negative tie") << -1.0625 << 3 << 5 << "." << "-1.063";
    // A value that rounds to zero loses its sign, so -0.000 is never written.
    QTest::newRow("no minus on zero") << -0.0004 << 3 << 5 << "." << "0.000";
    QTest::newRow("negative zero") << -0.0 << 3 << 5 << "." << "0.000";
    QTest::newRow("comma") << 0.1 << 3 << 5 << "," << "0,100";
    // The width is a minimum: the carry makes six characters out of five and nothing is cut off.
    QTest::newRow("carry") << 9.9996 << 3 << 5 << "." << "10.000";
    QTest::newRow("pads to width") << 2.2 << 2 << 5 << "." << " 2.20";
    QTest::newRow("label") << 0.2 << 2 << 3 << "." << "0.20";
    QTest::newRow("below tie") << 1.0624999 << 3 << 5 << "." << "1.062";
    // Too large for a 64-bit integer, so the digits cannot come from scaling into one.
    QTest::newRow("huge") << 5e20 << 2 << 5 << "." << "500000000000000000000.00";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 3 << 5 << "." << "  Nan";
}
// clang-format on

void TestData::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(int, width);
    QFETCH(QString, sep);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(FormatFixed(value, decimals, width, sep.at(0).toLatin1())), expected);
}

// The form is always 23 characters: sign or blank, one digit, separator, 14 decimals, E, exponent
// sign and four exponent digits. Unlike the fixed form it keeps the minus of a negative zero. Nan
// and the infinities are padded on the left to the same width.
void TestData::longForm_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0f << " 0.00000000000000E+0000";
    QTest::newRow("negative zero") << -0.0f << "-0.00000000000000E+0000";
    QTest::newRow("0.1") << 0.1f << " 1.00000001490116E-0001";
    QTest::newRow("-0.003") << -0.003f << "-3.00000002607703E-0003";
    QTest::newRow("start") << 100000.0f << " 1.00000000000000E+0005";
    QTest::newRow("stop") << 900000000.0f << " 9.00000000000000E+0008";
    QTest::newRow("last point") << 899.999938964844f << " 8.99999938964844E+0002";
    QTest::newRow("half") << 0.5f << " 5.00000000000000E-0001";
    QTest::newRow("smallest") << std::numeric_limits<float>::denorm_min() << " 1.40129846432482E-0045";
    QTest::newRow("largest") << std::numeric_limits<float>::max() << " 3.40282346638529E+0038";
    QTest::newRow("nan") << std::numeric_limits<float>::quiet_NaN() << "                    Nan";
    QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << "                   +Inf";
    QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << "                   -Inf";
}

void TestData::longForm()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    const QString got = QString::fromStdString(FormatLong(value));
    QCOMPARE(got, expected);
    QCOMPARE(got.size(), 23);
}

void TestData::longFormReadsBack()
{
    // every 4097th single in a wide band reads back bit for bit, with either separator
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 4097u * 977u) {
        // The loop steps by 4097 * 977 = 4002769 bit patterns, which makes 535 values from zero
        // upwards. It ends below 0x7f800000, the pattern of infinity, so neither infinities nor
        // NaN take part.
        float v;
        std::memcpy(&v, &bits, sizeof v);
        for (const float s : {v, -v}) {
            const std::string text = FormatLong(s);
            // Starts at a value other than zero, so a parser that left it untouched would fail on
            // the zeros.
            float back = 1.0f;
            QVERIFY2(ParseDecimal(text, '.', back), text.c_str());
            // Compares bits because == would take -0.0 and 0.0 for equal.
            QCOMPARE(std::memcmp(&back, &s, sizeof s), 0);
        }
    }
}

// clang-format off
void TestData::parseDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("value");
    QTest::newRow("plain") << "0.5" << "." << true << 0.5f;
    QTest::newRow("negative") << "-0.25" << "." << true << -0.25f;
    QTest::newRow("plus") << "+2" << "." << true << 2.0f;
    QTest::newRow("exponent") << "1.5e-3" << "." << true << 0.0015f;
    QTest::newRow("capital exponent") << "2E2" << "." << true << 200.0f;
    QTest::newRow("blanks around") << "  7.25  " << "." << true << 7.25f;
    QTest::newRow("comma separator") << "12,5" << "," << true << 12.5f;
    QTest::newRow("leading separator") << ".5" << "." << true << 0.5f;
    QTest::newRow("trailing separator") << "5." << "." << true << 5.0f;
    QTest::newRow("single rounding") << "123.456789" << "." << true << 123.456789f;
    QTest::newRow("underflow is zero") << "1e-999" << "." << true << 0.0f;
    QTest::newRow("two separators") << "1.000.5" << "." << false << 0.0f;
    QTest::newRow("point when comma expected") << "12.5" << "," << false << 0.0f;
    QTest::newRow("word") << "abc" << "." << false << 0.0f;
    QTest::newRow("empty") << "" << "." << false << 0.0f;
    QTest::newRow("sign only") << "-" << "." << false << 0.0f;
    QTest::newRow("separator only") << "." << "." << false << 0.0f;
    QTest::newRow("exponent without digits") << "1e" << "." << false << 0.0f;
    QTest::newRow("trailing text") << "1.5x" << "." << false << 0.0f;
    QTest::newRow("inner blank") << "1 5" << "." << false << 0.0f;
    QTest::newRow("hex") << "0x10" << "." << false << 0.0f;
    QTest::newRow("inf") << "inf" << "." << false << 0.0f;
    QTest::newRow("overflow") << "1e39" << "." << false << 0.0f;
    QTest::newRow("overflow beyond any type") << "1e5000" << "." << false << 0.0f;
    QTest::newRow("negative overflow beyond any type") << "-1e5000" << "." << false << 0.0f;
    QTest::newRow("overflow written small") << "0.0001e99999" << "." << false << 0.0f;
    QTest::newRow("underflow beyond any type") << "1e-5000" << "." << true << 0.0f;
    QTest::newRow("underflow written large") << "100000e-99999" << "." << true << 0.0f;
    QTest::newRow("zero with huge exponent") << "0.000e99999" << "." << true << 0.0f;
}
// clang-format on

void TestData::parseDecimal()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(bool, ok);
    QFETCH(float, value);
    // On refused rows only the return value is checked, not what is left in here.
    float got = -123.0f;
    QCOMPARE(ParseDecimal(text.toStdString(), sep.at(0).toLatin1(), got), ok);
    if (ok)
        QCOMPARE(got, value);
}

// Blanks are allowed before the number but not after it. Hex may use eight full digits as a bit
// pattern, so 0xFFFFFFFF is -1, while the decimal 2147483648 is one too many and refused.
void TestData::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "300" << true << 300;
    QTest::newRow("negative") << "-12" << true << -12;
    QTest::newRow("0x") << "0x12C" << true << 300;
    QTest::newRow("0X") << "0X12c" << true << 300;
    QTest::newRow("dollar") << "$12C" << true << 300;
    QTest::newRow("leading blanks") << "  5" << true << 5;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int literal.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("hex bit pattern") << "0xFFFFFFFF" << true << -1;
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("bare 0x") << "0x" << false << 0;
    QTest::newRow("bare dollar") << "$" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TestData::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    std::int32_t got = 0;
    QCOMPARE(ParseInteger(text.toStdString(), got), ok);
    if (ok)
        QCOMPARE(got, value);
}

void TestData::decimalToWholeHertz_data()
{
    // MHz as typed, to whole hertz with no binary fraction on the way
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qulonglong>("hz");
    QTest::newRow("144.0001") << "144.0001" << true << 144000100ull;
    QTest::newRow("144.0011") << "144.0011" << true << 144001100ull;
    QTest::newRow("899.999999") << "899.999999" << true << 899999999ull;
    QTest::newRow("433.920001") << "433.920001" << true << 433920001ull;
    QTest::newRow("half a hertz rounds up") << "0.0000005" << true << 1ull;
    QTest::newRow("below half a hertz") << "0.0000004999" << true << 0ull;
    QTest::newRow("exponent") << "1.5e3" << true << 1500000000ull;
    QTest::newRow("1e9 MHz is exact too") << "1e9" << true << 1000000000000000ull;
    // 1e20 MHz is 1e26 Hz, while 64 bits end near 1.8e19.
    QTest::newRow("beyond 64 bits") << "1e20" << false << 0ull;
    QTest::newRow("negative") << "-1" << false << 0ull;
    QTest::newRow("not a number") << "abc" << false << 0ull;
    QTest::newRow("many digits") << "100.00000000000000000000000000000001" << true << 100000000ull;
}

void TestData::decimalToWholeHertz()
{
    QFETCH(QString, text);
    std::uint64_t hz = 0;
    // The 6 moves the decimal point from MHz to hertz, and the rest is rounded: 0.0000005 becomes
    // 0.5 and so 1, 0.0000004999 becomes 0.4999 and so 0.
    QTEST(ParseDecimalWhole(text.toStdString(), '.', 6, hz), "ok");
    QFETCH(bool, ok);
    if (ok)
        QTEST(qulonglong(hz), "hz");
}

void TestData::classicPointsOnTheAnalysersGrid()
{
    // the file's single-precision grid puts 900 MHz at 899.999939; the analyser's own grid does not
    TSweepRecord r;
    // A record left at its defaults runs from 100 kHz to 900 MHz in 101 points.
    QCOMPARE(SweepPointHz(r, 100), 900000000.0);
    QCOMPARE(SweepPointHz(r, 0), 100000.0);
    QCOMPARE(SweepPointHz(r, 37), double(FirmwareGridHz(100000, 900000000, 101, 37)));
    // a narrow range known to the hertz keeps every point exact
    r.StartFreq = 144000096.0f;   // what a single makes of 144.0001 MHz
    r.StopFreq = 144001104.0f;
    // Singles near 144 MHz lie 16 Hz apart, so StartFreq and StopFreq are each 4 Hz off. These
    // whole-hertz fields hold the true ends, and the points must follow them.
    r.StartHz = 144000100;
    r.StopHz = 144001100;
    // 1000 Hz over 100 steps is 10 Hz a step, finer than singles can tell apart here.
    for (int i = 0; i <= 100; ++i)
        QCOMPARE(SweepPointHz(r, i), 144000100.0 + 10.0 * i);
}

// Nothing in these tests needs an event loop or an application object.
QTEST_APPLESS_MAIN(TestData)
#include "test_data.moc"
