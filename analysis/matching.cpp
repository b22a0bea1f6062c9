#include "analysis/matching.h"

#include "analysis/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Below this share of the target an element or a solution's spread is rounding, not a part.
constexpr double kNegligible = 1e-9;
// A pure reactance measured in singles rounds to a resistance of up to about a
// millionth of 50 ohms (more near the open); below this share of the target a
// resistance is taken for none.
constexpr double kLeastResistance = 1e-4;

MatchElement seriesElement(double x, double r0, double hz)
{
    if (std::fabs(x) < kNegligible * r0)
        return {false, 0.0, {}};
    return {false, x, elementFromReactance(x, hz)};
}

MatchElement shuntElement(double b, double r0, double hz)
{
    if (std::fabs(b) * r0 < kNegligible)
        return {true, kInfinity, {}};
    const double x = -1.0 / b;
    return {true, x, elementFromReactance(x, hz)};
}

// The solutions' spread: one solution where it vanishes.
std::vector<double> plusMinus(double root, double negligible)
{
    if (root < negligible)
        return {0.0};
    return {root, -root};
}

bool sameElement(const MatchElement& a, const MatchElement& b)
{
    return a.shunt == b.shunt && a.part.kind == b.part.kind
           && std::fabs(a.part.value - b.part.value) <= kNegligible * std::fabs(a.part.value);
}

// The one needed element of a network that has a single one.
const MatchElement* loneElement(const LNetwork& n)
{
    if (n.atLoad.needed() == n.atSource.needed())
        return nullptr;
    return n.atLoad.needed() ? &n.atLoad : &n.atSource;
}

bool listedAlready(const std::vector<LNetwork>& list, const LNetwork& n)
{
    const MatchElement* lone = loneElement(n);
    if (!lone)
        return false;
    for (const LNetwork& m : list)
        if (const MatchElement* other = loneElement(m); other && sameElement(*lone, *other))
            return true;
    return false;
}

// Series jX added to an impedance, shunt jB to an admittance: the one step
// either layout takes twice, the second after one inversion.
Complex added(Complex v, const MatchElement& e, double hz)
{
    if (!e.needed())
        return v;
    const Complex z = e.impedanceAt(hz);
    return e.shunt ? v + 1.0 / z : v + z;
}

TVNASample reflectionOf(Complex g)
{
    return {static_cast<float>(g.real()), static_cast<float>(g.imag())};
}

std::string elementWords(const MatchElement& e, char decimalSep)
{
    return std::string(e.shunt ? "shunt " : "series ") + (e.part.kind == ElementKind::Inductor ? "L " : "C ")
           + componentText(e.part, decimalSep);
}

}   // namespace

Complex MatchElement::impedanceAt(double hz) const
{
    const double omega = kTwoPi * hz;
    switch (part.kind) {
    case ElementKind::Inductor: return {0.0, omega * part.value};
    case ElementKind::Capacitor: return {0.0, -1.0 / (omega * part.value)};
    case ElementKind::None: break;
    }
    return shunt ? Complex(kInfinity, 0.0) : Complex();
}

MatchSolutions lNetworks(Complex z, double hz, double targetOhms)
{
    MatchSolutions out;
    const double r = z.real();
    const double x = z.imag();
    const double r0 = targetOhms;
    if (!std::isfinite(r) || !std::isfinite(x) || !(hz > 0.0) || !std::isfinite(hz) || !(r0 > 0.0)
        || !std::isfinite(r0))
        return out;
    if (!(r > kLeastResistance * r0)) {
        out.need = MatchNeed::NoResistance;
        return out;
    }
    if (std::abs(z - r0) <= kNegligible * r0) {
        out.need = MatchNeed::AlreadyMatched;
        return out;
    }
    out.need = MatchNeed::Networks;
    // Shunt at the load: its B brings the admittance G + jB' onto the circle
    // Re(1/Y) = R0, B'^2 = G/R0 - G^2 (G <= 1/R0); then the series element
    // cancels the reactance left, Xs = B' R0 / G.
    const double mag2 = r * r + x * x;
    const double g = r / mag2;
    const double bLoad = -x / mag2;
    if (const double spread = g / r0 - g * g; spread >= 0.0)
        for (double bTotal : plusMinus(std::sqrt(spread), kNegligible / r0)) {
            LNetwork n{MatchLayout::ShuntAtLoad, shuntElement(bTotal - bLoad, r0, hz),
                       seriesElement(bTotal * r0 / g, r0, hz)};
            if (!listedAlready(out.networks, n))
                out.networks.push_back(n);
        }
    // Series at the load: its X brings R + jX' onto the circle Re(1/Z) = 1/R0,
    // X'^2 = R (R0 - R) (R <= R0); then the shunt element cancels the
    // susceptance left, B = X' / (R R0).
    if (const double spread = r * (r0 - r); spread >= 0.0)
        for (double xTotal : plusMinus(std::sqrt(spread), kNegligible * r0)) {
            LNetwork n{MatchLayout::SeriesAtLoad, seriesElement(xTotal - x, r0, hz),
                       shuntElement(xTotal / (r * r0), r0, hz)};
            if (!listedAlready(out.networks, n))
                out.networks.push_back(n);
        }
    return out;
}

Complex matchedImpedance(const LNetwork& n, Complex z, double hz)
{
    if (n.layout == MatchLayout::ShuntAtLoad)
        return added(1.0 / added(1.0 / z, n.atLoad, hz), n.atSource, hz);
    return 1.0 / added(1.0 / added(z, n.atLoad, hz), n.atSource, hz);
}

void matchedTrace(const LNetwork& n, std::span<const TVNASample> s11, std::span<const double> hz,
                  std::span<TVNASample> out)
{
    const size_t count = std::min({s11.size(), hz.size(), out.size()});
    const bool shuntFirst = n.layout == MatchLayout::ShuntAtLoad;
    for (size_t i = 0; i < count; ++i) {
        const Complex g = toComplex(s11[i]);
        // the first element's side straight from the reflection: an open or short load stays finite
        const Complex v = shuntFirst ? (1.0 - g) / ((1.0 + g) * kReferenceOhms)
                                     : kReferenceOhms * (1.0 + g) / (1.0 - g);
        // the other side after the one inversion, then back to a reflection
        const Complex w = added(1.0 / added(v, n.atLoad, hz[i]), n.atSource, hz[i]);
        Complex in;
        if (shuntFirst)   // w is an impedance
            in = std::isinf(std::abs(w)) ? Complex(1.0) : (w - kReferenceOhms) / (w + kReferenceOhms);
        else   // w is an admittance
            in = std::isinf(std::abs(w)) ? Complex(-1.0) : (1.0 - kReferenceOhms * w) / (1.0 + kReferenceOhms * w);
        out[i] = reflectionOf(in);
    }
}

std::string componentText(const Element& e, char decimalSep)
{
    if (e.kind == ElementKind::None || !std::isfinite(e.value))
        return "none";
    // rounded to three digits first, so 999.6 pF reads "1.00 nF"; the exponent says where the point falls
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, e.value, std::chars_format::scientific, 2).ptr;
    double rounded = e.value;
    std::from_chars(buf, end, rounded);
    int exponent = 0;
    if (const char* mark = std::find(buf, end, 'e'); mark != end)
        std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    const int decimals = 2 - ((exponent % 3) + 3) % 3;
    return engineeringText(rounded, e.kind == ElementKind::Inductor ? "H" : "F", decimals, decimalSep);
}

std::string describeNetwork(const LNetwork& n, char decimalSep)
{
    if (n.atLoad.needed() && n.atSource.needed())
        return elementWords(n.atLoad, decimalSep) + " at the load, then " + elementWords(n.atSource, decimalSep);
    const MatchElement* lone = loneElement(n);
    if (!lone)
        return "nothing needed";
    return elementWords(*lone, decimalSep) + " alone, no " + (lone->shunt ? "series" : "shunt") + " element needed";
}

std::string matchNeedText(MatchNeed need)
{
    switch (need) {
    case MatchNeed::Networks: return "matched by an L-network";
    case MatchNeed::AlreadyMatched: return "already matched: no network needed";
    case MatchNeed::NoResistance: return "no resistance to match: a lossless network cannot match a pure reactance";
    case MatchNeed::BadInput: return "no finite load, frequency and target resistance";
    }
    return {};
}

std::string loadText(Complex z, char decimalSep)
{
    return fixedText(z.real(), 2, decimalSep) + (z.imag() < 0 ? " - j" : " + j")
           + fixedText(std::fabs(z.imag()), 2, decimalSep) + " Ω";
}

std::string networkRow(size_t position, const LNetwork& n, char decimalSep)
{
    return std::to_string(position + 1) + ". " + describeNetwork(n, decimalSep);
}

std::string formatMatching(Complex z, double hz, double targetOhms)
{
    std::string out = "match at " + mhzText(hz) + " MHz: " + loadText(z) + " to " + shortestText(targetOhms) + " Ω\n";
    const MatchSolutions s = lNetworks(z, hz, targetOhms);
    if (s.need != MatchNeed::Networks)
        return out + matchNeedText(s.need) + "\n";
    for (size_t i = 0; i < s.networks.size(); ++i)
        out += networkRow(i, s.networks[i]) + "\n";
    return out;
}
