#pragma once
// The simulated analyser's screen, as `capture` reads it back: a known image in
// which every RGB565 value occurs and every bit of a pixel matters, then rows of
// palette colours in runs of every length, for `capture rle`.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The palette `capture rle` indexes: 32 colours (DiSlord nanovna.h:822 MAX_PALETTE), all different.
const std::array<std::uint16_t, 32>& SimScreenPalette();
// The screen's pixels in RGB565, rows top down: pixel k is k for k < 65536 (the
// whole range, once), after that palette colours.
std::vector<std::uint16_t> SimScreenPixels(int width, int height);
// What `capture` sends after its echo line: each pixel high byte first (DiSlord main.c:804-822,
// edy555 main.c:727-746). With rle, the firmware's capture_rle8 (DiSlord main.c:772-802): a pixel
// not in the palette is sent as index 0.
std::string SimCaptureBlock(int width, int height, bool rle);
