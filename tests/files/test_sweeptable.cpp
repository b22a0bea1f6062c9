// The spreadsheet table read back as a sweep: what the program wrote comes back
// (S11 to the bit, S21 from its dB and phase), a spreadsheet's own saving is
// taken too, and a faulty table is refused at its line.
#include "data/sweeptable.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Needs at least 4 points, or 5 with S21, because the corner samples below go to fixed indexes.
// With onGrid set, FreqHz stays empty, so the record carries no frequencies of its own.
TSweepRecord sweepOf(int points, bool onGrid, bool hasS21)
{
    TSweepRecord r;
    r.S11Data.resize(size_t(points));
    r.S21Data.resize(size_t(points));
    for (int i = 0; i < points; ++i) {
        // x runs from 0 to just under 1, so S11 moves from 0.9 - 0.3j towards -0.8 + 0.31j and
        // takes both signs in both parts.
        const float x = float(i) / float(points);
        r.S11Data[size_t(i)] = {0.9f - 1.7f * x, -0.3f + 0.61f * x};
        r.S21Data[size_t(i)] = hasS21 ? TVNASample{0.01f * x - 0.004f, -0.5f + x} : TVNASample{};
        if (!onGrid)
            r.FreqHz.push_back(double(FirmwareGridHz(50000, 1500000000, points, i)));
    }
    // the writer's corners: an open, a short, a perfect match, no transmission at all
    r.S11Data[1] = {1.0f, 0.0f};
    r.S11Data[2] = {-1.0f, 0.0f};
    // The negative zero matters: sameBits tells it from 0.0, so the table has to keep the sign of
    // a zero.
    r.S11Data[3] = {0.0f, -0.0f};
    if (hasS21)
        r.S21Data[4] = {0.0f, 0.0f};
    r.HasS21 = hasS21;
    return r;
}

// Bytes are compared instead of values because == would take -0.0 for 0.0.
bool sameBits(const TVNADataFld& a, const TVNADataFld& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(TVNASample)) == 0;
}

// S21 comes back through dB and degrees, each the shortest text of a single.
bool nearSamples(const TVNADataFld& got, const TVNADataFld& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i) {
        // The tolerance follows the wanted magnitude: 2e-7 for a sample of 0.5, and nothing for a
        // sample of 0. The zero sample that sweepOf puts at index 4, and the blank S21 of a
        // one-port sweep, must therefore come back as exactly zero.
        const double m = std::hypot(double(want[i].re), double(want[i].im));
        if (std::hypot(double(got[i].re) - want[i].re, double(got[i].im) - want[i].im) > 4e-7 * m)
            return false;
    }
    return true;
}

}   // namespace

class TestSweepTable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The pattern matches whatever
    // the message says, so a single Qt warning fails the row.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }

    void readsBack_data();
    void readsBack();
    void spreadsheetSaved();
    void notATable();
    void malformed_data();
    void malformed();
};

void TestSweepTable::readsBack_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("onGrid");
    QTest::addColumn<bool>("hasS21");
    QTest::newRow("classic 101 points") << 101 << true << true;
    QTest::newRow("401 points of their own frequencies") << 401 << false << true;
    // Eleven points leave room for sweepOf's fixed corners, and with no S21 the reader has to
    // recognise the empty columns as "not measured".
    QTest::newRow("one port") << 11 << false << false;
}

void TestSweepTable::readsBack()
{
    QFETCH(int, points);
    QFETCH(bool, onGrid);
    QFETCH(bool, hasS21);
    const TSweepRecord written = sweepOf(points, onGrid, hasS21);
    const std::string bytes = SweepTableBytes(written);
    QVERIFY(IsSweepTable(bytes));
    const TSweepTableResult r = ParseSweepTable(bytes, "t.csv");
    QVERIFY2(r.ok, r.errorText.c_str());
    QVERIFY(r.isTable);
    QCOMPARE(r.sweep.Points(), points);
    // Compared through SweepFrequencies and not through FreqHz, since the on-grid record was
    // written with FreqHz empty.
    QCOMPARE(SweepFrequencies(r.sweep), SweepFrequencies(written));
    QVERIFY(sameBits(r.sweep.S11Data, written.S11Data));
    QCOMPARE(r.sweep.HasS21, hasS21);
    QVERIFY(nearSamples(r.sweep.S21Data, written.S21Data));
    // sweepOf never sets StartFreq or StopFreq, so the expected limits come from the first and
    // last point, rounded to a single as the record stores them.
    QCOMPARE(r.sweep.StartFreq, float(SweepPointHz(written, 0)));
    QCOMPARE(r.sweep.StopFreq, float(SweepPointHz(written, points - 1)));
}

void TestSweepTable::spreadsheetSaved()
{
    // a byte order mark, cells in quotes, semicolons and decimal commas, LF, blank lines after
    const std::string bytes =
        "\xEF\xBB\xBF\"frequency_Hz\";\"S11_re\";\"S11_im\";\"S11_dB\";\"S11_phase_deg\";\"VSWR\";"
        "\"R_ohm\";\"X_ohm\";\"S21_dB\";\"S21_phase_deg\"\n"
        "1000000;0,5;-0,25;x;x;x;x;x;-6,0206;90\n"
        "2000000,5;0;0;;;;;;-inf;0\n\n  \n";
    // The x cells stand under S11_dB to X_ohm. They are not numbers, yet the table must load,
    // which shows that S11 is taken from its re and im columns alone.
    const TSweepTableResult r = ParseSweepTable(bytes, "sheet.csv");
    QVERIFY2(r.ok, r.errorText.c_str());
    // Two frequencies exactly: neither the empty line nor the one holding two spaces may become a
    // point.
    QCOMPARE(r.sweep.FreqHz, (std::vector<double>{1e6, 2000000.5}));
    QCOMPARE(r.sweep.S11Data[0].re, 0.5f);
    QCOMPARE(r.sweep.S11Data[0].im, -0.25f);
    // -6.0206 dB is a magnitude of 0.5, and at 90 degrees that is 0 + 0.5j. The text is rounded
    // and the cosine of 90 degrees is not exactly 0 in floating point, hence the small tolerance.
    QVERIFY(std::fabs(r.sweep.S21Data[0].re) < 1e-6f && std::fabs(r.sweep.S21Data[0].im - 0.5f) < 1e-6f);
    QCOMPARE(r.sweep.S21Data[1].re, 0.0f);
    QVERIFY(r.sweep.HasS21);
    // the columns found by name, in any order
    const TSweepTableResult moved = ParseSweepTable("frequency_Hz,S21_phase_deg,S11_im,S11_re\r\n5,,0.5,0.25\r\n",
                                                    "m.csv");
    // Only three columns are required. Here S21_phase_deg is present but empty and there is no
    // S21_dB, which counts as a sweep without S21 and not as a fault.
    QVERIFY2(moved.ok, moved.errorText.c_str());
    QCOMPARE(moved.sweep.S11Data[0].re, 0.25f);
    QVERIFY(!moved.sweep.HasS21);
}

void TestSweepTable::notATable()
{
    // frequency_Hz alone does not make a table, while "frequency_Hz,S21_dB" in malformed_data does
    // and is then refused with a reason. The boundary decides whether the user is told about a
    // faulty table or the file is left to another reader.
    for (const char* bytes : {"version; 1.0\r\n", "", "frequency_Hz\r\n", "freq,S11_re\r\n"}) {
        QVERIFY2(!IsSweepTable(bytes), bytes);
        const TSweepTableResult r = ParseSweepTable(bytes, "d.csv");
        QVERIFY(!r.isTable && !r.ok);
    }
    const TSweepTableResult missing = LoadSweepTable("/no/such/table.csv");
    QVERIFY(!missing.isTable && !missing.ok);
    QVERIFY(QString::fromStdString(missing.errorText).contains("/no/such/table.csv"));
}

void TestSweepTable::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("why");
    const QByteArray head = "frequency_Hz,S11_re,S11_im,S11_dB,S11_phase_deg,VSWR,R_ohm,X_ohm,S21_dB,S21_phase_deg\r\n";
    QTest::newRow("no S11 columns")
        << QByteArray("frequency_Hz,S21_dB\r\n1,2\r\n") << 1
        << "the header row names no S11_re and S11_im columns: a table of this program has them";
    QTest::newRow("no rows") << head << 2 << "the table has no rows";
    QTest::newRow("short row") << head + "1000,0.5\r\n"
                               << 2 << "2 cells, the row needs 3 for frequency_Hz, S11_re and S11_im";
    QTest::newRow("bad frequency") << head + "1k,0.5,0,,,,,,0,0\r\n" << 2 << "frequency_Hz \"1k\" is not a number";
    QTest::newRow("frequency falls back") << head + "1000,0,0,,,,,,0,0\r\n999,0,0,,,,,,0,0\r\n"
                                          << 3 << "frequency_Hz \"999\" is not above the one before";
    QTest::newRow("negative frequency") << head + "-1,0,0,,,,,,0,0\r\n" << 2 << "frequency_Hz \"-1\" is negative";
    QTest::newRow("bad S11") << head + "1000,0.5,j,,,,,,0,0\r\n" << 2 << "S11 \"0.5\", \"j\" is not a pair of numbers";
    // The largest single is about 3.4e38, so 1e39 is a valid number but does not fit a sample.
    QTest::newRow("S11 beyond a single") << head + "1000,1e39,0,,,,,,0,0\r\n"
                                         << 2 << "S11 \"1e39\", \"0\" is not a pair of numbers";
    QTest::newRow("bad S21 dB") << head + "1000,0,0,,,,,,x,0\r\n" << 2 << "S21_dB \"x\" is not a number";
    // Both S21 cells empty means not measured; a dB value without its phase is a fault.
    QTest::newRow("S21 phase missing") << head + "1000,0,0,,,,,,-3,\r\n" << 2 << "S21_phase_deg \"\" is not a number";
    // 800 dB is a magnitude of 10^40, beyond a single even though the text itself is an ordinary
    // number.
    QTest::newRow("S21 beyond a single") << head + "1000,0,0,,,,,,800,0\r\n"
                                         << 2 << "S21_dB \"800\" is too large for a sample";
    QTest::newRow("S21 on some rows only") << head + "1000,0,0,,,,,,-3,0\r\n2000,0,0,,,,,,,\r\n"
                                           << 3 << "S21 is empty here but given on the rows before";
}

void TestSweepTable::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, why);
    const TSweepTableResult r = ParseSweepTable(bytes.toStdString(), "bad.csv");
    // isTable stays true for a faulty table, unlike in notATable, so a caller can tell "broken"
    // from "not ours".
    QVERIFY(r.isTable);
    QVERIFY(!r.ok);
    QCOMPARE(r.lineNumber, line);
    QCOMPARE(QString::fromStdString(r.errorText), QStringLiteral("bad.csv, line %1: ").arg(line) + why);
}

QTEST_APPLESS_MAIN(TestSweepTable)
#include "test_sweeptable.moc"
