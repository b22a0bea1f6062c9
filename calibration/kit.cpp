/*
 * Computes what a calibration kit's standards reflect or pass at a frequency, and reads the kit's
 * numbers from text. The numbers stay in data-sheet units in one array indexed by TKitKey, and
 * Si() scales them on use with the table row of the same index. The standards' functions build an
 * offset line from them and look through it at the termination. Both text forms hand their pairs
 * to takeValue, which fills a fresh kit that replaces the caller's only after the whole text was
 * accepted.
 */
#include "calibration/kit.h"

#include "data/fileio.h"
#include "data/numfmt.h"
#include "data/textutil.h"

#include <cmath>
#include <numbers>

// The rows must stand in the order of TKitKey, because Si, KitValueFault and takeValue use the
// enumerator as the index. A row too few still compiles and leaves a null name at the end, so a
// new key needs its enumerator and its row at the same place. With these scales an open_c0 of 50
// becomes 50e-15 F.
const std::array<TKitKeyInfo, kKitKeyCount> kKitKeys = {{
    {"open_c0", "fF", 0.0, 1e-15},
    {"open_c1", "1e-27 F/Hz", 0.0, 1e-27},
    {"open_c2", "1e-36 F/Hz^2", 0.0, 1e-36},
    {"open_c3", "1e-45 F/Hz^3", 0.0, 1e-45},
    {"short_l0", "pH", 0.0, 1e-12},
    {"short_l1", "1e-24 H/Hz", 0.0, 1e-24},
    {"short_l2", "1e-33 H/Hz^2", 0.0, 1e-33},
    {"short_l3", "1e-42 H/Hz^3", 0.0, 1e-42},
    {"open_delay", "ps", 0.0, 1e-12},
    {"short_delay", "ps", 0.0, 1e-12},
    {"load_delay", "ps", 0.0, 1e-12},
    {"thru_delay", "ps", 0.0, 1e-12},
    {"open_loss", "GOhm/s", 0.0, 1e9},
    {"short_loss", "GOhm/s", 0.0, 1e9},
    {"thru_loss", "GOhm/s", 0.0, 1e9},
    {"open_z0", "Ohm", 50.0, 1.0},
    {"short_z0", "Ohm", 50.0, 1.0},
    {"thru_z0", "Ohm", 50.0, 1.0},
    {"load_r", "Ohm", 50.0, 1.0},
    {"load_l", "pH", 0.0, 1e-12},
}};

namespace {

constexpr double kReferenceOhms = 50.0;

// The offset line's characteristic impedance and its gamma times length.
struct Offset {
    CalComplex zc;
    CalComplex gammaL;
};

// Keysight's offset model: the loss (ohm/s at 1 GHz) grows as the root of
// frequency and adds as much phase as attenuation. At 0 Hz the line is taken
// lossless, where the model's impedance has no limit.
Offset offsetLine(double delay, double loss, double z0, double hz)
{
    const double w = 2.0 * std::numbers::pi * hz;
    if (hz <= 0.0 || loss == 0.0)
        return {CalComplex(z0, 0.0), CalComplex(0.0, w * delay)};
    const double root = std::sqrt(hz / 1e9);
    // Loss times delay is the line's series resistance, and dividing by 2 z0 makes it nepers one
    // way. For 2 GOhm/s, 100 ps and 50 ohms at 1 GHz, alphaL is 0.2 / 100 = 0.002 and lossZ about
    // 0.16 ohm; at 4 GHz root doubles alphaL and halves lossZ.
    const double alphaL = loss * delay / (2.0 * z0) * root;
    const double lossZ = loss / (2.0 * w) * root;
    return {CalComplex(z0 + lossZ, -lossZ), CalComplex(alphaL, w * delay + alphaL)};
}

// A termination's reflection against the line's own impedance, seen at the
// line's input against 50 ohms.
CalComplex throughOffset(const Offset& line, CalComplex endGamma)
{
    const CalComplex r = (line.zc - kReferenceOhms) / (line.zc + kReferenceOhms);
    // The wave crosses the line twice, hence the factor 2. A short behind 25 ps at 10 GHz sits a
    // quarter wave away, so on a lossless 50 ohm line its -1 turns into +1.
    const CalComplex g = endGamma * std::exp(-2.0 * line.gammaL);
    return (r + g) / (1.0 + r * g);
}

CalComplex gammaOf(CalComplex z, CalComplex z0)
{
    return (z - z0) / (z + z0);
}

}   // namespace

TCalKit::TCalKit()
{
    // value{} alone would leave the z0 keys and load_r at 0 where their default is 50.
    for (int k = 0; k < kKitKeyCount; ++k)
        value[static_cast<size_t>(k)] = kKitKeys[static_cast<size_t>(k)].defaultValue;
}

bool TCalKit::IsIdeal() const
{
    // An exact comparison in the kit's own units: a key that a file sets to its default still
    // counts as ideal.
    for (int k = 0; k < kKitKeyCount; ++k)
        if (value[static_cast<size_t>(k)] != kKitKeys[static_cast<size_t>(k)].defaultValue)
            return false;
    return true;
}

double TCalKit::Si(TKitKey key) const
{
    const auto k = static_cast<size_t>(key);
    return value[k] * kKitKeys[k].scale;
}

int KitKeyIndex(std::string_view name)
{
    // The match is exact, so upper and lower case differ.
    for (int k = 0; k < kKitKeyCount; ++k)
        if (name == kKitKeys[static_cast<size_t>(k)].name)
            return k;
    return -1;
}

std::string KitValueFault(int key, double value)
{
    const std::string name = kKitKeys[static_cast<size_t>(key)].name;
    // A z0 must be strictly positive because offsetLine divides by it. A loss of 0 is simply a
    // lossless line, and a load_r of 0 still gives a valid reflection.
    if ((key == kOpenZ0 || key == kShortZ0 || key == kThruZ0) && !(value > 0.0))
        return name + " must be above 0";
    if ((key == kOpenLoss || key == kShortLoss || key == kThruLoss || key == kLoadR) && value < 0.0)
        return name + " may not be negative";
    return {};
}

CalComplex OpenActual(const TCalKit& kit, double hz)
{
    // The capacitance is a cubic in frequency, evaluated from the innermost term out. With open_c0
    // = 50 and open_c1 = 100 it is 50 fF + 0.1 fF = 50.1 fF at 1 GHz.
    const double c = kit.Si(kOpenC0) + hz * (kit.Si(kOpenC1) + hz * (kit.Si(kOpenC2) + hz * kit.Si(kOpenC3)));
    const Offset line = offsetLine(kit.Si(kOpenDelay), kit.Si(kOpenLoss), kit.Si(kOpenZ0), hz);
    // 1/(jwC) against zc, written so that C = 0 or 0 Hz is a plain open
    const CalComplex jwcz = CalComplex(0.0, 2.0 * std::numbers::pi * hz * c) * line.zc;
    return throughOffset(line, (1.0 - jwcz) / (1.0 + jwcz));
}

CalComplex ShortActual(const TCalKit& kit, double hz)
{
    const double l = kit.Si(kShortL0) + hz * (kit.Si(kShortL1) + hz * (kit.Si(kShortL2) + hz * kit.Si(kShortL3)));
    const Offset line = offsetLine(kit.Si(kShortDelay), kit.Si(kShortLoss), kit.Si(kShortZ0), hz);
    // Zero inductance or 0 Hz is 0 ohms, which gammaOf turns into -1 without the rewriting the
    // open needs.
    return throughOffset(line, gammaOf(CalComplex(0.0, 2.0 * std::numbers::pi * hz * l), line.zc));
}

CalComplex LoadActual(const TCalKit& kit, double hz)
{
    // The kit has no loss or z0 key for the load, so its line is lossless at 50 ohms and merely
    // turns the phase of the termination's reflection.
    const Offset line = offsetLine(kit.Si(kLoadDelay), 0.0, kReferenceOhms, hz);
    const CalComplex z(kit.Si(kLoadR), 2.0 * std::numbers::pi * hz * kit.Si(kLoadL));
    return throughOffset(line, gammaOf(z, line.zc));
}

TThruActual ThruActual(const TCalKit& kit, double hz)
{
    const Offset line = offsetLine(kit.Si(kThruDelay), kit.Si(kThruLoss), kit.Si(kThruZ0), hz);
    const CalComplex r = (line.zc - kReferenceOhms) / (line.zc + kReferenceOhms);
    // One pass through the line, unlike the two-way factor in throughOffset. On a lossless 50 ohm
    // line r is 0, so s11 is 0 and s21 is p: 100 ps at 1 GHz turns it by -36 degrees.
    const CalComplex p = std::exp(-line.gammaL);
    const CalComplex d = 1.0 - r * r * p * p;
    return {r * (1.0 - p * p) / d, (1.0 - r * r) * p / d};
}

namespace {

bool takeValue(TCalKit& kit, std::string_view key, std::string_view number, const std::string& where,
               std::vector<bool>& seen, std::string* errorText)
{
    const int k = KitKeyIndex(key);
    auto fail = [&](const std::string& why) {
        if (errorText)
            *errorText = where + ": " + why;
        return false;
    };
    if (k < 0)
        return fail("unknown key " + std::string(key) + " (see velquor-cli calibrate --help for the keys)");
    if (seen[static_cast<size_t>(k)])
        return fail(std::string(key) + " given twice");
    double v = 0.0;
    // The finite test has to come before KitValueFault, whose comparisons would let an infinite z0
    // or a NaN loss through.
    if (!ParseDecimal(number, '.', v) || !std::isfinite(v))
        return fail(std::string(key) + ": \"" + std::string(number) + "\" is not a number");
    if (const std::string why = KitValueFault(k, v); !why.empty())
        return fail(why);
    // Marked after every check has passed; both callers share one seen list over their whole text.
    seen[static_cast<size_t>(k)] = true;
    kit.value[static_cast<size_t>(k)] = v;
    return true;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}   // namespace

bool ParseKitText(std::string_view text, const std::string& fileName, TCalKit& kit, std::string* errorText)
{
    // Keys the text doesn't mention keep their defaults, so an empty text is accepted and gives
    // the ideal kit.
    TCalKit read;
    std::vector<bool> seen(kKitKeyCount, false);
    int lineNumber = 0;
    size_t pos = 0;
    // With <= a text that ends in a newline yields one more, empty line, which is skipped. A last
    // line without a newline sets pos to size + 1 and ends the loop.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty())
            continue;
        const std::string where = fileName + " line " + IntText(lineNumber);
        const size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) {
            if (errorText)
                *errorText = where + ": \"" + std::string(line) + "\" is not \"key value\"";
            return false;
        }
        const std::string_view number = trimmed(line.substr(gap));
        // A second gap means a third word, so "open_c0 50 fF" is refused: units may stand only in
        // a comment.
        if (number.find_first_of(" \t") != std::string_view::npos) {
            if (errorText)
                *errorText = where + ": \"" + std::string(line) + "\" is not \"key value\"";
            return false;
        }
        if (!takeValue(read, line.substr(0, gap), number, where, seen, errorText))
            return false;
    }
    kit = read;
    return true;
}

bool LoadKitFile(const std::string& fileName, TCalKit& kit, std::string* errorText)
{
    std::string text;
    if (!ReadTextFile(fileName, text, errorText, 1u << 20))
        return false;
    return ParseKitText(text, fileName, kit, errorText);
}

bool KitFromSettingsText(std::string_view iniText, const std::string& iniName, const std::string& name, TCalKit& kit,
                         std::string* errorText)
{
    TCalKit read;
    std::vector<bool> seen(kKitKeyCount, false);
    const std::string header = "[kit " + name + "]";
    bool inside = false, found = false;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= iniText.size()) {
        const size_t end = std::min(iniText.find('\n', pos), iniText.size());
        const std::string_view line = trimmed(iniText.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        // Comments count only at the start of a line here. After a value, "#" or ";" stays part of
        // the value, unlike in a kit file.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // The header has to match exactly. If the section appears twice its parts are read as
            // one, and a key repeated across them is still refused because seen is shared.
            inside = line == header;
            found = found || inside;
            continue;
        }
        // Lines of other sections are passed over before any check, so their contents cannot
        // refuse this kit.
        if (!inside)
            continue;
        const size_t eq = line.find('=');
        const std::string where = iniName + " line " + IntText(lineNumber) + " (" + header + ")";
        if (eq == std::string_view::npos) {
            if (errorText)
                *errorText = where + ": \"" + std::string(line) + "\" is not \"key=value\"";
            return false;
        }
        if (!takeValue(read, trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)), where, seen, errorText))
            return false;
    }
    // Tells a missing section from an empty one, which is accepted as the ideal kit.
    if (!found) {
        if (errorText)
            *errorText = iniName + " has no kit " + name + " (a section " + header + ")";
        return false;
    }
    kit = read;
    return true;
}
