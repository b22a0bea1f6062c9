// velquor-sim: the simulated analyser on a pseudo-terminal, for end-to-end
// tests through a real serial port and for trying the program without hardware.
// Prints the terminal's path on one line and serves until SIGTERM or SIGINT.
#include "calibration/kit.h"
#include "data/numfmt.h"
#include "sim/simanalyser.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

// The type a signal handler may write without tearing; volatile makes the loops read it afresh on
// each pass.
volatile std::sig_atomic_t g_stop = 0;

// Does nothing but set the flag, since little else is allowed inside a signal handler. The main
// loop sees it after ppoll returns and then leaves by the ordinary way out, which removes the link
// and closes the descriptors.
void onSignal(int)
{
    g_stop = 1;
}

// Writes straight to the descriptor, with no stdio buffer in between, so the text reaches a pipe
// or file at once. A write may take only part of the text, so the loop drops what was taken and
// goes on with the rest.
void say(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) {
            // A signal that arrives before anything was written is no failure, so the same bytes
            // are tried again.
            if (n < 0 && errno == EINTR)
                continue;
            // Any other error ends the output silently; callers get no result to check.
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// --help asks for the text on standard output and ends well; a mistake gets it on standard error.
[[noreturn]] void usage(std::string_view problem, bool asked = false)
{
    // Descriptor 1 is standard output, 2 standard error. The function never returns, so callers
    // can use it in the middle of parsing and rely on valid values afterwards.
    const int fd = asked ? 1 : 2;
    if (!problem.empty()) {
        say(2, problem);
        say(2, "\n");
    }
    say(fd,
        "usage: velquor-sim [--link PATH] [--record FILE] [--model NAME] [--sweep-time MS]\n"
        "                   [--time-scale F] [--if-base HZ]\n"
        "                   [--receiver-noise DB] [--standard dut|open|short|load|thru | --dut CABLE]\n"
        "                   [--kit-file F]\n"
        "                   [--target COMMAND] [--short] [--no-reply] [--delay MS] [--garble N] [--comma] "
        "[--vanish-after N]\n"
        "                   [--chunk N] [--gap MS] [--split-prompt MS] [--noise N]\n"
        "                   [--body-delay MS] [--extra-line] [--keep-range] [--times N]\n"
        "  --link PATH       also make PATH a symbolic link to the terminal (removed on exit)\n"
        "  --record FILE     write every byte received to FILE\n"
        "  --model NAME      the firmware answered as, each as its source behaves:\n"
        "                    classic: 101 points, sweep and data, no version (the default);\n"
        "                    original: edy555's firmware, 101 points, scan, bandwidth in hertz;\n"
        "                    nanovna-d, nanovna-h: DiSlord's and hugen's on the 101-point board;\n"
        "                    nanovna-d4, nanovna-h4: the same on the 401-point H4 board (hugen's\n"
        "                    powers up at 101 points); h4 is another name for nanovna-h4\n"
        "  --sweep-time MS   one sweep takes MS milliseconds at 1000 Hz bandwidth; data (classic),\n"
        "                    scan, scan_bin and each calibration step answer after it (default 0)\n"
        "  --time-scale F    measuring takes the firmware's own time per point at the bandwidth in\n"
        "                    force, times F (1: as the analyser; overrides --sweep-time)\n"
        "  --if-base HZ      the rate NanoVNA-D/H's bandwidth divider divides (default 4000)\n"
        "  --receiver-noise DB  noise of each sample part at the default bandwidth, in dB (e.g. -60;\n"
        "                    default none); wider bandwidths are noisier\n"
        "  --standard NAME   what is connected at the start: dut (default), open, short, load, thru;\n"
        "                    the hidden shell command \"simdut NAME\" changes it later\n"
        "  --dut CABLE       a cable connected instead: line:LEN_M[:vf=F][:z0=OHM][:loss=DB] sections\n"
        "                    joined by +, ending in open, short, load or r=OHM, from port 1 on, e.g.\n"
        "                    line:5+line:2:z0=75+line:3+open. vf 0.66 and z0 50 unless given; loss is\n"
        "                    dB per metre at 1 GHz, growing with the square root of the frequency.\n"
        "                    load is port 2 (S21 what passes); other ends leave port 2 nothing.\n"
        "                    \"simdut CABLE\" connects one later\n"
        "  --kit-file F      the open, short and load are not ideal but reflect what the kit file F\n"
        "                    describes (as velquor-cli calibrate --kit-file reads it)\n"
        "faults for testing the program:\n"
        "  --target COMMAND  the faults touch only replies to COMMAND (e.g. \"data 1\")\n"
        "  --short           replies miss their last line\n"
        "  --no-reply        no reply at all, not even the echo\n"
        "  --delay MS        replies leave MS milliseconds late\n"
        "  --garble N        every N-th reply line is damaged\n"
        "  --comma           numbers carry a decimal comma\n"
        "  --vanish-after N  the device disappears after N lines of a reply\n"
        "  --chunk N         replies leave in pieces of N bytes...\n"
        "  --gap MS          ...MS milliseconds apart (--chunk 1 --gap 10: a byte every 10 ms)\n"
        "  --split-prompt MS the prompt's \"> \" leaves MS milliseconds after its \"ch\"\n"
        "  --noise N         N random bytes go out ahead of every reply\n"
        "  --body-delay MS   the lines after the echo leave MS milliseconds after it\n"
        "  --extra-line      one stray line follows the last line of each reply\n"
        "  --keep-range      a range set (sweep START STOP) is taken in silence and not carried out\n"
        "  --times N         only the first N targeted commands show the faults\n");
    std::exit(asked ? 0 : 2);
}

// Takes the word after the option and moves i onto it, so the loop in main continues behind the
// value. On return argv[i] is therefore the value, no longer the option, which the error messages
// count on.
int intArg(int& i, int argc, char** argv, bool negative = false)
{
    if (i + 1 >= argc)
        usage(std::string(argv[i]) + " needs a number");
    const std::string_view text = argv[++i];
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole word must be a number: "12ms" stops at the "m" and is refused, as are an empty
    // word and a value too large for int. A minus sign passes only where the caller allows it, as
    // for "-60" decibels.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || (v < 0 && !negative))
        usage(std::string("not a number: ") + argv[i]);
    return v;
}

// Like intArg, moves i onto the value. The view points into argv, which lives as long as the
// program, so it may be kept without a copy.
std::string_view wordArg(int& i, int argc, char** argv)
{
    if (i + 1 >= argc)
        usage(std::string(argv[i]) + " needs a value");
    return argv[++i];
}

// The monotonic clock does not jump when the date is set, so due times stay right. Only
// differences between two readings mean anything. Nanoseconds are cut to whole milliseconds: 12 s
// and 345678901 ns give 12345.
std::int64_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A piece of reply and the moment, on the clock of nowMs, from which it may be sent. Entries are
// queued with due times that do not fall back, so looking at the front one is enough.
struct Outgoing {
    std::int64_t due = 0;
    std::string bytes;
};

}   // namespace

int main(int argc, char** argv)
{
    SimAnalyser sim;
    SimFaults faults;
    SimModel model = SimModel::Classic;
    SimStandard standard = SimStandard::Dut;
    // Tells an explicit "--standard dut" from the default, which has the same value; only the
    // explicit one conflicts with --dut.
    bool standardGiven = false;
    std::optional<SimCable> cable;
    int sweepTimeMs = 0;
    double timeScale = 0.0;
    int ifBase = 4000;
    // An amplitude ratio, not decibels: --receiver-noise -60 becomes 10^(-60/20) = 0.001, and -20
    // becomes 0.1. Zero stands for no noise and cannot be written in decibels, hence it is the
    // default here.
    double noise = 0.0;
    std::string linkPath, recordPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--link" && i + 1 < argc)
            linkPath = argv[++i];
        else if (a == "--record" && i + 1 < argc)
            recordPath = argv[++i];
        else if (a == "--model") {
            if (!SimAnalyser::ParseModel(wordArg(i, argc, argv), model))
                usage(std::string("no such model: ") + argv[i]);
        } else if (a == "--standard") {
            if (!SimAnalyser::ParseStandard(wordArg(i, argc, argv), standard))
                usage(std::string("no such standard: ") + argv[i]);
            standardGiven = true;
        } else if (a == "--dut") {
            const std::string_view spec = wordArg(i, argc, argv);
            // Starts from a fresh cable, so a second --dut replaces the first instead of adding to
            // it.
            cable.emplace();
            // The parser answers with the reason for a failure; an empty string means the cable
            // was understood.
            if (const std::string why = ParseSimCable(spec, *cable); !why.empty())
                usage("--dut " + std::string(spec) + ": " + why);
        } else if (a == "--kit-file") {
            const std::string file(wordArg(i, argc, argv));
            TCalKit kit;
            std::string why;
            if (!LoadKitFile(file, kit, &why))
                usage("--kit-file: " + why);
            // The kit is captured by value because the local one is gone when this branch ends,
            // while the simulator calls the function later. Whatever is neither open nor short
            // gets the load's reflection.
            sim.setStandardModel([kit](SimStandard s, double hz) {
                return s == SimStandard::Open    ? OpenActual(kit, hz)
                       : s == SimStandard::Short ? ShortActual(kit, hz)
                                                 : LoadActual(kit, hz);
            });
        } else if (a == "--sweep-time")
            sweepTimeMs = intArg(i, argc, argv);
        else if (a == "--time-scale") {
            const std::string_view text = wordArg(i, argc, argv);
            // Written as "not at least zero" rather than "below zero" so that a NaN, for which
            // every comparison is false, is refused as well.
            if (!ParseDecimal(text, '.', timeScale) || !(timeScale >= 0.0))
                usage(std::string("not a time scale: ") + argv[i]);
        } else if (a == "--if-base") {
            ifBase = intArg(i, argc, argv);
            if (ifBase < 1000)
                usage(std::string("an IF base of at least 1000 Hz: ") + argv[i]);
        } else if (a == "--receiver-noise")
            noise = std::pow(10.0, intArg(i, argc, argv, true) / 20.0);
        else if (a == "--target" && i + 1 < argc)
            faults.target = argv[++i];
        else if (a == "--short")
            faults.shortByOne = true;
        else if (a == "--no-reply")
            faults.noReply = true;
        else if (a == "--delay")
            faults.delayMs = intArg(i, argc, argv);
        else if (a == "--garble")
            faults.garbleEvery = intArg(i, argc, argv);
        else if (a == "--comma")
            faults.commaDecimal = true;
        else if (a == "--vanish-after")
            faults.vanishAfterLines = intArg(i, argc, argv);
        else if (a == "--chunk")
            faults.chunkBytes = intArg(i, argc, argv);
        else if (a == "--gap")
            faults.chunkGapMs = intArg(i, argc, argv);
        else if (a == "--split-prompt")
            faults.splitPromptMs = intArg(i, argc, argv);
        else if (a == "--noise")
            faults.noiseBytes = intArg(i, argc, argv);
        else if (a == "--body-delay")
            faults.bodyDelayMs = intArg(i, argc, argv);
        else if (a == "--extra-line")
            faults.extraLine = true;
        else if (a == "--keep-range")
            faults.keepRange = true;
        else if (a == "--times")
            faults.times = intArg(i, argc, argv);
        else if (a == "--help" || a == "-h")
            usage("", true);
        else
            usage("unknown argument: " + std::string(a));
    }
    // The choices gathered above are handed over only after all arguments are read, so the order
    // of these options on the command line does not matter.
    sim.setModel(model);
    // Checked after the loop because either option may come first.
    if (cable && standardGiven)
        usage("--dut connects a cable, --standard a standard: give one of them");
    sim.setStandard(standard);
    if (cable)
        sim.setCable(std::move(*cable));
    sim.setSweepTimeMs(sweepTimeMs);
    sim.setTimeScale(timeScale);
    sim.setBandwidthBase(ifBase);
    sim.setNoiseLevel(noise);
    sim.setFaults(faults);

    // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal. The slave
    // can be opened only after grantpt and unlockpt, so the three calls run in this order and stop
    // at the first that fails, whose errno is reported.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        say(2, std::string("velquor-sim: no pseudo-terminal: ") + std::strerror(errno) + "\n");
        return 1;
    }
    // ptsname returns a buffer of its own that a later call may overwrite, so the path is copied
    // into a string.
    const std::string slavePath = ::ptsname(master);
    // Holding the slave open ourselves keeps the master from reporting hang-up
    // (and poll from spinning) while no client has it open.
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        say(2, std::string("velquor-sim: cannot open ") + slavePath + ": " + std::strerror(errno) + "\n");
        return 1;
    }
    termios tio{};
    // Raw mode turns off echo, line editing and newline translation. Without it the terminal would
    // echo the simulator's replies back to it as commands and alter bytes on their way. The master
    // is then made non-blocking, so a client that does not read cannot stall the loop.
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // -1 means nothing is recorded; the loop and the clean-up both test for it.
    int record = -1;
    if (!recordPath.empty()) {
        // An earlier recording at this path is emptied, so the file holds the bytes of this run
        // alone.
        record = ::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (record < 0) {
            say(2, std::string("velquor-sim: cannot write ") + recordPath + ": " + std::strerror(errno) + "\n");
            return 1;
        }
    }
    if (!linkPath.empty()) {
        struct stat st {};
        // lstat looks at the link itself, so one left by an earlier run is found even if its
        // terminal no longer exists. Only a symbolic link is removed; an ordinary file of that
        // name stays, and symlink then fails with an error.
        if (::lstat(linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(linkPath.c_str());
        if (::symlink(slavePath.c_str(), linkPath.c_str()) != 0) {
            say(2, std::string("velquor-sim: cannot link ") + linkPath + ": " + std::strerror(errno) + "\n");
            return 1;
        }
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Both signals stay blocked except while ppoll waits. Otherwise one arriving between the test
    // of g_stop and the wait would set the flag unnoticed, and the loop would sleep on until its
    // timeout.
    sigset_t blocked, waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    ::sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    // waitMask holds the mask from before the block. Both signals are taken out of it in case the
    // parent process had started this one with them blocked.
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);

    // Printed last, when the link exists, the terminal is raw and the handlers are in place, so
    // whoever reads this line may connect or send SIGTERM at once.
    say(1, slavePath + "\n");

    std::deque<Outgoing> queue;   // replies not yet due, in order
    std::string out;              // due bytes the terminal has not taken yet
    // Due time of the piece queued last; it outlives the queue entry, so later replies are still
    // spaced from it after the queue has run empty.
    std::int64_t lastDue = 0;
    char buf[4096];
    while (!g_stop) {
        // One reading serves the whole pass, so what is sent and how long to wait are judged by
        // the same moment.
        const std::int64_t now = nowMs();
        while (!queue.empty() && queue.front().due <= now) {
            out += queue.front().bytes;
            queue.pop_front();
        }
        if (!out.empty()) {
            // The terminal may take fewer bytes than offered, or none when its buffer is full.
            // What is left stays at the front of out and goes first next time.
            const ssize_t n = ::write(master, out.data(), out.size());
            if (n > 0)
                out.erase(0, static_cast<size_t>(n));
        }
        // The device goes only after its last bytes are handed to the terminal, so a reply cut
        // short by --vanish-after still arrives up to the cut.
        if (sim.vanished() && queue.empty() && out.empty())
            break;

        // Sleeps until the next piece is due, but at most a second: due in 250 ms waits 250, due
        // in 3000 ms waits 1000 and looks again. With input or a signal the wait ends earlier.
        int timeoutMs = 1000;
        if (!queue.empty())
            timeoutMs = static_cast<int>(
                std::max<std::int64_t>(0, std::min<std::int64_t>(1000, queue.front().due - now)));
        // Room for writing is asked about only while bytes are waiting. A terminal is nearly
        // always writable, so asking with nothing to send would make ppoll return at once, over
        // and over.
        pollfd pfd{master, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
        // Split into seconds and nanoseconds: 1000 ms becomes 1 s and 0 ns, 250 ms becomes 0 s and
        // 250000000 ns.
        const timespec ts{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        // Swaps in waitMask and waits as one atomic step, then restores the blocking mask. A
        // signal that was held back is delivered here and ends the wait.
        const int ready = ::ppoll(&pfd, 1, &ts, &waitMask);
        // Zero is a timeout, which is how delayed pieces get their turn; a negative result comes
        // from a signal. Both return to the top, where g_stop and the queue are looked at again.
        if (ready <= 0)
            continue;
        if (pfd.revents & POLLIN) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) {
                // Recorded before the simulator sees the bytes, just as they were read, so the
                // file also shows input that gets no reply.
                if (record >= 0)
                    say(record, std::string_view(buf, size_t(n)));
                // One read may hold part of a command or several, and may yield any number of
                // pieces, each with its own timing.
                for (SimReply& r : sim.receive(std::string_view(buf, size_t(n)))) {
                    // a serial line keeps its order: a reply never overtakes an earlier one
                    lastDue = std::max(lastDue + r.gapMs, nowMs() + r.delayMs);
                    // With the last piece due at 1000 and a gap of 10 ms, the next is due at 1010
                    // if it is now 990, but at 5000 if it is now 5000 and there is no delay.
                    queue.push_back({lastDue, std::move(r.bytes)});
                }
            }
        } else if (pfd.revents & (POLLHUP | POLLERR)) {
            // cannot happen while we hold the slave; never spin on it if it does
            ::usleep(10000);
        }
    }

    if (sim.vanished()) {
        // let the client read the last lines before the terminal goes away; what
        // was just written can take a moment to show in the input queue
        ::usleep(30000);
        // A client that has stopped reading must not hold the program for ever, so the wait ends
        // after two seconds even with bytes left.
        const std::int64_t giveUp = nowMs() + 2000;
        int waiting = 0;
        // TIOCINQ on the slave counts the bytes the client has not read yet; the slave descriptor
        // held open here makes that possible. Closing the terminal earlier could lose them.
        while (!g_stop && nowMs() < giveUp && ::ioctl(slave, TIOCINQ, &waiting) == 0 && waiting > 0)
            ::usleep(5000);
        say(2, "velquor-sim: vanished\n");
    }
    if (!linkPath.empty())
        ::unlink(linkPath.c_str());
    ::close(slave);
    ::close(master);
    if (record >= 0)
        ::close(record);
    return 0;
}
