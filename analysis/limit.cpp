/*
 * Reads typed limits and frequencies, checks a sweep against a limit and writes the outcome as
 * text. parseLimit strips blanks, then cuts the text at the relation, the @ and the band's dash,
 * leaving numbers to parseLimitValue and band edges to parseFrequency. checkLimit first refuses
 * sweeps it cannot judge, then passes the band's edges and the points inside it through one
 * comparison that counts failures and keeps the worst value. limitReport turns that result into
 * one line. parseLimit and parseFrequency fill their output only after the last check, so a failed
 * call leaves the caller's value alone.
 */
#include "analysis/limit.h"

#include "analysis/numtext.h"
#include "analysis/phase.h"
#include "data/numfmt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::string_view kFrequencyHelp = "write MHz as 145, or give a unit: 433.92M, 7100k, 1.2G";
constexpr std::string_view kLimitHelp =
    "write it as vswr<2@144-146 (also <=, >, >=; rl, s11, s21, gd; a slope as s21>-3..-10@100-200; band in MHz)";

// ASCII only, whatever the locale, and one char for one, so parseLimit's lowered copy keeps the
// positions of the text it was made from.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only s is lowered, so tail must be given in lower case.
bool endsWithNoCase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size())
        return false;
    const std::string_view end = s.substr(s.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) { return lower(a) == b; });
}

// Returns false in every case, so a parser can report and leave in one statement; error may be
// null.
bool fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

std::string quoted(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

// A decimal with a point or a comma.
bool parseNumber(std::string_view text, double& out)
{
    std::string s(text);
    // A comma is thus a decimal sign, not a thousands mark: 1,234 reads as 1.234.
    std::replace(s.begin(), s.end(), ',', '.');
    return ParseDecimal(s, '.', out) && std::isfinite(out);
}

// Group delay needs neighbouring points, so it gives NaN here and checkLimit takes its values from
// groupDelay instead.
double measure(LimitQuantity q, Complex s11, Complex s21)
{
    switch (q) {
    case LimitQuantity::Vswr: return vswr(s11);
    case LimitQuantity::ReturnLoss: return returnLossDb(s11);
    case LimitQuantity::S21: return magnitudeDb(s21);
    case LimitQuantity::S11: return magnitudeDb(s11);
    case LimitQuantity::GroupDelay: break;   // not of one sample
    }
    return std::nan("");
}

bool onS21(LimitQuantity q)
{
    return q == LimitQuantity::S21 || q == LimitQuantity::GroupDelay;
}

std::string_view unitText(LimitQuantity q)
{
    return q == LimitQuantity::Vswr ? "" : q == LimitQuantity::GroupDelay ? " ns" : " dB";
}

// Read in both directions: parseLimit looks up the quantity by word, limitQuantityWord the word by
// quantity, so one row serves both.
struct QuantityWord {
    std::string_view word;
    LimitQuantity q;
};
// "s11" before "s21" is no matter; none is the start of another
constexpr QuantityWord kQuantityWords[] = {{"vswr", LimitQuantity::Vswr},
                                           {"rl", LimitQuantity::ReturnLoss},
                                           {"s21", LimitQuantity::S21},
                                           {"s11", LimitQuantity::S11},
                                           {"gd", LimitQuantity::GroupDelay}};

bool parseLimitValue(std::string_view number, LimitQuantity q, Limit& limit, const std::string& shown,
                     std::string* error)
{
    // Without dots find gives npos and substr takes the whole text. With -3..-10 the first part is
    // -3 and the second, two characters on, is -10.
    const size_t dots = number.find("..");
    const std::string_view first = number.substr(0, dots);
    if (!parseNumber(first, limit.value))
        return fail(error, "limit " + shown + ": " + quoted(first) + " is not a number");
    if (dots != std::string_view::npos) {
        const std::string_view second = number.substr(dots + 2);
        double end = 0.0;
        if (!parseNumber(second, end))
            return fail(error, "limit " + shown + ": " + quoted(second) + " is not a number (a slope is FROM..TO)");
        limit.endValue = end;
    }
    if (q == LimitQuantity::Vswr && (limit.value < 1.0 || limit.endValue.value_or(1.0) < 1.0))
        return fail(error, "limit " + shown + ": a VSWR is never below 1");
    return true;
}

std::string bandText(double lowHz, double highHz)
{
    return shortestText(lowHz / 1e6) + "-" + shortestText(highHz / 1e6) + " MHz";
}

}   // namespace

bool parseFrequency(std::string_view text, double& hz, std::string* error)
{
    std::string_view s = trimmed(text);
    if (s.empty())
        return fail(error, "a frequency is missing: " + std::string(kFrequencyHelp));
    double scale = 1e6;   // a bare number is MHz
    // Hz is cut before the unit letter because it stands last: 433.92MHz loses Hz and gets scale
    // 1, then M sets 1e6, giving 433920000. 50000Hz has no letter and stays at scale 1.
    if (endsWithNoCase(s, "hz")) {
        s = trimmed(s.substr(0, s.size() - 2));
        scale = 1.0;
    }
    if (!s.empty()) {
        const char unit = lower(s.back());
        if (unit == 'k' || unit == 'm' || unit == 'g') {
            scale = unit == 'k' ? 1e3 : unit == 'm' ? 1e6 : 1e9;
            s = trimmed(s.substr(0, s.size() - 1));
        }
    }
    double value = 0.0;
    if (!parseNumber(s, value))
        return fail(error, quoted(trimmed(text)) + " is not a frequency: " + std::string(kFrequencyHelp));
    // A finite number can still overflow when multiplied by as much as 1e9, so the product is
    // tested too.
    const double result = value * scale;
    if (!std::isfinite(result))
        return fail(error, quoted(trimmed(text)) + " is too large for a frequency; " + std::string(kFrequencyHelp));
    if (!(result > 0.0))
        return fail(error, quoted(trimmed(text)) + ": a frequency must be above zero; " + std::string(kFrequencyHelp));
    hz = result;
    return true;
}

std::string_view limitQuantityName(LimitQuantity q)
{
    switch (q) {
    case LimitQuantity::Vswr: return "VSWR";
    case LimitQuantity::ReturnLoss: return "RL";
    case LimitQuantity::S21: return "S21";
    case LimitQuantity::S11: return "S11";
    case LimitQuantity::GroupDelay: return "GD";
    }
    return {};
}

std::string limitValueText(LimitQuantity q, double v)
{
    return q == LimitQuantity::Vswr ? fixedText(v, 3)
                                    : fixedText(v, q == LimitQuantity::GroupDelay ? 3 : 2) + std::string(unitText(q));
}

std::string_view limitQuantityWord(LimitQuantity q)
{
    for (const QuantityWord& w : kQuantityWords)
        if (w.q == q)
            return w.word;
    return {};
}

double Limit::at(double hz) const
{
    // A band of one frequency would divide by zero below, so its limit is the start value.
    if (!endValue || highHz <= lowHz)
        return value;
    // For -3..-10 over 100-200 MHz, 150 MHz gives t = 0.5 and a limit of -6.5. The clamp holds the
    // end values for a frequency just outside the band.
    const double t = std::clamp((hz - lowHz) / (highHz - lowHz), 0.0, 1.0);
    return value + (*endValue - value) * t;
}

bool parseLimit(std::string_view text, Limit& out, std::string* error)
{
    std::string s;
    for (char c : text)
        if (!isBlank(c))
            s += c;
    std::string low;
    for (char c : s)
        low += lower(c);
    const std::string shown = quoted(trimmed(text));
    Limit limit;
    size_t at = 0;
    const auto named = std::find_if(std::begin(kQuantityWords), std::end(kQuantityWords),
                                    [&low](const QuantityWord& w) { return low.starts_with(w.word); });
    if (named == std::end(kQuantityWords))
        return fail(error, "limit " + shown + " names no quantity: " + std::string(kLimitHelp));
    limit.quantity = named->q;
    at = named->word.size();
    if (at >= s.size() || (s[at] != '<' && s[at] != '>'))
        return fail(error,
                    "limit " + shown + " needs <, <=, > or >= after " + std::string(limitQuantityName(limit.quantity)));
    limit.below = s[at] == '<';
    ++at;
    if (at < s.size() && s[at] == '=') {
        limit.orEqual = true;
        ++at;
    }
    const size_t sign = s.find('@', at);
    if (sign == std::string::npos)
        return fail(error, "limit " + shown + " has no band: " + std::string(kLimitHelp));
    if (!parseLimitValue(std::string_view(s).substr(at, sign - at), limit.quantity, limit, shown, error))
        return false;
    const std::string_view band = std::string_view(s).substr(sign + 1);
    // Exactly one dash with text on both sides is accepted, so a signed frequency as in -144-146
    // is refused here.
    const size_t dash = band.find('-');
    if (dash == std::string_view::npos || band.find('-', dash + 1) != std::string_view::npos || dash == 0
        || dash + 1 == band.size())
        return fail(error, "limit " + shown + ": the band must be two frequencies LOW-HIGH, as 144-146");
    std::string why;
    if (!parseFrequency(band.substr(0, dash), limit.lowHz, &why)
        || !parseFrequency(band.substr(dash + 1), limit.highHz, &why))
        return fail(error, "limit " + shown + ": " + why);
    // Equal edges are allowed: 145-145 checks a single frequency.
    if (limit.lowHz > limit.highHz)
        return fail(error, "limit " + shown + ": the band starts above its end");
    out = limit;
    return true;
}

LimitResult checkLimit(const Limit& limit, const SweepSpans& sweep)
{
    LimitResult r;
    const int n = sweep.points();
    if (n == 0) {
        r.error = "the sweep has no points";
        return r;
    }
    if (onS21(limit.quantity) && !sweep.hasS21) {
        r.error = "the sweep has no S21 to check";
        return r;
    }
    const std::span<const double> hz = sweep.hz.first(static_cast<size_t>(n));
    // Half a step of slack, so a band that ends on the last point of a grid in
    // single precision still counts as covered; the step at that end, as a log
    // sweep's first is a small part of its mean.
    const double lowSlack = n > 1 ? 0.5 * (hz[1] - hz[0]) : 0.0;
    const double highSlack = n > 1 ? 0.5 * (hz[size_t(n) - 1] - hz[size_t(n) - 2]) : 0.0;
    // With points 0.1 MHz apart at the ends, a band may reach up to 0.05 MHz past them; further
    // out the check is refused rather than judged on part of the band.
    if (limit.lowHz < hz.front() - lowSlack || limit.highHz > hz.back() + highSlack) {
        r.error = "the sweep covers " + bandText(hz.front(), hz.back()) + ", not all of the band "
                  + bandText(limit.lowHz, limit.highHz);
        return r;
    }
    // the panes' own group delay, in ns; between points it is interpolated as the samples are
    std::vector<double> delayNs;
    // Worked out once over the whole sweep, since a delay depends on neighbouring points, also
    // those outside the band. A non-empty delayNs is what later tells the lambdas to use it.
    if (limit.quantity == LimitQuantity::GroupDelay) {
        delayNs = groupDelay(sweep.s21.first(static_cast<size_t>(n)), hz);
        for (double& v : delayNs)
            v *= 1e9;
    }
    auto valueOfPoint = [&](size_t k) {
        if (!delayNs.empty())
            return delayNs[k];
        // s21 is indexed only when hasS21 is set, because points() leaves its length out of
        // account otherwise.
        return measure(limit.quantity, toComplex(sweep.s11[k]), sweep.hasS21 ? toComplex(sweep.s21[k]) : Complex());
    };
    r.worstExcess = -kInfinity;
    auto look = [&](double f, double v) {
        const double bound = limit.at(f);
        // Positive means the wrong side for either direction: 2.31 against < 2 gives 0.31, while
        // -2.5 dB against > -3 gives -0.5.
        double excess = limit.below ? v - bound : bound - v;
        if (std::isnan(excess))
            excess = kInfinity;   // an unreadable sample never passes
        ++r.checked;
        if (excess > 0.0 || (excess == 0.0 && !limit.orEqual))
            ++r.failed;
        // The strict comparison keeps the first of equal values, the lowest in frequency. The
        // first value is taken whatever it is, so one with an excess of minus infinity still fills
        // the worst fields.
        if (excess > r.worstExcess || r.checked == 1) {
            r.worstExcess = excess;
            r.worstHz = f;
            r.worstValue = v;
            r.worstLimit = bound;
        }
    };
    auto lookBetween = [&](double f) {
        const GridPosition p = gridPosition(hz, f);
        // t = 0 means the edge is on a point, which the loop below covers and would count a second
        // time, or was clamped to an end of the grid.
        if (p.t == 0.0)
            return;
        // Other quantities are worked out from the interpolated complex sample, not blended
        // between two finished VSWR or dB values; group delay alone is blended directly.
        if (!delayNs.empty())
            look(f, valueAt(delayNs, p));
        else
            look(f, measure(limit.quantity, sampleAt(sweep.s11, p), sweep.hasS21 ? sampleAt(sweep.s21, p) : Complex()));
    };
    lookBetween(limit.lowHz);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (hz[k] >= limit.lowHz && hz[k] <= limit.highHz)
            look(hz[k], valueOfPoint(k));
    }
    if (limit.highHz != limit.lowHz)
        lookBetween(limit.highHz);
    // Reached when both edges clamp to t = 0 and no point lies in the band, as for a band wholly
    // within the slack past an end. Without this look nothing would be checked, and failed == 0
    // would count as a pass.
    if (r.checked == 0) {
        // A band narrower than a step, on a point's own frequency outside the grid's ends.
        const auto k = static_cast<size_t>(nearestPoint(hz, limit.lowHz));
        look(hz[k], valueOfPoint(k));
    }
    r.evaluated = true;
    r.passed = r.failed == 0;
    return r;
}

std::string limitText(const Limit& limit)
{
    const char* relation = limit.below ? (limit.orEqual ? " <= " : " < ") : (limit.orEqual ? " >= " : " > ");
    std::string value = shortestText(limit.value);
    if (limit.endValue)
        value += ".." + shortestText(*limit.endValue);
    return std::string(limitQuantityName(limit.quantity)) + relation + value + std::string(unitText(limit.quantity))
           + " at " + bandText(limit.lowHz, limit.highHz);
}

std::string limitReport(const Limit& limit, const LimitResult& result)
{
    if (!result.evaluated)
        return "ERROR: " + limitText(limit) + ": " + result.error;
    std::string out = (result.passed ? "PASS: " : "FAIL: ") + limitText(limit) + "; worst "
                      + std::string(limitQuantityName(limit.quantity)) + " "
                      + limitValueText(limit.quantity, result.worstValue) + " at " + mhzText(result.worstHz) + " MHz";
    if (limit.endValue)
        out += " (limit " + limitValueText(limit.quantity, result.worstLimit) + " there)";
    // Both counts are of values, interpolated band edges included, so the total can exceed the
    // number of sweep points in the band.
    if (!result.passed)
        out += "; " + IntText(result.failed) + " of " + IntText(result.checked) + " values outside";
    return out;
}
