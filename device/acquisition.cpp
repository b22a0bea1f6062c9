// TVNADevice beyond the classic cycle: what the firmware offers, and sweeps of
// any point count through scan_bin, scan or segments of sweep + data, each
// keeping the framing and whole-cycle rules of the classic cycle.
#include "device/vnadevice.h"

#include "data/numfmt.h"
#include "data/textutil.h"
#include "protocol/logplan.h"

#include <cmath>

namespace {

std::string hzText(std::uint64_t hz)
{
    return IntText(hz);
}

}   // namespace

// Goes back to the state before detection: the classic family and an unknown bandwidth, for which
// 0 stands. m_calRange keeps its old numbers, but the cleared flag says they no longer count.
void TVNADevice::forgetAnalyser()
{
    m_firmware = TFirmwareInfo();
    m_family = &ClassicFamily();
    m_bandwidthHz = 0;
    m_calUnsaved = false;
    m_calRangeKnown = false;
}

void TVNADevice::SetFirmware(const TFirmwareInfo& info)
{
    m_firmware = info;
    m_family = &FamilyFor(info);
}

void TVNADevice::NoteCalibrationRange(bool known, std::uint64_t startHz, std::uint64_t stopHz, int points)
{
    m_calRangeKnown = known;
    m_calRange[0] = startHz;
    m_calRange[1] = stopHz;
    m_calPoints = points;
}

// Fills the three outputs even when it returns false, so a caller must test the result before
// using them.
bool TVNADevice::CalibrationRange(std::uint64_t& startHz, std::uint64_t& stopHz, int& points) const
{
    startHz = m_calRange[0];
    stopHz = m_calRange[1];
    points = m_calPoints;
    return m_calRangeKnown;
}

// 0 means no estimate, which is what the classic family gets; runJoinedCycle then shows no time.
// Until the analyser has told its bandwidth, the family's assumed one is used.
int TVNADevice::ExpectedSweepMs(int points) const
{
    if (m_family->Id() == FamilyId::Classic)
        return 0;
    const int hz = m_bandwidthHz > 0 ? m_bandwidthHz : m_family->AssumedBandwidthHz();
    return int(std::lround(m_family->SweepMs(points, hz)));
}

// Number of wait slices allowed for the reply to a sweep of this size. For 101 points the least is
// DataSlices + 50; families other than the classic one get the longer of that and their own
// measuring time.
int TVNADevice::MeasuringSlices(int points) const
{
    // the analyser measures before it answers
    const int floor = DataSlices + points / 2;
    if (m_family->Id() == FamilyId::Classic)
        return floor;
    const int hz = m_bandwidthHz > 0 ? m_bandwidthHz : m_family->AssumedBandwidthHz();
    // The division rounds up, so a part of a slice counts as a whole one and the deadline is not
    // cut short.
    return std::max(floor, (MeasuringTimeoutMs(*m_family, points, hz) + SliceMs - 1) / SliceMs);
}

// Asks only when the family has a query and the firmware has the command. On failure m_bandwidthHz
// keeps its value, and the deadlines go on with it, or with the assumed one if it is 0.
bool TVNADevice::readBandwidth()
{
    const std::string query = m_family->BandwidthQuery();
    if (query.empty() || !m_firmware.has("bandwidth"))
        return false;
    State.CmdKind = kCmdText;
    State.RxDone = false;
    m_text.clear();
    if (!send(query + "\r") || !waitText(CommandSlices))
        return false;
    TBandwidthInfo info;
    if (!m_family->ParseBandwidth(m_text, info))
        return false;
    m_bandwidthHz = info.currentHz;
    return true;
}

// Only raises a flag, which waitCollect and the segment loop of runJoinedCycle look at. Waking the
// wait saves sitting out its deadline. Outside a cycle nothing is set, so the call does not cancel
// a later sweep.
void TVNADevice::CancelSweep()
{
    if (!m_inCycle)
        return;
    m_cancel = true;
    if (m_waiting)
        m_wait.Wake();
}

// Sorts a received line by State.CmdKind, so the sender must set the kind, clear RxDone and empty
// the store before sending. For scan and data, lines that do not parse or exceed m_colWanted are
// dropped, and RxDone rises when the wanted count is reached.
void TVNADevice::collectLine(std::string_view packet)
{
    const std::string_view text = EchoText(packet);
    switch (State.CmdKind) {
    case kCmdText: {
        std::string_view t = text;
        // Trailing blanks and control characters go. Without the cast a byte above 127 would be
        // negative where char is signed, and would be stripped as well.
        while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32)
            t.remove_suffix(1);
        if (!t.empty())
            m_text.emplace_back(t);
        return;
    }
    case kCmdScan: {
        double hz = 0;
        TVNASample a, b;
        // a firmware set to decimal commas prints them here too
        if (int(m_colHz.size()) >= m_colWanted || !ParseScanLine(NormalizeDecimal(text, '.'), hz, a, b))
            return;
        m_colHz.push_back(hz);
        m_colS11.push_back(a);
        m_colS21.push_back(b);
        State.RxDone = int(m_colHz.size()) == m_colWanted;
        return;
    }
    case kCmdSegData0:
    case kCmdSegData1: {
        const bool s11 = State.CmdKind == kCmdSegData0;
        TVNADataFld& trace = s11 ? m_colS11 : m_colS21;
        TVNASample v;
        if (int(trace.size()) >= m_colWanted || !ParseReplyLine(s11 ? "data 0" : "data 1", text, 2, m_sep, v.re, v.im))
            return;
        trace.push_back(v);
        State.RxDone = int(trace.size()) == m_colWanted;
        return;
    }
    default: return;
    }
}

// Complete data alone is not enough: a late reply, a failed port or a cancel also makes it false.
// waitText differs in not looking at m_cancel.
bool TVNADevice::waitCollect(int maxSlices)
{
    const int slices = waitReply(maxSlices);
    return State.RxDone && slices <= maxSlices && !m_failed && !m_cancel;
}

// Refuses while another wait is running, because both would share State and m_text. After a
// timeout lines still receives what arrived; when it refuses or cannot send, lines is left alone.
bool TVNADevice::RunTextCommand(std::string_view command, int timeoutMs, std::vector<std::string>& lines)
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    State.CmdKind = kCmdText;
    State.RxDone = false;
    m_text.clear();
    if (!send(std::string(command) + "\r"))
        return false;
    const bool ok = waitText((timeoutMs + SliceMs - 1) / SliceMs);
    lines = m_text;
    return ok;
}

bool TVNADevice::waitText(int maxSlices)
{
    const int slices = waitReply(maxSlices);
    return State.RxDone && slices <= maxSlices && !m_failed;
}

// A command without an answer in time sets timedOut and leaves its entry untouched, and the next
// one is still asked; only a failed send or port ends the round with false.
bool TVNADevice::askDetection(int slices, std::vector<std::string> (&answers)[3], bool& timedOut)
{
    const char* const asked[3] = {"version", "info", "help"};
    timedOut = false;
    for (int i = 0; i < 3; ++i) {
        State.CmdKind = kCmdText;
        State.RxDone = false;
        m_text.clear();
        if (!send(std::string(asked[i]) + "\r"))
            return false;
        // an analyser that does not know the command says so, or nothing at all
        if (waitText(slices))
            answers[i] = m_text;
        else
            timedOut = true;
        if (m_failed)
            return false;
    }
    return true;
}

// Asks in one or two rounds, then picks the family, then reads the bandwidth, which needs the
// family's query. False can mean busy, failed or not recognised; firmwareChanged is emitted once
// the questions are through, recognised or not.
bool TVNADevice::DetectFirmware()
{
    if (m_waiting)
        return false;
    Scope scope(*this);
    std::vector<std::string> answers[3];
    bool timedOut = false;
    const std::uint64_t before = m_bytesIn;
    if (!askDetection(kDetectSlices, answers, timedOut))
        return false;
    if (timedOut && m_bytesIn != before) {
        // It answered, but late (busy with a slow sweep, say): ask once more
        // and wait for each prompt. A silent analyser never gets here, so the
        // classic one is asked no more than before.
        m_ui.Log("slow answers to version, info and help: asking again");
        // Gives the late answers time to arrive before what is owed is forgotten and the questions
        // are put again. The old answers are cleared because askDetection does not overwrite an
        // entry on a timeout.
        m_wait.WaitPumping(kDetectSlowSlices * SliceMs);
        forgetOwed();
        for (auto& a : answers)
            a.clear();
        if (!askDetection(kDetectSlowSlices, answers, timedOut))
            return false;
    }
    SetFirmware(ParseFirmware(answers[0], answers[1], answers[2]));
    if (m_firmware.known)
        m_ui.Log("firmware: " + m_firmware.summary() + " (" + m_family->Name() + ")");
    else if (m_bytesIn != before)
        emit progressChanged(
            QStringLiteral("the analyser did not answer version, info or help in time: taken for "
                           "the classic NanoVNA (COM port > identify analyser asks again)"));
    // its pace sets every measuring deadline
    readBandwidth();
    State.CmdKind = kCmdNone;
    emit firmwareChanged();
    return m_firmware.known;
}

// Fetches segment k by the first way open to it, scan_bin, scan or sweep with data, into the m_col
// vectors, and appends it to the caller's vectors only when it succeeded. On failure those keep
// the earlier segments alone.
bool TVNADevice::fetchSegment(const TSegment& seg, int k, std::vector<double>& hz, TVNADataFld& s11, TVNADataFld& s21)
{
    m_colHz.clear();
    m_colS11.clear();
    m_colS21.clear();
    m_colWanted = seg.points;
    const std::string range = hzText(seg.startHz) + " " + hzText(seg.stopHz) + " " + IntText(seg.points);
    QString cmd;
    bool ok = false;
    // a firmware that reloads a slot at its re-grids gets its raw sweeps as its classic cycle: sweep + data
    const bool scans = !m_correctionOff || !m_family->RegridReloadsSlot();
    if (scans && m_firmware.hasScanBin()) {
        cmd = QStringLiteral("scan_bin");
        State.CmdKind = kCmdScanBin;
        State.RxDone = false;
        if (!send("scan_bin " + range + " " + IntText(m_scanMask | 0x80) + "\r"))
            return false;
        ok = waitCollect(MeasuringSlices(seg.points))
             && DecodeScanBin(m_raw, seg.points, m_colHz, m_colS11, m_colS21, m_scanMask);
    } else if (scans && m_firmware.hasScan()) {
        cmd = QStringLiteral("scan");
        State.CmdKind = kCmdScan;
        State.RxDone = false;
        if (!send("scan " + range + " " + IntText(m_scanMask) + "\r"))
            return false;
        ok = waitCollect(MeasuringSlices(seg.points));
    } else {
        cmd = QStringLiteral("data");
        ok = fetchSegmentData(seg);
    }
    if (!ok) {
        if (m_cancel)
            failCycle(QStringLiteral("cancelled"));
        else if (!m_failed)
            failCycle(QStringLiteral("no reply to %1 (segment %2)").arg(cmd).arg(k + 1));
        return false;
    }
    // each segment after the first begins where the one before ended
    const size_t skip = k > 0 ? 1 : 0;
    // Segments of 101 and 101 points join to 101 + 100 = 201, without the shared frequency twice.
    hz.insert(hz.end(), m_colHz.begin() + long(skip), m_colHz.end());
    s11.insert(s11.end(), m_colS11.begin() + long(skip), m_colS11.end());
    s21.insert(s21.end(), m_colS21.begin() + long(skip), m_colS21.end());
    return true;
}

// Makes the segment the analyser's own sweep, checks that it was taken, then reads S11 and S21 one
// after the other. This replaces the user's range on the analyser, and m_rangeHz too through
// readSweep, so runJoinedCycle sets both again afterwards.
bool TVNADevice::fetchSegmentData(const TSegment& seg)
{
    State.CmdKind = kCmdSweepSet;
    std::string set = "sweep " + hzText(seg.startHz) + " " + hzText(seg.stopHz);
    // Without variablePoints no count is sent or compared, so the plan has to use the analyser's
    // own count.
    if (m_firmware.variablePoints)
        set += " " + IntText(seg.points);
    if (!send(set + "\r"))
        return false;
    // the range query says whether the analyser took the segment as asked
    if (!readSweep() || !State.RxExact || State.RxStartHz != seg.startHz || State.RxStopHz != seg.stopHz
        || (m_firmware.variablePoints && State.RxPoints != seg.points)) {
        if (!m_failed && !m_cancel)
            failCycle(QStringLiteral("the analyser did not take %1 to %2 Hz").arg(seg.startHz).arg(seg.stopHz));
        return false;
    }
    for (std::uint8_t kind : {std::uint8_t(kCmdSegData0), std::uint8_t(kCmdSegData1)}) {
        State.CmdKind = kind;
        State.RxDone = false;
        if (!send(kind == kCmdSegData0 ? "data 0\r" : "data 1\r"))
            return false;
        if (!waitCollect(MeasuringSlices(seg.points)))
            return false;
    }
    // the firmware's own grid; this command does not report its frequencies
    m_colHz.clear();
    for (int i = 0; i < seg.points; ++i)
        m_colHz.push_back(static_cast<double>(FirmwareGridHz(seg.startHz, seg.stopHz, seg.points, i)));
    return true;
}

// Firmware with scan gets the family's own commands; otherwise a sweep command carries the range,
// with the count only if the firmware takes one and it is above 0. The lines go out in one send,
// and no reply is waited for.
bool TVNADevice::restoreAfterScan(std::uint64_t startHz, std::uint64_t stopHz, int points)
{
    std::vector<std::string> lines;
    if (m_firmware.hasScan()) {
        lines = m_family->AfterScan(startHz, stopHz, points);
    } else {
        std::string back = "sweep " + hzText(startHz) + " " + hzText(stopHz);
        if (m_firmware.variablePoints && points > 0)
            back += " " + IntText(points);
        lines.push_back(back);
    }
    // setting commands print nothing: their echoes are owed to the next reply
    State.CmdKind = kCmdSweepSet;
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r";
    return send(bytes);
}

// Reads the user's range, plans segments, fetches and joins them, and sends the range back. Sweep
// is written only at the very end, when m_points points are there, so a failed or cancelled cycle
// leaves the former traces in place.
bool TVNADevice::runJoinedCycle()
{
    m_cycleError.clear();
    m_cycleMessage.clear();
    // switched off, the correction is reloaded by no re-grid (edy555 main.c:304, 924, 1076)
    if (m_calUnsaved && m_family->RegridReloadsSlot() && !m_correctionOff) {
        // its scan would put the slot's correction back in place of the new one
        failCycle(QStringLiteral("the new calibration is not saved in a slot, and this firmware replaces it with the "
                                 "slot's at a sweep of more than %1 points: save it (calibrate…) or sweep %1 points")
                      .arg(SweepPoints));
        m_cycleMessage = m_cycleError;
        return false;
    }
    const bool ranged = readSweep();
    if (ranged) {
        m_fieldHz[0] = m_rangeHz[0];
        m_fieldHz[1] = m_rangeHz[1];
    }
    emit frequencyFieldsChanged(FrequencyFieldText(float(m_rangeHz[0]), m_sep),
                                FrequencyFieldText(float(m_rangeHz[1]), m_sep));
    if (!ranged) {
        failCycle(m_failed ? m_failText : QStringLiteral("no reply to sweep"));
        m_cycleMessage = m_cycleError;
        return false;
    }
    // Copied now because readSweep in fetchSegmentData changes m_rangeHz and State.RxPoints with a
    // segment's own values.
    const double userRange[2] = {m_rangeHz[0], m_rangeHz[1]};
    const std::int32_t userPoints = State.RxPoints;
    const auto start = static_cast<std::uint64_t>(std::llround(std::max(0.0, userRange[0])));
    const auto stop = static_cast<std::uint64_t>(std::llround(std::max(0.0, userRange[1])));
    const int perCommand = m_firmware.variablePoints ? m_firmware.maxPoints : SweepPoints;
    if (m_logSweep && !m_firmware.variablePoints) {
        failCycle(QStringLiteral("this analyser sweeps %1 points at a time between two frequencies: a log sweep "
                                 "needs a firmware that takes a point count")
                      .arg(SweepPoints));
        m_cycleMessage = m_cycleError;
        return false;
    }
    // sweep and data take no fewer points than the analyser's own sweep
    const bool scans = (!m_correctionOff || !m_family->RegridReloadsSlot())
                       && (m_firmware.hasScan() || m_firmware.hasScanBin());
    const std::vector<TSegment> plan = m_logSweep ? PlanLogSegments(start, stop, m_points, perCommand,
                                                                    scans ? 2 : Limits().minPoints)
                                                  : PlanSegments(start, stop, m_points, perCommand,
                                                                 !m_firmware.variablePoints);
    if (plan.empty() && m_logSweep) {
        failCycle(start == 0 ? QStringLiteral("a log sweep cannot start at 0 Hz")
                             : QStringLiteral("the range is too narrow for %1 log-spaced points").arg(m_points));
        m_cycleMessage = m_cycleError;
        return false;
    }
    if (plan.empty()) {
        // The empty range is tested first, so the unsigned stop - start cannot wrap. A span of 100
        // Hz with 101 points counts as too narrow; what remains is a count that does not fit whole
        // segments, where 201 or 301 would.
        failCycle(stop <= start ? QStringLiteral("the range is empty")
                  : stop - start < std::uint64_t(m_points)
                      ? QStringLiteral("the range is too narrow for %1 points").arg(m_points)
                      : QStringLiteral("this analyser sweeps %1 points at a time: "
                                       "choose 100·k+1 points")
                            .arg(perCommand));
        m_cycleMessage = m_cycleError;
        return false;
    }

    std::vector<double> hz;
    TVNADataFld s11, s21;
    hz.reserve(size_t(m_points));
    s11.reserve(size_t(m_points));
    s21.reserve(size_t(m_points));
    const int total = int(plan.size());
    bool ok = true;
    for (int k = 0; k < total && ok; ++k) {
        if (m_cancel) {
            failCycle(QStringLiteral("cancelled"));
            ok = false;
            break;
        }
        const int expectMs = ExpectedSweepMs(plan[size_t(k)].points);
        // Rounded to the nearest second: 2600 ms reads as about 3 s, and less than 1000 ms is not
        // mentioned.
        const QString about = expectMs >= 1000 ? QStringLiteral(", about %1 s").arg((expectMs + 500) / 1000)
                                               : QString();
        if (total > 1) {
            emit segmentProgress(k, total);
            emit progressChanged(QStringLiteral("segment %1/%2%3").arg(k + 1).arg(total).arg(about));
        } else if (!about.isEmpty()) {
            emit progressChanged(QStringLiteral("sweeping %1 points%2").arg(plan[0].points).arg(about));
        }
        ok = fetchSegment(plan[size_t(k)], k, hz, s11, s21);
    }
    if (total > 1)
        emit segmentProgress(0, 0);

    // the analyser's own screen goes on sweeping the user's range at its own points
    if (!m_failed)
        restoreAfterScan(start, stop, userPoints);
    // The range fields go back after a cancel too, since a segment's check may have left its own
    // limits in them.
    m_rangeHz[0] = userRange[0];
    m_rangeHz[1] = userRange[1];
    if (m_failed)
        failCycle(m_failText.isEmpty() ? QStringLiteral("the port is not open") : m_failText);
    // Even when the segments went well, the joined count must equal m_points, or the cycle fails
    // as a whole.
    if (!ok || !m_cycleError.isEmpty() || int(hz.size()) != m_points) {
        failCycle(QStringLiteral("the sweep came back with %1 of %2 points").arg(hz.size()).arg(m_points));
        m_cycleMessage = m_cycleError;
        return false;
    }
    Sweep.S11Data = std::move(s11);
    Sweep.S21Data = std::move(s21);
    Sweep.FreqHz = std::move(hz);
    // A float keeps 24 significant bits, so above 16777216 Hz these two may be rounded; StartHz
    // and StopHz hold whole hertz.
    Sweep.StartFreq = float(userRange[0]);
    Sweep.StopFreq = float(userRange[1]);
    Sweep.StartHz = start;
    Sweep.StopHz = stop;
    Sweep.HasS21 = true;
    return true;
}
