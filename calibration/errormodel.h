#pragma once
// Error models of a one-path analyser, solved at every point of the standards'
// sweep and applied to raw S11 and S21, as scikit-rf's OnePort and
// TwoPortOnePath define their terms.
#include "calibration/kit.h"

#include <span>
#include <string>
#include <vector>

// What S21 is corrected by.
enum class TS21Model {
    None,       // S21 left as measured
    Response,   // thru (and isolation): tracking only
    Enhanced,   // thru (and isolation) plus the one-port terms: source and load match
};

// The raw standards of one calibration, each at every point of hz (ascending).
// thru11/thru21 are set for Response and Enhanced, isolation may be empty.
struct TCalStandards {
    std::vector<double> hz;
    std::vector<CalComplex> shortRaw, openRaw, loadRaw;
    std::vector<CalComplex> thru11, thru21;
    std::vector<CalComplex> isolation;
    // A standard's own reflection at each point, where it was given as data (a
    // measured .s1p); empty: the kit's model.
    std::vector<CalComplex> shortActual, openActual, loadActual;
    TS21Model s21 = TS21Model::None;
    TCalKit kit;
};

// The terms at every point. et, el and ei are empty without a thru.
struct TErrorTerms {
    std::vector<double> hz;
    std::vector<CalComplex> ed, es, er;   // directivity, source match, reflection tracking
    std::vector<CalComplex> et, el, ei;   // transmission tracking, load match, isolation
    TS21Model s21 = TS21Model::None;
    int Points() const { return static_cast<int>(hz.size()); }
};

// Fails (terms unchanged) when the standards' lengths disagree or, at some
// point, the three standards do not determine the terms (two alike).
bool SolveErrorTerms(const TCalStandards& standards, TErrorTerms& terms, std::string* errorText);

// The terms at other frequencies, each linearly interpolated in real and
// imaginary part between the two points around it. Every frequency must lie
// inside the terms' range; errorText names the first that does not.
bool InterpolateTerms(const TErrorTerms& terms, std::span<const double> hz, TErrorTerms& out, std::string* errorText);

// A trace of samples at fromHz (ascending) at the frequencies toHz, linearly in
// real and imaginary part; what = the trace's name in errorText when some
// frequency lies outside fromHz.
bool InterpolateTrace(std::span<const double> fromHz, std::span<const CalComplex> values, std::span<const double> toHz,
                      std::vector<CalComplex>& out, const std::string& what, std::string* errorText);

// Corrects raw samples at the terms' own points, in place. S21 is corrected only
// when the terms have a thru.
void CorrectS11(const TErrorTerms& terms, std::span<CalComplex> s11);
void CorrectS21(const TErrorTerms& terms, std::span<const CalComplex> rawS11, std::span<CalComplex> s21);
