#pragma once
// The analyser's command table, the state of the outstanding command and the
// meaning of each reply line. Plain C++: a test feeds it lines one by one.
#include "data/sweep.h"
#include "data/textutil.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TVNACmd {
    std::string CmdText;
    std::int32_t ValuesPerLine = 0;
};

using TVNACmds = std::array<TVNACmd, 9>;

// Indexes into the command table.
enum TCmdKind : std::uint8_t {
    kCmdNone = 0,
    kCmdHelp = 1,
    kCmdData0 = 2,
    kCmdData1 = 3,
    kCmdFrequencies = 4,
    kCmdSweepSet = 5,
    kCmdSweepQuery = 6,
    kCmdInfo = 7,
    kCmdSave = 8,
    // Beyond the table: the device reads these replies itself.
    kCmdText = 16,       // lines up to the prompt (version, info, help, cal)
    kCmdScan = 17,       // n lines of "f re im re im"
    kCmdScanBin = 18,    // a binary block after the echo
    kCmdSegData0 = 19,   // n sample lines of S11
    kCmdSegData1 = 20,   // n sample lines of S21
    kCmdCapture = 21,    // the screen: a binary block after the echo
};

// State of the command under way; reset only by the operations that send.
struct TCommandState {
    std::uint8_t CmdKind = kCmdNone;
    std::int32_t RxCount = 0;
    bool RxDone = false;
    float RxStart = 0.0f;
    float RxStop = 0.0f;
    // The same range as the analyser printed it, exact, when both numbers were
    // whole hertz (RxExact); a single cannot hold 433920001.
    std::uint64_t RxStartHz = 0;
    std::uint64_t RxStopHz = 0;
    bool RxExact = false;
    std::int32_t RxPoints = 0;   // the third number of the range reply, 0 where none
};

// The fixed command table; the sweep record's defaults come with TSweepRecord.
TVNACmds InitCommands();

// One reply line of the command cmdText: false for the echo (a line holding the
// command text anywhere) and for a line whose expected numbers do not convert.
// `second` is left alone unless two values are expected.
bool ParseReplyLine(std::string_view cmdText, std::string_view line, int valuesExpected, char decimalSep, float& first,
                    float& second);

// What the analyser's shell prints when it is ready for the next line.
inline constexpr std::string_view kShellPrompt = "ch> ";

// What a received line says once a prompt "ch> " before it (and the LF of the
// line end before that) is taken off: the text an echo is compared with.
std::string_view EchoText(std::string_view packet);
// Whether that text is the analyser's echo of a line sent: the line itself,
// perhaps after stray bytes that came ahead of it on the same line.
bool IsEchoOf(std::string_view text, std::string_view sentLine);

// The packet event: interprets one received line by the current command kind.
void HandlePacket(const TVNACmds& commands, TCommandState& state, TSweepRecord& record, std::string_view packet,
                  char decimalSep);
