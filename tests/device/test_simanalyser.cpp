// The simulated analyser's shell: what the operations rely on and what the
// fault switches change.
#include "protocol/commands.h"
#include "protocol/linesplitter.h"
#include "sim/simanalyser.h"

#include <QtTest>

#include <cmath>

namespace {

// Joins the bytes of the replies in order, so a test sees one stream however the simulator cut its
// answer. What else a reply carries is dropped.
std::string all(const std::vector<SimReply>& replies)
{
    std::string s;
    for (const SimReply& r : replies)
        s += r.bytes;
    return s;
}

// Splits as the program does, at the CR. The LF of a CR LF pair therefore opens the next piece,
// which is why expected lines here start with "\n". The closing prompt has no CR and is not handed
// out.
std::vector<std::string> lines(const std::string& bytes)
{
    std::vector<std::string> out;
    LineSplitter splitter;
    splitter.feed(bytes, [&](std::string_view p) { out.emplace_back(p); });
    return out;
}

// The samples of a reply as the program reads them.
TVNADataFld parseData(const std::string& bytes, const std::string& cmd, int* accepted = nullptr)
{
    // A fresh record and state for each call, so samples of an earlier reply cannot fill a gap in
    // this one.
    TSweepRecord record;
    TCommandState state;
    // Anything but "data 0" is read as data 1.
    state.CmdKind = cmd == "data 0" ? kCmdData0 : kCmdData1;
    const TVNACmds cmds = InitCommands();
    LineSplitter splitter;
    // The decimal sign passed is the point, even for the comma fault, whose row still expects all
    // 101 samples to be read.
    splitter.feed(bytes, [&](std::string_view p) { HandlePacket(cmds, state, record, p, '.'); });
    // Counts accepted samples only: the echoed command does not add to it, as the 40 samples out
    // of 41 lines in vanishMidReply show.
    if (accepted)
        *accepted = state.RxCount;
    return state.CmdKind == kCmdData0 ? record.S11Data : record.S21Data;
}

}   // namespace

class TestSimAnalyser : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so a Qt warning fails the row that caused
    // it.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void lineEnds_data();
    void lineEnds();
    void sweepQueryAndSet_data();
    void sweepQueryAndSet();
    void deviceUnderTest();
    void dataFollowsTheRange();
    void otherCommands();
    void faults_data();
    void faults();
    void vanishMidReply();
    void recordsEveryByte();
};

void TestSimAnalyser::lineEnds_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    // The whole answer to a query: the echo, the range as start, stop and points, then the prompt,
    // which no line end follows.
    const QByteArray sweep = "sweep\r\n100000 900000000 101\r\nch> ";
    // The pair must count as one line end. Taken as two, the CR would add an empty line and a
    // second prompt to the reply.
    QTest::newRow("LF then CR, as the program sends") << QByteArray("sweep\n\r") << sweep;
    QTest::newRow("CR alone") << QByteArray("sweep\r") << sweep;
    QTest::newRow("LF alone") << QByteArray("sweep\n") << sweep;
    QTest::newRow("CR LF") << QByteArray("sweep\r\n") << sweep;
    // Nothing comes back before a line end, not even the echo.
    QTest::newRow("no line end yet") << QByteArray("sweep") << QByteArray();
    // Setting a range prints no text of its own, so the first command gives its echo and a prompt,
    // and the empty line gives a bare line end and a prompt.
    QTest::newRow("line end pair twice: an empty line gives a prompt")
        << QByteArray("sweep 1 2\n\r\n\r") << QByteArray("sweep 1 2\r\nch> \r\nch> ");
}

void TestSimAnalyser::lineEnds()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    SimAnalyser sim;
    QCOMPARE(QByteArray::fromStdString(all(sim.receive(sent.toStdString()))), reply);
}

void TestSimAnalyser::sweepQueryAndSet_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("start and stop") << QByteArray("sweep 433920000 500000000\n\r")
                                    << QByteArray("433920000 500000000 101");
    // With one number the stop keeps its default of 900000000.
    QTest::newRow("start only") << QByteArray("sweep 50000\n\r") << QByteArray("50000 900000000 101");
    QTest::newRow("points as well") << QByteArray("sweep 1 2 101\n\r") << QByteArray("1 2 101");
    // 3000000000 is past 2147483647, the largest signed 32 bit value, so a range held in an int
    // would fail here.
    QTest::newRow("above 32 bits") << QByteArray("sweep 1000000 3000000000\n\r")
                                   << QByteArray("1000000 3000000000 101");
    // A refusal leaves both ends alone: the query still shows the default start of 100000, not the
    // 5 that was sent.
    QTest::newRow("stop below start refused") << QByteArray("sweep 5 4\n\r") << QByteArray("100000 900000000 101");
    QTest::newRow("a word refused") << QByteArray("sweep 1e6 2\n\r") << QByteArray("100000 900000000 101");
    QTest::newRow("negative refused") << QByteArray("sweep -1 2\n\r") << QByteArray("100000 900000000 101");
}

void TestSimAnalyser::sweepQueryAndSet()
{
    QFETCH(QByteArray, set);
    QFETCH(QByteArray, query);
    SimAnalyser sim;
    // The reply is not looked at. Whether the range was taken shows only in the query that
    // follows.
    sim.receive(set.toStdString());
    const std::vector<std::string> l = lines(all(sim.receive("sweep\n\r")));
    // The echo and the range. A third piece would mean that the query printed something more.
    QCOMPARE(int(l.size()), 2);
    QCOMPARE(QByteArray::fromStdString(l[1]), "\n" + query);
}

void TestSimAnalyser::deviceUnderTest()
{
    // On the default range S11 dips and S21 peaks at the same point, inside
    // the range and away from its ends; far from it S11 is near 1, S21 near 0.
    SimAnalyser sim;
    int n11 = 0, n21 = 0;
    const TVNADataFld s11 = parseData(all(sim.receive("data 0\n\r")), "data 0", &n11);
    const TVNADataFld s21 = parseData(all(sim.receive("data 1\n\r")), "data 1", &n21);
    // Checked before the search below, which reads all the points: a missing sample could
    // otherwise pass for a dip.
    QCOMPARE(n11, SweepPoints);
    QCOMPARE(n21, SweepPoints);
    int dip = 0, peak = 0;
    for (int i = 0; i < SweepPoints; ++i) {
        // The comparison is strict, so of equal points the first one wins.
        if (std::hypot(s11[i].re, s11[i].im) < std::hypot(s11[dip].re, s11[dip].im))
            dip = i;
        if (std::hypot(s21[i].re, s21[i].im) > std::hypot(s21[peak].re, s21[peak].im))
            peak = i;
    }
    QCOMPARE(dip, peak);
    // Points are 8999000 Hz apart on the default range, so a resonance near 300 MHz falls at about
    // point 33.
    QVERIFY2(dip > 10 && dip < 90, qPrintable(QString::number(dip)));
    QVERIFY(std::hypot(s11[dip].re, s11[dip].im) < 0.3f);
    QVERIFY(std::hypot(s21[peak].re, s21[peak].im) > 0.9f);
    QVERIFY(std::hypot(s11[0].re, s11[0].im) > 0.99f);
    QVERIFY(std::hypot(s21[0].re, s21[0].im) < 0.01f);
}

void TestSimAnalyser::dataFollowsTheRange()
{
    // A range around the resonance puts the dip in the middle.
    SimAnalyser sim;
    sim.receive("sweep 250000000 350000000\n\r");
    const TVNADataFld s11 = parseData(all(sim.receive("data 0\n\r")), "data 0");
    int dip = 0;
    for (int i = 0; i < SweepPoints; ++i)
        if (std::hypot(s11[i].re, s11[i].im) < std::hypot(s11[dip].re, s11[dip].im))
            dip = i;
    // The 100 steps are 1 MHz each, so points 41 to 59 stand for 291 to 309 MHz.
    QVERIFY2(dip > 40 && dip < 60, qPrintable(QString::number(dip)));
    QCOMPARE(sim.pointHz(0), std::uint64_t(250000000));
    QCOMPARE(sim.pointHz(100), std::uint64_t(350000000));
}

void TestSimAnalyser::otherCommands()
{
    SimAnalyser sim;
    std::vector<std::string> l = lines(all(sim.receive("frequencies\n\r")));
    // The echo comes first, so point i is in l[i + 1] and the stop frequency in l[101].
    QCOMPARE(int(l.size()), 1 + SweepPoints);
    QCOMPARE(l[1], std::string("\n100000"));
    QCOMPARE(l[101], std::string("\n900000000"));
    l = lines(all(sim.receive("help\n\r")));
    QVERIFY(l.size() == 2 && l[1].find("data") != std::string::npos);
    l = lines(all(sim.receive("info\n\r")));
    QVERIFY(l.size() >= 2);
    QCOMPARE(all(sim.receive("save 0\n\r")), std::string("save 0\r\nch> "));
    QCOMPARE(sim.saveCount(), 1);
    // A bad argument gives the usage line, while a word the shell does not know, as below, comes
    // back with a question mark.
    QCOMPARE(all(sim.receive("data 7\n\r")), std::string("data 7\r\nusage: data [0|1]\r\nch> "));
    QCOMPARE(all(sim.receive("pause\n\r")), std::string("pause\r\npause?\r\nch> "));
}

// clang-format off
void TestSimAnalyser::faults_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("accepted0");   // good sample lines of "data 0"
    QTest::addColumn<int>("accepted1");   // and of "data 1"
    // An empty target applies the fault to both commands.
    QTest::newRow("short reply") << "" << "short" << 100 << 100;
    QTest::newRow("short reply, data 0 only") << "data 0" << "short" << 100 << 101;
    // -1 means that no byte may come, neither echo nor prompt, unlike a count of 0.
    QTest::newRow("no reply") << "data 1" << "none" << 101 << -1;
    QTest::newRow("comma decimals still read") << "" << "comma" << 101 << 101;
    // Ten of the 101 samples are spoiled, which leaves 91.
    QTest::newRow("every 10th line garbled") << "" << "garble" << 91 << 91;
    QTest::newRow("target \"data\" takes both") << "data" << "short" << 100 << 100;
    QTest::newRow("target needs a whole word") << "dat" << "short" << 101 << 101;
}
// clang-format on

void TestSimAnalyser::faults()
{
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(int, accepted0);
    QFETCH(int, accepted1);
    SimAnalyser sim;
    SimFaults f;
    f.target = target.toStdString();
    f.shortByOne = fault == "short";
    f.noReply = fault == "none";
    f.commaDecimal = fault == "comma";
    f.garbleEvery = fault == "garble" ? 10 : 0;
    sim.setFaults(f);
    // One analyser answers both commands in turn, so a fault limited to one of them must leave the
    // other whole.
    for (const auto& [cmd, expected] :
         {std::pair{std::string("data 0"), accepted0}, {std::string("data 1"), accepted1}}) {
        const std::string bytes = all(sim.receive(cmd + "\n\r"));
        if (expected < 0) {
            QVERIFY(bytes.empty());
            continue;
        }
        int accepted = 0;
        parseData(bytes, cmd, &accepted);
        QCOMPARE(accepted, expected);
        // The count is 101 with or without this fault, so only the comma proves that it was
        // applied.
        if (fault == "comma")
            QVERIFY(bytes.find(',') != std::string::npos);
    }
}

void TestSimAnalyser::vanishMidReply()
{
    SimAnalyser sim;
    SimFaults f;
    f.target = "data 1";
    f.vanishAfterLines = 41;   // the echo and 40 samples
    sim.setFaults(f);
    // Other commands do not use up the line count: the full answer to "data 0" must not make the
    // analyser vanish.
    QVERIFY(!all(sim.receive("data 0\n\r")).empty());
    QVERIFY(!sim.vanished());
    int accepted = 0;
    // The sweep goes out in the same call, so it is already delivered when the analyser vanishes
    // and must stay unanswered.
    const std::string bytes = all(sim.receive("data 1\n\rsweep\n\r"));
    parseData(bytes, "data 1", &accepted);
    QCOMPARE(accepted, 40);
    QVERIFY(sim.vanished());
    QVERIFY(bytes.find("ch> ") == std::string::npos);
    // gone: nothing more is heard or answered
    QVERIFY(sim.receive("sweep\n\r").empty());
    // The log keeps the sweep sent along with "data 1", but not the one sent after the analyser
    // was gone.
    QCOMPARE(sim.received(), std::string("data 0\n\rdata 1\n\rsweep\n\r"));
}

void TestSimAnalyser::recordsEveryByte()
{
    SimAnalyser sim;
    const std::string sent = std::string("sweep 1 2\n\r\n\rpartial\x01\xff", 20);
    // The cut falls inside the first command, after "sweep 1", so the log must join what arrives
    // in parts.
    sim.receive(sent.substr(0, 7));
    sim.receive(sent.substr(7));
    QCOMPARE(sim.received(), sent);
}

QTEST_GUILESS_MAIN(TestSimAnalyser)
#include "test_simanalyser.moc"
