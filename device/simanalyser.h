#pragma once
// A model of the analyser's text shell, plain C++ and deterministic: bytes in,
// reply bytes out. The in-process link and velquor-sim both serve it.
#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Faults the model can be told to show. They touch only the replies to
// commands that begin with `target` (all commands when it is empty).
struct SimFaults {
    std::string target;
    bool shortByOne = false;     // the reply misses its last line
    bool noReply = false;        // not even the echo comes back
    int delayMs = 0;             // the reply leaves this late
    int garbleEvery = 0;         // every n-th reply line is damaged
    bool commaDecimal = false;   // numbers carry a decimal comma
    int vanishAfterLines = -1;   // the device disappears after this many lines of a reply
    int chunkBytes = 0;          // the reply leaves in pieces of this many bytes,
    int chunkGapMs = 0;          // this far apart
    int splitPromptMs = 0;       // unless chunked: the prompt's "> " leaves this long after its "ch"
    int noiseBytes = 0;          // this many random bytes go out ahead of the reply (also of none)
    int bodyDelayMs = 0;         // the lines after the echo leave this much after it
    bool extraLine = false;      // one stray line follows the reply's last one, once the next command is out
    int times = -1;              // only the first this many targeted commands show the faults (-1: all)
};

// What the model writes back for one command line.
struct SimReply {
    std::string bytes;
    int delayMs = 0;   // after the command arrived
    int gapMs = 0;     // after the piece before it (velquor-sim keeps this across replies too)
};

class SimAnalyser {
public:
    static constexpr int kPoints = 101;
    static constexpr std::string_view kPrompt = "ch> ";

    // Feeds bytes sent to the analyser. A line ends at CR or at LF; the other
    // character right after it belongs to the same line end.
    std::vector<SimReply> receive(std::string_view bytes);

    // Every byte received until the device vanished, in order, also those that ended no line.
    const std::string& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    SimFaults& faults() { return m_faults; }
    void setFaults(const SimFaults& faults) { m_faults = faults; }

    bool vanished() const { return m_vanished; }
    std::uint64_t startHz() const { return m_start; }
    std::uint64_t stopHz() const { return m_stop; }
    int saveCount() const { return m_saves; }

    // The device under test: a series RLC between the ports behind a short,
    // slightly lossy line, so S11 dips and S21 peaks at its resonance near 300 MHz.
    static void Response(double hz, std::complex<double>& s11, std::complex<double>& s21);
    std::uint64_t pointHz(int i) const;

private:
    std::vector<std::string> runCommand(const std::string& line, bool faulty);
    bool targets(const std::string& line) const;
    void pace(std::vector<SimReply>& out, std::string bytes, int delayMs) const;
    std::string noise(int n);

    std::string m_received;
    std::string m_line;
    char m_lastEnd = 0;
    SimFaults m_faults;
    bool m_vanished = false;
    std::uint64_t m_start = 100000;
    std::uint64_t m_stop = 900000000;
    int m_saves = 0;
    bool m_strayOwed = false;
    int m_faulted = 0;   // targeted commands seen, for SimFaults::times
    std::uint32_t m_noise = 0x2545f491u;   // fixed seed: the same garbage every run
};
