#pragma once
// A cable for the simulated analyser to measure: lines in a chain from port 1,
// then what ends it, written as `line:LEN_M[:vf=F][:z0=OHM][:loss=DB]` sections
// joined by `+` and one of `open`, `short`, `load` or `r=OHM` last, so a
// distance or an impedance along it has a known answer.
#include <complex>
#include <string>
#include <string_view>
#include <vector>

struct SimCableLine {
    double metres = 0.0;
    double vf = 0.66;      // velocity factor
    double z0 = 50.0;      // ohms, real: the loss goes into the attenuation only
    double lossDb = 0.0;   // dB per metre one way at 1 GHz, growing with sqrt(f) (skin effect)
};

struct SimCable {
    // `load` puts the far end on port 2 (50 ohms), so port 2 sees what passes
    // through; `open`, `short` and `r=OHM` end the chain before port 2, which then
    // sees nothing. r=50 is a terminator, not port 2.
    enum class End { Open, Short, Port2, Resistor };

    std::vector<SimCableLine> lines;
    End end = End::Open;
    double endOhms = 0.0;   // End::Resistor
    std::string spec;       // as it was given

    // S11 and S21 at hz against 50 ohms, from the chain's ABCD matrix
    // (each line's cosh/sinh, scaled by its own e^-gamma*l so long, lossy
    // chains neither overflow nor lose digits).
    void Response(double hz, std::complex<double>& s11, std::complex<double>& s21) const;
};

// Reads a SPEC into out: empty on success, else why not, naming the section at
// fault; out is untouched then.
std::string ParseSimCable(std::string_view spec, SimCable& out);

// The grammar in one line, for usage and error texts.
extern const char* const kSimCableGrammar;
