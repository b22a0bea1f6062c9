/*
 * Parses --gate and applies it to a sweep's S11. TakeGateOption checks what the text alone can
 * show while the arguments are read. ApplyGate runs later, once a sweep and its velocity factor
 * are known, and checks the metres against what the sweep's step resolves before turning them into
 * round-trip times. The overload for a kept sweep widens S11 to double, calls the other one and
 * stores the result on kOk alone, so a refused gate leaves the sweep as it was.
 */
#include "tools/cli_gate.h"

#include "analysis/numtext.h"
#include "analysis/timegate.h"

namespace cli {

const char* const kGateHelp =
    "--gate A:B[:WINDOW] keeps of S11 only the reflections between A and B metres along the line\n"
    "(at --vf), A below B, both within the alias-free range (A may be below 0 to take in the port),\n"
    "as scikit-rf's time_gate does it; WINDOW rect, hann, hamming, kaiser or kaiser:BETA, kaiser:6\n"
    "unless named. The band's edges, within a few times c x F / (2 x (B - A)) Hz of them, come\n"
    "out less exact than its middle.\n";

OptionTaken TakeGateOption(int argc, char** argv, int& i, std::string_view command, GateOption& out)
{
    if (std::string_view(argv[i]) != "--gate")
        return OptionTaken::No;
    const std::string head = std::string(command) + ": --gate";
    if (i + 1 >= argc) {
        Error(head + " needs a value, A:B in metres");
        return OptionTaken::Bad;
    }
    const std::string_view v = argv[++i];
    // Splitting stops at the second colon: in "7:13:kaiser:6" first is 1 and second is 4, so
    // parseWindow gets "kaiser:6" with its own colon. In "7:13" second is npos, and the overlong
    // count below is cut by substr to the rest of the text.
    const size_t first = v.find(':');
    const size_t second = first == std::string_view::npos ? first : v.find(':', first + 1);
    GateOption g;
    g.given = true;
    const bool numbers = first != std::string_view::npos && ParseNumberArg(v.substr(0, first), g.from)
                         && ParseNumberArg(v.substr(first + 1, second - first - 1), g.to);
    const bool window = second == std::string_view::npos || parseWindow(v.substr(second + 1), g.window);
    // Written as a negation so that a NaN on either side is refused along with A equal to B.
    if (!numbers || !window || !(g.from < g.to)) {
        Error(head + " " + std::string(v) + " is not a gate: A:B in metres, A below B, then :WINDOW if another"
              + " than kaiser:6 (rect, hann, hamming, kaiser or kaiser:BETA)");
        return OptionTaken::Bad;
    }
    out = g;
    return OptionTaken::Yes;
}

int ApplyGate(const GateOption& g, double vf, std::string_view command, const std::string& file,
              std::span<const double> hz, std::vector<Complex>& s)
{
    const std::string head = std::string(command) + ": " + file + ": ";
    // Has to come first: the step below reads both ends of hz and divides by its size less one.
    if (const std::string grid = sweepGridError(s, hz); !grid.empty()) {
        Error(head + grid);
        return kFileFailure;
    }
    const double step = (hz.back() - hz.front()) / static_cast<double>(hz.size() - 1);
    // A step of 1 MHz makes the time response repeat every 1000 ns, so reflections are told apart
    // up to 500 ns either way, which this turns into metres.
    const double reach = distanceMetres(0.5 / step, vf);
    if (g.from < -reach || g.to > reach) {
        Error(head + "--gate " + shortestText(g.from) + ":" + shortestText(g.to)
              + " reaches past the alias-free range of its step of " + mhzText(step) + " MHz: at vf " + shortestText(vf)
              + " the gate must lie within -" + fixedText(reach, 2) + " and " + fixedText(reach, 2) + " m");
        return kUsage;
    }
    const GatedSweep gated = timeGate(
        s, hz, gateBetween(roundTripSeconds(g.from, vf), roundTripSeconds(g.to, vf), g.window, GateMode::Pass));
    if (!gated.error.empty()) {
        Error(head + "--gate " + shortestText(g.from) + ":" + shortestText(g.to) + ": " + gated.error);
        return kUsage;
    }
    s = gated.s;
    return kOk;
}

int ApplyGate(const GateOption& g, double vf, std::string_view command, const std::string& file, TSweepRecord& sweep)
{
    const std::vector<double> hz = SweepFrequencies(sweep);
    std::vector<Complex> s;
    s.reserve(sweep.S11Data.size());
    for (const TVNASample& v : sweep.S11Data)
        s.push_back(toComplex(v));
    const int status = ApplyGate(g, vf, command, file, hz, s);
    if (status == kOk)
        for (size_t i = 0; i < s.size(); ++i)
            sweep.S11Data[i] = {static_cast<float>(s[i].real()), static_cast<float>(s[i].imag())};
    return status;
}

std::string GateText(const GateOption& g)
{
    return "gate " + shortestText(g.from) + " to " + shortestText(g.to) + " m, " + windowName(g.window);
}

}   // namespace cli
