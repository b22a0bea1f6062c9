#pragma once
// The analyser's screen as `capture` sends it: the board's screen size, the
// reply's length and deadline, and its pixels decoded to 8-bit RGB. Plain C++:
// tests feed it a buffer.
#include "protocol/firmware.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TScreenSize {
    int width = 320;
    int height = 240;
    std::size_t pixels() const { return std::size_t(width) * std::size_t(height); }
};

// Whether the analyser answers `capture`: its help lists it.
bool OffersCapture(const TFirmwareInfo& firmware);
// The screen of this board: info's `Lcd:WxH` where the firmware says it, else
// 480x320 on the 4" board (`NanoVNA-H 4`), else 320x240.
TScreenSize ScreenSizeOf(const TFirmwareInfo& firmware);
// What plain `capture` sends after its echo line: two bytes a pixel.
inline std::size_t CaptureBytes(TScreenSize size)
{
    return size.pixels() * 2;
}
// How long that many bytes may take: ten bits a byte at the serial speed (a
// UART link; USB is faster), with a second to spare.
int CaptureDeadlineMs(std::size_t bytes, int baud = 115200);

// An 8-bit RGB image, rows top down, three bytes a pixel.
struct TScreenImage {
    TScreenSize size;
    std::vector<std::uint8_t> rgb;
};

// RGB565 widened to 8 bits a channel by repeating the top bits, so that 0 stays
// 0 and full scale becomes 255.
void ExpandRGB565(std::uint16_t pixel, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
// Plain `capture`: RGB565, the high byte first, row by row. False unless the
// block has exactly the pixels of the size.
bool DecodeCapture(std::string_view block, TScreenSize size, TScreenImage& out);

// `capture rle` (DiSlord/hugen builds with __CAPTURE_RLE8__): a header of
// "BM", u16 width and height, u8 8 bits a pixel, u8 compression 1; u16 palette
// bytes and the palette (RGB565 as plain capture sends it); then per row u16
// bytes and the row's palette indexes packed as PackBits. Integers little-endian.
// How many bytes of block the reply takes: 0 while more are needed, npos when
// the block cannot be one.
inline constexpr std::size_t kCaptureRleInvalid = std::string_view::npos;
std::size_t CaptureRleLength(std::string_view block);
// Decodes a complete reply; empty, or what is wrong with it.
std::string DecodeCaptureRle(std::string_view block, TScreenImage& out);
