// Sweeps beyond the classic cycle: what the firmware says of itself, the
// segment plan, and joined sweeps against the simulated analyser on a clock
// that moves only when the device waits.
#include "protocol/firmware.h"
#include "protocol/logplan.h"
#include "device/vnadevice.h"
#include "devicetesting.h"

#include <QtTest>

#include <cmath>

namespace {

using Rig = SimRig;

// The largest distance of the shown samples from the device under test at the
// frequencies the sweep records; 9 printed decimals read into singles.
double worstError(const TSweepRecord& r)
{
    // Judges each real and imaginary part on its own and keeps the single largest deviation over
    // both traces, so one bad sample cannot hide in an average. The reference is computed at
    // SweepPointHz, the frequency the record itself gives for the point, so a wrong frequency
    // shows up as wrong samples. An empty record gives 0, which is why the callers check the point
    // count separately.
    double worst = 0;
    for (int i = 0; i < r.Points(); ++i) {
        std::complex<double> s11, s21;
        SimAnalyser::Response(SweepPointHz(r, i), s11, s21);
        const TVNASample a = r.S11Data[size_t(i)], b = r.S21Data[size_t(i)];
        worst = std::max({worst, std::abs(a.re - s11.real()), std::abs(a.im - s11.imag()), std::abs(b.re - s21.real()),
                          std::abs(b.im - s21.imag())});
    }
    return worst;
}

}   // namespace

// A test that needs a device builds its own rig, so no state passes from one test or data row to
// the next. Slots ending in _data fill the table that Qt Test then feeds, row by row, to the slot
// of the same name without the suffix. The parsing and planning tests call plain functions; the
// others run DetectFirmware or FetchSweep against the simulator and judge the record, the messages
// and the bytes sent.
class TestAcquisition : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row, and drops the warning
    // patterns when that run ends, so the pattern has to be set here and not once at the start. A
    // warning, such as one from a failed connect, then fails the test that caused it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void firmwareAnswers_data();
    void firmwareAnswers();
    void segmentPlans_data();
    void segmentPlans();
    void scanLines();
    void detectionOfTheClassicAnalyser();
    void detectionOfASilentAnalyser();
    void segmentsOfTheClassicCommands();
    void pointsTheAnalyserCannotMake();
    void threePathsAgree_data();
    void threePathsAgree();
    void failuresMidSweepKeepTheShownSweep_data();
    void failuresMidSweepKeepTheShownSweep();
    void logSweepMeasuresItsPlan();
    void logSweepNeedsAPointCount();
};

// The expected columns show the fallback rule: replies that say nothing useful leave known false,
// the summary empty, the limit at 101 points and neither scan command available. Such an analyser
// gets the smallest set of abilities and is not an error.
void TestAcquisition::firmwareAnswers_data()
{
    QTest::addColumn<QStringList>("version");
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QStringList>("help");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("maxPoints");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("scanBin");
    QTest::newRow("answers nothing") << QStringList{} << QStringList{} << QStringList{} << false << "" << 101 << false
                                     << false;
    // A shell that does not know a command repeats it with a question mark. That is an answer, but
    // it must not be taken for a version or a board name.
    QTest::newRow("knows none of the three") << QStringList{"version?"} << QStringList{"info?"} << QStringList{"help?"}
                                             << false << "" << 101 << false << false;
    // This help lists scan but not scan_bin, so only the text form may be used. With no point
    // count in the replies the limit stays at 101, and the board name is the bare first line of
    // info.
    QTest::newRow("first firmware")
        << QStringList{"0.2.3"}
        << QStringList{"NanoVNA", "2016-2019 Copyright @edy555", "Version: 0.2.3", "Build Time: Jan 1 2020"}
        << QStringList{"Commands: version reset freq offset time dac saveconfig clearconfig data dump frequencies port "
                       "stat sweep test touchcal pause resume cal save recall trace marker edelay scan"}
        << true << "NanoVNA 0.2.3" << 101 << true << false;
    // The 401 comes from the p:401 field of the version line and scan_bin from the help list. The
    // board name follows a label here, where the row above has it on a line of its own, so both
    // forms must be read.
    QTest::newRow("H4")
        << QStringList{"1.2.43"}
        << QStringList{"Board: NanoVNA-H 4", "Version: 1.2.43 [p:401, IF:12k, ADC:384k, Lcd:480x320]",
                       "Build Time: Oct 1 2023"}
        << QStringList{"Commands: scan scan_bin data frequencies sweep bandwidth cal save recall pause resume info "
                       "version help"}
        << true << "NanoVNA-H 4 1.2.43" << 401 << true << true;
}

void TestAcquisition::firmwareAnswers()
{
    QFETCH(QStringList, version);
    QFETCH(QStringList, info);
    QFETCH(QStringList, help);
    QFETCH(bool, known);
    QFETCH(QString, summary);
    QFETCH(int, maxPoints);
    QFETCH(bool, scan);
    QFETCH(bool, scanBin);
    const auto lines = [](const QStringList& l) {
        std::vector<std::string> v;
        for (const QString& s : l)
            v.push_back(s.toStdString());
        return v;
    };
    const TFirmwareInfo f = ParseFirmware(lines(version), lines(info), lines(help));
    QCOMPARE(f.known, known);
    QCOMPARE(QString::fromStdString(f.summary()), summary);
    QCOMPARE(f.maxPoints, maxPoints);
    QCOMPARE(f.hasScan(), scan);
    QCOMPARE(f.hasScanBin(), scanBin);
}

// Neighbouring segments share their boundary point, so n segments of p points make n * (p - 1) + 1
// points. With 101 per command, 201 points are 2 * 100 + 1 and 10001 are 100 * 100 + 1. A fixed
// count leaves no freedom: 150 points need 149 steps, which 100 does not divide, so no plan
// exists.
void TestAcquisition::segmentPlans_data()
{
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("perCommand");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("segments");   // 0: cannot be made
    QTest::newRow("101 in one") << 100000ull << 900000000ull << 101 << 101 << true << 1;
    QTest::newRow("201 of 101") << 100000ull << 900000000ull << 201 << 101 << true << 2;
    QTest::newRow("10001 of 101") << 100000ull << 900000000ull << 10001 << 101 << true << 100;
    QTest::newRow("150 on a fixed 101") << 100000ull << 900000000ull << 150 << 101 << true << 0;
    QTest::newRow("150 of 401") << 100000ull << 900000000ull << 150 << 401 << false << 1;
    // Here the count may vary up to 401. The 10000 steps at 400 a segment need exactly 25
    // segments, while the 1000 steps of the next row would need 2.5 and therefore take 3, not all
    // of them full.
    QTest::newRow("10001 of 401") << 1000000ull << 2700000000ull << 10001 << 401 << false << 25;
    QTest::newRow("1001 of 401, odd range") << 7099500ull << 7100500ull << 1001 << 401 << false << 3;
    // 1001 points need 1000 steps of at least 1 Hz, and this range spans only 999 Hz; the row
    // above spans exactly 1000 Hz and just fits. Frequencies are whole hertz, so a plan here would
    // have to repeat one.
    QTest::newRow("more points than hertz") << 7099500ull << 7100499ull << 1001 << 401 << false << 0;
    QTest::newRow("11 narrow") << 1000ull << 1011ull << 11 << 401 << false << 1;
}

void TestAcquisition::segmentPlans()
{
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, stop);
    QFETCH(int, points);
    QFETCH(int, perCommand);
    QFETCH(bool, fixed);
    QFETCH(int, segments);
    const std::vector<TSegment> plan = PlanSegments(start, stop, points, perCommand, fixed);
    QCOMPARE(int(plan.size()), segments);
    // An empty plan is how PlanSegments says no, and joined.front() further down must not be
    // reached with nothing joined.
    if (segments == 0)
        return;
    // joined as the sweep joins them: every point once, in order, ends exact
    std::vector<std::uint64_t> joined;
    for (size_t k = 0; k < plan.size(); ++k) {
        const TSegment& s = plan[k];
        QVERIFY(s.points <= perCommand);
        if (fixed)
            QCOMPARE(s.points, perCommand);
        // The field first is the segment's place in the whole sweep. From the second segment on it
        // names the last point already joined: after 101 points the next segment starts at index
        // 100.
        QCOMPARE(s.first, int(joined.empty() ? 0 : joined.size() - 1));
        // Starts at 1 after the first segment, since point 0 repeats the previous segment's last
        // one. The frequency comes from FirmwareGridHz and not from an ideal division of the
        // range, so the rounding to whole hertz is part of what is tested.
        for (int i = k > 0 ? 1 : 0; i < s.points; ++i)
            joined.push_back(FirmwareGridHz(s.startHz, s.stopHz, s.points, i));
    }
    QCOMPARE(int(joined.size()), points);
    QCOMPARE(joined.front(), std::uint64_t(start));
    QCOMPARE(joined.back(), std::uint64_t(stop));
    // Strictly rising, so a boundary point joined twice or two points rounded to the same hertz
    // fail here, with the index printed.
    for (size_t i = 1; i < joined.size(); ++i)
        QVERIFY2(joined[i] > joined[i - 1], qPrintable(QString::number(i)));
}

// A scan line holds the frequency, then S11 and S21 as real and imaginary parts; a trailing blank
// is allowed. The other lines must be refused: one value missing, a frequency in exponent form,
// and a command line that also has five words but does not begin with a number.
void TestAcquisition::scanLines()
{
    double hz = 0;
    TVNASample a, b;
    QVERIFY(ParseScanLine("50000 0.998619377 -0.000225820 0.000000005 0.000037610 ", hz, a, b));
    QCOMPARE(hz, 50000.0);
    QCOMPARE(a.re, 0.998619377f);
    QCOMPARE(b.im, 0.000037610f);
    QVERIFY(!ParseScanLine("50000 0.9 -0.1 0.2", hz, a, b));
    QVERIFY(!ParseScanLine("5e4 0.9 -0.1 0.2 0.3", hz, a, b));
    QVERIFY(!ParseScanLine("scan 1 2 3 7", hz, a, b));
}

void TestAcquisition::detectionOfTheClassicAnalyser()
{
    Rig rig;
    // The spy has to exist before the detection runs, or the signal would be missed.
    QSignalSpy changed(&rig.device, &TVNADevice::firmwareChanged);
    rig.device.DetectFirmware();
    QCOMPARE(changed.size(), 1);
    QVERIFY(!rig.device.Firmware().hasScan());
    QCOMPARE(rig.device.Firmware().maxPoints, 101);
    // Detection asks its three questions in this order, each ended by a bare carriage return,
    // whereas the classic cycle below ends its commands with a line feed and a carriage return.
    // Nothing was cleared since the rig connected, so a stray command sent while connecting would
    // fail here too.
    QCOMPARE(QByteArray::fromStdString(rig.sim->received()), QByteArray("version\rinfo\rhelp\r"));
    // toward it the classic cycle goes out byte for byte
    rig.sim->clearReceived();
    QVERIFY(rig.device.FetchSweep());
    QCOMPARE(QByteArray::fromStdString(rig.sim->received()),
             QByteArray("sweep\n\rsweep\n\rdata 0\n\rsweep\n\rdata 1\n\r"));
    // The classic cycle records no list of frequencies, and the tests below use the empty list to
    // tell it from a sweep joined out of segments.
    QVERIFY(rig.sweep.FreqHz.empty());
}

void TestAcquisition::detectionOfASilentAnalyser()
{
    Rig rig;
    // The fault is set after the rig has connected, so the link is open and only the answers are
    // missing. The clock starts at 0 and moves by waiting alone, so NowMs below is the whole time
    // the user would have waited.
    rig.sim->faults().noReply = true;
    QVERIFY(!rig.device.DetectFirmware());
    QVERIFY(!rig.device.Firmware().known);
    // each question has its own short deadline: under half a second in all
    QVERIFY(rig.clock->NowMs() <= 3 * (TVNADevice::kDetectSlices + 1) * TVNADevice::SliceMs);
    QVERIFY(rig.clock->NowMs() < 500);
}

void TestAcquisition::segmentsOfTheClassicCommands()
{
    Rig rig;
    // Given straight to the simulator and then cleared from its record, so the device has to find
    // this range by asking.
    rig.sim->receive("sweep 1000000 201000000\r");
    rig.sim->clearReceived();
    rig.device.SetPoints(201);
    QSignalSpy segments(&rig.device, &TVNADevice::segmentProgress);
    QVERIFY(rig.device.FetchSweep());
    QCOMPARE(rig.sweep.Points(), 201);
    QCOMPARE(int(rig.sweep.FreqHz.size()), 201);
    QCOMPARE(rig.sweep.FreqHz.front(), 1000000.0);
    QCOMPARE(rig.sweep.FreqHz.back(), 201000000.0);
    // Two segments of 101 points cover 200 MHz in 200 steps of 1 MHz. Index 100 is the point both
    // share, at 1 MHz + 100 * 1 MHz = 101 MHz, and it must appear only once.
    QCOMPARE(rig.sweep.FreqHz[100], 101000000.0);
    for (size_t i = 1; i < rig.sweep.FreqHz.size(); ++i)
        QVERIFY(rig.sweep.FreqHz[i] > rig.sweep.FreqHz[i - 1]);
    QVERIFY2(worstError(rig.sweep) < 1e-6, qPrintable(QString::number(worstError(rig.sweep))));
    // The first sweep question learns the user's range. Each segment then sets its own range,
    // reads it back and fetches both traces. The last command restores the range, without which
    // the analyser would stay on the upper half.
    QCOMPARE(QByteArray::fromStdString(rig.sim->received()),
             QByteArray("sweep\n\r"
                        "sweep 1000000 101000000\rsweep\n\rdata 0\rdata 1\r"
                        "sweep 101000000 201000000\rsweep\n\rdata 0\rdata 1\r"
                        "sweep 1000000 201000000\r"));
    // the analyser is back on the user's range
    QCOMPARE(rig.sim->startHz(), std::uint64_t(1000000));
    QCOMPARE(rig.sim->stopHz(), std::uint64_t(201000000));
    // Two segments give three signals: the second reports 1 done of 2, and the last one carries a
    // total of 0 once the sweep is over.
    QCOMPARE(segments.size(), 3);
    QCOMPARE(segments[1][0].toInt(), 1);
    QCOMPARE(segments[1][1].toInt(), 2);
    QCOMPARE(segments[2][1].toInt(), 0);
}

void TestAcquisition::pointsTheAnalyserCannotMake()
{
    Rig rig;
    // With blocks fixed at 101 points, 149 steps cannot be cut into blocks of 100. The request
    // must be turned down in words, not rounded to 101 or 201 points.
    rig.device.SetPoints(150);
    const TSweepRecord before = rig.sweep;
    QVERIFY(!rig.device.FetchSweep());
    QVERIFY(rig.device.CycleMessage().startsWith("this analyser sweeps 101 points at a time"));
    QCOMPARE(rig.sweep.Points(), before.Points());
}

// The rows are chosen for the branches in the test: 11 lies under the 21 points that sweep and
// data need, 101 selects the classic cycle once scan is gone, 401 just fills one command, and 1001
// and 10001 need 3 and 25 segments. The odd range has steps of 300334 / 400 = 750.835 Hz, so its
// grid depends on the rounding to whole hertz.
void TestAcquisition::threePathsAgree_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::newRow("11") << 11 << 100000ull << 900000000ull;
    QTest::newRow("101") << 101 << 100000ull << 900000000ull;
    QTest::newRow("401, odd range") << 401 << 7000123ull << 7300457ull;
    QTest::newRow("1001") << 1001 << 50000000ull << 450000000ull;
    QTest::newRow("10001, whole band") << 10001 << 600ull << 2000000000ull;
}

void TestAcquisition::threePathsAgree()
{
    QFETCH(int, points);
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, stop);
    Rig rig;
    rig.sim->setModel(SimModel::H4);
    rig.sim->receive("sweep " + std::to_string(start) + " " + std::to_string(stop) + "\r");
    QVERIFY(rig.device.DetectFirmware());
    QVERIFY(rig.device.Firmware().hasScanBin());
    QCOMPARE(rig.device.Firmware().maxPoints, 401);
    rig.device.SetPoints(points);
    const TFirmwareInfo full = rig.device.Firmware();
    // The device picks its path from the command names in the firmware record. Erasing scan_bin
    // leaves the text scan, and erasing scan as well leaves sweep with data, so one simulated
    // model serves all three paths.
    TFirmwareInfo textScan = full;
    textScan.commands.erase("scan_bin");
    TFirmwareInfo segments = textScan;
    segments.commands.erase("scan");
    std::vector<TSweepRecord> got;
    // Pointers and not copies, because the checks below tell the three paths apart by address.
    for (const TFirmwareInfo* f : std::initializer_list<const TFirmwareInfo*>{&full, &textScan, &segments}) {
        rig.device.SetFirmware(*f);
        rig.sim->clearReceived();
        const bool ok = rig.device.FetchSweep();
        const std::string sent = rig.sim->received();
        // sweep and data cannot make fewer points than the firmware's least
        if (f == &segments && points < 21) {
            QVERIFY(!ok);
            continue;
        }
        QVERIFY2(ok, qPrintable(rig.device.CycleMessage()));
        // without scan, 101 points are the classic cycle on its own grid
        if (f == &segments && points == SweepPoints) {
            // This record is left out of got, since it has no frequency list that could be
            // compared with the other paths.
            QVERIFY(rig.sweep.FreqHz.empty());
            QVERIFY(sent.starts_with("sweep\n\rsweep\n\rdata 0\n\r"));
            continue;
        }
        // The blank after the name matters: "scan " is not found inside "scan_bin ", so the text
        // path cannot pass by sending the binary command.
        QVERIFY(sent.find(f == &full ? "scan_bin " : f == &textScan ? "scan " : "data 0") != std::string::npos);
        // the analyser's own screen sweeps on afterwards
        QVERIFY(f == &segments || sent.ends_with("resume\r"));
        QCOMPARE(rig.sweep.Points(), points);
        QCOMPARE(rig.sweep.FreqHz.front(), double(start));
        QCOMPARE(rig.sweep.FreqHz.back(), double(stop));
        QVERIFY2(worstError(rig.sweep) < 2e-6, qPrintable(QString::number(worstError(rig.sweep))));
        got.push_back(rig.sweep);
    }
    // got[0] is the binary scan, the one path that no row skips. For 11 and 101 points got holds
    // two records, otherwise three. The frequencies must match as whole lists, the samples only to
    // within the rounding of the printed text.
    for (size_t k = 1; k < got.size(); ++k) {
        QCOMPARE(got[k].FreqHz, got[0].FreqHz);
        for (int i = 0; i < points; ++i) {
            // binary floats against nine printed decimals: single precision apart at most
            QVERIFY(std::abs(got[k].S11Data[size_t(i)].re - got[0].S11Data[size_t(i)].re) <= 1e-7f);
            QVERIFY(std::abs(got[k].S21Data[size_t(i)].im - got[0].S21Data[size_t(i)].im) <= 1e-7f);
        }
    }
}

void TestAcquisition::failuresMidSweepKeepTheShownSweep_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled in the second segment") << "cancel";
    QTest::newRow("analyser gone in the middle of the sweep") << "vanish";
    QTest::newRow("second segment's data 1 short") << "short";
}

void TestAcquisition::failuresMidSweepKeepTheShownSweep()
{
    QFETCH(QString, how);
    Rig rig;
    // a whole sweep first, so there is something to keep
    rig.device.SetPoints(201);
    QVERIFY(rig.device.FetchSweep());
    // The yardstick for the rest of the test: a sweep that fails halfway must leave the record as
    // this one, with no segment of the new sweep mixed in.
    const TSweepRecord shown = rig.sweep;
    // Set only after the good sweep, so that the faults touch the second one alone.
    rig.sim->faults().target = "data 1";
    if (how == "vanish")
        rig.sim->faults().vanishAfterLines = 40;
    else if (how == "short")
        rig.sim->faults().shortByOne = true;
    else
        rig.sim->faults().delayMs = 100;   // a reply under way when the user cancels
    if (how == "cancel") {
        // The handler acts once the first of the two segments is done and books the cancel 5 ms
        // later on the fake clock. CancelSweep thus runs inside one of the device's waits, as a
        // user's click would, and not within the signal itself.
        connect(&rig.device, &TVNADevice::segmentProgress, &rig.device, [&](int done, int) {
            if (done == 1)
                rig.clock->At(rig.clock->NowMs() + 5, [&] { rig.device.CancelSweep(); });
        });
    }
    QVERIFY(!rig.device.FetchSweep());
    // The size is checked first because the memcmp calls read as many bytes as shown holds.
    // Comparing bytes also catches a change too small for a fuzzy comparison of floats.
    QVERIFY(rig.sweep.S11Data.size() == shown.S11Data.size());
    QVERIFY(std::memcmp(rig.sweep.S11Data.data(), shown.S11Data.data(), shown.S11Data.size() * sizeof(TVNASample))
            == 0);
    QVERIFY(std::memcmp(rig.sweep.S21Data.data(), shown.S21Data.data(), shown.S21Data.size() * sizeof(TVNASample))
            == 0);
    QCOMPARE(rig.sweep.FreqHz, shown.FreqHz);
    if (how == "cancel")
        QCOMPARE(rig.device.CycleMessage(), QString("cancelled"));
    else if (how == "short")
        QVERIFY2(rig.device.CycleMessage().startsWith("no reply to data"), qPrintable(rig.device.CycleMessage()));
    else
        QVERIFY(!rig.device.IsOpen());
}


void TestAcquisition::logSweepMeasuresItsPlan()
{
    Rig rig;
    rig.sim->setModel(SimModel::H4);
    rig.sim->receive("sweep 1000000 100000000\r");
    QVERIFY(rig.device.DetectFirmware());
    rig.device.SetPoints(201);
    rig.device.SetLogSweep(true);
    rig.sim->clearReceived();
    QVERIFY2(rig.device.FetchSweep(), qPrintable(rig.device.CycleMessage()));
    // the frequencies the analyser reported, each where the plan put it
    QCOMPARE(rig.sweep.FreqHz, PlanFrequencies(PlanLogSegments(1000000, 100000000, 201, 401)));
    QCOMPARE(rig.sweep.Points(), 201);
    QVERIFY2(worstError(rig.sweep) < 2e-6, qPrintable(QString::number(worstError(rig.sweep))));
    QVERIFY(rig.sim->received().ends_with("resume\r"));
    QCOMPARE(rig.sim->startHz(), std::uint64_t(1000000));
    QCOMPARE(rig.sim->stopHz(), std::uint64_t(100000000));
    // without scan, by sweep and data: segments of no fewer points than the firmware's least
    TFirmwareInfo segments = rig.device.Firmware();
    segments.commands.erase("scan_bin");
    segments.commands.erase("scan");
    rig.device.SetFirmware(segments);
    QVERIFY2(rig.device.FetchSweep(), qPrintable(rig.device.CycleMessage()));
    // The fifth argument is the least number of points a segment may have. Sweep with data needs
    // 21, so the plan can differ from the one for scan and is computed anew.
    QCOMPARE(rig.sweep.FreqHz, PlanFrequencies(PlanLogSegments(1000000, 100000000, 201, 401, 21)));
    QVERIFY2(worstError(rig.sweep) < 2e-6, qPrintable(QString::number(worstError(rig.sweep))));
}

// No detection is run, and the firmware record the device then works with takes no point count.
// The log sweep must be refused in words and not quietly replaced by a linear one.
void TestAcquisition::logSweepNeedsAPointCount()
{
    Rig rig;
    rig.sim->receive("sweep 1000000 100000000\r");
    const TSweepRecord before = rig.sweep;
    rig.device.SetLogSweep(true);
    QVERIFY(!rig.device.FetchSweep());
    QVERIFY2(rig.device.CycleMessage().contains("a log sweep needs a firmware that takes a point count"),
             qPrintable(rig.device.CycleMessage()));
    QCOMPARE(rig.sweep.Points(), before.Points());
    QVERIFY(rig.sweep.FreqHz.empty());
}

// Makes a main with a QCoreApplication but no GUI; the fake clock calls its processEvents in each
// wait. The moc file is included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestAcquisition)
#include "test_acquisition.moc"
