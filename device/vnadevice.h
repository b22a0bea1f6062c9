#pragma once
// The analyser as the program sees it: the command table, the state of the
// outstanding command, the link and its line splitter, and the operations that
// send a command and wait for the reply. Usable without any window: questions,
// messages and log lines go through IVNAUserInterface, the rest through signals.
#include "data/sweep.h"
#include "device/commands.h"
#include "device/linesplitter.h"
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

// "sweep" start and stop: the single rounded to whole hertz, ties to even, written
// as the exact decimal number however large (never wrapped to 32 bits).
std::string WholeHertz(float hz);
// A frequency field in MHz converted to hertz the way the field is typed: the
// reply-number grammar with the given separator only, scaled before it is
// rounded to a single. False for text that is not a number or too large.
bool FieldToHertz(std::string_view text, char decimalSep, float& hz);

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

    TVNADevice(TSweepRecord& sweep, IVNAUserInterface& ui, char decimalSep, QObject* parent = nullptr);
    ~TVNADevice() override;

    const TVNACmds Commands;
    TCommandState State;   // CmdKind, RxCount, RxDone, RxStart, RxStop
    TSweepRecord& Sweep;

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
    bool ReadSweep();
    bool FetchTrace(int which);
    bool FetchSweep();
    void SendSweep(std::string_view startField, std::string_view stopField);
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

signals:
    void getDataEnabledChanged(bool enabled);
    // The range for the frequency fields, in MHz with "%5.3f".
    void frequencyFieldsChanged(const QString& start, const QString& stop);
    // The range each data command is taken over, for the Smith chart.
    void smithRangeChanged(float startHz, float stopHz);
    // "fetching n/202" while a cycle receives, "" when it ends.
    void progressChanged(const QString& text);
    // The port failed and has been closed; text names it and the serial layer's error.
    void linkLost(const QString& text);

private:
    class Scope;
    bool send(std::string_view bytes);
    int waitReply(int maxSlices);
    void onBytes(const QByteArray& bytes);
    void onLinkFailed(const QString& text);
    void dropLink();
    void reportFailure();
    void endOperation();
    bool readSweep();
    bool fetchTrace(int which);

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
    std::deque<std::function<void()>> m_queue;
    bool m_draining = false;
};
