#pragma once
// The analyser as the program sees it: the command table, the state of the
// outstanding command, the link and its line splitter, and the operations that
// send a command and wait for the reply. Usable without any window: questions,
// messages and log lines go through IVNAUserInterface, the rest through signals.
#include "data/sweep.h"
#include "protocol/capture.h"
#include "protocol/commands.h"
#include "protocol/firmware.h"
#include "protocol/firmware/family.h"
#include "protocol/linesplitter.h"
#include "device/seriallink.h"
#include "device/userinterface.h"
#include "device/waitpump.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// "sweep" start and stop: the value rounded to whole hertz, ties to even, written
// as the exact decimal number however large (never wrapped to 32 bits).
std::string WholeHertz(double hz);
// A frequency field in MHz converted to whole hertz exactly, the decimal text
// read as digits (no binary fraction on the way), rounded to the nearest hertz.
// False for text that is not a number, a negative one, or too large.
bool FieldToHertz(std::string_view text, char decimalSep, std::uint64_t& hz);
// Why an analyser of these limits cannot sweep start..stop with this many
// points; empty when it can. Any firmware reads a frequency in 32 bits.
std::string RangeProblem(std::uint64_t startHz, std::uint64_t stopHz, int points, const TSweepLimits& limits);

// What a frequency field shows for a frequency in hertz: MHz in "%5.3f".
QString FrequencyFieldText(float hz, char decimalSep);

// The message of every control that needs the port.
inline constexpr const char* kPortNotOpen = "com port not open";

class TVNADevice : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceMs = 20;
    static constexpr int DataSlices = 50;
    static constexpr int CommandSlices = 10;

    // sweep is the last whole cycle: it changes only when a whole cycle succeeded.
    TVNADevice(TSweepRecord& sweep, IVNAUserInterface& ui, char decimalSep, QObject* parent = nullptr);
    // The same with a record of its own, for a window that hands each whole cycle on.
    TVNADevice(IVNAUserInterface& ui, char decimalSep, QObject* parent = nullptr);
    ~TVNADevice() override;

    const TVNACmds Commands;
    TCommandState State;   // CmdKind, RxCount, RxDone, RxStart, RxStop
    TSweepRecord& Sweep;
    // What the replies are stored into until a cycle is whole.
    const TSweepRecord& Received() const { return m_rx; }

    // The analyser's range as last read or sent, in hertz: what the frequency
    // fields show, what send keeps for a field that does not convert.
    double RangeStartHz() const { return m_rangeHz[0]; }
    double RangeStopHz() const { return m_rangeHz[1]; }
    // The program filled the frequency fields with this range (a file was
    // opened, say): a field left as it is sends exactly this.
    void NoteFieldRange(double startHz, double stopHz);
    // What the message panel says after the last cycle: empty after a clean
    // success, else what failed or what the analyser did not take.
    QString CycleMessage() const { return m_cycleMessage; }
    // Whether the last range reply differed from the range last sent.
    bool RangeRefused() const { return m_rangeRefused; }

    void SetDecimalSeparator(char sep) { m_sep = sep; }
    char DecimalSeparator() const { return m_sep; }
    WaitPump& Waiter() { return m_wait; }
    LineSplitter& Splitter() { return m_splitter; }
    SerialLink* Link() const { return m_link; }
    bool IsOpen() const;
    // What the user knows the port as: "COM 3", "simulated analyser"; empty when none.
    QString PortLabel() const { return m_label; }

    // The operations. While one of them waits, none runs: a call from inside
    // the wait returns false at once (route user requests through Request).
    bool ConnectPort(int n);
    // Closes the current link and opens this one; label names it to the user.
    bool ConnectLink(std::unique_ptr<SerialLink> link, const QString& label);
    // Closes the link, saying nothing: a port that turned out not to be the analyser.
    void Disconnect();
    bool ReadSweep();
    bool FetchTrace(int which);
    bool FetchSweep();
    // The same sweep without the analyser's correction (nor its electrical
    // delay or S21 offset), as the family gives it (rawsweep.cpp); whatever
    // correction state the analyser had comes back after, also after a cancel
    // or a failure. Where the family cannot, nothing is sent and CycleMessage says why.
    bool FetchRawSweep();
    // Why this analyser cannot give uncorrected data; empty when it can.
    QString RawRefusal() const;
    // The analyser's own screen (capture.cpp), with its deadline and cancel as a
    // sweep has them; where the firmware has no capture nothing is sent and
    // CycleMessage says why, as it says what failed.
    bool CaptureScreen(TScreenImage& out);
    QString CaptureRefusal() const;
    // A field the user has not edited since the program filled it sends the
    // whole hertz it was filled with, so a narrow range never drifts. A range
    // the analyser cannot sweep is not sent: the message panel says why, and
    // so does the return value (empty when sent).
    QString SendSweep(std::string_view startField, std::string_view stopField, bool startEdited = true,
                      bool stopEdited = true);
    void SaveDeviceConfig();
    void WaitPumping(int ms) { m_wait.WaitPumping(ms); }

    // A user's request (button, key, menu): runs now when no operation is
    // under way, else queued to run, in order, right after it ends.
    void Request(std::function<void()> request);
    // Work that does not talk to the analyser but must not run in the middle of
    // a reply (it reads or replaces the sweep, or opens a window): now when
    // nothing waits, else right after the operation under way. It does not mark
    // the device busy, so automatic mode goes on while, say, a dialog is open.
    void WhenIdle(std::function<void()> work);
    // Runs fn now unless an operation is under way; false when it did not run.
    bool RunIfIdle(const std::function<void()>& fn);
    bool Busy() const { return m_depth > 0; }

    // What the firmware offers, as far as DetectFirmware found out; unknown
    // (the classic 101-point analyser) until then and after a new connection.
    const TFirmwareInfo& Firmware() const { return m_firmware; }
    // What the firmware is taken to offer from now on (DetectFirmware sets it;
    // leaving a command out keeps the device off it).
    void SetFirmware(const TFirmwareInfo& info);
    // The firmware family those answers belong to; the classic one until known.
    const TFirmwareFamily& Family() const { return *m_family; }
    TSweepLimits Limits() const { return m_family->Limits(m_firmware); }
    // The IF bandwidth in force as far as it was read or set here (0: not known).
    int BandwidthHz() const { return m_bandwidthHz; }
    void NoteBandwidth(int hz) { m_bandwidthHz = hz; }
    // A calibration made here that the firmware would drop at its next re-grid
    // (one that rebuilds its correction from a slot): not yet saved in a slot.
    bool CalibrationUnsaved() const { return m_calUnsaved; }
    void SetCalibrationUnsaved(bool unsaved) { m_calUnsaved = unsaved; }
    // The range and points the analyser's correction covers, where it was made
    // or recalled here; the firmware does not say.
    void NoteCalibrationRange(bool known, std::uint64_t startHz = 0, std::uint64_t stopHz = 0, int points = 0);
    bool CalibrationRange(std::uint64_t& startHz, std::uint64_t& stopHz, int& points) const;
    // How long one measuring command of this many points may take here.
    int MeasuringSlices(int points) const;
    // What a sweep of this many points is expected to take, in ms (0: no idea).
    int ExpectedSweepMs(int points) const;
    // Asks version, info and help, each with its own short deadline.
    bool DetectFirmware();
    // Every connection that opens asks them, as soon as nothing else is under way.
    void SetDetectOnConnect(bool on) { m_detectOnConnect = on; }
    // Points per sweep; 101 is the classic cycle. Takes effect at the next cycle.
    void SetPoints(int n) { m_points = n; }
    int Points() const { return m_points; }
    // Points spaced logarithmically over the range, joined from segments. Next cycle.
    void SetLogSweep(bool on) { m_logSweep = on; }
    bool LogSweep() const { return m_logSweep; }
    // Ends a running sweep at the next chance; the shown sweep stays as it was.
    void CancelSweep();
    // Sends one command whose reply ends at the prompt (cal, recall, bandwidth):
    // true when the prompt came within timeoutMs; the lines in between land in lines.
    bool RunTextCommand(std::string_view command, int timeoutMs, std::vector<std::string>& lines);
    // Slices for each of version, info and help: all three within half a second.
    static constexpr int kDetectSlices = 7;
    // An analyser that answered, but after those, is asked again with these.
    static constexpr int kDetectSlowSlices = 50;
    bool CycleRunning() const { return m_inCycle; }

signals:
    void getDataEnabledChanged(bool enabled);
    // The range for the frequency fields, in MHz with "%5.3f".
    void frequencyFieldsChanged(const QString& start, const QString& stop);
    // The message panel: "fetching n/202" while a cycle receives; when it
    // ends "" or what failed, which stays until the next success.
    void progressChanged(const QString& text);
    // The port failed and has been closed; text names it and the serial layer's error.
    void linkLost(const QString& text);
    // What DetectFirmware found.
    void firmwareChanged();
    // A sweep of several commands: done of total segments, (0, 0) when it ends.
    void segmentProgress(int done, int total);

private:
    // Marks an operation under way. The outermost one reports a failed link and
    // then runs the requests queued meanwhile.
    class Scope {
    public:
        explicit Scope(TVNADevice& d) : m_d(d) { ++m_d.m_depth; }
        ~Scope() { m_d.endOperation(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TVNADevice& m_d;
    };
    bool send(std::string_view bytes);
    int waitReply(int maxSlices);
    void onBytes(const QByteArray& bytes);
    void onPacket(std::string_view packet);
    void forgetOwed();
    void setRange(double startHz, double stopHz);
    void checkRangeReply();
    QString rangeText(double startHz, double stopHz) const;
    void onLinkFailed(const QString& text);
    void dropLink();
    void reportFailure();
    void endOperation();
    bool readSweep();
    bool fetchTrace(int which);
    bool runCycle();
    bool runJoinedCycle();
    bool runRawCycle(std::vector<std::string>& restore);
    bool fetchSegment(const TSegment& seg, int k, std::vector<double>& hz, TVNADataFld& s11, TVNADataFld& s21);
    bool fetchSegmentData(const TSegment& seg);
    bool waitText(int maxSlices);
    bool waitCollect(int maxSlices);
    void collectLine(std::string_view packet);
    void failCycle(const QString& why);

    IVNAUserInterface& m_ui;
    char m_sep;
    WaitPump m_wait;
    LineSplitter m_splitter;
    SerialLink* m_link = nullptr;
    QString m_label;
    int m_depth = 0;
    bool m_waiting = false;
    bool m_inCycle = false;
    bool m_failed = false;
    QString m_failText;
    TSweepRecord m_rx;
    TSweepRecord m_ownSweep;   // Sweep when no record was handed in
    // Lines sent whose echo has not come back, oldest first; replies count
    // for the current command only once this is empty.
    std::deque<std::string> m_owed;
    size_t m_owedBefore = 0;   // how many of them precede the current command's line
    bool m_droppedLogged = false;
    double m_rangeHz[2] = {kDefaultStartFreq, kDefaultStopFreq};
    double m_fieldHz[2] = {kDefaultStartFreq, kDefaultStopFreq};
    double m_sentHz[2] = {0.0, 0.0};
    bool m_rangeSent = false;
    bool m_rangeRefused = false;
    QString m_cycleMessage;
    QString m_cycleError;
    TFirmwareInfo m_firmware;
    const TFirmwareFamily* m_family = &ClassicFamily();
    int m_bandwidthHz = 0;
    bool m_calUnsaved = false;
    bool m_calRangeKnown = false;
    std::uint64_t m_calRange[2] = {0, 0};
    int m_calPoints = 0;
    void forgetAnalyser();
    bool readBandwidth();
    bool askDetection(int slices, std::vector<std::string> (&answers)[3], bool& timedOut);
    std::uint64_t m_bytesIn = 0;   // bytes received on this connection, to tell silence from slowness
    bool restoreAfterScan(std::uint64_t startHz, std::uint64_t stopHz, int points);
    int m_points = SweepPoints;
    bool m_logSweep = false;
    // a raw cycle's changes to the sweep commands: scan's mask, and segments
    // taken by sweep + data with the correction switched off
    std::uint16_t m_scanMask = kScanMask;
    bool m_correctionOff = false;
    bool m_detectOnConnect = false;
    bool m_cancel = false;
    // replies the device reads itself: lines to the prompt, samples of one command
    std::vector<std::string> m_text;
    std::vector<double> m_colHz;
    TVNADataFld m_colS11, m_colS21;
    int m_colWanted = 0;
    std::string m_raw;                // the scan_bin block as it arrives
    std::size_t m_rawWanted = 0;      // bytes of it still to come, 0 when none is read
    bool m_rawSkipLf = false;         // the LF of the echo's line end comes first
    std::size_t m_captureBytes = 0;   // the screen's block, while capture waits for it
    bool m_traceRanged[2] = {false, false};
    double m_traceRange[2][2] = {};
    std::deque<std::function<void()>> m_queue;
    bool m_draining = false;
};
