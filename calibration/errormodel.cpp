/*
 * Solves the error terms of a one-path analyser from raw standards, resamples them to other
 * frequencies and removes them from raw traces. SolveErrorTerms pairs what each standard should
 * reflect with what was read, solves a three-by-three system per point and then takes the
 * transmission terms from the thru. InterpolateTerms brings those terms to a sweep's frequencies,
 * and CorrectS11 and CorrectS21 then work by index alone. CorrectS21 needs the raw S11, so it has
 * to run before CorrectS11 overwrites that trace, or be given a copy.
 */
#include "calibration/errormodel.h"

#include "data/numfmt.h"

#include <algorithm>
#include <cmath>

namespace {

bool finite(CalComplex z)
{
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

// m = a g + b + c g m for the three standards: scikit-rf's OnePort system, with
// b the directivity, c the source match and a + b c the reflection tracking.
bool solveOnePort(const CalComplex (&g)[3], const CalComplex (&m)[3], CalComplex& ed, CalComplex& es, CalComplex& er)
{
    // One row per standard, with the unknowns a, b and c in columns 0 to 2 and m in column 3.
    // Ideal standards g = -1, 1, 0 that read exactly as they are give a = 1, b = 0, c = 0, so ed =
    // 0, es = 0 and er = 1.
    CalComplex a[3][4];
    for (int i = 0; i < 3; ++i) {
        a[i][0] = g[i];
        a[i][1] = 1.0;
        a[i][2] = g[i] * m[i];
        a[i][3] = m[i];
    }
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        // A column without a nonzero entry leaves an unknown undetermined, as when two standards
        // give equal rows. NaN passes this test and is left to the finite checks at the end.
        if (std::abs(a[pivot][col]) == 0.0)
            return false;
        if (pivot != col)
            for (int k = 0; k < 4; ++k)
                std::swap(a[col][k], a[pivot][k]);
        for (int r = col + 1; r < 3; ++r) {
            const CalComplex f = a[r][col] / a[col][col];
            for (int k = col; k < 4; ++k)
                a[r][k] -= f * a[col][k];
        }
    }
    CalComplex x[3];
    for (int r = 2; r >= 0; --r) {
        CalComplex s = a[r][3];
        for (int k = r + 1; k < 3; ++k)
            s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    ed = x[1];
    es = x[2];
    // Solving the equation for m gives m = b + (a + b c) g / (1 - c g), which is why the tracking
    // is a + b c and not a alone.
    er = x[0] + x[1] * x[2];
    // A tracking of zero is refused because CorrectS21 divides by er, and CorrectS11 would divide
    // by zero at s11 = ed.
    return finite(ed) && finite(es) && finite(er) && er != 0.0;
}

bool fail(std::string* errorText, const std::string& why)
{
    if (errorText)
        *errorText = why;
    return false;
}

}   // namespace

bool SolveErrorTerms(const TCalStandards& s, TErrorTerms& terms, std::string* errorText)
{
    const size_t n = s.hz.size();
    if (n == 0)
        return fail(errorText, "the standards have no points");
    if (s.shortRaw.size() != n || s.openRaw.size() != n || s.loadRaw.size() != n)
        return fail(errorText, "the short, open and load are not measured at the same points");
    const bool thru = s.s21 != TS21Model::None;
    if (thru && (s.thru11.size() != n || s.thru21.size() != n))
        return fail(errorText, "the thru is not measured at the standards' points");
    for (const std::vector<CalComplex>* actual : {&s.shortActual, &s.openActual, &s.loadActual})
        if (!actual->empty() && actual->size() != n)
            return fail(errorText, "a standard's data is not at the standards' points");
    if (!s.isolation.empty() && (!thru || s.isolation.size() != n))
        return fail(errorText, thru ? "the isolation is not measured at the standards' points"
                                    : "an isolation standard needs a thru");
    TErrorTerms t;
    t.hz = s.hz;
    t.s21 = s.s21;
    t.ed.resize(n);
    t.es.resize(n);
    t.er.resize(n);
    if (thru) {
        t.et.resize(n);
        t.el.resize(n);
        // Zeros take the place of a missing isolation, so the subtraction of ei needs no special
        // case here or in CorrectS21.
        t.ei.assign(n, 0.0);
        if (!s.isolation.empty())
            t.ei = s.isolation;
    }
    for (size_t i = 0; i < n; ++i) {
        const double hz = s.hz[i];
        // g and m must list the standards in the same order. Each standard chooses for itself
        // between given data and the kit's model, so the two can be mixed.
        const CalComplex g[3] = {s.shortActual.empty() ? ShortActual(s.kit, hz) : s.shortActual[i],
                                 s.openActual.empty() ? OpenActual(s.kit, hz) : s.openActual[i],
                                 s.loadActual.empty() ? LoadActual(s.kit, hz) : s.loadActual[i]};
        const CalComplex m[3] = {s.shortRaw[i], s.openRaw[i], s.loadRaw[i]};
        if (!solveOnePort(g, m, t.ed[i], t.es[i], t.er[i]))
            return fail(errorText, "at " + PlainDecimal(hz) +
                                       " Hz the short, open and load do not determine the error terms"
                                       " (two of them read alike)");
        if (!thru)
            continue;
        const TThruActual ti = ThruActual(s.kit, hz);
        if (s.s21 == TS21Model::Response) {
            t.el[i] = 0.0;
            t.et[i] = (s.thru21[i] - t.ei[i]) / ti.s21;
        } else {
            // the thru's corrected reflection taken back through the thru itself
            const CalComplex dm = s.thru11[i] - t.ed[i];
            const CalComplex corrected = dm / (t.er[i] + t.es[i] * dm);
            const CalComplex e = ti.s11, b = ti.s21;
            // Inverts corrected = e + b*b*lm / (1 - e*lm), the reflection of a load lm seen
            // through the thru. For e = 0 and b = 1 this leaves lm = corrected.
            const CalComplex lm = (corrected - e) / (b * b - e * e + e * corrected);
            const CalComplex d = t.es[i];
            t.el[i] = lm;
            // The bracket undoes the reflections between source match, thru and load match during
            // the thru's measurement. With e = 0 and b = 1 it is 1 - d*lm, so 0.98 for d = 0.1 and
            // lm = 0.2.
            t.et[i] = (s.thru21[i] - t.ei[i]) / b * (1.0 - (d * e + e * lm + b * lm * b * d) + d * e * e * lm);
        }
        if (!finite(t.et[i]) || !finite(t.el[i]) || t.et[i] == 0.0)
            return fail(errorText, "at " + PlainDecimal(hz) + " Hz the thru gives no transmission tracking");
    }
    terms = std::move(t);
    return true;
}

namespace {

// Where f lies among hz (ascending): the point below it and the weight of the one
// above, or false when it is outside. Frequencies that came through a file's
// digits still count as the edge.
bool locate(std::span<const double> hz, double f, size_t& k, double& w)
{
    // front() and back() need a nonempty hz, which both callers check first.
    const double lo = hz.front(), hi = hz.back();
    // Relative to the top frequency: 3 Hz for a range that ends at 3 GHz.
    const double slack = 1e-9 * std::max(std::abs(hi), 1.0);
    // Written as a negation so that a NaN frequency is refused too.
    if (!(f >= lo - slack && f <= hi + slack))
        return false;
    const auto above = std::lower_bound(hz.begin(), hz.end(), f);
    w = 0.0;
    if (above == hz.end()) {
        k = hz.size() - 1;
    } else if (*above == f || above == hz.begin()) {
        k = static_cast<size_t>(above - hz.begin());
    } else {
        // For hz = 100, 200, 300 and f = 250 the lower bound is 300, so k = 1 and w = 0.5.
        k = static_cast<size_t>(above - hz.begin()) - 1;
        w = (f - hz[k]) / (hz[k + 1] - hz[k]);
    }
    return true;
}

void interpolateInto(const std::vector<CalComplex>& from, size_t k, double w, std::vector<CalComplex>& to)
{
    if (from.empty())
        return;
    // The test for w == 0 keeps from[k + 1] from being read when k is the last point.
    to.push_back(w == 0.0 ? from[k] : from[k] + (from[k + 1] - from[k]) * w);
}

std::string outside(size_t i, double f, std::span<const double> hz, const std::string& what)
{
    return "point " + IntText(i + 1) + " at " + PlainDecimal(f) + " Hz lies outside " + what + "'s range "
           + PlainDecimal(hz.front()) + " to " + PlainDecimal(hz.back()) + " Hz";
}

}   // namespace

bool InterpolateTrace(std::span<const double> fromHz, std::span<const CalComplex> values, std::span<const double> toHz,
                      std::vector<CalComplex>& out, const std::string& what, std::string* errorText)
{
    if (fromHz.empty() || values.size() != fromHz.size())
        return fail(errorText, what + " has no points");
    std::vector<CalComplex> t;
    t.reserve(toHz.size());
    for (size_t i = 0; i < toHz.size(); ++i) {
        size_t k = 0;
        double w = 0.0;
        if (!locate(fromHz, toHz[i], k, w))
            return fail(errorText, outside(i, toHz[i], fromHz, what));
        t.push_back(w == 0.0 ? values[k] : values[k] + (values[k + 1] - values[k]) * w);
    }
    out = std::move(t);
    return true;
}

bool InterpolateTerms(const TErrorTerms& terms, std::span<const double> hz, TErrorTerms& out, std::string* errorText)
{
    if (terms.hz.empty())
        return fail(errorText, "the calibration has no points");
    TErrorTerms t;
    t.s21 = terms.s21;
    for (size_t i = 0; i < hz.size(); ++i) {
        size_t k = 0;
        double w = 0.0;
        if (!locate(terms.hz, hz[i], k, w))
            return fail(errorText,
                        outside(i, hz[i], terms.hz, "the calibration") + ": it is not corrected by extrapolation");
        t.hz.push_back(hz[i]);
        interpolateInto(terms.ed, k, w, t.ed);
        interpolateInto(terms.es, k, w, t.es);
        interpolateInto(terms.er, k, w, t.er);
        interpolateInto(terms.et, k, w, t.et);
        interpolateInto(terms.el, k, w, t.el);
        interpolateInto(terms.ei, k, w, t.ei);
    }
    out = std::move(t);
    return true;
}

void CorrectS11(const TErrorTerms& terms, std::span<CalComplex> s11)
{
    // Samples past the shorter of the two lengths stay raw.
    const size_t n = std::min(s11.size(), terms.hz.size());
    for (size_t i = 0; i < n; ++i) {
        // Inverts m = ed + er g / (1 - es g). With ed = 0.1, er = 0.9, es = 0.2 and g = 0.5 the
        // raw value is 0.6, dm is 0.5, and 0.5 / (0.9 + 0.1) gives back 0.5.
        const CalComplex dm = s11[i] - terms.ed[i];
        s11[i] = dm / (terms.er[i] + terms.es[i] * dm);
    }
}

void CorrectS21(const TErrorTerms& terms, std::span<const CalComplex> rawS11, std::span<CalComplex> s21)
{
    if (terms.s21 == TS21Model::None)
        return;
    const size_t n = std::min({s21.size(), rawS11.size(), terms.hz.size()});
    for (size_t i = 0; i < n; ++i) {
        const CalComplex t = (s21[i] - terms.ei[i]) / terms.et[i];
        if (terms.s21 == TS21Model::Response) {
            s21[i] = t;
            continue;
        }
        // scikit-rf's twelve-term correction with the reverse path reading only
        // its own error terms: S21 = t / (1 + a Es), a = (S11m - Ed) / Er
        const CalComplex a = (rawS11[i] - terms.ed[i]) / terms.er[i];
        // 1 + a Es equals 1 / (1 - Es S11), so the division removes the source match's effect. el
        // takes no part here; it already went into et when the terms were solved.
        s21[i] = t / (1.0 + a * terms.es[i]);
    }
}
