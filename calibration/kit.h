#pragma once
// Calibration kits: what each standard really reflects (or passes) at a
// frequency, from the model kit data sheets give, and the kit file's text.
#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

using CalComplex = std::complex<double>;

// The kit's numbers by key, in the units kit data sheets use; the order of
// kKitKeys. A kit with every value at its key's default is the ideal kit.
enum TKitKey : int {
    kOpenC0,
    kOpenC1,
    kOpenC2,
    kOpenC3,
    kShortL0,
    kShortL1,
    kShortL2,
    kShortL3,
    kOpenDelay,
    kShortDelay,
    kLoadDelay,
    kThruDelay,
    kOpenLoss,
    kShortLoss,
    kThruLoss,
    kOpenZ0,
    kShortZ0,
    kThruZ0,
    kLoadR,
    kLoadL,
    kKitKeyCount
};

struct TKitKeyInfo {
    const char* name;
    const char* unit;   // as the help and the README name it
    double defaultValue;
    double scale;   // the unit in SI: value * scale, scale a power of ten
};
extern const std::array<TKitKeyInfo, kKitKeyCount> kKitKeys;

struct TCalKit {
    std::array<double, kKitKeyCount> value{};
    TCalKit();
    bool IsIdeal() const;
    // In SI units (F, H, s, ohm/s, ohm).
    double Si(TKitKey key) const;
};

// -1 for a name that is no key.
int KitKeyIndex(std::string_view name);
// Why a finite value cannot stand for the key (a z0 at or below 0, a negative
// loss or load_r); empty when it can.
std::string KitValueFault(int key, double value);

// The standards' reflections against 50 ohms. Each is a termination at the end
// of an offset line: delay, loss and z0 as the Keysight-style kit definition
// gives them (see calibration/README.md).
CalComplex OpenActual(const TCalKit& kit, double hz);
CalComplex ShortActual(const TCalKit& kit, double hz);
CalComplex LoadActual(const TCalKit& kit, double hz);
// The thru's own S11 (= S22) and S21 (= S12).
struct TThruActual {
    CalComplex s11;
    CalComplex s21;
};
TThruActual ThruActual(const TCalKit& kit, double hz);

// A kit file: one "key value" per line in the kit's units, "#" to the line's end
// a comment, blank lines ignored, each key at most once. On a fault the kit is
// left as it was and errorText names the file, the line and the key.
bool ParseKitText(std::string_view text, const std::string& fileName, TCalKit& kit, std::string* errorText);
bool LoadKitFile(const std::string& fileName, TCalKit& kit, std::string* errorText);
// The kit named NAME in the settings file's text: its section [kit NAME] holds
// the same keys as "key=value" lines. Refused (kit unchanged) when there is no
// such section or a line in it is bad.
bool KitFromSettingsText(std::string_view iniText, const std::string& iniName, const std::string& name, TCalKit& kit,
                         std::string* errorText);
