// PC calibration: error terms, kits, calibration files and their correction.
#include "calmodel.h"

#include "calibration/calfile.h"
#include "data/numfmt.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The error is measured against theirs, which must not be 0. For example, 1.001 against 1 gives
// 0.001.
double relativeError(CalComplex ours, CalComplex theirs)
{
    return std::abs(ours - theirs) / std::abs(theirs);
}

// Narrows the readings to float, as a sweep stores them, which is why the tests that go through a
// sweep allow far more error than those on doubles. s11 and s21 must be at least as long as hz.
TSweepRecord sweepOf(const std::vector<double>& hz, const std::vector<CalComplex>& s11,
                     const std::vector<CalComplex>& s21)
{
    TVNADataFld a, b;
    for (size_t i = 0; i < hz.size(); ++i) {
        a.push_back({static_cast<float>(s11[i].real()), static_cast<float>(s11[i].imag())});
        b.push_back({static_cast<float>(s21[i].real()), static_cast<float>(s21[i].imag())});
    }
    return SweepOfPoints(hz, a, b, true);
}

}   // namespace

// Most tests make raw readings from known error terms with calmodel.h, have the terms solved from
// the standards and check that the correction gives back what went in. The others feed kit and
// calibration texts to the parsers and check the exact message, and that a refused text leaves its
// target as it was.
class TestPcCal : public QObject {
    Q_OBJECT
private slots:
    void knownAnswers_data();
    void knownAnswers();
    void responseTakesTheThruToItsKitValue();
    void againstScikitRf_data();
    void againstScikitRf();
    void kitFile_data();
    void kitFile();
    void kitFromSettings();
    void calFileRoundTrip();
    void brokenCalFile_data();
    void brokenCalFile();
    void otherGrid();
};

void TestPcCal::knownAnswers_data()
{
    QTest::addColumn<bool>("kit");
    QTest::addColumn<bool>("isolation");
    QTest::addColumn<int>("points");
    QTest::newRow("ideal kit") << false << false << 101;
    QTest::newRow("ideal kit, isolation") << false << true << 1001;
    QTest::newRow("kit, isolation") << true << true << 401;
    // One point takes the special case of LinearGrid(), which would otherwise divide by n - 1 = 0;
    // the grid is then 50 kHz alone.
    QTest::newRow("kit, one point") << true << false << 1;
}

// Raw readings made from known terms come back to the DUT at every point.
void TestPcCal::knownAnswers()
{
    QFETCH(bool, kit);
    QFETCH(bool, isolation);
    QFETCH(int, points);
    const std::vector<double> hz = LinearGrid(points, 50e3, 3e9);
    const TCalStandards s = MeasuredStandards(hz, kit ? NonIdealKit() : TCalKit(), TS21Model::Enhanced, isolation);
    TErrorTerms terms;
    std::string error;
    QVERIFY2(SolveErrorTerms(s, terms, &error), error.c_str());
    std::vector<CalComplex> s11(hz.size()), s21(hz.size());
    for (size_t i = 0; i < hz.size(); ++i)
        RawDut(hz[i], isolation, s11[i], s21[i]);
    // CorrectS11() works in place, while the S21 correction needs the reflection as measured: the
    // raw S21 holds the factor 1 / (1 - es * S11), which can only be undone from a matching S11.
    const std::vector<CalComplex> raw11 = s11;
    CorrectS21(terms, raw11, s21);
    CorrectS11(terms, s11);
    double worst = 0.0;
    for (size_t i = 0; i < hz.size(); ++i) {
        const KnownTerms k = KnownTermsAt(hz[i], isolation);
        // Checks the solved terms as well as the DUT, since errors in two terms could cancel in
        // the corrected value.
        worst = std::max({worst, relativeError(s11[i], DutS11(hz[i])), relativeError(s21[i], DutS21(hz[i])),
                          relativeError(terms.ed[i], k.ed), relativeError(terms.el[i], k.el),
                          relativeError(terms.et[i], k.et)});
    }
    // The readings follow the error model exactly and everything stays in double, so only rounding
    // is left.
    QVERIFY2(worst <= 1e-12, qPrintable(QString::number(worst)));
}

void TestPcCal::responseTakesTheThruToItsKitValue()
{
    const std::vector<double> hz = LinearGrid(51, 1e6, 2e9);
    // A kit whose thru is not ideal, so that a correction which took the thru to 1 instead of the
    // kit's value would fail.
    const TCalKit kit = NonIdealKit();
    const TCalStandards s = MeasuredStandards(hz, kit, TS21Model::Response, true);
    TErrorTerms terms;
    QVERIFY(SolveErrorTerms(s, terms, nullptr));
    // The thru is corrected as if it were the DUT: the response is scaled by this very reading, so
    // it must come back as the kit states it.
    std::vector<CalComplex> s21 = s.thru21;
    CorrectS21(terms, s.thru11, s21);
    for (size_t i = 0; i < hz.size(); ++i)
        QVERIFY(relativeError(s21[i], ThruActual(kit, hz[i]).s21) <= 1e-13);
}

void TestPcCal::againstScikitRf_data()
{
    QTest::addColumn<bool>("kit");
    QTest::newRow("ideal standards") << false;
    QTest::newRow("kit: C0-C3, L0-L3, offsets") << true;
}

// scikit-rf's OnePort and TwoPortOnePath (Debian's python3-scikit-rf 0.15) on
// the same raw standards and DUT; the enhanced response as its twelve-term
// correction gives it with the reverse path reading its own error terms alone.
void TestPcCal::againstScikitRf()
{
    QFETCH(bool, kit);
    // A machine without python3 or scikit-rf skips the comparison; from there on, a script that
    // fails or answers wrongly is a failure.
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3 is not installed");
    {
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import skrf")});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
            QSKIP("scikit-rf is not installed (scripts/deps test installs python3-scikit-rf)");
    }
    const std::vector<double> hz = LinearGrid(201, 100e3, 2.7e9);
    const TCalKit calKit = kit ? NonIdealKit() : TCalKit();
    const TCalStandards s = MeasuredStandards(hz, calKit, TS21Model::Enhanced, true);
    // a DUT that is not unilateral: only the two formulas are compared
    std::vector<CalComplex> dut11(hz.size()), dut21(hz.size());
    QTemporaryDir dir;
    QFile points(dir.filePath(QStringLiteral("points.txt"))), kitFile(dir.filePath(QStringLiteral("kit.txt")));
    QVERIFY(points.open(QIODevice::WriteOnly) && kitFile.open(QIODevice::WriteOnly));
    // Writes one "key value" line for each kit key, defaults included, so the script needs no
    // defaults of its own.
    for (int k = 0; k < kKitKeyCount; ++k)
        kitFile.write((std::string(kKitKeys[static_cast<size_t>(k)].name) + " "
                       + PlainDecimal(calKit.value[static_cast<size_t>(k)]) + "\n")
                          .c_str());
    // Closing flushes the buffer; the script would otherwise read a short file.
    kitFile.close();
    for (size_t i = 0; i < hz.size(); ++i) {
        RawDut(hz[i], true, dut11[i], dut21[i]);
        // Adds a reflection of magnitude 0.022 that S21 knows nothing of, so the pair no longer
        // fits the DUT it was made from. At 1 GHz the added part is turned by 1 radian.
        dut11[i] += CalComplex(0.01, 0.02) * std::polar(1.0, hz[i] * 1e-9);
        // A row is the frequency followed by eight complex values as real and imaginary parts, 17
        // numbers in all. The script reads them by position, so the order here must match it.
        std::string row = PlainDecimal(hz[i]);
        for (CalComplex z :
             {s.shortRaw[i], s.openRaw[i], s.loadRaw[i], s.thru11[i], s.thru21[i], s.isolation[i], dut11[i], dut21[i]})
            row += " " + PlainDecimal(z.real()) + " " + PlainDecimal(z.imag());
        points.write((row + "\n").c_str());
    }
    points.close();
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(VELQUOR_SOURCE_DIR "/tests/calibration/skrf_cal.py"), points.fileName(), kitFile.fileName()});
    QVERIFY2(python.waitForFinished(120000), "python3 did not finish");
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             qPrintable("scikit-rf failed: " + QString::fromUtf8(python.readAllStandardError())));
    std::vector<std::vector<double>> rows;
    bool answered = false;
    // Lines before the version line are ignored, and so are those without exactly nine fields. The
    // split is on single spaces: a doubled one would add an empty field and lose the row.
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        if (line.startsWith("scikit-rf 0.15")) {
            answered = true;
            continue;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (answered && parts.size() == 9) {
            rows.emplace_back();
            for (const QByteArray& p : parts)
                rows.back().push_back(p.toDouble());
        }
    }
    QVERIFY2(answered, "no scikit-rf 0.15 answer");
    // Checked before the loop below, which indexes rows by the points of hz.
    QCOMPARE(rows.size(), hz.size());

    TErrorTerms withIso, without;
    TCalStandards noIso = s;
    // The same readings without the isolation standard: the leak then stays in S21, and the last
    // two columns of the answer are compared with that result.
    noIso.isolation.clear();
    QVERIFY(SolveErrorTerms(s, withIso, nullptr) && SolveErrorTerms(noIso, without, nullptr));
    std::vector<CalComplex> s11 = dut11, s21 = dut21, s21Without = dut21;
    CorrectS21(withIso, dut11, s21);
    CorrectS21(without, dut11, s21Without);
    CorrectS11(withIso, s11);
    double worst = 0.0;
    for (size_t i = 0; i < hz.size(); ++i) {
        const std::vector<double>& r = rows[i];
        // Rows are matched by position, so the frequency is compared first to catch a lost or
        // shifted row.
        QCOMPARE(r[0], hz[i]);
        // Columns 1-2 and 5-6 are two answers for S11, and the one corrected S11 must agree with
        // both.
        worst = std::max({worst, relativeError(s11[i], {r[1], r[2]}), relativeError(s21[i], {r[3], r[4]}),
                          relativeError(s11[i], {r[5], r[6]}), relativeError(s21Without[i], {r[7], r[8]})});
    }
    qInfo("%s: %zu points, largest relative difference %.3g", QTest::currentDataTag(), hz.size(), worst);
    QVERIFY2(worst <= 1e-9, qPrintable(QString::number(worst)));
}

// clang-format off
void TestPcCal::kitFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");   // empty: taken
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::newRow("empty: ideal") << "" << "" << "open_z0" << 50.0;
    // One line with leading blanks, a tab as separator, a trailing comment and CR LF, after a
    // comment line and a blank one.
    QTest::newRow("comments, blanks, CR LF") << "# kit\r\n\r\n  open_c0\t12.5  # fF\r\n" << "" << "open_c0" << 12.5;
    QTest::newRow("exponent") << "short_l1 -3.5e2\n" << "" << "short_l1" << -350.0;
    QTest::newRow("missing key is 0") << "open_c0 1\n" << "" << "load_l" << 0.0;
    QTest::newRow("load_r default") << "load_l 2\n" << "" << "load_r" << 50.0;
    QTest::newRow("unknown key") << "open_c0 1\nopen_c4 2\n" << "kit.txt line 2: unknown key open_c4" << "" << 0.0;
    QTest::newRow("bad number") << "thru_delay 12ps\n" << "kit.txt line 1: thru_delay: \"12ps\" is not a number" << ""
                                << 0.0;
    // Blank lines count, so the number is the one an editor shows: 3 here.
    QTest::newRow("no value") << "\n\nload_r\n" << "kit.txt line 3: \"load_r\" is not \"key value\"" << "" << 0.0;
    QTest::newRow("two values") << "load_r 50 51\n" << "kit.txt line 1: \"load_r 50 51\" is not \"key value\"" << ""
                                << 0.0;
    QTest::newRow("twice") << "open_c0 1\nopen_c0 2\n" << "kit.txt line 2: open_c0 given twice" << "" << 0.0;
    // An impedance of 0 is refused, while for a loss only a negative value is.
    QTest::newRow("z0 of 0") << "thru_z0 0\n" << "kit.txt line 1: thru_z0 must be above 0" << "" << 0.0;
    QTest::newRow("negative loss") << "open_loss -1\n" << "kit.txt line 1: open_loss may not be negative" << "" << 0.0;
    QTest::newRow("decimal comma") << "open_c0 1,5\n" << "kit.txt line 1: open_c0: \"1,5\" is not a number" << "" << 0.0;
}
// clang-format on

void TestPcCal::kitFile()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(QString, key);
    QFETCH(double, value);
    TCalKit kit;
    // Serves both outcomes: a refused text must leave the 7, and an accepted one must bring it to
    // 0, because a kit is read afresh and not merged into the old one.
    kit.value[kOpenC2] = 7.0;   // what a refused file must leave
    std::string why;
    const bool ok = ParseKitText(text.toStdString(), "kit.txt", kit, &why);
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
        // Only the beginning is compared, so a message may go on after the expected words.
        QCOMPARE(QString::fromStdString(why).left(error.size()), error);
        QCOMPARE(kit.value[kOpenC2], 7.0);
        return;
    }
    // The key is looked up by name, so each accepted row must give one that exists.
    QCOMPARE(kit.value[static_cast<size_t>(KitKeyIndex(key.toStdString()))], value);
    QCOMPARE(kit.value[kOpenC2], 0.0);
}

void TestPcCal::kitFromSettings()
{
    // The 9 under [ports] and the 75 under [kit other] are decoys: neither may reach the kit named
    // SMA 2.
    const std::string ini = "[ports]\nopen_c0=9\n[kit SMA 2]\nopen_c0 = 12.5\nshort_l0=3\n[kit other]\nload_r=75\n";
    TCalKit kit;
    std::string error;
    QVERIFY2(KitFromSettingsText(ini, "v.ini", "SMA 2", kit, &error), error.c_str());
    QCOMPARE(kit.value[kOpenC0], 12.5);
    QCOMPARE(kit.value[kShortL0], 3.0);
    // The section gives no load_r, so the default of 50 stands.
    QCOMPARE(kit.value[kLoadR], 50.0);
    // The name has to match in full; "SMA" must not find "SMA 2".
    QVERIFY(!KitFromSettingsText(ini, "v.ini", "SMA", kit, &error));
    QCOMPARE(error, std::string("v.ini has no kit SMA (a section [kit SMA])"));
    QVERIFY(!KitFromSettingsText("[kit a]\nload_x=1\n", "v.ini", "a", kit, &error));
    QVERIFY2(error.starts_with("v.ini line 2 ([kit a]): unknown key load_x"), error.c_str());
    // Still the value of the first call: neither refusal touched the kit.
    QCOMPARE(kit.value[kOpenC0], 12.5);
}

// Every digit survives: read, written again, the same bytes; solved, the same terms.
void TestPcCal::calFileRoundTrip()
{
    // The first pass has neither isolation nor measured standards, the second has both, so the
    // optional columns are tried absent and present.
    for (const bool isolation : {false, true}) {
        TCalStandards s = MeasuredStandards(LinearGrid(301, 123456.789, 2.9e9), NonIdealKit(), TS21Model::Enhanced,
                                            isolation);
        // A very small exponent and a fraction without an exact binary form, both of which a fixed
        // number of decimals would spoil.
        s.shortRaw[3] = {1e-300, -0.1};
        if (isolation)   // and a standard given as data
            s.openActual = s.openRaw;
        const std::string bytes = CalFileBytes(s);
        TCalFile back;
        std::string error;
        QVERIFY2(ParseCalFile(bytes, "a.cal", back, &error), error.c_str());
        QVERIFY(CalFileBytes(back) == bytes);
        // Compares doubles with ==, on purpose without a tolerance. loadActual was never given and
        // must come back empty, not filled with zeros.
        QVERIFY(back.hz == s.hz && back.shortRaw == s.shortRaw && back.thru21 == s.thru21
                && back.isolation == s.isolation && back.openActual == s.openActual && back.loadActual.empty()
                && back.kit.value == s.kit.value);
    }
    QTemporaryDir dir;
    const std::string name = dir.filePath(QStringLiteral("x.cal")).toStdString();
    // Without an S21 model the thru lists stay empty, and this time the file goes through the
    // disk.
    const TCalStandards s = MeasuredStandards(LinearGrid(11, 1e6, 1e9), TCalKit(), TS21Model::None, false);
    std::string error;
    QVERIFY(WriteCalFile(name, s, &error));
    TCalFile back;
    QVERIFY2(LoadCalFile(name, back, &error), error.c_str());
    QVERIFY(CalFileBytes(back) == CalFileBytes(s));
}

// clang-format off
void TestPcCal::brokenCalFile_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("error");
    QTest::newRow("not one") << "velquor calibration 1" << "velquor calibration 2"
                             << "c.cal line 1: not a calibration file";
    QTest::newRow("points") << "points 3" << "points x" << "c.cal line 2: expected \"points N\"";
    QTest::newRow("model") << "s21 enhanced" << "s21 full" << "c.cal line 4: expected \"s21 none\"";
    QTest::newRow("kit key") << "kit load_l 0" << "kit load_q 0" << "c.cal line 24: unknown kit key load_q";
    QTest::newRow("kit z0 of 0") << "kit open_z0 50" << "kit open_z0 0" << "c.cal line 20: kit open_z0 must be above 0";
    QTest::newRow("kit negative load") << "kit load_r 50" << "kit load_r -10"
                                       << "c.cal line 23: kit load_r may not be negative";
    QTest::newRow("columns") << "thru.s21.im" << "thru.s22.im" << "c.cal line 25: expected \"columns hz";
    // The leading line break ties the match to the data row; the same number also stands in the
    // range line.
    QTest::newRow("bad number") << "\n1000000 " << "\n1000000 x" << "c.cal line 26: short.re: \"x";
    // A point has its frequency and five complex readings, 11 numbers; the added 1 makes it 12.
    QTest::newRow("too few") << "\n500500000 " << "\n500500000 1 " << "c.cal line 27: 12 numbers where the columns";
    // The last point drops from 1 GHz to 1000 Hz, below the 500.5 MHz before it.
    QTest::newRow("order") << "\n1000000000 " << "\n1000 " << "c.cal line 28: the frequencies do not ascend";
    // The range no longer agrees with the first point at 1 MHz. This shows only when the whole
    // file is read, so the message has no line number.
    QTest::newRow("range") << "range 1000000 " << "range 1000 " << "c.cal: its range is not its first";
}
// clang-format on

void TestPcCal::brokenCalFile()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, error);
    const TCalStandards s = MeasuredStandards(LinearGrid(3, 1e6, 1e9), TCalKit(), TS21Model::Enhanced, false);
    QString text = QString::fromStdString(CalFileBytes(s));
    // Fails when the file's wording has changed; without it indexOf() would give -1 and the text
    // would not be broken as meant.
    QVERIFY(text.contains(from));
    text.replace(text.indexOf(from), from.size(), to);
    // Starts as the good calibration, so that the last check can tell whether the refused text
    // changed it.
    TCalFile cal = s;
    std::string why;
    QVERIFY(!ParseCalFile(text.toStdString(), "c.cal", cal, &why));
    QVERIFY2(QString::fromStdString(why).startsWith(error), why.c_str());
    QVERIFY(cal.hz == s.hz && cal.shortRaw == s.shortRaw);
}

// Another grid inside the range: interpolated terms, said; reaching outside: refused, nothing changed.
void TestPcCal::otherGrid()
{
    const TCalFile cal = MeasuredStandards(LinearGrid(1001, 1e6, 1e9), TCalKit(), TS21Model::Enhanced, false);
    // Steps of about 3.0 MHz from 1.5 MHz, against the calibration's 0.999 MHz from 1 MHz, so most
    // points fall between two of its own.
    const std::vector<double> inside = LinearGrid(333, 1.5e6, 1e9);
    std::vector<CalComplex> s11(inside.size()), s21(inside.size());
    for (size_t i = 0; i < inside.size(); ++i)
        RawDut(inside[i], false, s11[i], s21[i]);
    TSweepRecord sweep = sweepOf(inside, s11, s21);
    std::string error, note;
    QVERIFY2(ApplyCalibration(cal, sweep, &error, &note), error.c_str());
    QCOMPARE(note, std::string("the sweep's 333 points are not the calibration's 1001: its error terms are "
                               "interpolated between its points"));
    double worst = 0.0;
    for (size_t i = 0; i < inside.size(); ++i) {
        const CalComplex got(sweep.S11Data[i].re, sweep.S11Data[i].im), got21(sweep.S21Data[i].re, sweep.S21Data[i].im);
        // An absolute difference this time; its limit of 1e-3 has to cover the interpolation and
        // the float samples.
        worst = std::max({worst, std::abs(got - DutS11(inside[i])), std::abs(got21 - DutS21(inside[i]))});
    }
    QVERIFY2(worst < 1e-3, qPrintable(QString::number(worst)));

    TSweepRecord same = sweepOf(cal.hz, cal.thru11, cal.thru21);
    QVERIFY(ApplyCalibration(cal, same, &error, &note));
    // The note still held the text of the call before, so it has to be cleared when the grids
    // agree.
    QVERIFY(note.empty());
    // The thru itself, corrected with the ideal kit, must read 1; point 500 is the middle of the
    // grid, at 500.5 MHz.
    QVERIFY(std::abs(CalComplex(same.S21Data[500].re, same.S21Data[500].im) - 1.0) < 1e-5);

    // Steps of 14.99 MHz: index 66 lies at 990.34 MHz and still fits, index 67 at 1005.33 MHz does
    // not. The message counts from 1 and so names point 68.
    const std::vector<double> wider = LinearGrid(101, 1e6, 1.5e9);
    TSweepRecord outside = sweepOf(wider, std::vector<CalComplex>(101, 0.5), std::vector<CalComplex>(101, 0.5));
    const TSweepRecord before = outside;
    QVERIFY(!ApplyCalibration(cal, outside, &error, &note));
    QCOMPARE(error, std::string("point 68 at 1005330000 Hz lies outside the calibration's range 1000000 to "
                                "1000000000 Hz: it is not corrected by extrapolation"));
    // The first point lies inside the range, so a correction that stopped only on reaching point
    // 68 would already have changed it.
    QVERIFY(outside.S11Data[0].re == before.S11Data[0].re && outside.S21Data[100].im == before.S21Data[100].im);
}

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestPcCal)
#include "test_pccal.moc"
