#include "device/vnadevice.h"

#include <QTimer>

#include "data/numfmt.h"
#include "data/textutil.h"
#include "device/ports.h"
#include "device/scopedsetting.h"
#include "device/serialportlink.h"

#include <charconv>
#include <cmath>

TVNADevice::TVNADevice(TSweepRecord& sweep, IVNAUserInterface& ui, char decimalSep, QObject* parent)
    : QObject(parent), Commands(InitCommands()), Sweep(sweep), m_ui(ui), m_sep(decimalSep)
{
    m_splitter.setStopString("\r");
}

TVNADevice::TVNADevice(IVNAUserInterface& ui, char decimalSep, QObject* parent)
    : TVNADevice(m_ownSweep, ui, decimalSep, parent)
{
}

TVNADevice::~TVNADevice()
{
    if (m_link) {
        m_link->disconnect(this);
        m_link->close();
    }
}

bool TVNADevice::IsOpen() const
{
    return m_link && m_link->isOpen();
}

void TVNADevice::Request(std::function<void()> request)
{
    if (Busy()) {
        m_queue.push_back(std::move(request));
        return;
    }
    Scope scope(*this);
    request();
}

void TVNADevice::WhenIdle(std::function<void()> work)
{
    if (!Busy()) {
        work();
        return;
    }
    // posted, so it runs outside the operation and never marks the device busy;
    // it looks again when it comes up, since a queued request may have started
    m_queue.push_back(
        [this, work = std::move(work)] { QTimer::singleShot(0, this, [this, work] { WhenIdle(work); }); });
}

bool TVNADevice::RunIfIdle(const std::function<void()>& fn)
{
    if (Busy())
        return false;
    Scope scope(*this);
    fn();
    return true;
}

void TVNADevice::endOperation()
{
    if (m_depth == 1 && m_failed)
        reportFailure();   // still marked busy, so clicks under the message queue up
    if (--m_depth > 0 || m_draining)
        return;
    Setting<bool> draining(m_draining, true);
    while (!m_queue.empty()) {
        if (m_wait.Quitting()) {
            m_queue.clear();   // requests for a window that is going away
            break;
        }
        std::function<void()> next = std::move(m_queue.front());
        m_queue.pop_front();
        Scope scope(*this);
        next();
    }
}

void TVNADevice::dropLink()
{
    if (!m_link)
        return;
    m_link->disconnect(this);
    m_link->close();
    m_link->deleteLater();
    m_link = nullptr;
}

void TVNADevice::Disconnect()
{
    if (m_waiting)
        return;
    dropLink();
    forgetOwed();
    m_label.clear();
    forgetAnalyser();
}

bool TVNADevice::ConnectPort(int n)
{
    if (m_waiting)
        return false;
    const std::string path = PortDevicePath(n);
    return ConnectLink(std::make_unique<SerialPortLink>(QString::fromStdString(path)), QStringLiteral("COM %1").arg(n));
}

bool TVNADevice::ConnectLink(std::unique_ptr<SerialLink> link, const QString& label)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    dropLink();
    m_failed = false;
    forgetOwed();
    forgetAnalyser();
    m_splitter.setStopString("\r");
    m_link = link.release();
    m_link->setParent(this);
    connect(m_link, &SerialLink::bytesReceived, this, &TVNADevice::onBytes);
    connect(m_link, &SerialLink::failed, this,
            [this](QSerialPort::SerialPortError, const QString& text) { onLinkFailed(text); });
    const bool open = m_link->open();
    // a link that did not open stays, closed, so that its error can be read
    m_label = open ? label : QString();
    m_ui.Log(open ? "connected" : "connection error");
    if (open && m_detectOnConnect) {
        // after the caller's own work: a cycle asked for meanwhile runs right after
        QTimer::singleShot(0, this, [this, link = m_link] {
            if (m_link == link && IsOpen())
                Request([this] { DetectFirmware(); });
        });
    }
    return open;
}

bool TVNADevice::send(std::string_view bytes)
{
    // once the program is closing, nothing more goes to the analyser
    if (m_failed || m_wait.Quitting())
        return false;
    if (!m_link) {
        m_failed = true;
        m_failText = QStringLiteral("the port is not open");
        return false;
    }
    // the analyser runs a line at each CR and ignores LF, and echoes every line
    m_owedBefore = m_owed.size();
    m_droppedLogged = false;
    std::string line;
    for (const char c : bytes) {
        if (c == '\r') {
            m_owed.push_back(std::move(line));
            line.clear();
        } else if (c != '\n') {
            line.push_back(c);
        }
    }
    if (!m_link->write(QByteArray(bytes.data(), qsizetype(bytes.size())))) {
        onLinkFailed(m_link->errorString());
        return false;
    }
    return true;
}

void TVNADevice::forgetOwed()
{
    m_owed.clear();
    m_owedBefore = 0;
    m_rawWanted = 0;
}

void TVNADevice::onLinkFailed(const QString& text)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failText = m_label.isEmpty() ? text : m_label + QStringLiteral(": ") + text;
    if (m_link)
        m_link->close();
    if (m_waiting)
        m_wait.Wake();
    if (!Busy()) {
        // the device vanished while nothing was going on: say so now
        Scope scope(*this);
    }
}

void TVNADevice::reportFailure()
{
    const QString text = m_failText;
    m_failed = false;
    m_failText.clear();
    dropLink();
    m_label.clear();
    emit linkLost(text);
    m_ui.MessageDlg(text.toStdString(), DlgKind::Error, DlgButton::OK);
}

int TVNADevice::waitReply(int maxSlices)
{
    Setting<bool> waiting(m_waiting, true);
    const int count = m_wait.WaitSlices(SliceMs, maxSlices, [this] { return State.RxDone || m_failed || m_cancel; });
    // echoes that did not come in time are not waited for: whatever arrives
    // from now on is compared with the next command's line
    if (!State.RxDone || count > maxSlices)
        forgetOwed();
    return count;
}

void TVNADevice::onBytes(const QByteArray& bytes)
{
    m_bytesIn += std::uint64_t(bytes.size());
    std::string_view rest(bytes.constData(), size_t(bytes.size()));
    while (!rest.empty()) {
        if (m_rawWanted == 0) {
            rest.remove_prefix(m_splitter.feed(rest, [this](std::string_view packet) { onPacket(packet); }));
            continue;
        }
        // a binary block is read by its length, never cut into lines
        if (m_rawSkipLf) {
            m_rawSkipLf = false;
            if (rest.front() == '\n') {
                rest.remove_prefix(1);
                continue;
            }
        }
        const size_t take = std::min(rest.size(), m_rawWanted);
        m_raw.append(rest.substr(0, take));
        rest.remove_prefix(take);
        m_rawWanted -= take;
        if (m_rawWanted == 0)
            State.RxDone = true;
    }
    // a reply of unknown length ends at the prompt left without a line end
    if (State.CmdKind == kCmdText && m_owed.empty() && m_splitter.promptPending(kShellPrompt))
        State.RxDone = true;
    if (m_waiting && (State.RxDone || m_cancel))
        m_wait.Wake();
}

void TVNADevice::onPacket(std::string_view packet)
{
    if (m_owed.empty()) {
        if (State.CmdKind >= kCmdText)
            collectLine(packet);
        else
            HandlePacket(Commands, State, m_rx, packet, m_sep);
        return;
    }
    const std::string_view text = EchoText(packet);
    // The oldest line owed, or a later one when only blank lines stand before
    // it: a firmware that does not echo a blank line must not stall the rest.
    size_t k = 0;
    while (k < m_owed.size() && !IsEchoOf(text, m_owed[k]) && m_owed[k].empty())
        ++k;
    if (k < m_owed.size() && IsEchoOf(text, m_owed[k])) {
        for (size_t i = 0; i <= k; ++i) {
            const bool own = m_owedBefore == 0;
            if (!own)
                --m_owedBefore;
            m_owed.pop_front();
            // the save command's echo is its acknowledgement
            if (own && State.CmdKind == kCmdSave)
                State.RxDone = true;
        }
        // after its own echo line, scan_bin and capture send their block
        const std::size_t block = State.CmdKind == kCmdScanBin && m_colWanted > 0 ? ScanBinBytes(m_colWanted)
                                  : State.CmdKind == kCmdCapture                  ? m_captureBytes
                                                                                  : 0;
        if (m_owed.empty() && block > 0) {
            m_raw.clear();
            m_rawWanted = block;
            m_rawSkipLf = true;
            m_splitter.interrupt();
        }
        return;
    }
    // a reply to a command sent earlier, come late: never part of this one
    std::string_view shown = text;
    while (!shown.empty() && static_cast<unsigned char>(shown.back()) <= 32)
        shown.remove_suffix(1);
    // one log line per command is enough to tell what happened
    if (!shown.empty() && !m_droppedLogged) {
        m_droppedLogged = true;
        m_ui.Log("dropped late line: " + std::string(shown.substr(0, 80)));
    }
}

bool TVNADevice::ReadSweep()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    return readSweep();
}

bool TVNADevice::readSweep()
{
    State.CmdKind = kCmdSweepQuery;
    State.RxDone = false;
    State.RxCount = 0;
    if (!send("sweep\n\r"))
        return false;
    const int count = waitReply(CommandSlices);
    if (count > CommandSlices || !State.RxDone || m_failed)
        return false;
    if (State.RxExact)
        setRange(double(State.RxStartHz), double(State.RxStopHz));
    else
        setRange(State.RxStart, State.RxStop);
    checkRangeReply();
    return true;
}

void TVNADevice::failCycle(const QString& why)
{
    if (m_cycleError.isEmpty())
        m_cycleError = why;
}

bool TVNADevice::FetchTrace(int which)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    return fetchTrace(which);
}

bool TVNADevice::fetchTrace(int which)
{
    const bool ranged = readSweep();
    if (m_failed)
        return false;
    // the range this trace is taken over, known only from its own query
    m_traceRanged[which] = ranged;
    m_traceRange[which][0] = m_rangeHz[0];
    m_traceRange[which][1] = m_rangeHz[1];
    if (!ranged)
        failCycle(QStringLiteral("no reply to sweep"));
    State.CmdKind = which == 0 ? kCmdData0 : kCmdData1;
    State.RxCount = 0;
    State.RxDone = false;
    if (m_inCycle)
        emit progressChanged(QStringLiteral("fetching %1/%2").arg(which * SweepPoints).arg(2 * SweepPoints));
    const std::string& cmd = Commands[State.CmdKind].CmdText;
    if (!send(cmd + "\n\r"))
        return false;
    // the classic analyser keeps its own deadline; a known family's grows with its pace
    const int slices = m_family->Id() == FamilyId::Classic ? DataSlices : MeasuringSlices(SweepPoints);
    const int count = waitReply(slices);
    if (count <= slices && State.RxDone && !m_failed) {
        m_ui.Log("data ready " + IntText(count));
        return true;
    }
    m_ui.Log("error data ");
    if (!m_failed)
        failCycle(State.RxCount == 0 ? QStringLiteral("no reply to %1").arg(QString::fromStdString(cmd))
                  : State.RxCount >= SweepPoints
                      // whole, but after the deadline: not a short reply
                      ? QStringLiteral("%1 came too late: all %2 samples, after the %3 s the analyser was given")
                            .arg(QString::fromStdString(cmd))
                            .arg(SweepPoints)
                            .arg(QString::number(double(slices * SliceMs) / 1000.0, 'f', 1))
                      : QStringLiteral("%1: %2 of %3 samples")
                            .arg(QString::fromStdString(cmd))
                            .arg(State.RxCount)
                            .arg(SweepPoints));
    return false;
}

bool TVNADevice::FetchSweep()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    emit getDataEnabledChanged(false);
    bool ok = false;
    {
        Setting<bool> cycle(m_inCycle, true);
        m_cancel = false;
        // the classic cycle wherever it can be had; data runs while a firmware
        // with scan sweeps, so there scan is used at 101 points too
        // (a firmware that rebuilds its correction from a slot at every scan keeps
        // a new calibration only through data)
        const bool classic = !m_firmware.hasScan() || m_family->RegridReloadsSlot();
        ok = m_points == SweepPoints && classic && !m_logSweep ? runCycle() : runJoinedCycle();
    }
    emit progressChanged(m_cycleMessage);
    emit getDataEnabledChanged(true);
    return ok;
}

bool TVNADevice::runCycle()
{
    m_cycleError.clear();
    m_cycleMessage.clear();
    m_traceRanged[0] = m_traceRanged[1] = false;
    if (readSweep())
        m_fieldHz[0] = m_rangeHz[0], m_fieldHz[1] = m_rangeHz[1];
    emit frequencyFieldsChanged(FrequencyFieldText(float(m_rangeHz[0]), m_sep),
                                FrequencyFieldText(float(m_rangeHz[1]), m_sep));
    // both traces are fetched whatever the first gave, unless the port is gone
    const bool s11 = !m_failed && fetchTrace(0);
    const bool s21 = !m_failed && fetchTrace(1);
    if (m_failed) {
        failCycle(m_failText.isEmpty() ? QStringLiteral("the port is not open") : m_failText);
    } else if (s11 && s21 && m_traceRanged[0] && m_traceRanged[1]
               && (m_traceRange[0][0] != m_traceRange[1][0] || m_traceRange[0][1] != m_traceRange[1][1])) {
        failCycle(QStringLiteral("the range changed during the sweep"));
    }
    const bool whole = s11 && s21 && m_cycleError.isEmpty();
    if (!whole) {
        m_cycleMessage = m_cycleError;
        return false;
    }
    // one measurement, all of it at once: the shown sweep never mixes two
    Sweep.S11Data = m_rx.S11Data;
    Sweep.S21Data = m_rx.S21Data;
    Sweep.StartFreq = float(m_traceRange[0][0]);
    Sweep.StopFreq = float(m_traceRange[0][1]);
    // the range as the analyser printed it, for the points' exact frequencies
    Sweep.StartHz = std::uint64_t(std::llround(std::max(0.0, m_traceRange[0][0])));
    Sweep.StopHz = std::uint64_t(std::llround(std::max(0.0, m_traceRange[0][1])));
    Sweep.FreqHz.clear();
    Sweep.HasS21 = true;
    return true;
}

void TVNADevice::SaveDeviceConfig()
{
    if (m_waiting)
        return;
    Scope scope(*this);
    if (!IsOpen()) {
        m_ui.MessageDlg(kPortNotOpen, DlgKind::Warning, DlgButton::Cancel);
        return;
    }
    if (m_ui.MessageDlg("save configuration in device ?", DlgKind::Confirmation, DlgButton::Yes | DlgButton::Cancel)
        != DlgResult::Yes)
        return;
    State.CmdKind = kCmdSave;
    State.RxCount = 0;
    State.RxDone = false;
    if (!send("save 0\n\r\n\r"))
        return;
    const int count = waitReply(CommandSlices);
    if (m_failed || m_wait.Quitting())
        return;
    const bool saved = State.RxDone && count < CommandSlices;
    m_ui.MessageDlg(saved ? "configuration saved" : "error saving configuration", DlgKind::Information, DlgButton::OK);
}
