// The simulated analyser's pacing and noise switches, which the fault table
// drives through velquor-sim: what leaves, in which pieces, and when.
#include "sim/simanalyser.h"

#include <QtTest>

namespace {

// Joins the bytes of the pieces in order and drops their timing, so that replies cut in different
// ways can be compared. The result is empty when from is at or past the end.
std::string all(const std::vector<SimReply>& pieces, size_t from = 0)
{
    std::string s;
    for (size_t i = from; i < pieces.size(); ++i)
        s += pieces[i].bytes;
    return s;
}

}   // namespace

// The tests call SimAnalyser::receive() directly, with no process, terminal or waiting: the
// returned pieces carry their bytes and times, and these are compared with the expected figures.
// Faults must be set before the command is received.
class TestSimFaults : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test row, so a warning in any of them fails that row.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void pacing_data();
    void pacing();
    void noise();
    void measuringWithFaults_data();
    void measuringWithFaults();
    void binaryReplyFaults_data();
    void binaryReplyFaults();
};

// clang-format off
void TestSimFaults::pacing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("delay");
    // -1 here and in lastAt means that the test works the value out from the length of the
    // undisturbed reply.
    QTest::addColumn<int>("pieces");    // how many pieces leave
    QTest::addColumn<int>("lastAt");    // delay of the last piece
    QTest::addColumn<int>("lastGap");   // its distance from the piece before
    // "sweep\r\n100000 900000000 101\r\nch> " is 33 bytes
    QTest::newRow("a byte every 10 ms") << "" << "sweep" << 1 << 10 << 0 << 0 << 33 << 320 << 10;
    QTest::newRow("7-byte pieces at once") << "" << "sweep" << 7 << 0 << 0 << 0 << 5 << 0 << 0;
    // 33 bytes in pieces of 16 make 16 + 16 + 1, so three leave, at 100, 105 and 110 ms.
    QTest::newRow("pieces after a delay") << "" << "sweep" << 16 << 5 << 0 << 100 << 3 << 110 << 5;
    QTest::newRow("split prompt") << "" << "sweep" << 0 << 0 << 30 << 0 << 2 << 30 << 30;
    QTest::newRow("split prompt after a delay") << "" << "sweep" << 0 << 0 << 30 << 50 << 2 << 80 << 30;
    // 33 bytes make three pieces of 11 at 0, 2 and 4 ms; the 30 ms of the split do not appear
    // anywhere.
    QTest::newRow("chunking wins over the split") << "" << "sweep" << 11 << 2 << 30 << 0 << 3 << 4 << 2;
    // The faults are set but aimed at "data 0", so the sweep reply leaves as one piece at 0 ms.
    QTest::newRow("other commands untouched") << "data 0" << "sweep" << 1 << 10 << 30 << 0 << 1 << 0 << 0;
    QTest::newRow("data reply a byte at a time") << "data 0" << "data 0" << 1 << 3 << 0 << 0 << -1 << -1 << 3;
}
// clang-format on

void TestSimFaults::pacing()
{
    QFETCH(QString, target);
    QFETCH(QString, command);
    QFETCH(int, chunk);
    QFETCH(int, gap);
    QFETCH(int, split);
    QFETCH(int, delay);
    QFETCH(int, pieces);
    QFETCH(int, lastAt);
    QFETCH(int, lastGap);
    const std::string sent = command.toStdString() + "\n\r";
    // An analyser without faults gives the reference bytes for the same command.
    SimAnalyser plain;
    const std::string whole = all(plain.receive(sent));

    SimAnalyser sim;
    SimFaults f;
    f.target = target.toStdString();
    f.chunkBytes = chunk;
    f.chunkGapMs = gap;
    f.splitPromptMs = split;
    f.delayMs = delay;
    sim.setFaults(f);
    const std::vector<SimReply> out = sim.receive(sent);
    // the bytes are the same, only cut and timed
    QCOMPARE(QByteArray::fromStdString(all(out)), QByteArray::fromStdString(whole));
    // The row with -1 sends single bytes: a reply of n bytes must give n pieces, the last one at
    // (n - 1) * gap ms.
    if (pieces >= 0)
        QCOMPARE(int(out.size()), pieces);
    else
        QCOMPARE(out.size(), whole.size());
    if (lastAt >= 0)
        QCOMPARE(out.back().delayMs, lastAt);
    else
        QCOMPARE(out.back().delayMs, int(whole.size() - 1) * gap);
    QCOMPARE(out.back().gapMs, lastGap);
    // An empty target stands for every command.
    const bool targeted = target.isEmpty() || target == command;
    for (size_t i = 0; i < out.size(); ++i) {
        if (chunk > 0 && targeted)
            QVERIFY(int(out[i].bytes.size()) <= chunk);
        // delayMs counts from one common start, not from the piece before, so it must not fall
        // from piece to piece or a later one would overtake an earlier.
        if (i > 0)
            QVERIFY(out[i].delayMs >= out[i - 1].delayMs);
    }
    // Only the rows where the split takes effect: the cut lies inside the prompt, after "ch", so a
    // reader gets the first half on its own.
    if (split > 0 && chunk == 0 && pieces == 2) {
        QVERIFY(out[0].bytes.ends_with("\r\nch"));
        QCOMPARE(out[1].bytes, std::string("> "));
    }
}

void TestSimFaults::noise()
{
    SimFaults f;
    f.noiseBytes = 300;
    f.delayMs = 40;
    // Two analysers with equal faults: b repeats the first reply of a, which shows that the
    // garbage does not change from one instance to the next.
    SimAnalyser a, b;
    a.setFaults(f);
    b.setFaults(f);
    SimAnalyser plain;
    const std::string reply = all(plain.receive("sweep\n\r"));

    const std::vector<SimReply> first = a.receive("sweep\n\r");
    QCOMPARE(int(first.size()), 2);
    QCOMPARE(first[0].bytes.size(), size_t(300));
    QCOMPARE(first[0].delayMs, 40);
    QCOMPARE(first[1].bytes, reply);   // the reply itself comes whole after it
    // the same garbage every run, but not the same for every reply
    QCOMPARE(b.receive("sweep\n\r")[0].bytes, first[0].bytes);
    QVERIFY(a.receive("sweep\n\r")[0].bytes != first[0].bytes);

    // with no reply the garbage is all that comes
    f.noReply = true;
    // A new analyser, because the garbage differs from reply to reply and only a first reply can
    // be compared with first[0]. The command differs from the one above, so the garbage must not
    // depend on it either.
    SimAnalyser silent;
    silent.setFaults(f);
    const std::vector<SimReply> only = silent.receive("data 0\n\r");
    QCOMPARE(int(only.size()), 1);
    QCOMPARE(only[0].bytes, first[0].bytes);

    // it only comes for the targeted command
    f.target = "data 1";
    SimAnalyser targeted;
    targeted.setFaults(f);
    // noReply is still set from the step above, so the whole reply also shows that the target
    // limits the silence, not just the garbage.
    QCOMPARE(all(targeted.receive("sweep\n\r")), reply);
}

void TestSimFaults::measuringWithFaults_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("bodyDelay");
    QTest::addColumn<int>("chunk");
    // The sum of delay, bodyDelay and the measuring time, for example 40 + 100 + 250 = 390.
    QTest::addColumn<int>("firstBodyAt");    // delay of the first piece after the echo
    QTest::addColumn<int>("firstBodyGap");   // and its distance from the echo
    // the measuring time is 250 ms; the echo of "cal open" is 10 bytes
    QTest::newRow("measuring alone") << 0 << 0 << 0 << 250 << 250;
    QTest::newRow("late reply") << 40 << 0 << 0 << 290 << 250;
    QTest::newRow("late body as well") << 40 << 100 << 0 << 390 << 250;
    // The gaps of 1 ms between the pieces of the echo do not push the body beyond 250 ms.
    QTest::newRow("in pieces") << 0 << 0 << 4 << 250 << 250;
}

void TestSimFaults::measuringWithFaults()
{
    QFETCH(int, delay);
    QFETCH(int, bodyDelay);
    QFETCH(int, chunk);
    QFETCH(int, firstBodyAt);
    QFETCH(int, firstBodyGap);
    SimAnalyser sim;
    sim.setModel(SimModel::H4);
    sim.setSweepTimeMs(250);
    SimFaults f;
    f.delayMs = delay;
    f.bodyDelayMs = bodyDelay;
    f.chunkBytes = chunk;
    f.chunkGapMs = chunk ? 1 : 0;
    sim.setFaults(f);
    const std::vector<SimReply> out = sim.receive("cal open\r");
    // The command answers with nothing but its echo and the prompt, so the body timed below is the
    // prompt.
    QCOMPARE(all(out), std::string("cal open\r\nch> "));
    size_t body = 0;
    std::string echo;
    // Collects pieces until the 10 bytes of the echo are in, which leaves body at the first piece
    // after it. A cut must fall exactly there: with 4-byte pieces the echo comes as 4 + 4 + 2, and
    // a piece running on into the prompt would fail the comparison.
    while (body < out.size() && echo.size() < 10)
        echo += out[body++].bytes;
    QCOMPARE(echo, std::string("cal open\r\n"));
    // Must come before out[body] is read, since the loop also ends when the pieces run out.
    QVERIFY(body < out.size());
    QCOMPARE(out[body].delayMs, firstBodyAt);
    QCOMPARE(out[body].gapMs, firstBodyGap);
    for (size_t i = 1; i < out.size(); ++i)
        QVERIFY(out[i].delayMs >= out[i - 1].delayMs);
}

void TestSimFaults::binaryReplyFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("blockBytes");   // what follows the echo line
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<bool>("vanished");
    // 401 points of 20 bytes after a 4-byte header
    QTest::newRow("whole") << "" << 8024 << true << false;
    // One point of 20 bytes is missing: 8024 - 20 = 8004.
    QTest::newRow("short by one point") << "short" << 8004 << true << false;
    // Damage adds a byte rather than changing one: four pieces are hit, so 8024 + 4 = 8028.
    QTest::newRow("every 100th piece damaged by a byte") << "garble" << 8028 << true << false;
    // The 4-byte header and one point of 20 bytes make 24; the prompt never comes.
    QTest::newRow("vanishes after the header and a point") << "vanish" << 24 << false << true;
}

void TestSimFaults::binaryReplyFaults()
{
    QFETCH(QString, fault);
    QFETCH(int, blockBytes);
    QFETCH(bool, prompt);
    QFETCH(bool, vanished);
    SimAnalyser sim;
    sim.setModel(SimModel::H4);
    SimFaults f;
    // The target names the command word alone, yet must take effect on a command sent with
    // arguments.
    f.target = "scan_bin";
    f.shortByOne = fault == "short";
    f.garbleEvery = fault == "garble" ? 100 : 0;
    // Three lines are the echo, the header and one point, as each binary piece counts as a line;
    // -1 leaves the fault off.
    f.vanishAfterLines = fault == "vanish" ? 3 : -1;
    sim.setFaults(f);
    const std::string cmd = "scan_bin 1000000 900000000 401 7";
    const std::string reply = all(sim.receive(cmd + "\r"));
    QVERIFY(reply.starts_with(cmd + "\r\n"));
    // Without a prompt there is nothing to take off at the end, so the count below covers just the
    // binary block.
    const size_t tail = prompt ? SimAnalyser::kPrompt.size() : 0;
    QCOMPARE(int(reply.size() - cmd.size() - 2 - tail), blockBytes);
    QCOMPARE(reply.ends_with(SimAnalyser::kPrompt), prompt);
    QCOMPARE(sim.vanished(), vanished);
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "test_simfaults.moc"
