#pragma once
// Limit sets: a named list of limits, kept as a small text file of one limit a
// line, and checked against a sweep all at once for a pass or fail.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/limit.h"

struct LimitSet {
    std::string name;
    std::vector<Limit> limits;
    bool operator==(const LimitSet&) const = default;
};

// The limit in parseLimit's grammar, reading back exactly equal: "vswr<2@144-146",
// "s21>-3..-10@100-200" (a band edge that MHz cannot hold exactly is written in Hz).
std::string limitRule(const Limit& limit);

// A set's file: one limit a line in parseLimit's grammar; "#" starts a comment
// that runs to the line's end; blank lines and a byte order mark are skipped.
// Any bad line refuses the whole text: error says "line N: " and why, and out
// is untouched.
bool parseLimitLines(std::string_view text, std::vector<Limit>& out, std::string* error = nullptr);
// The set's file: a comment naming it, then one rule a line (parseLimitLines reads it back).
std::string limitSetText(const LimitSet& set);

// Each limit as checkLimit checks it. A band not wholly inside the sweep (within
// half a step) is not checked and the set does not pass: a tester must not read
// a PASS where part of a band was never measured. An empty set passes nothing.
struct LimitSetResult {
    std::vector<LimitResult> results;   // one a limit, in the set's order
    bool passed = false;                // every limit checked and passed
    int failed = 0;                     // limits failed
    int unchecked = 0;                  // limits that could not be checked
    // The limit the verdict names: the one furthest past its limit when any
    // fails (excess in its own unit), else the first not checked, else the one
    // nearest its limit; -1 for an empty set.
    int decisive = -1;
};
LimitSetResult checkLimitSet(std::span<const Limit> limits, const SweepSpans& sweep);

// One line for the status bar: "PASS: VSWR 1.850 at 145.000000 MHz (< 2)",
// "FAIL: VSWR 2.310 at 145.200000 MHz (< 2); 2 of 3 limits fail", or
// "FAIL: VSWR < 2 at 144-151 MHz not checked: the sweep covers ...". Empty for an empty set.
std::string limitSetSummary(std::span<const Limit> limits, const LimitSetResult& result);
