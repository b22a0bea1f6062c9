// Bytes from the analyser through the line splitter and the packet handler,
// under every command kind and both decimal separators.
#include "protocol/commands.h"
#include "protocol/linesplitter.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const TVNACmds commands = InitCommands();
    TCommandState state;
    state.CmdKind = static_cast<std::uint8_t>(data[0] % 9);
    const char sep = (data[1] & 1) ? ',' : '.';
    const std::size_t chunk = 1 + (data[1] >> 1);   // how the bytes arrive in reads
    TSweepRecord record;
    LineSplitter splitter;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto onPacket = [&](std::string_view packet) {
        HandlePacket(commands, state, record, packet, sep);
        if (state.RxCount < 0 || state.RxCount > SweepPoints || splitter.pending().size() >= LineSplitter::kMaxPending)
            std::abort();
    };
    while (!rest.empty()) {
        const std::string_view part = rest.substr(0, chunk);
        rest.remove_prefix(part.size());
        splitter.feed(part, onPacket);
    }
    if ((state.CmdKind == kCmdData0 || state.CmdKind == kCmdData1) && state.RxDone != (state.RxCount == SweepPoints))
        std::abort();
    return 0;
}
