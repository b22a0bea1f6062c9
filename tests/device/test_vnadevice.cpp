// The measurement operations and controls against the in-process simulated
// analyser, on a clock that moves only when they wait.
#include "data/settings.h"
#include "device/measurementcontrol.h"
#include "device/vnadevice.h"
#include "devicetesting.h"

#include <QtTest>

#include <cfloat>

namespace {

// A device talking to the simulated analyser, with a fake clock.
struct Rig : SimRig {
    using SimRig::SimRig;
    // Sets just the target command and the delay. Whatever else is set in the simulator's faults
    // stays, so a test can combine this with other faults.
    void faults(const std::string& target, int delayMs)
    {
        sim->faults().target = target;
        sim->faults().delayMs = delayMs;
    }
    std::string received() const { return sim->received(); }
};

// What one FetchSweep sends: a range query, then each of the two traces with a range query of its
// own in front. That makes five commands.
const std::string kCycle = "sweep\n\rsweep\n\rdata 0\n\rsweep\n\rdata 1\n\r";

// Turns plain strings into a QStringList so that QCOMPARE can name the first entry that differs.
QStringList toList(const std::vector<std::string>& v)
{
    QStringList l;
    for (const std::string& s : v)
        l << QString::fromStdString(s);
    return l;
}

}   // namespace

class TestVnaDevice : public QObject {
    Q_OBJECT
private slots:
    // QtTest drops the warning pattern at the end of each test function, so it is set here, before
    // every test and data row, and not once for the class. Any warning then fails the test that
    // caused it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void sliceLimits_data();
    void sliceLimits();
    void repliesEndTheirSliceAtOnce();
    void cycleBytesAndSignals();
    void faultyCycle_data();
    void faultyCycle();
    void wholeHertz_data();
    void wholeHertz();
    void sendSweep_data();
    void sendSweep();
    void exactRanges_data();
    void exactRanges();
    void startAutoWhileOnChangesNothing();
    void connectMissingDevice();
    void requestsDuringAWaitQueue();
    void nestedCallsAreRefused();
    void workWhenIdleWaitsForTheReply();
    void stopAutoDuringCycle();
    void autoModeGoesOnAfterAFailedCycle();
    void portClosedControls();
    void saveDeclinedSendsNothing();
    void readRangeFields_data();
    void readRangeFields();
    void linkFailures_data();
    void linkFailures();
    void decimalKeyFilter();
};

// clang-format off
void TestVnaDevice::sliceLimits_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("ok");
    // The limits differ by operation: the range query accepts a reply up to its 10th slice, save
    // up to its 9th, data up to its 50th. A failure counts one slice more, because that extra
    // slice is waited before the operation gives up.
    QTest::addColumn<int>("slices");   // slices waited for the awaited reply
    // slice k covers (20(k-1), 20k] ms after the command
    QTest::newRow("range reply in the 10th slice") << "read" << "sweep" << 190 << true << 10;
    // The end of a slice belongs to it: 200 ms is still in slice 10, which covers (180, 200],
    // while 210 ms falls in slice 11 and is too late.
    QTest::newRow("range reply at the end of the 10th") << "read" << "sweep" << 200 << true << 10;
    QTest::newRow("range reply in the 11th slice") << "read" << "sweep" << 210 << false << 11;
    // A reply that is far too late costs the same 11 slices as one that just misses the limit.
    QTest::newRow("range reply never") << "read" << "sweep" << 5000 << false << 11;
    QTest::newRow("save answered in the 9th slice") << "save" << "save" << 170 << true << 9;
    // 190 ms would be in time for a range query but is too late for save, whose last accepted
    // slice ends at 180 ms.
    QTest::newRow("save answered in the 10th slice") << "save" << "save" << 190 << false << 10;
    QTest::newRow("data in the 50th slice") << "data" << "data 0" << 990 << true << 50;
    QTest::newRow("data in the 51st slice") << "data" << "data 0" << 1010 << false << 51;
}
// clang-format on

void TestVnaDevice::sliceLimits()
{
    QFETCH(QString, op);
    QFETCH(QString, target);
    QFETCH(int, delayMs);
    QFETCH(bool, ok);
    QFETCH(int, slices);
    Rig rig;
    // The range goes straight into the simulator, not through the device, so the device still
    // holds its defaults. The recorded bytes are then cleared, and what received() returns later
    // was sent by the device alone.
    rig.sim->receive("sweep 1000 2000\n\r");
    rig.sim->clearReceived();
    rig.faults(target.toStdString(), delayMs);
    if (op == "read") {
        QCOMPARE(rig.device.ReadSweep(), ok);
        QCOMPARE(rig.clock->Pumps(), slices);
        // A read that times out leaves the device's range at the defaults, with no half-updated
        // pair.
        QCOMPARE(rig.device.RangeStartHz(), ok ? 1000.0 : double(kDefaultStartFreq));
        QCOMPARE(rig.device.RangeStopHz(), ok ? 2000.0 : double(kDefaultStopFreq));
        // reading the range never relabels the shown sweep
        QCOMPARE(rig.sweep.StartFreq, kDefaultStartFreq);
    } else if (op == "save") {
        rig.device.SaveDeviceConfig();
        QCOMPARE(rig.clock->Pumps(), slices);
        // Two boxes in a fixed order: the question first, then the outcome. The outcome is an
        // Information box with OK even when saving failed.
        QCOMPARE(toList(rig.ui.texts()), QStringList({"save configuration in device ?",
                                                      ok ? "configuration saved" : "error saving configuration"}));
        QCOMPARE(rig.ui.messages[0].kind, DlgKind::Confirmation);
        QCOMPARE(rig.ui.messages[0].buttons, DlgButton::Yes | DlgButton::Cancel);
        QCOMPARE(rig.ui.messages[1].kind, DlgKind::Information);
        QCOMPARE(rig.ui.messages[1].buttons, DlgButton::OK);
        QCOMPARE(rig.received(), std::string("save 0\n\r\n\r"));
    } else {
        QCOMPARE(rig.device.FetchTrace(0), ok);
        QCOMPARE(rig.clock->Pumps(), 1 + slices);   // the range query comes first
        // The number in the log is the count of slices waited for the data reply alone. For the
        // 990 ms row it reads "data ready 50" although the clock counts 51 pumps.
        QCOMPARE(rig.ui.log.back(), ok ? "data ready " + std::to_string(slices) : std::string("error data "));
        QCOMPARE(rig.received(), std::string("sweep\n\rdata 0\n\r"));
    }
}

void TestVnaDevice::repliesEndTheirSliceAtOnce()
{
    // A reply that is complete ends its wait there: no slice is idled out, so
    // on the fake clock a whole cycle against a prompt analyser takes no time.
    Rig rig;
    QVERIFY(rig.device.FetchSweep());
    // One pump for each of the five commands in kCycle, since each reply arrives within its first
    // slice.
    QCOMPARE(rig.clock->Pumps(), 5);
    QCOMPARE(rig.clock->NowMs(), std::int64_t(0));
    QCOMPARE(toList(rig.ui.log), QStringList({"connected", "data ready 1", "data ready 1"}));
}

void TestVnaDevice::cycleBytesAndSignals()
{
    Rig rig;
    // Both ends are exact in single precision (250000000 is 1953125 * 128), so the sweep record's
    // float fields can be compared without a tolerance.
    rig.sim->receive("sweep 250000000 350000000\n\r");
    rig.sim->clearReceived();
    QSignalSpy enabled(&rig.device, &TVNADevice::getDataEnabledChanged);
    QSignalSpy fields(&rig.device, &TVNADevice::frequencyFieldsChanged);
    QSignalSpy progress(&rig.device, &TVNADevice::progressChanged);
    QVERIFY(rig.device.FetchSweep());
    QCOMPARE(rig.received(), kCycle);
    // State keeps the kind of the last command sent, which at the end of a cycle is the second
    // trace.
    QCOMPARE(rig.device.State.CmdKind, std::uint8_t(kCmdData1));
    QCOMPARE(rig.sweep.StartFreq, 250000000.0f);
    QCOMPARE(rig.sweep.StopFreq, 350000000.0f);
    // Fetching is disabled at the start of the cycle and enabled again at its end, once each, not
    // once per trace.
    QCOMPARE(enabled.size(), 2);
    QCOMPARE(enabled[0][0].toBool(), false);
    QCOMPARE(enabled[1][0].toBool(), true);
    // The cycle queries the range three times but announces the frequency fields once.
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0][0].toString(), QString("250.000"));
    QCOMPARE(fields[0][1].toString(), QString("350.000"));
    QCOMPARE(progress.size(), 3);   // once per trace, however the bytes arrive
    // 202 is two traces of 101 points. The empty text at the end clears the message panel.
    QCOMPARE(progress[0][0].toString(), QString("fetching 0/202"));
    QCOMPARE(progress[1][0].toString(), QString("fetching 101/202"));
    QCOMPARE(progress[2][0].toString(), QString());
    // the samples are the model's, as the analyser printed them
    std::complex<double> s11, s21;
    // Response fills both parameters for one frequency. Sample 0 must lie on the start frequency
    // and sample 100, the last of 101, on the stop frequency.
    SimAnalyser::Response(250000000.0, s11, s21);
    QVERIFY(std::abs(rig.sweep.S11Data[0].re - s11.real()) < 1e-7);
    SimAnalyser::Response(350000000.0, s11, s21);
    QVERIFY(std::abs(rig.sweep.S21Data[100].im - s21.imag()) < 1e-7);
}

// clang-format off
void TestVnaDevice::faultyCycle_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("log");
    // A failed trace does not end the cycle: the second one is still requested, and the cycle as a
    // whole returns false.
    QTest::newRow("data 0 one line short: S21 is still fetched")
        << "data 0" << "short" << false << QStringList{"connected", "error data ", "data ready 1"};
    QTest::newRow("data 1 one line short")
        << "data 1" << "short" << false << QStringList{"connected", "data ready 1", "error data "};
    QTest::newRow("no reply to data 0")
        << "data 0" << "none" << false << QStringList{"connected", "error data ", "data ready 1"};
    QTest::newRow("decimal commas are read")
        << "" << "comma" << true << QStringList{"connected", "data ready 1", "data ready 1"};
    // A garbled line is skipped, not stored as a sample, so the trace never reaches its full count
    // and times out like a short one.
    QTest::newRow("garbled lines are not counted")
        << "data 1" << "garble" << false << QStringList{"connected", "data ready 1", "error data "};
}
// clang-format on

void TestVnaDevice::faultyCycle()
{
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(QStringList, log);
    Rig rig;
    SimFaults f;
    f.target = target.toStdString();
    f.shortByOne = fault == "short";
    f.noReply = fault == "none";
    f.commaDecimal = fault == "comma";
    f.garbleEvery = fault == "garble" ? 25 : 0;
    rig.sim->setFaults(f);
    QCOMPARE(rig.device.FetchSweep(), ok);
    QCOMPARE(toList(rig.ui.log), log);
    // Every command goes out whichever trace fails, so the bytes are the same for all rows.
    QCOMPARE(rig.received(), kCycle);
    // A bad or missing reply is reported in the log only. No box is shown and the link stays open,
    // unlike the link losses in linkFailures.
    QVERIFY(rig.ui.messages.empty());
    QVERIFY(rig.device.IsOpen());
}

void TestVnaDevice::wholeHertz_data()
{
    // The rows pin two things: halves go to the even neighbour (0.5 gives 0, 1.5 gives 2, 2.5
    // gives 2), and no integer type may limit the value.
    QTest::addColumn<float>("hz");
    QTest::addColumn<QString>("text");
    QTest::newRow("433.92 MHz") << 433920000.0f << "433920000";
    QTest::newRow("half rounds to even, down") << 0.5f << "0";
    QTest::newRow("half rounds to even, up") << 1.5f << "2";
    QTest::newRow("2.5") << 2.5f << "2";
    QTest::newRow("negative half") << -2.5f << "-2";
    QTest::newRow("negative") << -1000000.0f << "-1000000";
    QTest::newRow("just below 1") << 0.75f << "1";
    QTest::newRow("2^31, beyond 32 bits signed") << 2147483648.0f << "2147483648";
    QTest::newRow("3000 MHz") << 3000000000.0f << "3000000000";
    QTest::newRow("2^32") << 4294967296.0f << "4294967296";
    // The single nearest to 1e20 is 100000002004087734272. It is above 2^64, so a conversion
    // through a 64-bit integer could not print it.
    QTest::newRow("1e20, exactly") << 1e20f << "100000002004087734272";
    // The largest single has 39 digits, and all of them must come out, without an exponent.
    QTest::newRow("largest single") << FLT_MAX << "340282346638528859811704183484516925440";
    QTest::newRow("zero") << 0.0f << "0";
}

void TestVnaDevice::wholeHertz()
{
    QFETCH(float, hz);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(WholeHertz(hz)), text);
}

// clang-format off
void TestVnaDevice::sendSweep_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<bool>("typed");   // through the fields' key filter
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QByteArray>("bytes");
    // The fields are in MHz and the command in whole hertz, so 433.92 becomes 433920000. The
    // command ends with two line ends, as save does.
    QTest::newRow("433.92") << '.' << true << "433.92" << "500" << QByteArray("sweep 433920000 500000000\n\r\n\r");
    QTest::newRow("12,5 typed where the separator is the point")
        << '.' << true << "12,5" << "900" << QByteArray("sweep 12500000 900000000\n\r\n\r");
    // Pasted text does not pass the key filter, so the comma stays and the text does not convert.
    // The start then falls back to the range the device holds, here 100000 Hz.
    QTest::newRow("12,5 pasted where the separator is the point keeps the start")
        << '.' << false << "12,5" << "900" << QByteArray("sweep 100000 900000000\n\r\n\r");
    QTest::newRow("433.92 typed where the separator is the comma")
        << ',' << true << "433.92" << "500" << QByteArray("sweep 433920000 500000000\n\r\n\r");
    QTest::newRow("non-numeric stop keeps the stop") << '.' << true << "1" << "abc" << QByteArray("sweep 1000000 900000000\n\r\n\r");
    QTest::newRow("empty fields keep both") << '.' << true << "" << "" << QByteArray("sweep 100000 900000000\n\r\n\r");
    // Blanks around the number, a plus sign and either case of the exponent letter are accepted:
    // 1e2 MHz is 100000000 Hz.
    QTest::newRow("blanks, sign and exponent") << '.' << true << " +1e2 " << "2E3" << QByteArray("sweep 100000000 2000000000\n\r\n\r");
    // 3000000000 is above 2147483647, the largest signed 32-bit value, and must not come out
    // negative.
    QTest::newRow("3000 MHz is not wrapped") << '.' << true << "1" << "3000" << QByteArray("sweep 1000000 3000000000\n\r\n\r");
    QTest::newRow("2147.483648 MHz") << '.' << true << "1" << "2147.483648" << QByteArray("sweep 1000000 2147483648\n\r\n\r");
    // Singles near this value are 8 Hz apart, so a detour through one would send 123456792.
    QTest::newRow("123.456789 exactly, never through a single")
        << '.' << true << "123.456789" << "900" << QByteArray("sweep 123456789 900000000\n\r\n\r");
    // 144.0000005 MHz is 144000000.5 Hz and goes out as 144000001. 144.0011 MHz is a whole number
    // of hertz and stays 144001100.
    QTest::newRow("past the hertz rounds to the nearest")
        << '.' << true << "144.0000005" << "144.0011" << QByteArray("sweep 144000001 144001100\n\r\n\r");
    // 1e35 would itself fit a single, but as hertz it is 1e41, beyond the largest single of about
    // 3.4e38. It is treated like text that does not convert.
    QTest::newRow("too large for a single keeps the stop")
        << '.' << true << "1" << "1e35" << QByteArray("sweep 1000000 900000000\n\r\n\r");
}
// clang-format on

void TestVnaDevice::sendSweep()
{
    QFETCH(char, sep);
    QFETCH(bool, typed);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QByteArray, bytes);
    Rig rig(sep);
    // Typed text goes through the filter character by character, as key presses would. Pasted text
    // is handed over unchanged.
    if (typed) {
        for (QChar& c : start)
            c = FilterDecimalKey(c, QChar(sep));
        for (QChar& c : stop)
            c = FilterDecimalKey(c, QChar(sep));
    }
    rig.device.SendSweep(start.toStdString(), stop.toStdString());
    QCOMPARE(QByteArray::fromStdString(rig.received()), bytes);
    // Setting a range only records and sends the command. Whether the analyser took it shows at
    // the next read, which exactRanges checks.
    QCOMPARE(rig.device.State.CmdKind, std::uint8_t(kCmdSweepSet));
    QCOMPARE(rig.clock->Pumps(), 0);   // nothing awaited
    QVERIFY(rig.ui.messages.empty());
}

// clang-format off
void TestVnaDevice::exactRanges_data()
{
    QTest::addColumn<QString>("analyser");   // the range the analyser holds
    QTest::addColumn<QString>("start");      // what the fields hold when send is pressed; "=" as filled
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("panel");      // the message panel afterwards
    // The fields show three decimals of a MHz, so 7099500 Hz appears as 7.100. Converting that
    // text back would send 7100000, so an untouched field must send the range that was read.
    QTest::newRow("narrow range left as read") << "7099500 7100500" << "=" << "=" << QByteArray("sweep 7099500 7100500")
                                               << "";
    // Both ends show as 433.920 here, so taking them from the text would make the range collapse
    // to a single frequency.
    QTest::newRow("433.920001 MHz left as read")
        << "433920001 433920101" << "=" << "=" << QByteArray("sweep 433920001 433920101") << "";
    QTest::newRow("start typed, stop left as read")
        << "7099500 7100500" << "7.05" << "=" << QByteArray("sweep 7050000 7100500") << "";
    // The text equals what the field already showed, so only the edited flag tells this row from
    // the first one. With the flag set the text counts: 7100000 is sent, not 7099500.
    QTest::newRow("field typed to what it showed is what was typed")
        << "7099500 7100500" << "7.100" << "=" << QByteArray("sweep 7100000 7100500") << "";
    QTest::newRow("unconvertible field sends the previous value and says so")
        << "1000000 2000000" << "abc" << "=" << QByteArray("sweep 1000000 2000000") << "start is not a number";
    // Both numbers convert, but their order is checked before anything is written. The device
    // sends no bytes and the analyser keeps its range.
    QTest::newRow("range the wrong way round: nothing sent")
        << "1000000 2000000" << "200" << "100" << QByteArray()
        << "the start 200.000 MHz is above the stop 100.000 MHz: nothing sent";
    QTest::newRow("negative start: nothing sent")
        << "1000000 2000000" << "-1" << "=" << QByteArray() << "the start -1 MHz is negative: nothing sent";
    QTest::newRow("range the analyser refuses")
        << "1000000 2000000" << "200" << "300" << QByteArray("sweep 200000000 300000000") << "the analyser kept ";
}
// clang-format on

void TestVnaDevice::exactRanges()
{
    QFETCH(QString, analyser);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    QFETCH(QByteArray, sent);
    QFETCH(QString, panel);
    Rig rig;
    rig.sim->receive("sweep " + analyser.toStdString() + "\r");
    QSignalSpy fields(&rig.device, &TVNADevice::frequencyFieldsChanged);
    QSignalSpy said(&rig.device, &TVNADevice::progressChanged);
    QVERIFY(rig.device.FetchSweep());
    // The one signal supplies the field texts that "=" stands for in the rows, in the form the
    // user would see them.
    QCOMPARE(fields.size(), 1);
    const bool startEdited = start != "=", stopEdited = stop != "=";
    const QString startText = startEdited ? start : fields[0][0].toString();
    const QString stopText = stopEdited ? stop : fields[0][1].toString();
    rig.sim->clearReceived();
    said.clear();
    // Set only now, because the range given to the simulator at the top and the first cycle must
    // still work normally.
    if (panel.startsWith("the analyser kept"))
        rig.sim->faults().keepRange = true;
    rig.device.SendSweep(startText.toStdString(), stopText.toStdString(), startEdited, stopEdited);
    QCOMPARE(QByteArray::fromStdString(rig.received()), sent.isEmpty() ? QByteArray() : sent + "\n\r\n\r");
    // the next cycle reads back what the analyser took
    QCOMPARE(rig.device.FetchSweep(), true);
    // what the panel said since send: nothing at all after a clean cycle
    QStringList texts;
    // The fetching texts appear in every cycle and say nothing about the send, so they are left
    // out.
    for (const QList<QVariant>& args : said)
        if (!args[0].toString().startsWith("fetching"))
            texts << args[0].toString();
    QVERIFY(!texts.isEmpty());
    // A good cycle ends by clearing the panel, which also removes an earlier complaint such as
    // "start is not a number". Only a refused range is still on show after the cycle.
    QCOMPARE(texts.last().isEmpty(), !panel.startsWith("the analyser kept"));
    if (panel.isEmpty())
        QCOMPARE(texts.join(""), QString());
    else
        QVERIFY2(texts.first().startsWith(panel), qPrintable(texts.join('|')));
    // The refusal is found by comparison with what is read back: 200 to 300 MHz was sent, but the
    // simulator still holds 1000000 as its start.
    QCOMPARE(rig.device.RangeRefused(), panel.startsWith("the analyser kept"));
    if (rig.device.RangeRefused())
        QCOMPARE(rig.sim->startHz(), std::uint64_t(1000000));
}

void TestVnaDevice::startAutoWhileOnChangesNothing()
{
    Rig rig;
    TMeasurementControl control(rig.device, rig.ui);
    QCOMPARE(control.Timer1.timerType(), Qt::PreciseTimer);
    control.btStartAutoClick();
    QVERIFY(control.Timer1.isActive());
    rig.clock->At(0, [] {});
    // This wait is in real time, because Timer1 is a Qt timer and does not follow the fake clock.
    // After it at most about 970 of the 1000 ms remain, so a restarted pause would show a larger
    // remaining time.
    QTest::qWait(30);
    const int left = control.Timer1.remainingTime();
    control.btStartAutoClick();   // F3 again: the pause under way is not restarted
    QVERIFY(control.Timer1.remainingTime() <= left);
    control.btStopAutoClick();
}

void TestVnaDevice::connectMissingDevice()
{
    QTemporaryDir dir;
    SetProgramPath(dir.filePath("velquor").toStdString());
    // Port 5 is mapped to a path inside the temporary directory that does not exist, so the test
    // does not depend on the machine's own ports.
    WriteIniString("ports", "5", dir.filePath("no-such-device").toStdString());
    Rig rig;
    QVERIFY(rig.device.IsOpen());
    QVERIFY(!rig.device.ConnectPort(5));
    QVERIFY(!rig.device.IsOpen());   // the simulated analyser was closed first
    QCOMPARE(rig.ui.log.back(), std::string("connection error"));
    QVERIFY(!rig.device.Link()->errorString().isEmpty());
    QVERIFY(rig.device.PortLabel().isEmpty());
    // These numbers are refused by the return value alone. The check below shows that neither they
    // nor the failed connection opened a box.
    for (int n : {0, 21, -1})
        QVERIFY(!rig.device.ConnectPort(n));
    QVERIFY(rig.ui.messages.empty());
    // a write now fails with a message instead of going nowhere
    QVERIFY(!rig.device.FetchSweep());
    // The first failed write ends the cycle, so there is one message and not one per command.
    QCOMPARE(int(rig.ui.messages.size()), 1);
}

void TestVnaDevice::requestsDuringAWaitQueue()
{
    Rig rig;
    rig.faults("data 0", 100);
    TMeasurementControl control(rig.device, rig.ui);
    QSignalSpy plots(&control, &TMeasurementControl::plotRequested);
    std::vector<bool> busyAtClick;
    // The reply to data 0 comes at 100 ms, so this callback runs at 50 ms inside the wait of the
    // running cycle, as a click handled by the event loop would.
    rig.clock->At(50, [&] {
        busyAtClick.push_back(rig.device.Busy());
        control.btSetFrqClick("1", "2");
        control.btGetDataClick();   // F2 while a cycle runs: ignored, not queued
        control.Timer1Timer();      // a tick is skipped, not queued
        // At this point the new range has not been sent. A failing QCOMPARE returns from the
        // lambda only, but the test still counts as failed.
        QCOMPARE(rig.received(), std::string("sweep\n\rsweep\n\rdata 0\n\r"));
    });
    control.btGetDataClick();
    QCOMPARE(busyAtClick, std::vector<bool>{true});
    // The queued range follows the last byte of the cycle, never between a query and its data, and
    // has gone out by the time the first click returns.
    QCOMPARE(rig.received(), kCycle + "sweep 1000000 2000000\n\r\n\r");
    // A single plot shows that neither the second click nor the tick led to another cycle.
    QCOMPARE(plots.size(), 1);
    QVERIFY(!control.Timer1.isActive());
    QVERIFY(!rig.device.Busy());
}

void TestVnaDevice::nestedCallsAreRefused()
{
    Rig rig;
    rig.faults("data 0", 100);
    // Starts as true so that the test also fails if the callback never runs.
    bool nested = true;
    rig.clock->At(50, [&] {
        // Calls made directly on the device are refused while it is busy, not queued as the
        // control's requests are. The chain reaches ConnectPort only if the three calls before it
        // return false.
        nested = rig.device.FetchSweep() || rig.device.ReadSweep() || rig.device.FetchTrace(1)
                 || rig.device.ConnectPort(3);
        // These two calls have no result to check. The unchanged bytes and the empty message list
        // below show that they did nothing.
        rig.device.SendSweep("1", "2");
        rig.device.SaveDeviceConfig();
    });
    QVERIFY(rig.device.FetchSweep());
    QVERIFY(!nested);
    QCOMPARE(rig.received(), kCycle);
    QVERIFY(rig.ui.messages.empty());
}

void TestVnaDevice::workWhenIdleWaitsForTheReply()
{
    // a file command during a fetch must see the whole sweep, and not hold the device
    Rig rig;
    rig.faults("data 0", 100);
    std::vector<int> seenCounts;
    bool busyInside = true;
    rig.clock->At(50, [&] {
        rig.device.WhenIdle([&] {
            seenCounts.push_back(rig.device.State.RxCount);
            busyInside = rig.device.Busy();
        });
        QVERIFY(seenCounts.empty());
    });
    QVERIFY(rig.device.FetchSweep());
    QVERIFY(seenCounts.empty());   // posted: runs when the event queue is next handled
    // RxCount equals SweepPoints once the last trace is complete. Work run at 50 ms would have
    // seen an unfinished reply.
    QTRY_COMPARE(seenCounts, std::vector<int>{SweepPoints});
    QVERIFY(!busyInside);
    rig.device.WhenIdle([&] { seenCounts.push_back(-1); });   // idle: at once
    QCOMPARE(seenCounts.back(), -1);

    // a request queued behind it starts first: the work still waits for that reply too
    seenCounts.clear();
    // At takes an absolute time, and the first fetch has already moved the clock, so the offset is
    // added to the current time.
    rig.clock->At(rig.clock->NowMs() + 50, [&] {
        rig.device.WhenIdle([&] {
            seenCounts.push_back(rig.device.State.RxCount);
            busyInside = rig.device.Busy();
        });
        rig.device.Request([&] { rig.device.FetchSweep(); });
    });
    QVERIFY(rig.device.FetchSweep());
    // The list holds exactly one entry, so the work ran once, after the queued fetch as well, with
    // a full trace and the device free.
    QTRY_COMPARE(seenCounts, std::vector<int>{SweepPoints});
    QVERIFY(!busyInside);
}

void TestVnaDevice::stopAutoDuringCycle()
{
    Rig rig;
    rig.faults("data 0", 100);
    TMeasurementControl control(rig.device, rig.ui);
    QSignalSpy autoMode(&control, &TMeasurementControl::autoModeChanged);
    QSignalSpy plots(&control, &TMeasurementControl::plotRequested);
    control.btStartAutoClick();
    QVERIFY(control.AutoMode());
    QVERIFY(control.Timer1.isActive());
    QCOMPARE(control.Timer1.interval(), 1000);
    // The stop arrives while the cycle waits for data 0. It does not cut the cycle short but keeps
    // the timer from being armed for another one.
    rig.clock->At(50, [&] { control.btStopAutoClick(); });
    // The tick is called by hand, which spares the test a real wait of one second.
    control.Timer1Timer();
    QCOMPARE(plots.size(), 1);   // the cycle finished
    QVERIFY(!control.AutoMode());
    QVERIFY(!control.Timer1.isActive());   // and no other follows
    QCOMPARE(autoMode.size(), 2);
    QCOMPARE(autoMode[1][0].toBool(), false);
    // stop while off changes nothing visible
    control.btStopAutoClick();
    QCOMPARE(autoMode.size(), 2);
}

void TestVnaDevice::autoModeGoesOnAfterAFailedCycle()
{
    Rig rig;
    rig.sim->faults().shortByOne = true;
    TMeasurementControl control(rig.device, rig.ui);
    QSignalSpy plots(&control, &TMeasurementControl::plotRequested);
    control.btStartAutoClick();
    control.Timer1Timer();
    // An incomplete cycle asks for no plot, but auto mode stays on and no box interrupts it.
    QCOMPARE(plots.size(), 0);
    QVERIFY(control.AutoMode());
    QVERIFY(control.Timer1.isActive());
    // A single-shot timer fires once for each start, so ticks cannot pile up while a slow cycle is
    // running.
    QVERIFY(control.Timer1.isSingleShot());
    QVERIFY(rig.ui.messages.empty());
    control.btStopAutoClick();
}

void TestVnaDevice::portClosedControls()
{
    TSweepRecord sweep;
    RecordingUi ui;
    TVNADevice device(sweep, ui, '.');
    TMeasurementControl control(device, ui);
    QSignalSpy autoMode(&control, &TMeasurementControl::autoModeChanged);
    control.btGetDataClick();
    control.btSetFrqClick("1", "2");
    control.brReadFrqClick();
    control.btStartAutoClick();
    control.btSaveSettingsClick();
    control.btStopAutoClick();
    // Six controls are used but only five complain: stopping auto mode is silent when the port is
    // closed.
    QCOMPARE(int(ui.messages.size()), 5);
    for (const ShownMessage& m : ui.messages) {
        QCOMPARE(m.text, std::string("com port not open"));
        QCOMPARE(m.kind, DlgKind::Warning);
        QCOMPARE(m.buttons, DlgButton::Cancel);
    }
    // The start of auto mode is refused before the mode changes, so no on and off pair is
    // announced.
    QCOMPARE(autoMode.size(), 0);
    QVERIFY(!control.Timer1.isActive());
    QCOMPARE(sweep.StartFreq, kDefaultStartFreq);
}

void TestVnaDevice::saveDeclinedSendsNothing()
{
    Rig rig;
    // Cancel at the question ends the operation there: no bytes, no wait and no second box.
    rig.ui.answer = DlgResult::Cancel;
    rig.device.SaveDeviceConfig();
    QCOMPARE(toList(rig.ui.texts()), QStringList{"save configuration in device ?"});
    QVERIFY(rig.received().empty());
    QCOMPARE(rig.clock->Pumps(), 0);
}

// clang-format off
void TestVnaDevice::readRangeFields_data()
{
    QTest::addColumn<char>("sep");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("stop");
    QTest::newRow("point") << '.' << true << "0.050" << "1500.000";
    QTest::newRow("comma") << ',' << true << "0,050" << "1500,000";
    // Without a reply both fields show "error", not an old range that could be taken for the
    // analyser's.
    QTest::newRow("time-out") << '.' << false << "error" << "error";
}
// clang-format on

void TestVnaDevice::readRangeFields()
{
    QFETCH(char, sep);
    QFETCH(bool, answers);
    QFETCH(QString, start);
    QFETCH(QString, stop);
    Rig rig(sep);
    rig.sim->receive("sweep 50000 1500000000\n\r");
    rig.sim->faults().noReply = !answers;
    TMeasurementControl control(rig.device, rig.ui);
    QSignalSpy fields(&control, &TMeasurementControl::frequencyFieldsChanged);
    control.brReadFrqClick();
    // The control passes the fields on once per read, on success and on time-out alike.
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0][0].toString(), start);
    QCOMPARE(fields[0][1].toString(), stop);
}

void TestVnaDevice::linkFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("vanishes in the middle of data 1") << "mid-reply";
    QTest::newRow("a write fails") << "write";
    QTest::newRow("vanishes while nothing waits") << "idle";
}

void TestVnaDevice::linkFailures()
{
    QFETCH(QString, how);
    Rig rig;
    TMeasurementControl control(rig.device, rig.ui);
    QSignalSpy lost(&rig.device, &TVNADevice::linkLost);
    QSignalSpy plots(&control, &TMeasurementControl::plotRequested);
    QSignalSpy autoMode(&control, &TMeasurementControl::autoModeChanged);
    QSignalSpy enabled(&control, &TMeasurementControl::getDataEnabledChanged);
    // Auto mode is on in all three rows, so each one also shows that losing the link ends it.
    control.btStartAutoClick();
    std::vector<bool> openAtMessage;
    // Records whether the port was still open when the box appeared. The device must close it
    // first, because a box can let other events run while it is shown.
    rig.ui.onMessage = [&] { openAtMessage.push_back(rig.device.IsOpen()); };
    if (how == "mid-reply") {
        rig.sim->faults().target = "data 1";
        // Of the 41 lines that arrive before the link vanishes, 40 count as samples.
        rig.sim->faults().vanishAfterLines = 41;
        control.Timer1Timer();
        QCOMPARE(rig.received(), kCycle);
        QCOMPARE(rig.device.State.RxCount, 40);
        // Even when the link is lost in mid-cycle, fetching is enabled again and the control does
        // not stay locked.
        QCOMPARE(enabled.size(), 2);
        QCOMPARE(enabled[1][0].toBool(), true);
    } else if (how == "write") {
        // The link is closed behind the device's back, so the first write of the tick is what
        // fails.
        rig.device.Link()->close();
        control.Timer1Timer();
        QVERIFY(rig.received().empty());
    } else {
        rig.sim->faults().target = "sweep";
        rig.sim->faults().vanishAfterLines = 1;
        // SendSweep awaits no reply, so the loss is still unnoticed when it returns. It comes to
        // light once the event loop turns in WaitPumping.
        rig.device.SendSweep("1", "2");
        QVERIFY(lost.isEmpty());
        rig.device.WaitPumping(20);   // the event loop turns while idle
        QVERIFY(!rig.device.Busy());
    }
    // One loss gives one signal and one Error box with the same text, whether it is found by a
    // read, by a write or while idle.
    QCOMPARE(lost.size(), 1);
    QVERIFY(lost[0][0].toString().startsWith("simulated analyser: "));
    QCOMPARE(int(rig.ui.messages.size()), 1);
    QCOMPARE(QString::fromStdString(rig.ui.messages[0].text), lost[0][0].toString());
    QCOMPARE(rig.ui.messages[0].kind, DlgKind::Error);
    QCOMPARE(openAtMessage, std::vector<bool>{false});
    QVERIFY(!rig.device.IsOpen());
    QVERIFY(rig.device.PortLabel().isEmpty());
    QCOMPARE(plots.size(), 0);
    QVERIFY(!control.AutoMode());
    QVERIFY(!control.Timer1.isActive());
    // One change for the start and one for the loss, as if stop had been pressed.
    QCOMPARE(autoMode.size(), 2);
    // a new connection works again
    rig.sim = std::make_shared<SimAnalyser>();
    // The same device and control objects are used again, so the loss must have left no busy flag
    // or stale state that blocks the next fetch.
    QVERIFY(rig.Connect());
    QVERIFY(rig.device.FetchSweep());
}

void TestVnaDevice::decimalKeyFilter()
{
    // Point and comma both become the separator in use. Other characters pass unchanged, including
    // the e that exponents need.
    QCOMPARE(FilterDecimalKey(u',', u'.'), QChar(u'.'));
    QCOMPARE(FilterDecimalKey(u'.', u','), QChar(u','));
    QCOMPARE(FilterDecimalKey(u'.', u'.'), QChar(u'.'));
    QCOMPARE(FilterDecimalKey(u'7', u','), QChar(u'7'));
    QCOMPARE(FilterDecimalKey(u'e', u','), QChar(u'e'));
}

// The tests need an event loop for timers and posted work but no windows, so a core application is
// enough. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestVnaDevice)
#include "test_vnadevice.moc"
