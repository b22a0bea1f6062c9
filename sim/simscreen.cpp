#include "sim/simscreen.h"

#include "sim/simanalyser.h"

#include <algorithm>

namespace {

constexpr std::size_t kAllValues = 65536;

void putLe16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void putBe16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xff));
}

// PackBits as the firmware packs a row (common.c:189-204): a run of three or
// more as -(n - 1) and the byte, anything else as n - 1 and n literal bytes, at most 128 a block.
std::string packBits(const std::vector<std::uint8_t>& row)
{
    std::string out;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            out.push_back(char(1 - int(run)));
            out.push_back(char(row[i]));
            i += run;
            continue;
        }
        const std::size_t from = i;
        while (i < row.size() && i - from < 128) {
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
        }
        out.push_back(char(i - from - 1));
        out.append(row.begin() + long(from), row.begin() + long(i));
    }
    return out;
}

}   // namespace

const std::array<std::uint16_t, 32>& SimScreenPalette()
{
    // the firmware's own first colours (nanovna.h:1214-1242 LCD_DEFAULT_PALETTE: black, white, grey,
    // the traces), then colours that set each bit of a pixel on its own
    static const std::array<std::uint16_t, 32> palette = [] {
        std::array<std::uint16_t, 32> p{0x0000, 0xffff, 0x8410, 0xe73c, 0xffe0, 0x07ff, 0x07e0,
                                        0xf81f, 0xf800, 0x001f, 0x1f00, 0xc618, 0x6186, 0x0018};
        for (std::size_t i = 14, bit = 0; bit < 16; ++i, ++bit)
            p[i] = std::uint16_t((1u << bit) ^ (bit % 2 == 0 ? 0x0000u : 0xffffu));
        p[30] = 0x5555;
        p[31] = 0xaaaa;
        return p;
    }();
    return palette;
}

std::vector<std::uint16_t> SimScreenPixels(int width, int height)
{
    const std::size_t w = std::size_t(std::max(width, 0)), h = std::size_t(std::max(height, 0));
    std::vector<std::uint16_t> pixels(w * h);
    const auto& palette = SimScreenPalette();
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const std::size_t x = k % w, y = k / w;
        // runs of 1 to 9 pixels, and now and then a row of one colour (runs past 128)
        const std::size_t colour = y % 5 == 0 ? y / 5 : x / (1 + y % 9) + y;
        pixels[k] = k < kAllValues ? std::uint16_t(k) : palette[colour % palette.size()];
    }
    return pixels;
}

std::string SimCaptureBlock(int width, int height, bool rle)
{
    const std::vector<std::uint16_t> pixels = SimScreenPixels(width, height);
    std::string out;
    if (!rle) {
        out.reserve(pixels.size() * 2);
        for (const std::uint16_t p : pixels)
            putBe16(out, p);
        return out;
    }
    const auto& palette = SimScreenPalette();
    out = "BM";
    putLe16(out, std::uint16_t(width));
    putLe16(out, std::uint16_t(height));
    out.push_back(8);
    out.push_back(1);
    putLe16(out, std::uint16_t(palette.size() * 2));
    for (const std::uint16_t c : palette)
        putBe16(out, c);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint16_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            const auto at = std::find(palette.begin(), palette.end(), p);
            row[std::size_t(x)] = at == palette.end() ? 0 : std::uint8_t(at - palette.begin());
        }
        const std::string packed = packBits(row);
        putLe16(out, std::uint16_t(packed.size()));
        out += packed;
    }
    return out;
}

void SimAnalyser::capture(const std::vector<std::string>& w, Answer& a)
{
    // any argument asks DiSlord's and hugen's for rle (main.c:809); edy555's reads none
    const bool big = maxPoints() > kPoints;
    a.lines.push_back(SimCaptureBlock(big ? 480 : 320, big ? 320 : 240, dislord() && w.size() > 1));
    a.rawFrom = 0;
}
