/*
 * Turns a device's screen capture into an 8-bit RGB image and works out beforehand what to expect
 * on the wire. Raw captures are bare RGB565 pixels, so their size has to come from the firmware's
 * info lines or model name, and the byte count must match it exactly. Run-length captures carry
 * their own size and palette; CaptureRleLength walks the row lengths to find where the block ends,
 * and DecodeCaptureRle relies on that walk before it reads any row. Both decoders end in the same
 * pixel expansion and write the caller's image only once their input has passed its checks.
 */
#include "protocol/capture.h"

#include "data/numfmt.h"

#include <charconv>

namespace {

// Needs at + 1 inside the block; callers check the length first. Each char goes through uint8_t
// because a signed char of 0x80 or more would otherwise spread its sign over the high byte.
std::uint16_t le16(std::string_view b, std::size_t at)
{
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// The firmware keeps a pixel as its display sends it, red's bits in the first byte
// (DiSlord nanovna.h:1168, edy555 nanovna.h:304): the wire carries RGB565 high byte first.
std::uint16_t be16(std::string_view b, std::size_t at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

void putPixel(std::uint16_t pixel, std::uint8_t* at)
{
    ExpandRGB565(pixel, at[0], at[1], at[2]);
}

constexpr std::size_t kRleHeader = 8;   // "BM", width, height, bits, compression
// Bounds the image allocation, since a 16-bit header field could claim up to 65535 a side; at 2048
// x 2048 the RGB buffer is 12 MiB.
constexpr int kMaxSide = 2048;
constexpr std::size_t kMaxPalette = 256;   // 8-bit indexes

bool readSize(std::string_view in, TScreenSize& size)
{
    const std::size_t x = in.find('x');
    if (x == std::string_view::npos)
        return false;
    const std::string_view w = in.substr(0, x), h = in.substr(x + 1);
    int width = 0, height = 0;
    const auto rw = std::from_chars(w.data(), w.data() + w.size(), width);
    const auto rh = std::from_chars(h.data(), h.data() + h.size(), height);
    // The width must be digits right up to the 'x', and size is written only on success, so a
    // failed parse leaves the caller's value alone.
    if (rw.ec != std::errc() || rw.ptr != w.data() + w.size() || rh.ec != std::errc() || width <= 0 || height <= 0
        || width > kMaxSide || height > kMaxSide)
        return false;
    size = {width, height};
    return true;
}

}   // namespace

bool OffersCapture(const TFirmwareInfo& firmware)
{
    return firmware.has("capture");
}

TScreenSize ScreenSizeOf(const TFirmwareInfo& firmware)
{
    // DiSlord/hugen print the screen in info's version line: "[p:401, IF:12k, ADC:384k, Lcd:480x320]"
    for (const std::string& line : firmware.infoLines) {
        const std::size_t at = line.find("Lcd:");
        if (at == std::string::npos)
            continue;
        // Takes only digits and 'x' after the four characters of "Lcd:", so the closing bracket
        // stays out: "Lcd:480x320]" yields "480x320". If that does not parse, the search goes on
        // with the next line.
        std::size_t end = at + 4;
        while (end < line.size() && ((line[end] >= '0' && line[end] <= '9') || line[end] == 'x'))
            ++end;
        if (TScreenSize size; readSize(std::string_view(line).substr(at + 4, end - at - 4), size))
            return size;
    }
    // the 4" boards (nanovna.h:548-549 LCD_480x320); edy555's is always 320x240 (main.c:737)
    if (firmware.model.find("H 4") != std::string::npos || firmware.model.find("H4") != std::string::npos)
        return {480, 320};
    return {};
}

int CaptureDeadlineMs(std::size_t bytes, int baud)
{
    // Ten bits a byte on a serial line: eight data bits plus start and stop. 307200 bytes at
    // 115200 baud give 26666 ms, plus the fixed second of slack. The 64-bit product keeps large
    // captures from overflowing.
    const std::uint64_t bits = std::uint64_t(bytes) * 10;
    return int(bits * 1000 / std::uint64_t(baud > 0 ? baud : 115200)) + 1000;
}

void ExpandRGB565(std::uint16_t pixel, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    const unsigned r5 = pixel >> 11, g6 = (pixel >> 5) & 0x3f, b5 = pixel & 0x1f;
    // The top bits are repeated in the freed low bits so that the full range is reached: 31
    // becomes 248 | 7 = 255, where a plain shift would stop at 248, and 0 stays 0.
    r = std::uint8_t((r5 << 3) | (r5 >> 2));
    g = std::uint8_t((g6 << 2) | (g6 >> 4));
    b = std::uint8_t((b5 << 3) | (b5 >> 2));
}

bool DecodeCapture(std::string_view block, TScreenSize size, TScreenImage& out)
{
    if (size.width <= 0 || size.height <= 0 || block.size() != CaptureBytes(size))
        return false;
    out.size = size;
    out.rgb.assign(size.pixels() * 3, 0);
    for (std::size_t i = 0; i < size.pixels(); ++i)
        putPixel(be16(block, 2 * i), &out.rgb[3 * i]);
    return true;
}

// Returns 0 while more bytes are needed, kCaptureRleInvalid when the header cannot be right, and
// otherwise the block's full length, so it can be called again as data arrives. Bytes after the
// last row are not counted.
std::size_t CaptureRleLength(std::string_view block)
{
    // DiSlord main.c:772-802: the header, the palette, then each row behind its packed length
    if (block.size() < kRleHeader + 2)
        return 0;
    const int width = le16(block, 2), height = le16(block, 4);
    if (block[0] != 'B' || block[1] != 'M' || block[6] != 8 || block[7] != 1 || width <= 0 || height <= 0
        || width > kMaxSide || height > kMaxSide)
        return kCaptureRleInvalid;
    const std::size_t palette = le16(block, kRleHeader);
    if (palette % 2 != 0 || palette / 2 > kMaxPalette || palette == 0)
        return kCaptureRleInvalid;
    // Rows start after the header, the 2-byte palette length and the palette itself: with two
    // colours (4 bytes) that is 8 + 2 + 4 = 14.
    std::size_t at = kRleHeader + 2 + palette;
    for (int y = 0; y < height; ++y) {
        if (block.size() < at + 2)
            return 0;
        at += 2 + le16(block, at);
    }
    // The loop proves only that the last row's length field is present; its data may still be on
    // the way.
    return block.size() < at ? 0 : at;
}

// Returns an empty string on success and otherwise the reason. The image is built in a local and
// moved to out at the very end, so a failure in any row leaves out unchanged.
std::string DecodeCaptureRle(std::string_view block, TScreenImage& out)
{
    const std::size_t length = CaptureRleLength(block);
    if (length == kCaptureRleInvalid)
        return "not a capture rle header";
    if (length == 0 || length != block.size())
        return length == 0 ? "the capture ends early" : "bytes follow the capture's last row";
    const TScreenSize size{le16(block, 2), le16(block, 4)};
    const std::size_t colours = le16(block, kRleHeader) / 2;
    std::vector<std::uint16_t> palette(colours);
    for (std::size_t i = 0; i < colours; ++i)
        palette[i] = be16(block, kRleHeader + 2 + 2 * i);
    TScreenImage image;
    image.size = size;
    image.rgb.assign(size.pixels() * 3, 0);
    std::size_t at = kRleHeader + 2 + 2 * colours;
    for (int y = 0; y < size.height; ++y) {
        const std::size_t end = at + 2 + le16(block, at);
        at += 2;
        int x = 0;
        // PackBits as the firmware packs it (common.c:189-204): n >= 0 copies n + 1
        // bytes, n < 0 repeats the next byte 1 - n times
        auto put = [&](std::uint8_t index) {
            // Checked before the write, so neither a stray index nor an overlong run can reach
            // past the palette or into the next row.
            if (index >= colours || x >= size.width)
                return false;
            putPixel(palette[index], &image.rgb[3 * (std::size_t(y) * std::size_t(size.width) + std::size_t(x++))]);
            return true;
        };
        while (at < end) {
            // the header byte is signed: 0x80..0xff are -128..-1
            const unsigned header = std::uint8_t(block[at++]);
            const int n = header < 128 ? int(header) : int(header) - 256;
            // PackBits' no-op: it has no data byte and yields no pixels.
            if (n == -128)
                continue;
            const int count = n >= 0 ? n + 1 : 1 - n;
            // Bytes consumed differ from pixels produced in a repeat: header 0xFE is -2, which
            // takes one byte and paints it 3 times, while header 2 takes 3 bytes for 3 pixels.
            const std::size_t take = n >= 0 ? std::size_t(count) : 1;
            if (at + take > end)
                return "row " + IntText(y) + " is cut short";
            for (int k = 0; k < count; ++k)
                if (!put(std::uint8_t(block[at + (n >= 0 ? std::size_t(k) : 0)])))
                    return "row " + IntText(y) + " has a colour outside its palette or too many pixels";
            at += take;
        }
        // Rows must be filled exactly. By now at equals end, the start of the next row's length
        // field.
        if (x != size.width)
            return "row " + IntText(y) + " has " + IntText(x) + " pixels, not " + IntText(size.width);
    }
    out = std::move(image);
    return {};
}
