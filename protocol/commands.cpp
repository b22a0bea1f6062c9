/*
 * Interprets the analyser's shell output one received line at a time. HandlePacket chooses the
 * meaning from state.CmdKind, takes the count of expected numbers for data lines from the command
 * table, and puts samples into the sweep record at index RxCount. Progress lives in TCommandState
 * between calls and nothing here resets it, so the sender has to clear it before a new command.
 * EchoText and IsEchoOf keep no state; they prepare and compare a line with what was sent.
 */
#include "protocol/commands.h"

#include "data/numfmt.h"

#include <charconv>

TVNACmds InitCommands()
{
    // The order is fixed by TCmdKind, whose values index this array. Both "sweep" entries share
    // their text and differ in the numbers expected: none when setting, two when querying.
    return TVNACmds{{
        {"", 0},
        {"help", 0},
        {"data 0", 2},
        {"data 1", 2},
        {"frequencies", 1},
        {"sweep", 0},
        {"sweep", 2},
        {"info", 2},
        {"save", 0},
    }};
}

namespace {

TSTringdynarray replyFields(std::string_view line, char decimalSep)
{
    const std::string normal = NormalizeDecimal(line, decimalSep);
    return Explode(" ", TrimControls(normal), 0);
}

// Some firmware prints its unsigned 32-bit range with a sign: -1594967296 is
// 2700000000 Hz. A negative whole number is taken as that unsigned value.
float unsignedRangeValue(const std::string& field, float parsed)
{
    if (parsed >= 0.0f)
        return parsed;
    std::int64_t whole = 0;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    auto r = std::from_chars(first, last, whole);
    // The whole field must be one integer, so text with a fraction or exponent keeps its parsed
    // value, as does anything below the signed 32-bit range.
    if (r.ec != std::errc() || r.ptr != last || whole >= 0 || whole < -2147483648LL)
        return parsed;
    return static_cast<float>(static_cast<double>(whole + 4294967296LL));
}

// A whole number of hertz as the analyser prints it, its signed 32-bit form included.
bool exactHertz(const std::string& field, std::uint64_t& hz)
{
    std::int64_t whole = 0;
    const char* last = field.data() + field.size();
    const auto r = std::from_chars(field.data(), last, whole);
    // There is no upper limit here: a positive value beyond 32 bits passes unchanged.
    if (r.ec != std::errc() || r.ptr != last || whole < -2147483648LL)
        return false;
    hz = static_cast<std::uint64_t>(whole < 0 ? whole + 4294967296LL : whole);
    return true;
}

}   // namespace

std::string_view EchoText(std::string_view packet)
{
    // Line ends have to go first, because the prompt is matched at the very front. Repeated
    // prompts go too: "ch> ch> info" becomes "info".
    while (!packet.empty() && (packet.front() == '\n' || packet.front() == '\r'))
        packet.remove_prefix(1);
    while (packet.starts_with(kShellPrompt))
        packet.remove_prefix(kShellPrompt.size());
    return packet;
}

bool IsEchoOf(std::string_view text, std::string_view sentLine)
{
    // Any text ends with an empty string, so an empty sent line needs its own test or it would
    // match everything.
    return sentLine.empty() ? text.empty() : text.ends_with(sentLine);
}

bool ParseReplyLine(std::string_view cmdText, std::string_view line, int valuesExpected, char decimalSep, float& first,
                    float& second)
{
    if (line.find(cmdText) != std::string_view::npos)
        return false;
    const TSTringdynarray fields = replyFields(line, decimalSep);
    bool ok = true;
    if (valuesExpected == 1 || valuesExpected == 2) {
        first = 0.0f;
        ok = !fields.empty() && ParseDecimal(fields[0], decimalSep, first);
    } else {
        first = 0.0f;
    }
    // ParseDecimal comes before ok in the chain, so second is still converted when first failed;
    // the result is false all the same.
    if (valuesExpected == 2)
        ok = fields.size() >= 2 && ParseDecimal(fields[1], decimalSep, second) && ok;
    return ok;
}

void HandlePacket(const TVNACmds& commands, TCommandState& state, TSweepRecord& record, std::string_view packet,
                  char decimalSep)
{
    float first = 0.0f, second = 0.0f;
    switch (state.CmdKind) {
    case kCmdData0:
    case kCmdData1: {
        const TVNACmd& cmd = commands[state.CmdKind];
        // The echo and unreadable lines return before RxCount moves, so they take no index in the
        // trace.
        if (!ParseReplyLine(cmd.CmdText, packet, cmd.ValuesPerLine, decimalSep, first, second))
            return;
        if (state.RxCount >= SweepPoints)
            return;
        TVNADataFld& trace = state.CmdKind == kCmdData0 ? record.S11Data : record.S21Data;
        trace[static_cast<size_t>(state.RxCount)] = TVNASample{first, second};
        ++state.RxCount;
        state.RxDone = state.RxCount >= SweepPoints;
        return;
    }
    case kCmdSweepQuery: {
        if (!ParseReplyLine("sweep", packet, 2, decimalSep, first, second))
            return;
        // ParseReplyLine succeeded, so fields 0 and 1 exist. The text is split again because the
        // floats have already lost the exact hertz.
        const TSTringdynarray fields = replyFields(packet, decimalSep);
        if (first < 0.0f || second < 0.0f) {
            first = unsignedRangeValue(fields[0], first);
            second = unsignedRangeValue(fields[1], second);
        }
        // The && stops at a start that is not whole and leaves RxStopHz at its old value, so both
        // numbers count only while RxExact is true.
        state.RxExact = exactHertz(fields[0], state.RxStartHz) && exactHertz(fields[1], state.RxStopHz);
        std::uint64_t points = 0;
        // A negative count also ends as 0: -1 turns into 4294967295, which is over the limit.
        state.RxPoints = fields.size() >= 3 && exactHertz(fields[2], points) && points <= 1000000
                             ? static_cast<std::int32_t>(points)
                             : 0;
        state.RxStart = first;
        state.RxStop = second;
        state.RxDone = true;
        return;
    }
    case kCmdSave: state.RxDone = true; return;
    default: return;
    }
}
