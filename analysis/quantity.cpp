/*
 * Computes the curves a plot pane draws and finds rows of the quantity table by pane, word or
 * value. The curve functions share one signature so that the table can point to them, and those
 * that need no frequencies leave that argument unnamed. Undefined points stay in a curve as they
 * are, because dropping them would shift the later values against their frequencies.
 */
#include "analysis/quantity.h"

#include "analysis/phase.h"
#include "analysis/sample.h"

#include <cmath>

namespace {

// One curve of a value of each sample on its own.
template <typename Of>
QuantityCurves eachSample(std::span<const TVNASample> samples, Of of)
{
    // One outer entry is one curve; the inner vector has a place for each sample.
    QuantityCurves c(1, std::vector<double>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        c[0][i] = of(toComplex(samples[i]));
    return c;
}

}   // namespace

namespace quantitycurves {

QuantityCurves db(std::span<const TVNASample> samples, std::span<const double>)
{
    return eachSample(samples, [](Complex g) { return magnitudeDb(g); });
}

QuantityCurves vswr(std::span<const TVNASample> samples, std::span<const double>)
{
    // The leading :: is needed, as the plain name would find the curve function around it.
    return eachSample(samples, [](Complex g) { return ::vswr(g); });
}

QuantityCurves returnLoss(std::span<const TVNASample> samples, std::span<const double>)
{
    return eachSample(samples, [](Complex g) { return returnLossDb(g); });
}

QuantityCurves impedance(std::span<const TVNASample> samples, std::span<const double>)
{
    // The curves must stand in the order of the row's curveNames: R, X, |Z|. R = 30 with X = -40
    // gives 50 in the third.
    QuantityCurves c(3, std::vector<double>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        const Impedance z = impedanceFromReflection(samples[i].re, samples[i].im);
        c[0][i] = z.r;
        c[1][i] = z.x;
        c[2][i] = std::hypot(z.r, z.x);
    }
    return c;
}

QuantityCurves groupDelayNs(std::span<const TVNASample> samples, std::span<const double> hz)
{
    // The braces make a list of one curve, which is as long as the shorter of the two inputs;
    // scaling leaves a NaN a NaN.
    QuantityCurves c{groupDelay(samples, hz)};
    for (double& v : c[0])
        v *= 1e9;
    return c;
}

QuantityCurves linear(std::span<const TVNASample> samples, std::span<const double>)
{
    return eachSample(samples, [](Complex g) { return std::abs(g); });
}

QuantityCurves q(std::span<const TVNASample> samples, std::span<const double>)
{
    return eachSample(samples, [](Complex g) { return seriesQ(impedanceFromReflection(g.real(), g.imag())); });
}

QuantityCurves parallel(std::span<const TVNASample> samples, std::span<const double>)
{
    // Rp comes first and Xp second, as curveNames has them.
    QuantityCurves c(2, std::vector<double>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        const Impedance z = impedanceFromReflection(samples[i].re, samples[i].im);
        c[0][i] = z.rp;
        // a purely resistive load has no parallel reactance (the readouts' 0): a gap, not a dip to zero
        c[1][i] = z.xp == 0.0 ? std::nan("") : z.xp;
    }
    return c;
}

}   // namespace quantitycurves

std::vector<const TQuantity*> quantitiesOnPane(int pane)
{
    std::vector<const TQuantity*> rows;
    // The loop takes references because the addresses are handed out: they point into the constant
    // table, so they stay valid and nobody frees them.
    for (const TQuantity& row : kQuantities)
        if (quantityOnPane(pane, row.q))
            rows.push_back(&row);
    return rows;
}

const TQuantity* quantityNamed(std::string_view word)
{
    // The match is exact, including case: "vswr" finds its row, "VSWR" does not.
    for (const TQuantity& row : kQuantities)
        if (word == row.word)
            return &row;
    return nullptr;
}

const char* quantityWord(PaneQuantity q)
{
    return quantityRow(q).word;
}

PaneQuantity quantityFromWord(const std::string& word)
{
    const TQuantity* row = quantityNamed(word);
    // The fallback hides a misspelt word; a caller that has to report one needs quantityNamed and
    // its null.
    return row ? row->q : PaneQuantity::Db;
}

std::string quantityTitle(PaneQuantity q)
{
    const TQuantity& row = quantityRow(q);
    // An empty unit, not a null one, marks a quantity without a unit: return loss gives "RL [dB]",
    // the linear magnitude just "|S|".
    return *row.unit ? std::string(row.axis) + " [" + row.unit + "]" : std::string(row.axis);
}
