/*
 * Turns a one-line cable description into a chain of lines with an end, and works out what a
 * 50-ohm instrument sees of it at one frequency. ParseSimCable cuts the text at each +, hands the
 * line sections to parseLine and builds a local SimCable that is moved out only once everything
 * has passed. Response then multiplies one Abcd matrix per line, port 1 first, and closes the
 * product with the end. Errors travel as text, where an empty string means success.
 */
#include "sim/simcable.h"

#include "data/numfmt.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {

using Complex = std::complex<double>;

constexpr double kC = 299792458.0;
constexpr double kPortOhms = 50.0;

// Relates voltage and current at a section's input to those at its output; the default is the
// identity, a line of no length. The product does not commute: the left operand is the one nearer
// port 1.
struct Abcd {
    Complex a = 1.0, b = 0.0, c = 0.0, d = 1.0;
    Abcd operator*(const Abcd& o) const
    {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
};

// The number after a setting's '=', inside [low, high]; nullopt when it is not one.
std::optional<double> number(std::string_view text, double low, double high, bool lowIncluded)
{
    // NaN compares false with both bounds, so without the isfinite test it would pass as being in
    // range.
    double v = 0.0;
    if (text.empty() || !ParseDecimal(text, '.', v) || !std::isfinite(v) || v > high || v < low
        || (!lowIncluded && v == low))
        return std::nullopt;
    return v;
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// One `line:...` section; empty on success, else what is wrong with it.
std::string parseLine(std::string_view body, SimCableLine& out)
{
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
        const size_t colon = body.find(':', from);
        // With no colon left, npos as the count takes the rest. A trailing colon gives an empty
        // last part, which is refused below as an unknown setting.
        parts.push_back(body.substr(from, colon == std::string_view::npos ? colon : colon - from));
        if (colon == std::string_view::npos)
            break;
        from = colon + 1;
    }
    // An = in the first part means the length was left out, as in line:vf=0.7.
    if (parts[0].empty() || parts[0].find('=') != std::string_view::npos)
        return "the length in metres comes first (line:5)";
    const auto metres = number(parts[0], 0.0, 100000.0, false);
    if (!metres)
        return "the length " + quoted(parts[0]) + " is not metres above 0, at most 100000";
    out.metres = *metres;
    bool given[3] = {};
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string_view p = parts[i];
        // Without an = the whole part becomes the key, so a bare vf is told what it takes instead
        // of being called unknown.
        const size_t eq = p.find('=');
        const std::string_view key = p.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : p.substr(eq + 1);
        struct Setting {
            std::string_view key;
            double low, high;
            bool lowIncluded;
            double* into;
            const char* what;
        };
        // The rows share their index k with given, so a new row needs given to grow too. Zero is
        // excluded for z0, and vf starts at 0.01, because Response divides by both.
        const Setting settings[] = {
            {"vf", 0.01, 1.0, true, &out.vf, "a velocity factor from 0.01 to 1"},
            {"z0", 0.0, 1e6, false, &out.z0, "ohms above 0, at most 1e6"},
            {"loss", 0.0, 1000.0, true, &out.lossDb, "dB per metre at 1 GHz, from 0 to 1000"},
        };
        size_t k = 0;
        while (k < std::size(settings) && settings[k].key != key)
            ++k;
        if (k == std::size(settings))
            return "no setting " + quoted(p) + ": a line takes vf=F, z0=OHM and loss=DB_PER_M_AT_1GHZ";
        const Setting& s = settings[k];
        if (given[k])
            return std::string(key) + " is given twice";
        given[k] = true;
        const auto v = eq == std::string_view::npos ? std::nullopt : number(value, s.low, s.high, s.lowIncluded);
        if (!v)
            return std::string(key) + " takes " + s.what + ", not " + quoted(value);
        *s.into = *v;
    }
    return {};
}

}   // namespace

const char* const kSimCableGrammar =
    "line:LEN_M[:vf=F][:z0=OHM][:loss=DB_PER_M_AT_1GHZ] sections joined by +, ending in open, short, load or r=OHM";

std::string ParseSimCable(std::string_view spec, SimCable& out)
{
    if (spec.empty())
        return "an empty cable: give " + std::string(kSimCableGrammar);
    SimCable cable;
    cable.spec = std::string(spec);
    bool ended = false;
    int n = 0;
    std::string_view endSection;
    // After the last section from is size + 1, which lets a trailing + still yield an empty
    // section: in "line:5+" the + is at 6, from becomes 7, equal to the size, and the next round
    // reports section 2 as empty.
    for (size_t from = 0; from <= spec.size();) {
        const size_t plus = spec.find('+', from);
        const std::string_view s = spec.substr(from, plus == std::string_view::npos ? plus : plus - from);
        from = plus == std::string_view::npos ? spec.size() + 1 : plus + 1;
        ++n;
        const std::string name = "section " + IntText(n) + " " + quoted(s) + ": ";
        if (s.empty())
            return "section " + IntText(n) + " is empty: a + with nothing on one side";
        if (ended)
            return "section " + IntText(n - 1) + " " + quoted(endSection) + " ends the cable, yet " + quoted(s)
                   + " follows it";
        if (s.starts_with("line:") || s == "line") {
            SimCableLine line;
            // A bare "line" has nothing to skip, and substr(5) would throw on it; the empty body
            // makes parseLine ask for the length.
            if (const std::string why = parseLine(s.size() > 4 ? s.substr(5) : std::string_view(), line); !why.empty())
                return name + why;
            cable.lines.push_back(line);
            continue;
        }
        ended = true;
        endSection = s;
        if (s == "open") {
            cable.end = SimCable::End::Open;
        } else if (s == "short") {
            cable.end = SimCable::End::Short;
        } else if (s == "load") {
            cable.end = SimCable::End::Port2;
        } else if (s.starts_with("r=")) {
            const auto ohms = number(s.substr(2), 0.0, 1e9, true);
            if (!ohms)
                return name + "r takes ohms from 0 to 1e9, not " + quoted(s.substr(2));
            cable.end = SimCable::End::Resistor;
            cable.endOhms = *ohms;
        } else {
            return name + "neither line:LEN_M[...] nor an end (open, short, load, r=OHM)";
        }
    }
    if (!ended)
        return "the cable has no end after section " + IntText(n) + " " + quoted(spec.substr(spec.rfind('+') + 1))
               + ": finish it with +open, +short, +load (port 2) or +r=OHM";
    if (cable.lines.empty())
        return quoted(spec) + " is an end without a cable: put line:LEN_M sections before it";
    out = std::move(cable);
    return {};
}

void SimCable::Response(double hz, Complex& s11, Complex& s21) const
{
    // A negative frequency would make the square root below NaN.
    const double f = std::max(hz, 0.0);
    Abcd m;
    Complex scale = 1.0;   // the product of the lines' e^-gamma*l taken out of m
    for (const SimCableLine& l : lines) {
        const double beta = 2.0 * std::numbers::pi * f / (kC * l.vf);
        // The loss is scaled from 1 GHz and turned from dB into nepers: 0.2 dB per metre counts as
        // 0.1 at 250 MHz.
        const double alpha = l.lossDb * std::sqrt(f / 1e9) * std::numbers::ln10 / 20.0;
        const Complex e = std::exp(-Complex(alpha, beta) * l.metres);
        const Complex e2 = e * e;
        // These are cosh and sinh already multiplied by e, so a very lossy line tends to 0.5 for
        // both instead of overflowing. With z0 = 75 the reflection then settles at 25/125 = 0.2,
        // whatever the end is.
        const Complex ch = (1.0 + e2) / 2.0, sh = (1.0 - e2) / 2.0;
        m = m * Abcd{ch, l.z0 * sh, sh / l.z0, ch};
        scale *= e;
    }
    const double z = kPortOhms;
    s21 = 0.0;
    // A reflection is a ratio in which the factor taken out of m cancels, so only s21 needs scale
    // back. Open and short use a/c and b/d as input impedance, multiplied out so that c = 0 at 0
    // Hz gives +1 instead of a division by zero.
    switch (end) {
    case End::Open: s11 = (m.a - z * m.c) / (m.a + z * m.c); break;
    case End::Short: s11 = (m.b - z * m.d) / (m.b + z * m.d); break;
    case End::Resistor: {
        // Voltage and current at port 1 for a unit current through the resistor; r=0 needs no
        // special case and comes out as a short.
        const Complex v = m.a * endOhms + m.b, i = m.c * endOhms + m.d;
        s11 = (v - z * i) / (v + z * i);
        break;
    }
    case End::Port2: {
        const Complex sum = m.a + m.b / z + m.c * z + m.d;
        s11 = (m.a + m.b / z - m.c * z - m.d) / sum;
        s21 = 2.0 * scale / sum;
        break;
    }
    }
}
