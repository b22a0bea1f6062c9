#include "analysis/limit.h"

#include "analysis/numtext.h"
#include "data/numfmt.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kFrequencyHelp = "write MHz as 145, or give a unit: 433.92M, 7100k, 1.2G";
constexpr std::string_view kLimitHelp = "write it as vswr<2@144-146 (also <=, >, >=; rl, s21; band in MHz)";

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

bool endsWithNoCase(std::string_view s, std::string_view tail)
{
    if (s.size() < tail.size())
        return false;
    const std::string_view end = s.substr(s.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) { return lower(a) == b; });
}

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
    std::replace(s.begin(), s.end(), ',', '.');
    return ParseDecimal(s, '.', out) && std::isfinite(out);
}

double measure(LimitQuantity q, Complex s11, Complex s21)
{
    switch (q) {
    case LimitQuantity::Vswr: return vswr(s11);
    case LimitQuantity::ReturnLoss: return returnLossDb(s11);
    case LimitQuantity::S21: return magnitudeDb(s21);
    }
    return std::nan("");
}

std::string valueText(LimitQuantity q, double v)
{
    return q == LimitQuantity::Vswr ? fixedText(v, 3) : fixedText(v, 2) + " dB";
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
    }
    return {};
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
    if (low.starts_with("vswr")) {
        limit.quantity = LimitQuantity::Vswr;
        at = 4;
    } else if (low.starts_with("rl")) {
        limit.quantity = LimitQuantity::ReturnLoss;
        at = 2;
    } else if (low.starts_with("s21")) {
        limit.quantity = LimitQuantity::S21;
        at = 3;
    } else {
        return fail(error, "limit " + shown + " names no quantity: " + std::string(kLimitHelp));
    }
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
    const std::string_view number = std::string_view(s).substr(at, sign - at);
    if (!parseNumber(number, limit.value))
        return fail(error, "limit " + shown + ": " + quoted(number) + " is not a number");
    if (limit.quantity == LimitQuantity::Vswr && limit.value < 1.0)
        return fail(error, "limit " + shown + ": a VSWR is never below 1");
    const std::string_view band = std::string_view(s).substr(sign + 1);
    const size_t dash = band.find('-');
    if (dash == std::string_view::npos || band.find('-', dash + 1) != std::string_view::npos || dash == 0
        || dash + 1 == band.size())
        return fail(error, "limit " + shown + ": the band must be two frequencies LOW-HIGH, as 144-146");
    std::string why;
    if (!parseFrequency(band.substr(0, dash), limit.lowHz, &why)
        || !parseFrequency(band.substr(dash + 1), limit.highHz, &why))
        return fail(error, "limit " + shown + ": " + why);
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
    if (limit.quantity == LimitQuantity::S21 && !sweep.hasS21) {
        r.error = "the sweep has no S21 to check";
        return r;
    }
    const std::span<const double> hz = sweep.hz.first(static_cast<size_t>(n));
    // Half a step of slack, so a band that ends on the last point of a grid in
    // single precision still counts as covered.
    const double slack = n > 1 ? 0.5 * (hz.back() - hz.front()) / (n - 1) : 0.0;
    if (limit.lowHz < hz.front() - slack || limit.highHz > hz.back() + slack) {
        r.error = "the sweep covers " + bandText(hz.front(), hz.back()) + ", not all of the band "
                  + bandText(limit.lowHz, limit.highHz);
        return r;
    }
    double worstExcess = -kInfinity;
    auto look = [&](double f, Complex s11, Complex s21) {
        const double v = measure(limit.quantity, s11, s21);
        double excess = limit.below ? v - limit.value : limit.value - v;
        if (std::isnan(excess))
            excess = kInfinity;   // an unreadable sample never passes
        ++r.checked;
        if (excess > 0.0 || (excess == 0.0 && !limit.orEqual))
            ++r.failed;
        if (excess > worstExcess || r.checked == 1) {
            worstExcess = excess;
            r.worstHz = f;
            r.worstValue = v;
        }
    };
    auto lookBetween = [&](double f) {
        const GridPosition p = gridPosition(hz, f);
        if (p.t != 0.0)
            look(f, sampleAt(sweep.s11, p), sweep.hasS21 ? sampleAt(sweep.s21, p) : Complex());
    };
    lookBetween(limit.lowHz);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (hz[k] >= limit.lowHz && hz[k] <= limit.highHz)
            look(hz[k], toComplex(sweep.s11[k]), sweep.hasS21 ? toComplex(sweep.s21[k]) : Complex());
    }
    if (limit.highHz != limit.lowHz)
        lookBetween(limit.highHz);
    if (r.checked == 0) {
        // A band narrower than a step, on a point's own frequency outside the grid's ends.
        const int i = nearestPoint(hz, limit.lowHz);
        look(hz[static_cast<size_t>(i)], toComplex(sweep.s11[static_cast<size_t>(i)]),
             sweep.hasS21 ? toComplex(sweep.s21[static_cast<size_t>(i)]) : Complex());
    }
    r.evaluated = true;
    r.passed = r.failed == 0;
    return r;
}

std::string limitText(const Limit& limit)
{
    const char* relation = limit.below ? (limit.orEqual ? " <= " : " < ") : (limit.orEqual ? " >= " : " > ");
    return std::string(limitQuantityName(limit.quantity)) + relation + shortestText(limit.value)
           + (limit.quantity == LimitQuantity::Vswr ? "" : " dB") + " at " + bandText(limit.lowHz, limit.highHz);
}

std::string limitReport(const Limit& limit, const LimitResult& result)
{
    if (!result.evaluated)
        return "ERROR: " + limitText(limit) + ": " + result.error;
    std::string out = (result.passed ? "PASS: " : "FAIL: ") + limitText(limit) + "; worst "
                      + std::string(limitQuantityName(limit.quantity)) + " "
                      + valueText(limit.quantity, result.worstValue) + " at " + mhzText(result.worstHz) + " MHz";
    if (!result.passed)
        out += "; " + IntText(result.failed) + " of " + IntText(result.checked) + " values outside";
    return out;
}
