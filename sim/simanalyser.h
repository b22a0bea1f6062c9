#pragma once
// A model of the analyser's text shell, plain C++ and deterministic: bytes in,
// reply bytes out. The in-process link and velquor-sim both serve it.
#include "sim/simcable.h"
#include "sim/simcalibration.h"

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    bool keepRange = false;      // a range set is taken in silence and not carried out
    int times = -1;              // only the first this many targeted commands show the faults (-1: all)
};

// What the model writes back for one command line.
struct SimReply {
    std::string bytes;
    int delayMs = 0;   // after the command arrived
    int gapMs = 0;     // after the piece before it (velquor-sim keeps this across replies too)
};

// Which firmware the model answers as, each as its source behaves. Classic:
// the replies the first analyser of this program gave, 101 points. Original:
// edy555's firmware (ttrftech/NanoVNA). NanoVNA-D (DiSlord) and NanoVNA-H
// (hugen79) on the 101-point board and on the 401-point H4 board.
enum class SimModel { Classic, Original, NanoVNAD, NanoVNAD4, NanoVNAH, NanoVNAH4, H4 = NanoVNAH4 };

// Calibration state bits as the firmware keeps and prints them.
enum SimCalBit : unsigned {
    kCalBitLoad = 1u << 0,
    kCalBitOpen = 1u << 1,
    kCalBitShort = 1u << 2,
    kCalBitThru = 1u << 3,
    kCalBitIsoln = 1u << 4,
    kCalBitEs = 1u << 5,
    kCalBitEr = 1u << 6,
    kCalBitEt = 1u << 7,
    kCalBitApply = 1u << 8,
};

// What is connected to the ports. Dut is the built-in series RLC; Cable the
// cable last given (setCable).
enum class SimStandard { Dut, Open, Short, Load, Thru, Cable };

class SimAnalyser {
public:
    static constexpr int kPoints = 101;
    static constexpr std::string_view kPrompt = "ch> ";
    static constexpr std::uint64_t kDefaultStartHz = 100000;
    static constexpr std::uint64_t kDefaultStopHz = 900000000;

    SimAnalyser();

    // Feeds bytes sent to the analyser. A line ends at CR or at LF; the other
    // character right after it belongs to the same line end.
    std::vector<SimReply> receive(std::string_view bytes);

    // Every byte received until the device vanished, in order, also those that ended no line.
    const std::string& received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    SimFaults& faults() { return m_faults; }
    void setFaults(const SimFaults& faults) { m_faults = faults; }

    // Powers the analyser up as the given firmware: default range, slot 0
    // holding the factory calibration, applied.
    void setModel(SimModel model);
    SimModel model() const { return m_model; }
    static bool ParseModel(std::string_view name, SimModel& out);

    // NanoVNA-D/H as built before scan's mask had its no-delay bit (DiSlord
    // before 2021-07-17, hugen 1.0.45): it says this version, and its scan
    // turns the samples by the electrical delay whatever the mask says. Kept
    // across setModel; empty: the model's own build.
    void setOldBuild(std::string version) { m_oldBuild = std::move(version); }

    // Measuring time of one sweep at the default bandwidth; narrower
    // bandwidths take longer. Measuring commands reply after it.
    void setSweepTimeMs(int ms) { m_sweepTimeMs = ms; }
    int sweepTimeMs() const { return m_sweepTimeMs; }
    // Measuring takes the firmware's own time per point at the bandwidth in
    // force, times this (0: as setSweepTimeMs says).
    void setTimeScale(double scale) { m_timeScale = scale; }
    // What a sweep of this many points takes at the current bandwidth.
    int measuringMs(int points) const;
    // The rate NanoVNA-D/H's bandwidth divider divides: 4000 on most builds.
    void setBandwidthBase(int hz) { m_bandwidthBase = hz; }

    // Receiver noise: standard deviation of each part of a sample at the
    // default bandwidth (0: none), growing with the square root of the bandwidth.
    void setNoiseLevel(double sigma) { m_noiseLevel = sigma; }
    double noiseLevel() const { return m_noiseLevel; }

    // Cable without a cable given leaves what is connected as it is.
    void setStandard(SimStandard standard);
    // What the open, short and load really reflect at hz, for standards that are
    // not ideal (a kit-model error shows then); without one they are +1, -1 and 0.
    using StandardModel = std::function<SimComplex(SimStandard standard, double hz)>;
    void setStandardModel(StandardModel model) { m_standardModel = std::move(model); }
    SimStandard standard() const { return m_standard; }
    // The names `simdut` and --standard take: dut, open, short, load, thru.
    static bool ParseStandard(std::string_view name, SimStandard& out);
    // Connects the cable; it stays known while standards are connected instead.
    void setCable(SimCable cable);
    const std::optional<SimCable>& cable() const { return m_cable; }

    bool vanished() const { return m_vanished; }
    std::uint64_t startHz() const { return m_start; }
    std::uint64_t stopHz() const { return m_stop; }
    int points() const { return m_points; }
    int maxPoints() const;
    int slotCount() const;
    int saveCount() const { return m_saves; }
    bool paused() const { return m_paused; }
    int bandwidthHz() const;
    bool correctionOn() const { return (m_calStatus & kCalBitApply) && m_correction.valid; }
    // The electrical delay (`edelay`), turning every sample measured with it.
    float electricalDelayPs() const { return m_edelayPs; }
    unsigned calStatus() const { return m_calStatus; }
    // The slot the original firmware rebuilds its correction from at a re-grid.
    int lastSaveId() const { return m_lastSaveId; }
    bool dislord() const;   // NanoVNA-D or NanoVNA-H
    // The points the analyser powers up with.
    int powerUpPoints() const;
    const SimCorrection& correction() const { return m_correction; }

    // The device under test: a series RLC between the ports behind a short,
    // slightly lossy line, so S11 dips and S21 peaks at its resonance near 300 MHz.
    static void Response(double hz, std::complex<double>& s11, std::complex<double>& s21);
    // Frequency of point i of the current sweep.
    std::uint64_t pointHz(int i) const;

private:
    // One command's answer: lines, of which those from rawFrom on leave
    // without a line end (binary), and how long the measuring takes first.
    struct Answer {
        std::vector<std::string> lines;
        size_t rawFrom = std::string::npos;
        int busyMs = 0;
    };
    struct Slot {
        bool used = false;
        std::uint64_t start = 0, stop = 0;
        int points = 0;
        int bandwidth = 0;
        SimCalMeasurements measured;
        SimCorrection correction;
        unsigned calStatus = 0;
        float edelayPs = 0.0f;   // the original firmware keeps it with the slot (nanovna.h:372)
    };
    // The last sweep taken: what `data` and `frequencies` read while paused.
    struct Sweep {
        std::vector<std::uint64_t> hz;
        std::vector<SimComplex> s11, s21;
    };

    Answer runCommand(const std::string& line, bool faulty);
    Answer runClassic(const std::vector<std::string>& w, char sep);
    Answer runH4(const std::vector<std::string>& w, char sep);
    Answer runOriginal(const std::vector<std::string>& w, char sep);
    void sweepOriginal(const std::vector<std::string>& w, Answer& a);
    void scanOriginal(const std::vector<std::string>& w, char sep, Answer& a);
    void bandwidthOriginal(const std::vector<std::string>& w, Answer& a);
    // The original firmware's cal_interpolate(lastsaveid) at every re-grid.
    void reloadSlotCalibration();
    std::size_t lineMax() const;
    std::uint64_t maxHz() const;
    bool runShared(const std::vector<std::string>& w, Answer& a);
    void sweepH4(const std::vector<std::string>& w, Answer& a);
    void scan(const std::vector<std::string>& w, bool binary, char sep, Answer& a);
    void dataH4(const std::vector<std::string>& w, char sep, Answer& a);
    void bandwidth(const std::vector<std::string>& w, Answer& a);
    void cal(const std::vector<std::string>& w, Answer& a);
    void saveSlot(const std::vector<std::string>& w, Answer& a);
    void recallSlot(const std::vector<std::string>& w, Answer& a);
    void simdut(const std::vector<std::string>& w, Answer& a);
    // the screen as `capture` sends it (simscreen.cpp)
    void capture(const std::vector<std::string>& w, Answer& a);
    void loadDefaults();

    std::vector<std::uint64_t> grid() const;
    Sweep measure(const std::vector<std::uint64_t>& hz, bool corrected, bool delayed = true);
    void actual(double hz, SimComplex& s11, SimComplex& s21) const;

    bool targets(const std::string& line) const;
    void pace(std::vector<SimReply>& out, std::string bytes, int delayMs, int firstGapMs = 0) const;
    std::string noise(int n);

    std::string m_received;
    std::string m_line;
    char m_lastEnd = 0;
    SimFaults m_faults;
    bool m_vanished = false;
    SimModel m_model = SimModel::Classic;
    std::uint64_t m_start = kDefaultStartHz;
    std::uint64_t m_stop = kDefaultStopHz;
    int m_points = kPoints;
    int m_bandwidth = 0;   // NanoVNA-D/H: the divider; original: index into its list
    int m_bandwidthBase = 4000;
    int m_sweepTimeMs = 0;
    double m_timeScale = 0.0;
    double m_noiseLevel = 0.0;
    SimStandard m_standard = SimStandard::Dut;
    StandardModel m_standardModel;
    std::optional<SimCable> m_cable;
    bool m_paused = false;
    Sweep m_last;
    std::uint64_t m_sweeps = 0;   // sweeps taken, which keys their noise
    SimCalMeasurements m_measured;
    SimCorrection m_correction;
    unsigned m_calStatus = 0;
    int m_lastSaveId = 0;
    float m_edelayPs = 0.0f;   // the electrical delay, picoseconds
    std::string m_oldBuild;
    std::vector<Slot> m_slots;
    int m_saves = 0;
    bool m_strayOwed = false;
    int m_faulted = 0;                     // targeted commands seen, for SimFaults::times
    std::uint32_t m_noise = 0x2545f491u;   // fixed seed: the same garbage every run
};
