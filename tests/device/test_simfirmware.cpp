// The simulated 401-point firmware: what it says about itself, its sweep
// limits, and the three ways to read a sweep (data, scan, scan_bin), which must
// agree sample for sample.
#include "data/sweep.h"
#include "sim/simshell.h"
#include "simtesting.h"
#include "tests/simprocess.h"

#include <QtTest>

#include <map>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace simtest;

namespace {

// A fresh analyser for each caller, so settings made in one test or data row cannot leak into the
// next. It starts at 100000 to 900000000 Hz with 101 points.
SimAnalyser h4()
{
    SimAnalyser sim;
    sim.setModel(SimModel::H4);
    return sim;
}

// The words sweep, scan and scan_bin all take, in that order, so one string can drive all three
// with the same numbers.
std::string range(std::uint64_t start, std::uint64_t stop, int n)
{
    return IntText(start) + ' ' + IntText(stop) + ' ' + IntText(n);
}

// scan_bin's block: header mask and points, then each point's fields.
struct Block {
    // Kept as received: the analyser sets 0x80 on top of the bits asked for, so a request for 7
    // comes back as 0x87.
    unsigned mask = 0;
    unsigned points = 0;
    // A field whose mask bit is clear stays empty, so the vector sizes show which fields really
    // arrived.
    std::vector<std::uint32_t> hz;
    std::vector<std::complex<float>> s11, s21;
};

// Walks the bytes with one cursor that each take moves on, so the reads have to follow the order
// on the wire. The loop also stops when the bytes run out: a short block gives shorter vectors,
// which the callers find by comparing sizes.
Block readBlock(const std::string& bytes)
{
    Block b;
    size_t at = 0;
    b.mask = take<std::uint16_t>(bytes, at);
    b.points = take<std::uint16_t>(bytes, at);
    for (unsigned i = 0; i < b.points && at < bytes.size(); ++i) {
        if (b.mask & 1)
            b.hz.push_back(take<std::uint32_t>(bytes, at));
        // S11 comes before S21 within a point, and this list keeps that order. Bit 8, uncorrected
        // data, has no entry because it adds no field.
        for (auto [bit, out] : {std::pair{2u, &b.s11}, {4u, &b.s21}})
            if (b.mask & bit) {
                const float re = take<float>(bytes, at);
                out->push_back({re, take<float>(bytes, at)});
            }
    }
    return b;
}

// The client end of velquor-sim's terminal, read to the prompt.
class Terminal {
public:
    // O_NOCTTY keeps the simulator's terminal from becoming the controlling terminal of the test
    // process. A failed open leaves a negative descriptor, which isOpen() reports and the
    // destructor skips.
    explicit Terminal(const QString& path) : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY))
    {
        // Raw mode matters twice. The prompt ends in no newline, so line-by-line input would hold
        // it back, and the usual carriage return translation would alter bytes of a binary block.
        termios tio{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    ~Terminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    // The whole reply: at least minBytes long and ending in the prompt.
    std::string ask(const std::string& cmd, size_t minBytes = 0)
    {
        // The shell takes a carriage return as the end of a command.
        const std::string sent = cmd + "\r";
        if (::write(m_fd, sent.data(), sent.size()) != ssize_t(sent.size()))
            return {};
        std::string reply;
        // One limit of 10 seconds for the whole reply, not for each read; poll below gets what is
        // left of it.
        QDeadlineTimer deadline(10000);
        // The prompt alone is not proof of the end for binary data: a chunk may happen to end in
        // the same four bytes. Callers that know the length pass minBytes to rule that out.
        while (!(reply.size() >= minBytes && reply.ends_with(SimAnalyser::kPrompt)) && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            // On a timeout or an error the part received so far is returned, so the caller's
            // comparison fails and shows it.
            if (::poll(&p, 1, int(deadline.remainingTime())) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            reply.append(buf, size_t(n));
        }
        return reply;
    }

private:
    // Owned by this object and closed in the destructor; negative when the open failed.
    int m_fd;
};

}   // namespace

// Each test builds its own analyser or server process. A slot ending in _data fills the rows for
// the slot of the same name without that ending.
class TestSimFirmware : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init before each test and each data row, and the setting lasts just for that one,
    // so it has to be made again here.
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void identity();
    void sweepLimits_data();
    void sweepLimits();
    void threePathsAgree_data();
    void threePathsAgree();
    void binaryBlock_data();
    void binaryBlock();
    void scanRefusals_data();
    void scanRefusals();
    void scanWithoutMaskLeavesItsSweep();
    void measuringTime_data();
    void measuringTime();
    void longLinesAreCut();
    void classicStaysClassic();
    void overThePseudoTerminal();
    void cableOverThePseudoTerminal();
    void refusedOptions_data();
    void refusedOptions();
};

// Compares the help text with the shell in both directions that matter to a client: the commands
// it relies on are listed, and the shell knows them.
void TestSimFirmware::identity()
{
    SimAnalyser sim = h4();
    QCOMPARE(askLines(sim, "version"), std::vector<std::string>{"1.2.43"});
    const std::vector<std::string> info = askLines(sim, "info");
    QVERIFY(info.size() > 3);
    QCOMPARE(info[0], std::string("Board: NanoVNA-H 4"));
    QVERIFY(std::find(info.begin(), info.end(), "Version: 1.2.43 [p:401, IF:12k, ADC:384k, Lcd:480x320]")
            != info.end());

    const std::vector<std::string> help = askLines(sim, "help");
    QCOMPARE(int(help.size()), 1);
    QVERIFY(help[0].starts_with("Commands:"));
    // The added blank lets the last command match too. Searching with a blank on both sides keeps
    // "scan" from being found inside "scan_bin".
    const std::string listed = help[0] + ' ';
    for (const char* cmd : {"scan", "scan_bin", "cal", "save", "recall", "bandwidth", "pause", "resume", "frequencies",
                            "data", "sweep", "info", "version", "help"}) {
        QVERIFY2(listed.find(' ' + std::string(cmd) + ' ') != std::string::npos, cmd);
        // and every listed command is known
        QVERIFY2(ask(sim, cmd).find(std::string(cmd) + "?") == std::string::npos, cmd);
    }
    // An unknown command is answered by its name alone, without its arguments. Five arguments, one
    // over the limit, give the reason first and then the same form.
    QCOMPARE(ask(sim, "foo 1"), std::string("foo?\r\n"));
    QCOMPARE(ask(sim, "sweep 1 2 3 4 5"), std::string("too many arguments, max 4\r\nsweep?\r\n"));
}

void TestSimFirmware::sweepLimits_data()
{
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("power-up") << QStringList{} << "100000 900000000 101";
    QTest::newRow("range and points") << QStringList{"sweep 1000000 2000000 401"} << "1000000 2000000 401";
    // The count is forced into 21..401 without a word, where scan refuses a count above 401.
    QTest::newRow("points below 21") << QStringList{"sweep 1000000 2000000 5"} << "1000000 2000000 21";
    QTest::newRow("points above 401") << QStringList{"sweep 1000000 2000000 1000"} << "1000000 2000000 401";
    QTest::newRow("stop above the band") << QStringList{"sweep 1000000 2800000000"} << "1000000 2000000000 101";
    QTest::newRow("start below the band") << QStringList{"sweep 100 2000"} << "600 2000 101";
    // 5000000000 - 4294967296 = 705032704, which lies inside the band and so is taken as it is.
    QTest::newRow("above 32 bits wraps") << QStringList{"sweep 1000000 5000000000"} << "1000000 705032704 101";
    QTest::newRow("hexadecimal") << QStringList{"sweep 0x100000 0x200000"} << "1048576 2097152 101";
    // The later word wins: the start is pulled down to the stop, leaving a span of zero.
    QTest::newRow("stop below start") << QStringList{"sweep 5000000 4000000"} << "4000000 4000000 101";
    QTest::newRow("start only") << QStringList{"sweep 50000"} << "50000 900000000 101";
    QTest::newRow("start word") << QStringList{"sweep start 2000000"} << "2000000 900000000 101";
    QTest::newRow("stop word") << QStringList{"sweep stop 2000000"} << "100000 2000000 101";
    // The span is 1000000 Hz, so half of it, 500000, goes on each side of the new center.
    QTest::newRow("center keeps the span")
        << QStringList{"sweep 1000000 2000000", "sweep center 5000000"} << "4500000 5500000 101";
    // hugen's 1.2.43 swaps the two words: span sets the CW frequency, cw the span
    QTest::newRow("span is cw") << QStringList{"sweep span 7000000"} << "7000000 7000000 101";
    // The center stays at 2000000 and the span becomes 1000000, hence 1500000 to 2500000.
    QTest::newRow("cw is span") << QStringList{"sweep 1000000 3000000", "sweep cw 1000000"} << "1500000 2500000 101";
}

void TestSimFirmware::sweepLimits()
{
    QFETCH(QStringList, sent);
    QFETCH(QString, readBack);
    SimAnalyser sim = h4();
    // The commands go out in order, as a later one may build on the range an earlier one set. Each
    // has to answer nothing, even when its values are limited.
    for (const QString& s : sent)
        QCOMPARE(ask(sim, s.toStdString()), std::string());
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{readBack.toStdString()});
    // The limits have to reach the frequency list as well, not just the text that sweep reads
    // back.
    const std::vector<std::string> f = askLines(sim, "frequencies");
    QCOMPARE(int(f.size()), sim.points());
    QCOMPARE(f.front(), IntText(sim.startHz()));
    QCOMPARE(f.back(), IntText(sim.stopHz()));
}

void TestSimFirmware::threePathsAgree_data()
{
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<qulonglong>("stop");
    QTest::addColumn<int>("points");
    // The steps are 89990000 Hz for 11 points and 44995000 Hz for 21, so each scan point falls on
    // every second point of the sweep and can be looked up there.
    QTest::newRow("11 points (the sweep takes 21)") << 100000ull << 900000000ull << 11;
    // The step is 9864197.54 Hz, so the grids agree just when all paths round a frequency in the
    // same way.
    QTest::newRow("101 points, odd range") << 1234567ull << 987654321ull << 101;
    QTest::newRow("401 points, odd range") << 299999999ull << 300000777ull << 401;
    QTest::newRow("401 points, whole band") << 600ull << 2000000000ull << 401;
    // 100 Hz over 400 steps is 0.25 Hz a step, so neighbouring points share a whole frequency.
    QTest::newRow("span below the points") << 433920000ull << 433920100ull << 401;
}

// The data replies, stored by frequency, serve as the reference. Each point of scan and scan_bin
// is then looked up there and compared, and the reference itself is checked against the device
// model.
void TestSimFirmware::threePathsAgree()
{
    QFETCH(qulonglong, start);
    QFETCH(qulonglong, stop);
    QFETCH(int, points);
    SimAnalyser sim = h4();
    const std::string r = range(start, stop, points);

    // data: the sweep's own points, possibly more than asked
    QCOMPARE(ask(sim, "sweep " + r), std::string());
    const std::vector<std::string> freqs = askLines(sim, "frequencies");
    const auto d11 = samples(sim, "data 0");
    const auto d21 = samples(sim, "data 1");
    QCOMPARE(int(freqs.size()), std::max(points, 21));
    QCOMPARE(d11.size(), freqs.size());
    QCOMPARE(d21.size(), freqs.size());
    // Repeated frequencies overwrite each other, which does no harm here: without noise the same
    // frequency gives the same sample.
    std::map<std::uint64_t, std::pair<std::complex<double>, std::complex<double>>> byHz;
    for (size_t i = 0; i < freqs.size(); ++i)
        byHz[std::uint64_t(number(freqs[i]))] = {d11[i], d21[i]};

    // scan: text lines "f re im re im " with a trailing space
    const std::vector<std::string> text = askLines(sim, "scan " + r + " 7");
    // scan_bin: the same as singles
    bool framed = false;
    const Block bin = readBlock(ask(sim, "scan_bin " + r + " 7", &framed));
    QVERIFY(framed);
    QCOMPARE(int(text.size()), points);
    QCOMPARE(bin.mask, 0x87u);
    QCOMPARE(int(bin.points), points);
    QCOMPARE(int(bin.hz.size()), points);

    for (int i = 0; i < points; ++i) {
        // Worked out apart from the replies, so a wrong grid shared by scan and scan_bin would
        // still be noticed.
        const std::uint64_t hz = FirmwareGridHz(start, stop, points, i);
        const std::string& l = text[size_t(i)];
        // Exactly one blank at the end.
        QVERIFY2(l.ends_with(' ') && !l.ends_with("  "), l.c_str());
        const std::vector<std::string> f = SimWords(l);
        QCOMPARE(int(f.size()), 5);
        QCOMPARE(f[0], IntText(hz));
        QCOMPARE(std::uint64_t(bin.hz[size_t(i)]), hz);
        const auto found = byHz.find(hz);
        QVERIFY2(found != byHz.end(), qPrintable(QString::number(hz)));
        const auto [a11, a21] = found->second;
        // the text paths print the same nine decimals
        QCOMPARE(f[1] + ' ' + f[2], FormatFixed(a11.real(), 9, 0, '.') + ' ' + FormatFixed(a11.imag(), 9, 0, '.'));
        QCOMPARE(f[3] + ' ' + f[4], FormatFixed(a21.real(), 9, 0, '.') + ' ' + FormatFixed(a21.imag(), 9, 0, '.'));
        // the binary path is the single nearest to the same value
        for (const auto& [b, t] : {std::pair{bin.s11[size_t(i)], a11}, {bin.s21[size_t(i)], a21}}) {
            // Rounding to a single is off by at most 2^-24 of the value, about 5.96e-8, hence the
            // 6e-8. The fixed 1e-9 covers the nine decimals of the data text, which are off by up
            // to 5e-10.
            QVERIFY(std::abs(double(b.real()) - t.real()) <= 1e-9 + std::abs(t.real()) * 6e-8);
            QVERIFY(std::abs(double(b.imag()) - t.imag()) <= 1e-9 + std::abs(t.imag()) * 6e-8);
        }
        // and it is the device under test at that frequency
        std::complex<double> e11, e21;
        SimAnalyser::Response(double(hz), e11, e21);
        // Nine decimals leave up to 5e-10 in each part, about 7.1e-10 in the complex difference.
        // This holds because the analyser powers up with its correction on.
        QVERIFY(std::abs(a11 - e11) < 1e-9 && std::abs(a21 - e21) < 1e-9);
    }
}

void TestSimFirmware::binaryBlock_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<int>("length");   // bytes between the echo line and the prompt
    QTest::addColumn<unsigned>("mask");
    // The header takes 4 bytes, a frequency 4 and each complex sample 8, so all fields make 20
    // bytes a point and 8024 in total.
    QTest::newRow("401 points, all fields") << "1000000 900000000 401 7" << 4 + 401 * 20 << 0x87u;
    QTest::newRow("frequencies only") << "1000000 900000000 401 1" << 4 + 401 * 4 << 0x81u;
    QTest::newRow("S11 only") << "1000000 900000000 101 2" << 4 + 101 * 8 << 0x82u;
    QTest::newRow("S21 with frequency") << "1000000 900000000 101 5" << 4 + 101 * 12 << 0x85u;
    // 14 is 2 + 4 + 8. The 8 selects uncorrected data and adds no bytes, so a point takes 16.
    QTest::newRow("uncorrected, both channels") << "1000000 900000000 51 14" << 4 + 51 * 16 << 0x8eu;
    QTest::newRow("one point") << "5000000 5000000 1 7" << 4 + 20 << 0x87u;
    // The header still gives 401 points though none follow, so a reader has to go by the mask and
    // not by the count alone.
    QTest::newRow("no mask: header only") << "1000000 900000000 401" << 4 << 0x80u;
}

void TestSimFirmware::binaryBlock()
{
    QFETCH(QString, args);
    QFETCH(int, length);
    QFETCH(unsigned, mask);
    SimAnalyser sim = h4();
    bool framed = false;
    const std::string block = ask(sim, "scan_bin " + args.toStdString(), &framed);
    QVERIFY(framed);
    // The length comes first, so the header is read from a block known to hold it.
    QCOMPARE(int(block.size()), length);
    size_t at = 0;
    QCOMPARE(unsigned(take<std::uint16_t>(block, at)), mask);
    // The third word of the arguments, as section counts from zero.
    QCOMPARE(int(take<std::uint16_t>(block, at)), args.section(' ', 2, 2).toInt());
}

// clang-format off
void TestSimFirmware::scanRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply");
    QTest::newRow("start zero") << "scan 0 1000000 11 7" << "frequency range is invalid";
    QTest::newRow("start above stop") << "scan 2000000 1000000 11 7" << "frequency range is invalid";
    QTest::newRow("not a number") << "scan_bin x 1000000 11 7" << "frequency range is invalid";
    // One above the largest count. Unlike sweep, scan does not limit it but refuses.
    QTest::newRow("too many points") << "scan 1000000 2000000 402 7" << "sweep points exceeds range 401";
    QTest::newRow("no points") << "scan_bin 1000000 2000000 0 7" << "sweep points exceeds range 401";
    QTest::newRow("no stop") << "scan 1000000" << "usage: scan {start(Hz)} {stop(Hz)} [points] [outmask]";
    // A mask of 0 given in words is not the same as no mask: nothing is measured here, while a
    // scan without a mask does measure.
    QTest::newRow("explicit mask 0: nothing") << "scan 1000000 2000000 11 0" << "";
}
// clang-format on

void TestSimFirmware::scanRefusals()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    SimAnalyser sim = h4();
    // A sweep time that would show: had the command measured, the rest of its reply would come
    // later, in a second part.
    sim.setSweepTimeMs(500);
    const std::vector<SimReply> out = sim.receive(command.toStdString() + "\r");
    // With no message expected there is no empty line either, just the echo and then the prompt.
    const std::string expected = command.toStdString() + "\r\n" + (reply.isEmpty() ? "" : reply.toStdString() + "\r\n")
                                 + "ch> ";
    QCOMPARE(all(out), expected);
    // nothing measured, so nothing waited for
    QCOMPARE(int(out.size()), 1);
    QCOMPARE(out[0].delayMs, 0);
}

void TestSimFirmware::scanWithoutMaskLeavesItsSweep()
{
    // scan with no mask measures and prints nothing; the analyser stays paused
    // on that sweep, so data and frequencies read it until it resumes. Its
    // count becomes the analyser's own, which resume sweeps with.
    SimAnalyser sim = h4();
    QCOMPARE(ask(sim, "scan 1000000 2000000 31"), std::string());
    QVERIFY(sim.paused());
    // The range is still the analyser's own; just the count has changed from 101 to 31.
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{"100000 900000000 31"});
    const std::vector<std::string> f = askLines(sim, "frequencies");
    QCOMPARE(int(f.size()), 31);
    // The second point, near 1033333 Hz, tells the scanned range from the analyser's own, which
    // the count alone could not.
    QCOMPARE(f[1], IntText(FirmwareGridHz(1000000, 2000000, 31, 1)));
    QCOMPARE(int(samples(sim, "data 0").size()), 31);
    QCOMPARE(ask(sim, "resume"), std::string());
    QVERIFY(!sim.paused());
    // After resume the own range is swept again, with the 31 points taken over from the scan.
    QCOMPARE(int(askLines(sim, "frequencies").size()), 31);
    QCOMPARE(int(samples(sim, "data 1").size()), 31);
    QCOMPARE(ask(sim, "pause"), std::string());
    QVERIFY(sim.paused());
}

// clang-format off
void TestSimFirmware::measuringTime_data()
{
    QTest::addColumn<bool>("h4model");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("bandwidth");   // sent first
    QTest::addColumn<int>("busyMs");          // when the lines after the echo leave
    QTest::newRow("classic data waits for a sweep") << false << "data 0" << "" << 250;
    QTest::newRow("classic range query does not") << false << "sweep" << "" << 0;
    QTest::newRow("h4 data answers at once") << true << "data 0" << "" << 0;
    QTest::newRow("scan") << true << "scan 1000000 2000000 101 7" << "" << 250;
    QTest::newRow("scan_bin") << true << "scan_bin 1000000 2000000 101 7" << "" << 250;
    QTest::newRow("scan of frequencies only measures nothing") << true << "scan 1000000 2000000 101 1" << "" << 0;
    // Ten times narrower than the 1000 Hz at power-up, so ten times as long: 250 becomes 2500 ms.
    QTest::newRow("scan at 100 Hz bandwidth") << true << "scan 1000000 2000000 101 7" << "bandwidth 39" << 2500;
    // Four times the power-up bandwidth: 250 / 4 = 62.5, rounded up to 63 ms.
    QTest::newRow("scan at 4 kHz bandwidth") << true << "scan 1000000 2000000 101 7" << "bandwidth 0" << 63;
    QTest::newRow("calibration step") << true << "cal open" << "" << 250;
    QTest::newRow("classic calibration step") << false << "cal load" << "" << 250;
    QTest::newRow("cal done is quick") << true << "cal done" << "" << 0;
}
// clang-format on

void TestSimFirmware::measuringTime()
{
    QFETCH(bool, h4model);
    QFETCH(QString, command);
    QFETCH(QString, bandwidth);
    QFETCH(int, busyMs);
    SimAnalyser sim;
    sim.setModel(h4model ? SimModel::H4 : SimModel::Classic);
    sim.setSweepTimeMs(250);
    if (!bandwidth.isEmpty())
        ask(sim, bandwidth.toStdString());
    const std::string cmd = command.toStdString();
    const std::vector<SimReply> out = sim.receive(cmd + "\r");
    // A twin with no sweep time set gives the expected bytes, so timing may split a reply but not
    // change its contents.
    SimAnalyser untimed;
    untimed.setModel(sim.model());
    if (!bandwidth.isEmpty())
        ask(untimed, bandwidth.toStdString());
    QCOMPARE(all(out), all(untimed.receive(cmd + "\r")));
    // With nothing to wait for, echo and answer leave together in one part.
    if (busyMs == 0) {
        QCOMPARE(int(out.size()), 1);
        QCOMPARE(out[0].delayMs, 0);
        return;
    }
    // the echo at once, the rest when measured, and nothing queued after it overtakes it
    QCOMPARE(int(out.size()), 2);
    QCOMPARE(out[0].bytes, cmd + "\r\n");
    QCOMPARE(out[0].delayMs, 0);
    QVERIFY(out[1].bytes.ends_with("ch> "));
    QCOMPARE(out[1].delayMs, busyMs);
    QCOMPARE(out[1].gapMs, busyMs);
    // The busy rows all measure 101 points, so this one call fits each of them.
    QCOMPARE(sim.measuringMs(101), busyMs);
}

void TestSimFirmware::longLinesAreCut()
{
    // this shell keeps 63 characters of a line and drops the rest unseen
    SimAnalyser sim = h4();
    // The command is 25 characters and the blanks bring it to 75, so the 7 is the 76th. The cut at
    // 63 removes just blanks and the 7, which would otherwise be a fourth argument.
    const std::string line = "sweep 1000000 2000000 401" + std::string(50, ' ') + "7";
    const std::string reply = all(sim.receive(line + "\r"));
    QCOMPARE(reply, line.substr(0, 63) + "\r\nch> ");
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{"1000000 2000000 401"});
    SimAnalyser classic;
    // The classic shell echoes all 76 characters.
    QVERIFY(all(classic.receive(line + "\r")).starts_with(line + "\r\n"));
}

void TestSimFirmware::classicStaysClassic()
{
    // the classic analyser knows none of the newer commands
    SimAnalyser sim;
    for (const char* cmd :
         {"scan 1000000 2000000 101 7", "scan_bin 1000000 2000000 101 7", "version", "pause", "resume", "bandwidth"}) {
        // For a command without a blank, find returns npos and substr then keeps the whole word.
        const std::string name = std::string(cmd).substr(0, std::string(cmd).find(' '));
        QCOMPARE(ask(sim, cmd), name + "?\r\n");
    }
    QCOMPARE(sim.points(), 101);
    QCOMPARE(sim.maxPoints(), 101);
    QCOMPARE(sim.slotCount(), 5);
    // The classic analyser accepts a third number but keeps its fixed 101 points.
    ask(sim, "sweep 1000000 2000000 401");
    QCOMPARE(askLines(sim, "sweep"), std::vector<std::string>{"1000000 2000000 101"});
}

void TestSimFirmware::overThePseudoTerminal()
{
    SimServer server;
    // Runs the real program, so option parsing, the terminal and the timing are tested together.
    // The load is connected by option and read back below.
    QVERIFY(server.start({"--model", "h4", "--sweep-time", "300", "--standard", "load", "--receiver-noise", "-50"}));
    Terminal t(server.path);
    QVERIFY(t.isOpen());
    QCOMPARE(t.ask("version"), std::string("version\r\n1.2.43\r\nch> "));
    QCOMPARE(t.ask("simdut"), std::string("simdut\r\nload\r\nch> "));
    // Without this the correction from power-up would hide the raw return loss looked for in the
    // block.
    QCOMPARE(t.ask("cal reset"), std::string("cal reset\r\nch> "));

    // the binary block whole after the measuring time, a raw load in it
    const std::string cmd = "scan_bin 1000000 900000000 401 7";
    QElapsedTimer clock;
    clock.start();
    // Echo of 32 characters, 2 for the line end, 8024 for the block and 4 for the prompt: 8062
    // bytes.
    const std::string reply = t.ask(cmd, cmd.size() + 2 + 8024 + 4);
    // Just a lower limit is checked, as a busy machine may add any delay. The clock starts before
    // the command is sent, so the wait is fully counted.
    QVERIFY(clock.elapsed() >= 300);
    QCOMPARE(reply.size(), cmd.size() + 2 + 8024 + 4);
    QVERIFY(reply.starts_with(cmd + "\r\n") && reply.ends_with("ch> "));
    const Block b = readBlock(reply.substr(cmd.size() + 2, 8024));
    QCOMPARE(int(b.s11.size()), 401);
    for (const std::complex<float> v : b.s11) {
        // The range is wide enough to hold with the receiver noise switched on above.
        const double rl = returnLossDb(std::complex<double>(v));
        QVERIFY2(rl > 15.0 && rl < 25.0, qPrintable(QString::number(rl)));
    }
    QCOMPARE(t.ask("simdut open"), std::string("simdut open\r\nch> "));
    QCOMPARE(t.ask("simdut"), std::string("simdut\r\nopen\r\nch> "));
}

void TestSimFirmware::cableOverThePseudoTerminal()
{
    SimServer server;
    QVERIFY(server.start({"--model", "nanovna-h", "--dut", "line:10:z0=75+r=75"}));
    Terminal t(server.path);
    QVERIFY(t.isOpen());
    QCOMPARE(t.ask("simdut"), std::string("simdut\r\nline:10:z0=75+r=75\r\nch> "));
    // 75 ohms all the way: nothing comes back but the 75 to 50 ohm step at the port
    const std::string cmd = "scan 1000000 900000000 21 2";
    const std::vector<std::string> rows = lines(t.ask(cmd, 0));
    // The echo line, 21 samples and the prompt; the samples therefore start at index 1.
    QCOMPARE(int(rows.size()), 1 + 21 + 1);
    // (75 - 50) / (75 + 50) = 0.2, with no imaginary part and the same at each frequency.
    for (int i = 1; i <= 21; ++i)
        QVERIFY2(std::abs(sample(rows[size_t(i)]) - 0.2) < 1e-6, rows[size_t(i)].c_str());
    // A cable can also be changed while the simulator runs, and it reads back as it was written.
    QCOMPARE(t.ask("simdut line:3+short"), std::string("simdut line:3+short\r\nch> "));
    QCOMPARE(t.ask("simdut"), std::string("simdut\r\nline:3+short\r\nch> "));
}

void TestSimFirmware::refusedOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown model") << QStringList{"--model", "h5"} << "no such model: h5";
    QTest::newRow("unknown standard") << QStringList{"--standard", "match"} << "no such standard: match";
    QTest::newRow("negative sweep time") << QStringList{"--sweep-time", "-1"} << "not a number: -1";
    QTest::newRow("model without a name") << QStringList{"--model"} << "--model needs a value";
    // The message repeats the whole option, then the number and text of the section at fault, so a
    // mistake in a long cable can be found.
    QTest::newRow("cable refused") << QStringList{"--dut", "line:5:z0=x+open"}
                                   << "--dut line:5:z0=x+open: section 1 \"line:5:z0=x\": z0 takes ohms above 0, at "
                                      "most 1e6, not \"x\"";
    // Each option is valid alone; it is the pair that is refused.
    QTest::newRow("cable and standard") << QStringList{"--standard", "open", "--dut", "line:1+open"}
                                        << "--dut connects a cable, --standard a standard: give one of them";
}

void TestSimFirmware::refusedOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QProcess p;
    p.start(kSimProgram, args);
    // The program has to end by itself. If it runs on, the check fails and the QProcess destructor
    // kills it.
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 2);
    // The error belongs on standard error alone, leaving standard output empty.
    QVERIFY(p.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The usage text has to follow directly on the next line; what comes after its first words is
    // left open.
    QVERIFY2(err.startsWith(message + "\nusage: velquor-sim"), qPrintable(err));
}

// Runs the tests with a core application and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestSimFirmware)
#include "test_simfirmware.moc"
