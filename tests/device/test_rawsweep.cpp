// Uncorrected sweeps on every family, on the in-process simulated analyser:
// the commands each family is sent and the correction state it is left in,
// the values against the simulated hardware's own errors, the refusal of the
// classic analyser, and the correction source's choice of sweep.
#include "data/numfmt.h"
#include "device/correctionsource.h"
#include "device/vnadevice.h"
#include "devicetesting.h"
#include "tests/simraw.h"

#include <QtTest>

#include <charconv>

// Lets a test table hold a SimModel in a column, so that QFETCH can read it back with its type.
Q_DECLARE_METATYPE(SimModel)

namespace {

// The non-empty pieces of text between any of these characters.
std::vector<std::string> split(std::string_view text, std::string_view between)
{
    // Separators next to each other count as one, so "a\r\nb" gives "a" and "b".
    std::vector<std::string> out;
    std::string cur;
    for (const char c : text) {
        if (between.find(c) == std::string_view::npos) {
            cur += c;
            continue;
        }
        // Between a carriage return and a line feed nothing has been gathered; without this check
        // an empty piece would appear there.
        if (!cur.empty())
            out.push_back(cur);
        cur.clear();
    }
    // The last piece has no separator behind it to close it.
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// The command lines the analyser received, in order.
std::vector<std::string> sentLines(const SimAnalyser& sim)
{
    // Holds what came since the last clearReceived(), so a test that compares whole lists has to
    // clear first.
    return split(sim.received(), "\r\n");
}

// The commands that hand out measured values. Anything else may change the state but cannot give a
// corrected value.
bool measures(const std::string& cmd)
{
    return cmd == "data" || cmd == "scan" || cmd == "scan_bin";
}

// What a measuring command would take through the analyser's own correction,
// following the commands that switch it: empty when none would, else the line.
std::string correctedMeasurement(const std::vector<std::string>& sent, bool onAtStart)
{
    // The state is carried from line to line, as the analyser would carry it, so the order of the
    // commands decides.
    bool on = onAtStart;
    for (const std::string& line : sent) {
        const std::vector<std::string> w = split(line, " ");
        if (w.empty())
            continue;
        // "cal" alone has one word and is just a question, so it changes nothing. "cal on" and
        // "cal done" switch the correction on and "cal off" switches it off; "recall" below counts
        // as on too.
        if (w[0] == "cal" && w.size() == 2 && (w[1] == "on" || w[1] == "off" || w[1] == "done"))
            on = w[1] != "off";
        else if (w[0] == "recall")
            on = true;
        // A measurement while the correction is off is uncorrected whatever its mask says.
        if (!measures(w[0]) || !on)
            continue;
        // The mask is the fifth word: "scan_bin 100000 900000000 101 191" gives 191. "data 0" has
        // two words and keeps 0, so with the correction on it counts as corrected. A fifth word
        // that is no number leaves 0 as well.
        unsigned mask = 0;
        if (w.size() == 5)
            std::from_chars(w[4].data(), w[4].data() + w[4].size(), mask);
        // Compared with the whole constant, so that having a part of its bits is not enough.
        if ((mask & kScanMaskUncorrected) != kScanMaskUncorrected)
            return line;
    }
    return {};
}

}   // namespace

// The tests share no state: each row builds its own SimRig with analyser, clock and sweep record,
// and can run alone.
class TestRawSweep : public QObject {
    Q_OBJECT
private slots:
    void commandsAndRestoration_data();
    void commandsAndRestoration();
    void delayKeptByBuild_data();
    void delayKeptByBuild();
    void delayInACommaBuild();
    void rawValuesAtEveryPoint_data();
    void rawValuesAtEveryPoint();
    void classicRefused();
    void restoredAfterCancelOrFailure_data();
    void restoredAfterCancelOrFailure();
    void correctionSource_data();
    void correctionSource();
    void sourceNames();
};

void TestRawSweep::commandsAndRestoration_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("points");
    QTest::addColumn<float>("edelayPs");
    QTest::addColumn<bool>("correctionOn");
    // The whole list is compared, so one command too many fails as well as a missing one.
    QTest::addColumn<QStringList>("expected");   // every command, in order
    QTest::addColumn<QString>("build");          // an older NanoVNA-D/H build, or the model's own
    // Ask for the analyser's range, scan once without correction, put the range back, let it run
    // again. The correction itself is not switched, so there is nothing to restore if the sweep
    // breaks off.
    const QStringList scanBin = {"sweep", "scan_bin 100000 900000000 101 191", "sweep 100000 900000000 101", "resume"};
    QTest::newRow("NanoVNA-D") << SimModel::NanoVNAD << 101 << 0.0f << true << scanBin << QString();
    QTest::newRow("NanoVNA-H, correction off") << SimModel::NanoVNAH << 101 << 0.0f << false << scanBin << QString();
    // 401 points fit into one scan. The closing sweep command carries the analyser's own point
    // count, 401 here and 101 on the NanoVNA-H4 in the next row.
    QTest::newRow("NanoVNA-D4, 401 points")
        << SimModel::NanoVNAD4 << 401 << 0.0f << true
        << QStringList{"sweep", "scan_bin 100000 900000000 401 191", "sweep 100000 900000000 401", "resume"}
        << QString();
    // Two scans share their border point: 401 + 401 - 1 = 801. The border is the middle, (100000 +
    // 900000000) / 2 = 450050000.
    QTest::newRow("NanoVNA-H4, 801 points")
        << SimModel::NanoVNAH4 << 801 << 0.0f << true
        << QStringList{"sweep", "scan_bin 100000 450050000 401 191", "scan_bin 450050000 900000000 401 191",
                       "sweep 100000 900000000 101", "resume"}
        << QString();
    // the delay goes at once, the correction only after the sweep under way: the delay first
    QTest::newRow("original") << SimModel::Original << 101 << 0.0f << true
                              << QStringList{"edelay", "cal",    "cal off", "resume", "sweep",
                                             "sweep",  "data 0", "sweep",   "data 1", "cal on"}
                              << QString();
    // "cal" tells that the correction is off already, so neither "cal off" nor "cal on" is sent; a
    // "cal on" at the end would leave the analyser changed.
    QTest::newRow("original, correction off")
        << SimModel::Original << 101 << 0.0f << false
        << QStringList{"edelay", "cal", "resume", "sweep", "sweep", "data 0", "sweep", "data 1"} << QString();
    // The delay read first is not 0, so it is set to 0 for the sweep and put back as the last
    // command, with nine decimals, after the correction.
    QTest::newRow("original, electrical delay")
        << SimModel::Original << 101 << 12.5f << true
        << QStringList{"edelay", "edelay 0", "cal",   "cal off", "resume", "sweep",
                       "sweep",  "data 0",   "sweep", "data 1",  "cal on", "edelay 12.500000000"}
        << QString();
    // before the mask's no-delay bit the delay is set to 0 for the sweep, as on the original
    QTest::newRow("NanoVNA-H 1.0.45, electrical delay")
        << SimModel::NanoVNAH << 101 << 12.5f << true << QStringList{"edelay",
                                                                     "edelay 0",
                                                                     "sweep",
                                                                     "scan_bin 100000 900000000 101 191",
                                                                     "sweep 100000 900000000 101",
                                                                     "resume",
                                                                     "edelay 12.500000000"}
        << QStringLiteral("1.0.45");
    // An older build is asked for its delay, but it answers 0, so nothing is set or restored.
    QTest::newRow("NanoVNA-D 1.0.64, no electrical delay")
        << SimModel::NanoVNAD << 101 << 0.0f << true
        << QStringList{"edelay", "sweep", "scan_bin 100000 900000000 101 191", "sweep 100000 900000000 101", "resume"}
        << QStringLiteral("1.0.64");
    // On a current build the mask leaves out the delay too, so even 12.5 ps brings no edelay
    // command.
    QTest::newRow("NanoVNA-D, electrical delay") << SimModel::NanoVNAD << 101 << 12.5f << true << scanBin << QString();
    // clang-format off
    QTest::newRow("original, 201 points")
        << SimModel::Original << 201 << 0.0f << true
        << QStringList{"edelay", "cal", "cal off", "resume",
                       "sweep", "sweep 100000 450050000 101", "sweep", "data 0", "data 1",
                       "sweep 450050000 900000000 101", "sweep", "data 0", "data 1",
                       "sweep 100000 900000000", "resume", "cal on"} << QString();
    // clang-format on
}

// Puts the analyser into a known state, takes one raw sweep and compares the commands, the state
// afterwards and the values. The three belong together: right values could still come with a
// correction left switched off.
void TestRawSweep::commandsAndRestoration()
{
    QFETCH(SimModel, model);
    QFETCH(int, points);
    QFETCH(float, edelayPs);
    QFETCH(bool, correctionOn);
    QFETCH(QStringList, expected);
    QFETCH(QString, build);
    SimRig rig;
    // Has to come before DetectAs, since the version read during detection decides how the delay
    // is treated.
    rig.sim->setOldBuild(build.toStdString());
    rig.DetectAs(model);
    // Sent straight to the simulator, past the device object, which therefore has to find out by
    // asking.
    if (!correctionOn)
        rig.sim->receive("cal off\r");
    if (edelayPs != 0.0f)
        rig.sim->receive("edelay " + FormatFixed(edelayPs, 1, 0, '.') + "\r");
    // Taken after the settings above, so that it is the user's state that must come back.
    const unsigned before = rig.sim->calStatus();
    // Drops the commands of the detection and of the two settings above; the expected list starts
    // with the raw sweep.
    rig.sim->clearReceived();
    rig.device.SetPoints(points);
    QVERIFY2(rig.device.FetchRawSweep(), qPrintable(rig.device.CycleMessage()));
    QCOMPARE(rig.sweep.Points(), points);
    QStringList sent;
    for (const std::string& l : sentLines(*rig.sim))
        sent << QString::fromStdString(l);
    QCOMPARE(sent, expected);
    QCOMPARE(rig.sim->calStatus(), before);
    // 12.5 has an exact binary value and nine decimals carry it whole, so no tolerance is needed.
    QCOMPARE(rig.sim->electricalDelayPs(), edelayPs);
    QCOMPARE(rig.device.CycleMessage(), QString());
    // With true the sweep is measured against the simulated hardware including its errors. A delay
    // or correction still at work would show here.
    QVERIFY(SimWorstError(rig.sweep, true) < 1e-6);
}

// Which NanoVNA-D/H builds still turn scan's uncorrected samples by the electrical delay.
void TestRawSweep::delayKeptByBuild_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("hugen 1.0.45") << "1.0.45" << true;
    QTest::newRow("DiSlord 1.0.64") << "1.0.64" << true;
    // This number stands for builds with and without the bit, so it is taken as one without.
    QTest::newRow("1.0.67, before and after the bit") << "1.0.67" << true;
    QTest::newRow("hugen 1.0.69") << "1.0.69" << false;
    QTest::newRow("1.1.01") << "1.1.01" << false;
    // The leading v and what follows 1.2.00 must not disturb the comparison.
    QTest::newRow("git describe") << "v1.2.00-12-gabcdef0" << false;
    // A version that cannot be read counts as keeping the delay. That costs an extra edelay
    // question, while the other answer could leave the delay in the values.
    QTest::newRow("not a version") << "unknown" << true;
}

void TestRawSweep::delayKeptByBuild()
{
    QFETCH(QString, version);
    SimRig rig;
    rig.sim->setOldBuild(version.toStdString());
    rig.DetectAs(SimModel::NanoVNAD);
    QCOMPARE(rig.device.Family().Id(), FamilyId::NanoVNAD);
    // Shows that the version under test really arrived, before the answer that depends on it is
    // checked.
    QCOMPARE(rig.device.Firmware().version, version.toStdString());
    // QTEST compares with the "keeps" column of the current row.
    QTEST(rig.device.Family().RawKeepsDelay(rig.device.Firmware()), "keeps");
}

// NanoVNA-D 1.0.64 prints the delay in its menu's separator and reads back only ".".
void TestRawSweep::delayInACommaBuild()
{
    SimRig rig;
    rig.sim->setOldBuild("1.0.64");
    rig.DetectAs(SimModel::NanoVNAD);
    // Set before the fault is switched on, so the simulator takes 12.5 as it is.
    rig.sim->receive("edelay 12.5\r");
    SimFaults faults;
    faults.target = "edelay";
    // The answer to "edelay" now comes with a comma. Read carelessly it would be cut to 12, and 12
    // would be put back at the end.
    faults.commaDecimal = true;
    rig.sim->setFaults(faults);
    rig.sim->clearReceived();
    QVERIFY2(rig.device.FetchRawSweep(), qPrintable(rig.device.CycleMessage()));
    // The last command puts the delay back with a point, though it was read with a comma.
    QVERIFY(sentLines(*rig.sim).back() == "edelay 12.500000000");
    QCOMPARE(rig.sim->electricalDelayPs(), 12.5f);
    QVERIFY(SimWorstError(rig.sweep, true) < 1e-6);
}

void TestRawSweep::rawValuesAtEveryPoint_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("paused");   // on the analyser, after a sweep of its own
    // The larger counts go beyond one segment where the family needs it: the original takes 101
    // points at a time, so 301 is 3 * 101 - 2 with two shared borders. 401 on the NanoVNA-H4 still
    // fits into one scan.
    for (const auto& [name, model, larger] :
         {std::tuple{"original", SimModel::Original, 301}, std::tuple{"NanoVNA-D", SimModel::NanoVNAD, 1001},
          std::tuple{"NanoVNA-H4", SimModel::NanoVNAH4, 401}, std::tuple{"NanoVNA-D4", SimModel::NanoVNAD4, 2001}}) {
        QTest::addRow("%s, 101 points", name) << model << 101 << false;
        QTest::addRow("%s, %d points", name, larger) << model << larger << false;
        QTest::addRow("%s, paused", name) << model << 101 << true;
    }
}

void TestRawSweep::rawValuesAtEveryPoint()
{
    QFETCH(SimModel, model);
    QFETCH(int, points);
    QFETCH(bool, paused);
    SimRig rig;
    rig.DetectAs(model);
    rig.device.SetPoints(points);
    // A paused analyser measures nothing new by itself, so a raw sweep that just read its data
    // would get old, corrected values.
    if (paused) {
        // the original's data is then its last sweep, corrected
        QVERIFY(rig.device.FetchSweep());
        // Sent past the device object, so the raw sweep has to cope with a pause it was not told
        // about.
        rig.sim->receive("pause\r");
    }
    QVERIFY2(rig.device.FetchRawSweep(), qPrintable(rig.device.CycleMessage()));
    QCOMPARE(rig.sweep.Points(), points);
    // single precision, or nine printed decimals: the raw model within that
    QVERIFY2(SimWorstError(rig.sweep, true) < 1e-6, qPrintable(QString::number(SimWorstError(rig.sweep, true))));
    // and not the device itself, which the factory correction shows
    QVERIFY(SimWorstError(rig.sweep, false) > 0.05);
    // The correction is on again once the raw sweep is over, which the ordinary sweep after it
    // relies on.
    QVERIFY(rig.sim->correctionOn());
    // the analyser's own sweep shows the device again
    QVERIFY(rig.device.FetchSweep());
    // The same record now matches the device under test, so the raw values do not stay behind in
    // it.
    QVERIFY(SimWorstError(rig.sweep, false) < 1e-6);
}

void TestRawSweep::classicRefused()
{
    SimRig rig;
    rig.DetectAs(SimModel::Classic);
    // A copy, to compare with after the refusal: the sweep on show must keep its size.
    const TSweepRecord shown = rig.sweep;
    QVERIFY(!rig.device.FetchRawSweep());
    QCOMPARE(rig.device.CycleMessage(),
             QString("this analyser (NanoVNA) cannot give uncorrected data: its firmware has no scan mask for it and "
                     "no cal off; use the analyser's own correction"));
    // The reason can be had without trying a sweep, and in the same words.
    QCOMPARE(rig.device.RawRefusal(), rig.device.CycleMessage());
    // The refusal comes before the first command, so there is nothing to undo on the analyser.
    QCOMPARE(rig.sim->received(), std::string());
    QCOMPARE(rig.sweep.S11Data.size(), shown.S11Data.size());
    QVERIFY(rig.sim->correctionOn());
}

void TestRawSweep::restoredAfterCancelOrFailure_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<QString>("how");
    for (const auto& [name, model] :
         {std::pair{"original", SimModel::Original}, std::pair{"NanoVNA-D", SimModel::NanoVNAD},
          std::pair{"NanoVNA-H4", SimModel::NanoVNAH4}})
        for (const char* how : {"cancel", "short", "silent"})
            QTest::addRow("%s, %s", name, how) << model << QString(how);
}

// Breaks a raw sweep off in three ways and checks that the analyser is left as it was found,
// connected and ready for the next one.
void TestRawSweep::restoredAfterCancelOrFailure()
{
    QFETCH(SimModel, model);
    QFETCH(QString, how);
    SimRig rig;
    rig.DetectAs(model);
    const unsigned before = rig.sim->calStatus();
    // The original sweeps in segments by changing the analyser's own range, so its point count has
    // to be restored as well.
    const int analyserPoints = rig.sim->points();
    // two segments at least, so a cancel can land between them
    rig.device.SetPoints(model == SimModel::NanoVNAH4 ? 801 : 201);
    // On the original the fault hits the second read of a segment, after "data 0" has succeeded
    // and with the correction switched off.
    rig.sim->faults().target = model == SimModel::Original ? "data 1" : "scan_bin";
    // "short" leaves one value out of the answer and "silent" runs into the deadline. "cancel"
    // merely slows the answers to 100 ms, so there is time to cancel in the middle.
    if (how == "short")
        rig.sim->faults().shortByOne = true;
    else if (how == "silent")
        rig.sim->faults().bodyDelayMs = 600000;   // echoed, then nothing within any deadline
    else
        rig.sim->faults().delayMs = 100;
    if (how == "cancel")
        connect(&rig.device, &TVNADevice::segmentProgress, &rig.device, [&](int done, int) {
            // Set on the clock instead of called at once: 5 ms later the next segment is under way
            // and its answer, 100 ms away, is still awaited.
            if (done == 1)
                rig.clock->At(rig.clock->NowMs() + 5, [&] { rig.device.CancelSweep(); });
        });
    QVERIFY(!rig.device.FetchRawSweep());
    if (how == "cancel")
        QCOMPARE(rig.device.CycleMessage(), QString("cancelled"));
    else
        QVERIFY(!rig.device.CycleMessage().isEmpty());
    // Longer than the 600000 ms of the silent case, so a late answer arrives now and must neither
    // disturb the state nor get mixed into the next sweep.
    rig.clock->Pump(700000);   // whatever was still coming has come
    QVERIFY(rig.device.IsOpen());
    QCOMPARE(rig.sim->calStatus(), before);
    QVERIFY(rig.sim->correctionOn());
    QCOMPARE(rig.sim->points(), analyserPoints);
    // and the next raw sweep is whole
    rig.sim->faults() = SimFaults();
    // Uses the same device object without reconnecting, so anything left over from the failure
    // would show here.
    QVERIFY2(rig.device.FetchRawSweep(), qPrintable(rig.device.CycleMessage()));
    QVERIFY(SimWorstError(rig.sweep, true) < 1e-6);
}

void TestRawSweep::correctionSource_data()
{
    QTest::addColumn<SimModel>("model");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("points");
    // Three families, three sources and two point counts give 18 rows; 101 points are one segment,
    // 201 are two on the original.
    for (const auto& [name, model] :
         {std::pair{"original", SimModel::Original}, std::pair{"NanoVNA-D", SimModel::NanoVNAD},
          std::pair{"NanoVNA-H4", SimModel::NanoVNAH4}})
        for (const auto& [source, label] :
             {std::pair{TCorrectionSource::PC, "PC"}, std::pair{TCorrectionSource::None, "none"},
              std::pair{TCorrectionSource::Analyser, "analyser"}})
            for (const int points : {101, 201})
                QTest::addRow("%s, %s, %d points", name, label, points) << model << int(source) << points;
}

void TestRawSweep::correctionSource()
{
    QFETCH(SimModel, model);
    QFETCH(int, source);
    QFETCH(int, points);
    // The column holds a plain int, which spares the enum a metatype of its own.
    const TCorrectionSource choice(static_cast<TCorrectionSource::Kind>(source));
    SimRig rig;
    rig.DetectAs(model);
    rig.device.SetPoints(points);
    // Twice, because the second cycle starts from the state the first one left; a correction
    // switched back too early or not at all would show there.
    for (int cycle = 0; cycle < 2; ++cycle)
        QVERIFY2(FetchSweepFor(rig.device, choice), qPrintable(rig.device.CycleMessage()));
    // Covers both cycles, so one corrected measurement in either is found.
    const std::vector<std::string> sent = sentLines(*rig.sim);
    // every command the analyser was sent, followed: none measures through its correction
    const std::string corrected = correctedMeasurement(sent, true);
    if (choice.Uncorrected()) {
        QVERIFY2(corrected.empty(), corrected.c_str());
        QVERIFY(SimWorstError(rig.sweep, true) < 1e-6);
    } else {
        // Also proves the helper itself: with the analyser's correction it has to find a line, or
        // its silence in the other branch would mean nothing.
        QVERIFY(!corrected.empty());
        QVERIFY(SimWorstError(rig.sweep, false) < 1e-6);
    }
    // Whichever source was chosen, the analyser's own correction is on in the end, as it was at
    // the start.
    QVERIFY(rig.sim->correctionOn());
}

void TestRawSweep::sourceNames()
{
    // Without a choice the analyser corrects.
    QCOMPARE(TCorrectionSource().kind(), TCorrectionSource::Analyser);
    QCOMPARE(TCorrectionSource(TCorrectionSource::Analyser).StatusText(), QString("correction: analyser"));
    QCOMPARE(TCorrectionSource(TCorrectionSource::PC).StatusText(), QString("correction: PC"));
    QCOMPARE(TCorrectionSource(TCorrectionSource::None).StatusText(), QString("correction: none"));
    // Parse takes the names in either case and ignores white space around them.
    for (const auto& [text, kind] : {std::pair{"pc", TCorrectionSource::PC}, std::pair{"None", TCorrectionSource::None},
                                     std::pair{" analyser\n", TCorrectionSource::Analyser}}) {
        // Starts from another kind than the expected one, so a Parse that changed nothing could
        // not pass.
        TCorrectionSource got(TCorrectionSource::Analyser == kind ? TCorrectionSource::PC
                                                                  : TCorrectionSource::Analyser);
        QVERIFY2(TCorrectionSource::Parse(text, got), text);
        QCOMPARE(got.kind(), kind);
    }
    // A text that is refused must leave the old choice alone, so kept stays PC through the whole
    // loop. The near misses "analyzer" and "pc1" show that the whole word has to match.
    TCorrectionSource kept(TCorrectionSource::PC);
    for (const char* bad : {"", "analyzer", "pc1", "both"})
        QVERIFY2(!TCorrectionSource::Parse(bad, kept) && kept.kind() == TCorrectionSource::PC, bad);
}

// Clock, simulator and device need no windows here, so an application without a GUI is enough and
// the test runs without a display.
QTEST_GUILESS_MAIN(TestRawSweep)
#include "test_rawsweep.moc"
