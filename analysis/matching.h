#pragma once
// L-networks of two lossless elements that bring a load to a real target
// resistance at one frequency, and what a chosen one does to a whole sweep
// when its component values stay fixed.
#include <span>
#include <string>
#include <vector>

#include "analysis/sample.h"

// Which element sits at the load; the other faces the source.
enum class MatchLayout { ShuntAtLoad, SeriesAtLoad };

// One element in series with the line or across it. Not needed (part.kind
// None): a series one is a short (reactance 0), a shunt one an open (infinite).
struct MatchElement {
    bool shunt = false;
    double reactance = 0.0;   // ohms at the design frequency
    Element part;

    bool needed() const { return part.kind != ElementKind::None; }
    // Its impedance at hz from the component value, as built.
    Complex impedanceAt(double hz) const;
};

struct LNetwork {
    MatchLayout layout = MatchLayout::ShuntAtLoad;
    MatchElement atLoad;
    MatchElement atSource;
};

enum class MatchNeed {
    Networks,         // the list holds every network that matches
    AlreadyMatched,   // the load is the target: nothing to add
    NoResistance,     // no resistance (below 1e-4 of the target): no lossless network matches it
    BadInput,         // a load, frequency or target that is not a finite positive value
};

struct MatchSolutions {
    MatchNeed need = MatchNeed::BadInput;
    std::vector<LNetwork> networks;
};

inline constexpr double kMatchOhms = kReferenceOhms;

// Shunt at the load first (both solutions where they exist), then series at
// the load; a single-element network that both layouts reach is listed once.
MatchSolutions lNetworks(Complex z, double hz, double targetOhms = kMatchOhms);

// What the source sees: the network at hz with the load z behind it.
Complex matchedImpedance(const LNetwork& n, Complex z, double hz);

// The sweep's reflections (against 50 ohms) through the network at every
// point, against 50 ohms again so the trace stands on the chart's own grid.
// out has the size of s11; a load the network turns into an open or short
// gives 1 or -1.
void matchedTrace(const LNetwork& n, std::span<const TVNASample> s11, std::span<const double> hz,
                  std::span<TVNASample> out);

// A component value with three significant digits in engineering notation:
// "12.3 nH", "4.70 pF", "1.02 µH"; "none" for an element not needed.
std::string componentText(const Element& e, char decimalSep = '.');
// In words: "shunt C 120 pF at the load, then series L 310 nH"; one not needed
// is said as such ("series L 56.8 nH alone, no shunt element").
std::string describeNetwork(const LNetwork& n, char decimalSep = '.');
// Why a load has no list: "already matched", "no resistance to match", ….
std::string matchNeedText(MatchNeed need);
// A load as the window and velquor-cli say it: "25.00 - j30.00 Ω".
std::string loadText(Complex z, char decimalSep = '.');
// A row of a list: "2. shunt L 415 nH at the load, then series C 485 pF" for position 1.
std::string networkRow(size_t position, const LNetwork& n, char decimalSep = '.');
// The load and every network at hz, one a line, for velquor-cli:
// "match at 14.000000 MHz: 25.00 - j30.00 Ω to 50 Ω", then the rows, or why there are none.
std::string formatMatching(Complex z, double hz, double targetOhms = kMatchOhms);
