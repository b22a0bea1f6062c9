/*
 * Checks the text exchange with the device piece by piece: the command table, the cutting of
 * received characters into packets, and the reading of those packets. LineSplitter collects
 * characters until its stop string and hands the packet to a callback. HandlePacket reads one such
 * packet according to the CmdKind set in the command state, counts and completes the reply there,
 * and puts samples into the sweep record. CmdKind therefore has to be set before the first packet,
 * and a new reply starts with a fresh state.
 */
#include "protocol/commands.h"
#include "protocol/linesplitter.h"

#include <QtTest>

Q_DECLARE_METATYPE(TSTringdynarray)

class TestProtocol : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void commandTable();
    void explode_data();
    void explode();
    void normalizeDecimal();
    void replyLine_data();
    void replyLine();
    void dataReplyCountsToTheHundredAndFirst();
    void rangeReply_data();
    void rangeReply();
    void saveAcceptsAnyLine();
    void idleKindsIgnoreEverything();
    void splitter();
    void splitterPendingLimit_data();
    void splitterPendingLimit();
    void splitterStopStringChange();
};

void TestProtocol::commandTable()
{
    const TVNACmds c = InitCommands();
    QCOMPARE(c[kCmdData0].CmdText, std::string("data 0"));
    QCOMPARE(c[kCmdData1].ValuesPerLine, 2);
    // Setting and asking for the sweep use the same command word, so the kind, not the text, tells
    // which reply to expect.
    QCOMPARE(c[kCmdSweepSet].CmdText, c[kCmdSweepQuery].CmdText);
    // Zero values per line goes with a command whose reply is not waited for;
    // idleKindsIgnoreEverything checks that lines arriving under this kind change nothing.
    QCOMPARE(c[kCmdSweepSet].ValuesPerLine, 0);
    QCOMPARE(c[kCmdFrequencies].ValuesPerLine, 1);
    QCOMPARE(c[kCmdSave].CmdText, std::string("save"));
    const TSweepRecord r;
    QCOMPARE(r.StartFreq, 100000.0f);
    QCOMPARE(r.StopFreq, 900000000.0f);
    QCOMPARE(int(r.S11Data.size()), SweepPoints);
}

// clang-format off
void TestProtocol::explode_data()
{
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("plain") << " " << "a b c" << 0 << QStringList{"a", "b", "c"};
    // A separator at the end adds no empty field, while one at the start or a doubled one does, as
    // the next two rows show.
    QTest::newRow("trailing separator") << " " << "a b " << 0 << QStringList{"a", "b"};
    QTest::newRow("leading separator") << " " << " a" << 0 << QStringList{"", "a"};
    QTest::newRow("adjacent separators") << " " << "a  b" << 0 << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << " " << "" << 0 << QStringList{};
    QTest::newRow("empty separator") << "" << "a;b" << 0 << QStringList{"a;b"};
    // A limit of 2 stops the cutting after the first field, and the last field takes the rest with
    // its separators. Zero, as in the rows above, sets no limit.
    QTest::newRow("limit") << ";" << "a;b;c" << 2 << QStringList{"a", "b;c"};
    QTest::newRow("negative limit") << ";" << "a;b" << -1 << QStringList{};
    QTest::newRow("long separator") << "::" << "a::b" << 0 << QStringList{"a", "b"};
    QTest::newRow("row") << ";" << "1;11;x;0;0" << 0 << QStringList{"1", "11", "x", "0", "0"};
}
// clang-format on

void TestProtocol::explode()
{
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, fields);
    QStringList got;
    for (const std::string& f : Explode(sep.toStdString(), text.toStdString(), limit))
        got << QString::fromStdString(f);
    QCOMPARE(got, fields);
}

// Both the point and the comma become the requested decimal sign, and nothing is treated as a
// thousands mark. With ',' the text 1,000.5 turns into 1,000,5.
void TestProtocol::normalizeDecimal()
{
    QCOMPARE(NormalizeDecimal("1,000.5 x", ','), std::string("1,000,5 x"));
    QCOMPARE(NormalizeDecimal("0,5", '.'), std::string("0.5"));
    // a thousands comma and a point give two separators, which do not convert
    float a = 0, b = 0;
    QVERIFY(!ParseReplyLine("data 0", "1,000.5 1", 2, '.', a, b));
}

// clang-format off
void TestProtocol::replyLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("first");
    QTest::addColumn<float>("second");
    QTest::newRow("echo alone") << "data 0" << "." << false << 0.f << 0.f;
    QTest::newRow("echo after prompt") << "ch> data 0" << "." << false << 0.f << 0.f;
    // Packets are cut at CR, so the LF of a CRLF pair arrives at the front of the next packet and
    // must not spoil the first number.
    QTest::newRow("leading LF") << "\n0.5 -0.25" << "." << true << 0.5f << -0.25f;
    // The column sep is the decimal sign the conversion works with; either sign in the reply has
    // to be accepted under either setting.
    QTest::newRow("comma decimals, point locale") << "0,5 -0,25" << "." << true << 0.5f << -0.25f;
    QTest::newRow("point decimals, comma locale") << "0.5 -0.25" << "," << true << 0.5f << -0.25f;
    QTest::newRow("exponents") << "1.5e-3 2E2" << "." << true << 0.0015f << 200.0f;
    QTest::newRow("third field ignored") << "1 2 3" << "." << true << 1.0f << 2.0f;
    // Two blanks are not taken as one separator, so the line is refused rather than read as 1 and
    // 2.
    QTest::newRow("two blanks") << "1  2" << "." << false << 0.f << 0.f;
    QTest::newRow("one number") << "1" << "." << false << 0.f << 0.f;
    QTest::newRow("word") << "1 abc" << "." << false << 0.f << 0.f;
    QTest::newRow("prompt") << "ch> " << "." << false << 0.f << 0.f;
    QTest::newRow("empty") << "" << "." << false << 0.f << 0.f;
    QTest::newRow("tab inside") << "1\t2" << "." << false << 0.f << 0.f;
}
// clang-format on

void TestProtocol::replyLine()
{
    QFETCH(QString, line);
    QFETCH(QString, sep);
    QFETCH(bool, ok);
    QFETCH(float, first);
    QFETCH(float, second);
    float a = -1, b = -1;
    QCOMPARE(ParseReplyLine("data 0", line.toStdString(), 2, sep.at(0).toLatin1(), a, b), ok);
    // The outputs are checked for accepted lines alone; what they hold after a refusal is not
    // fixed here.
    if (ok) {
        QCOMPARE(a, first);
        QCOMPARE(b, second);
    }
}

// A data reply is complete after 101 samples, counted by lines that parse. Echoes and malformed
// lines neither count nor take up a place, so sample number i lands at index i whatever comes
// before it.
void TestProtocol::dataReplyCountsToTheHundredAndFirst()
{
    const TVNACmds cmds = InitCommands();
    for (const auto kind : {kCmdData0, kCmdData1}) {
        TCommandState st;
        TSweepRecord rec;
        st.CmdKind = kind;
        HandlePacket(cmds, st, rec, cmds[kind].CmdText, '.');   // echo
        HandlePacket(cmds, st, rec, "1 x", '.');                // rejected
        // Sample 7 arrives as LF followed by 7 -7, which is what index 7 is compared with below.
        for (int i = 0; i < 100; ++i)
            HandlePacket(cmds, st, rec, "\n" + std::to_string(i) + " -" + std::to_string(i), '.');
        QCOMPARE(st.RxCount, 100);
        QVERIFY(!st.RxDone);
        HandlePacket(cmds, st, rec, "0.5 0.25", '.');
        QCOMPARE(st.RxCount, 101);
        QVERIFY(st.RxDone);
        HandlePacket(cmds, st, rec, "9 9", '.');   // the 102nd changes nothing
        QCOMPARE(st.RxCount, 101);
        // The command kind picks the array that is filled, and the other one has to stay at its
        // zeros.
        const TVNADataFld& got = kind == kCmdData0 ? rec.S11Data : rec.S21Data;
        const TVNADataFld& other = kind == kCmdData0 ? rec.S21Data : rec.S11Data;
        QCOMPARE(got[7].re, 7.0f);
        QCOMPARE(got[7].im, -7.0f);
        QCOMPARE(got[100].re, 0.5f);
        QCOMPARE(other[7].re, 0.0f);
    }
}

void TestProtocol::rangeReply_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("done");
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("stop");
    QTest::newRow("three numbers") << "50000 900000000 101" << true << 50000.0f << 900000000.0f;
    QTest::newRow("echo") << "sweep" << false << 0.f << 0.f;
    // Above 2147483647 Hz a signed 32-bit number turns negative. Adding 4294967296 to -1594967296
    // gives back 2700000000.
    QTest::newRow("signed 32-bit stop") << "50000 -1594967296" << true << 50000.0f << 2700000000.0f;
    // A negative value with a fraction is no wrapped 32-bit integer, so it stays as it is.
    QTest::newRow("negative fraction kept") << "-1.5 10" << true << -1.5f << 10.0f;
}

void TestProtocol::rangeReply()
{
    QFETCH(QString, line);
    QFETCH(bool, done);
    QFETCH(float, start);
    QFETCH(float, stop);
    const TVNACmds cmds = InitCommands();
    TCommandState st;
    TSweepRecord rec;
    st.CmdKind = kCmdSweepQuery;
    HandlePacket(cmds, st, rec, line.toStdString(), '.');
    QCOMPARE(st.RxDone, done);
    QCOMPARE(st.RxStart, start);
    QCOMPARE(st.RxStop, stop);
}

// This reply carries no numbers to wait for, so a line that would be refused as a sample completes
// the command.
void TestProtocol::saveAcceptsAnyLine()
{
    const TVNACmds cmds = InitCommands();
    TCommandState st;
    TSweepRecord rec;
    st.CmdKind = kCmdSave;
    HandlePacket(cmds, st, rec, "save 0", '.');
    QVERIFY(st.RxDone);
}

void TestProtocol::idleKindsIgnoreEverything()
{
    const TVNACmds cmds = InitCommands();
    for (const auto kind : {kCmdNone, kCmdSweepSet}) {
        TCommandState st;
        TSweepRecord rec;
        st.CmdKind = kind;
        // The lines would count as a sample, a range and a save reply under other kinds, so this
        // shows that the kind alone decides.
        for (const char* line : {"1 2", "50000 900000000", "save", ""})
            HandlePacket(cmds, st, rec, line, '.');
        QVERIFY(!st.RxDone);
        QCOMPARE(st.RxCount, 0);
        QCOMPARE(rec.S11Data[0].re, 0.0f);
        QCOMPARE(st.RxStart, 0.0f);
    }
}

// The chunks break inside words and numbers, as serial reads may. The text up to the first CR is
// joined from two chunks, the LF after that CR opens the second packet, and the final LF and CR
// make a packet holding just the LF.
void TestProtocol::splitter()
{
    LineSplitter s;
    QStringList got;
    // A string_view owns no characters, so the packet is copied while the callback runs.
    const auto collect = [&](std::string_view p) { got << QString::fromStdString(std::string(p)); };
    s.feed("ch> da", collect);
    s.feed("ta 0\r\n0.5 0", collect);
    s.feed(".25\r\n\r", collect);
    QCOMPARE(got, (QStringList{"ch> data 0", "\n0.5 0.25", "\n"}));
    QCOMPARE(QString::fromStdString(s.pending()), QString());
}

// Up to 1023 characters may wait for a stop string. At 1024 they are thrown away and the splitter
// discards on to the next stop string, so that the tail of an overlong line is not delivered as a
// line of its own.
void TestProtocol::splitterPendingLimit_data()
{
    QTest::addColumn<QString>("stop");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("packets");
    const QString a1023(1023, 'a');
    const QString b1024(1024, 'b');
    const QString head(1100, '9');
    QTest::newRow("1023 characters still make a packet")
        << "\r" << QStringList{a1023 + "\r", "c\r"} << QStringList{a1023, "c"};
    QTest::newRow("1024 without a stop string are dropped with the rest of their line")
        << "\r" << QStringList{b1024, "c\r", "d\r"} << QStringList{"d"};
    QTest::newRow("the stop string right at the limit ends the dropped line")
        << "\r" << QStringList{b1024 + "\rnext\r"} << QStringList{"next"};
    // One read holds the echo, the overlong line and a good sample. Dropping the middle one must
    // not cost the packets on either side.
    QTest::newRow("a sample line's tail is not a sample")
        << "\r" << QStringList{"ch> data 0\r\n" + head + " 99999998 0.000000000\r\n0.5 0.25\r"}
        << QStringList{"ch> data 0", "\n0.5 0.25"};
    // The second read brings the total to 1400 and starts the discarding; the third is dropped
    // whole, and the CR in the fourth ends the line.
    QTest::newRow("the dropped line spans several reads")
        << "\r" << QStringList{QString(700, 'x'), QString(700, 'x'), QString(700, 'x'), "x\r1 2\r"}
        << QStringList{"1 2"};
    // The CR is the 1024th character. It has to be remembered when the text is dropped, or the LF
    // of the next read would not complete the stop string and the line ok would be lost too.
    QTest::newRow("a two-character stop string split at the limit")
        << "\r\n"
        << QStringList{QString(1023, 'x') + "\r", "\nok\r\n"} << QStringList{"ok"};
    QTest::newRow("a two-character stop string split between reads while dropping")
        << "\r\n"
        << QStringList{b1024 + "tail\r", "\nok\r\n"} << QStringList{"ok"};
    QTest::newRow("half a stop string in the dropped text does not end it")
        << "\r\n"
        << QStringList{b1024 + "ta\ril\r\nok\r\n"} << QStringList{"ok"};
}

void TestProtocol::splitterPendingLimit()
{
    QFETCH(QString, stop);
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, packets);
    LineSplitter s;
    // Set before the first chunk, because a change of stop string throws away what is pending.
    s.setStopString(stop.toStdString());
    QStringList got;
    const auto collect = [&](std::string_view p) { got << QString::fromStdString(std::string(p)); };
    for (const QString& chunk : chunks)
        s.feed(chunk.toStdString(), collect);
    QCOMPARE(got, packets);
    // The last chunk of every row ends with the stop string, so nothing may be left over.
    QVERIFY(!s.discarding());
    QVERIFY(s.pending().empty());
}

void TestProtocol::splitterStopStringChange()
{
    LineSplitter s;
    int packets = 0;
    const auto count = [&](std::string_view) { ++packets; };
    s.feed("half", count);
    s.setStopString("\r");   // the same string keeps what is pending
    QCOMPARE(s.pending(), std::string("half"));
    s.setStopString("\n");
    QVERIFY(s.pending().empty());
    // CR is an ordinary character now, so this is one packet, not two.
    s.feed("a\rb\n", count);
    QCOMPARE(packets, 1);
    // Reaching the limit starts the discarding, without a callback.
    s.feed(std::string(1024, 'c'), count);
    QVERIFY(s.discarding());
    s.setStopString("\r");   // a new stop string starts a new line
    QVERIFY(!s.discarding());
    s.feed("d\r", count);
    QCOMPARE(packets, 2);
}

QTEST_APPLESS_MAIN(TestProtocol)
#include "test_protocol.moc"
