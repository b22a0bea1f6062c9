#pragma once
// The view menu's two colour sets, as plain 0xRRGGBB: panes and chart take
// them in their own colour types (ApplyPaneColors, ApplySmithColors).
#include <cstdint>

struct TColorSet {
    std::uint32_t PlotBack, Magnitude, Phase, Axis;
    std::uint32_t SmithCurve, SmithBack, SmithText, SmithGrid, SmithCursor;
};

inline constexpr TColorSet kColorSets[2] = {
    {0xFFFFFF, 0x0000FF, 0xFF0000, 0x000000, 0x008000, 0xFFFFFF, 0x000000, 0x000000, 0xFF0000},
    {0x000000, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x00FF00, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFF0000},
};

// Sets 1 and 2; nullptr for any other number.
inline const TColorSet* ColorSetFor(int number)
{
    return number == 1 || number == 2 ? &kColorSets[number - 1] : nullptr;
}
