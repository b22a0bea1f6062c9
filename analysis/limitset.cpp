/*
 * Reads and writes lists of limits as text, one rule a line, and checks a sweep against all of
 * them. limitRule writes the form parseLimit reads, so what limitSetText produces is input for
 * parseLimitLines. checkLimitSet runs checkLimit for each limit, keeps the results in the order of
 * the limits and picks one decisive index. limitSetSummary needs that same list beside the result,
 * since the index points into both.
 */
#include "analysis/limitset.h"

#include "analysis/numtext.h"
#include "data/numfmt.h"
#include "data/textutil.h"

#include <cmath>

namespace {

// MHz as typed where it reads back to the same hertz, else the hertz themselves.
std::string frequencyRule(double hz)
{
    const std::string mhz = shortestText(hz / 1e6);
    double back = 0.0;
    // The division by 1e6 and the multiplication in parseFrequency can each round, so only an
    // exact match lets the short form stand.
    if (parseFrequency(mhz, back) && back == hz)
        return mhz;
    return shortestText(hz) + "Hz";
}

std::string_view relationText(const Limit& l)
{
    return l.below ? (l.orEqual ? "<=" : "<") : (l.orEqual ? ">=" : ">");
}

// The limit's own side and value there: "(< 2)", "(> -6.5 dB)".
std::string boundText(const Limit& l, double bound)
{
    return "(" + std::string(relationText(l)) + " " + limitValueText(l.quantity, bound) + ")";
}

}   // namespace

std::string limitRule(const Limit& l)
{
    std::string value = shortestText(l.value);
    if (l.endValue)
        value += ".." + shortestText(*l.endValue);
    return std::string(limitQuantityWord(l.quantity)) + std::string(relationText(l)) + value + "@"
           + frequencyRule(l.lowHz) + "-" + frequencyRule(l.highHz);
}

bool parseLimitLines(std::string_view text, std::vector<Limit>& out, std::string* error)
{
    std::vector<Limit> limits;
    text = WithoutByteOrderMark(text);
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        line = line.substr(0, line.find('#'));
        // parseLimit drops blanks and tabs but not a carriage return, which would end up in the
        // band's upper edge.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        Limit l;
        std::string why;
        if (!parseLimit(line, l, &why)) {
            if (error)
                *error = "line " + IntText(number) + ": " + why;
            return false;
        }
        limits.push_back(l);
    }
    // Reached only when every line was read, so an error leaves out as it was; a text with no
    // rules gives an empty list and true.
    out = std::move(limits);
    return true;
}

std::string limitSetText(const LimitSet& set)
{
    std::string out = "# Velquor limit set";
    if (!set.name.empty()) {
        // a name is one line of the comment, whatever it holds
        std::string name = set.name;
        // A line break would end the comment and leave the rest of the name to be read as a rule.
        for (char& c : name)
            if (c == '\n' || c == '\r')
                c = ' ';
        out += ": " + name;
    }
    out += "\n";
    for (const Limit& l : set.limits)
        out += limitRule(l) + "\n";
    return out;
}

LimitSetResult checkLimitSet(std::span<const Limit> limits, const SweepSpans& sweep)
{
    LimitSetResult r;
    r.results.reserve(limits.size());
    int worstFailed = -1, firstUnchecked = -1, nearest = -1;
    for (const Limit& l : limits) {
        const int i = static_cast<int>(r.results.size());
        r.results.push_back(checkLimit(l, sweep));
        const LimitResult& one = r.results.back();
        if (!one.evaluated) {
            ++r.unchecked;
            if (firstUnchecked < 0)
                firstUnchecked = i;
        } else if (!one.passed) {
            ++r.failed;
            if (worstFailed < 0 || one.worstExcess > r.results[static_cast<size_t>(worstFailed)].worstExcess)
                worstFailed = i;
        } else if (nearest < 0 || one.worstExcess > r.results[static_cast<size_t>(nearest)].worstExcess) {
            nearest = i;
        }
    }
    // An empty set does not pass, as nothing was checked.
    r.passed = !limits.empty() && r.failed == 0 && r.unchecked == 0;
    // A failure outranks an unchecked limit, which outranks the passing one with the least margin:
    // unchecked at 0 and failed at 2 gives 2. It stays -1 only for an empty set.
    r.decisive = worstFailed >= 0 ? worstFailed : firstUnchecked >= 0 ? firstUnchecked : nearest;
    return r;
}

std::string limitSetSummary(std::span<const Limit> limits, const LimitSetResult& r)
{
    if (r.decisive < 0 || static_cast<size_t>(r.decisive) >= limits.size() || r.results.size() != limits.size())
        return {};
    const Limit& l = limits[static_cast<size_t>(r.decisive)];
    const LimitResult& one = r.results[static_cast<size_t>(r.decisive)];
    std::string out = r.passed ? "PASS: " : "FAIL: ";
    if (one.evaluated)
        out += std::string(limitQuantityName(l.quantity)) + " " + limitValueText(l.quantity, one.worstValue) + " at "
               + mhzText(one.worstHz) + " MHz " + boundText(l, one.worstLimit);
    else
        out += limitText(l) + " not checked: " + one.error;
    const int total = static_cast<int>(limits.size());
    if (r.failed > 1 || (r.failed == 1 && total > 1))
        out += "; failed: " + IntText(r.failed) + " of " + IntText(total) + " limits";
    // A decisive limit that was not checked has already said so with its reason, so the count
    // follows only a measured value.
    if (r.unchecked > 0 && one.evaluated)
        out += "; " + IntText(r.unchecked) + " not checked";
    return out;
}
