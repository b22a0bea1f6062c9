// Analysers that answer late, vanish or add a stray line, on the real serial
// path (QSerialPort on a velquor-sim pseudo-terminal). Whatever the timing, the
// shown sweep is either exactly what the analyser measured, bit for bit, or
// the one before, untouched; the message panel says what failed.
#include "data/numfmt.h"
#include "data/settings.h"
#include "device/vnadevice.h"
#include "hardening.h"
#include "tests/device/devicetesting.h"

#include <QtTest>

#include <cstring>

namespace {

constexpr int kPort = 7;

// What the analyser prints over a range, read the way its lines are read.
TSweepRecord measured(std::uint64_t startHz, std::uint64_t stopHz)
{
    SimAnalyser model;
    model.receive("sweep " + IntText(startHz) + " " + IntText(stopHz) + "\r");
    TSweepRecord r;
    r.StartFreq = float(startHz);
    r.StopFreq = float(stopHz);
    for (int which = 0; which < 2; ++which) {
        const std::string cmd = which == 0 ? "data 0" : "data 1";
        std::string reply;
        for (const SimReply& part : model.receive(cmd + "\r"))
            reply += part.bytes;
        TVNADataFld& trace = which == 0 ? r.S11Data : r.S21Data;
        trace.clear();
        size_t at = reply.find("\r\n") + 2;   // past the echo
        for (size_t end; (end = reply.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = reply.substr(at, end - at);
            TVNASample v;
            const size_t blank = line.find(' ');
            if (!ParseDecimal(line.substr(0, blank), '.', v.re) || !ParseDecimal(line.substr(blank + 1), '.', v.im))
                return {};
            trace.push_back(v);
        }
    }
    return r;
}

bool sameBits(const TSweepRecord& a, const TSweepRecord& b)
{
    return a.StartFreq == b.StartFreq && a.StopFreq == b.StopFreq && a.S11Data.size() == b.S11Data.size()
           && a.S21Data.size() == b.S21Data.size()
           && std::memcmp(a.S11Data.data(), b.S11Data.data(), a.S11Data.size() * sizeof(TVNASample)) == 0
           && std::memcmp(a.S21Data.data(), b.S21Data.data(), a.S21Data.size() * sizeof(TVNASample)) == 0;
}

// A sweep no analyser sends, to see that a failed cycle leaves it alone.
TSweepRecord sentinel()
{
    TSweepRecord r;
    r.StartFreq = 1234.0f;
    r.StopFreq = 5678.0f;
    for (TVNASample& v : r.S11Data)
        v = {0.25f, -0.5f};
    for (TVNASample& v : r.S21Data)
        v = {-0.125f, 0.75f};
    return r;
}

}   // namespace

class TestTimingTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kSimProgram), qPrintable(kSimProgram));
        QVERIFY(m_ini.isValid());
        SetProgramPath(m_ini.filePath("velquor").toStdString());
    }
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void timings_data();
    void timings();

private:
    QTemporaryDir m_ini;
};

void TestTimingTable::timings_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<bool>("setBetween");   // a timed-out range query, then a range set, then the cycle
    QTest::addColumn<QString>("failure");   // what the message panel says; empty: the cycle is whole
    QTest::addColumn<bool>("again");        // a second cycle follows and is whole
    // Slice edges: the range query gives up after 220 ms, a data command after
    // 1020 ms; every delay here is at least 100 ms away from either.
    QTest::newRow("reply on time") << QStringList{} << false << "" << true;
    QTest::newRow("data 0 body 300 ms after its echo")
        << QStringList{"--target", "data 0", "--body-delay", "300"} << false << "" << true;
    QTest::newRow("data 1 body 1.5 s after its echo")
        << QStringList{"--target", "data 1", "--body-delay", "1500", "--times", "1"} << false << "no reply to data 1"
        << true;
    QTest::newRow("range body 350 ms after its echo")
        << QStringList{"--target", "sweep", "--body-delay", "350"} << false << "no reply to sweep" << false;
    QTest::newRow("data 0 echo 300 ms late")
        << QStringList{"--target", "data 0", "--delay", "300"} << false << "" << true;
    QTest::newRow("data 0 echo 1.5 s late") << QStringList{"--target", "data 0", "--delay", "1500", "--times", "1"}
                                            << false << "no reply to data 0" << true;
    QTest::newRow("stray line after the last sample of data 0")
        << QStringList{"--target", "data 0", "--extra-line"} << false << "" << true;
    QTest::newRow("stray line after the last sample of data 1")
        << QStringList{"--target", "data 1", "--extra-line"} << false << "" << true;
    // it comes while the data command is out, ahead of that command's echo
    QTest::newRow("stray line after the range reply")
        << QStringList{"--target", "sweep", "--extra-line"} << false << "" << true;
    QTest::newRow("range set between a timed-out query and the cycle")
        << QStringList{"--target", "sweep", "--delay", "350", "--times", "1"} << true << "" << true;
    QTest::newRow("vanish in the middle of data 0")
        << QStringList{"--target", "data 0", "--vanish-after", "41"} << false << "COM 7: " << false;
    QTest::newRow("vanish in the middle of data 1")
        << QStringList{"--target", "data 1", "--vanish-after", "41"} << false << "COM 7: " << false;
    QTest::newRow("silent") << QStringList{"--no-reply"} << false << "no reply to sweep" << false;
}

void TestTimingTable::timings()
{
    QFETCH(QStringList, simArgs);
    QFETCH(bool, setBetween);
    QFETCH(QString, failure);
    QFETCH(bool, again);

    SimServer sim;
    QVERIFY(sim.start(simArgs));
    WriteIniString("ports", std::to_string(kPort), sim.path.toStdString());
    TSweepRecord sweep = sentinel();
    RecordingUi ui;
    TVNADevice device(sweep, ui, '.');
    QSignalSpy panel(&device, &TVNADevice::progressChanged);
    QVERIFY(device.ConnectPort(kPort));

    std::uint64_t start = 100000, stop = 900000000;
    if (setBetween) {
        QVERIFY(!device.ReadSweep());
        device.SendSweep("200", "300");
        start = 200000000;
        stop = 300000000;
    }
    const bool ok = device.FetchSweep();
    QCOMPARE(ok, failure.isEmpty());
    QVERIFY(!panel.isEmpty());
    const QString said = panel.last()[0].toString();
    if (ok) {
        QVERIFY2(sameBits(sweep, measured(start, stop)), qPrintable(QTest::currentDataTag()));
        QCOMPARE(said, QString());
        QCOMPARE(device.RangeStartHz(), double(start));
    } else {
        QVERIFY2(sameBits(sweep, sentinel()), "a failed cycle changed the shown sweep");
        QVERIFY2(said.startsWith(failure), qPrintable(said));
    }
    if (!again)
        return;
    // whatever was still on its way has come and gone: the next cycle is whole
    device.WaitPumping(1000);
    QVERIFY(device.FetchSweep());
    QVERIFY(sameBits(sweep, measured(start, stop)));
}

QTEST_GUILESS_MAIN(TestTimingTable)
#include "test_timingtable.moc"
