#pragma once
// The quantities a plot pane can show, one row each. The view menu, the
// vertical-scale window, the settings file's [display] section, velquor --help
// and velquor-cli render read their words, texts, scales and rules from here,
// so a new quantity is a PaneQuantity value, one row below and its curve
// function in quantity.cpp.
#include "data/sweep.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// In the order of the rows of kQuantities.
enum class PaneQuantity { Db, Vswr, ReturnLoss, Impedance, GroupDelay, Linear, Q, Parallel };

// A pane's vertical scale for one quantity: fitted to the data, or fixed limits.
struct TPaneScaleChoice {
    bool autoScale = false;
    double min = 0.0, max = 0.0;
};

// How a fitted left axis chooses its range.
enum class QuantityFit {
    AllValues,                 // every finite value (fitRange)
    AwayFromTotalReflection,   // points with |G| >= 0.99 only when no other is left
};

// A pane's samples at their frequencies in hertz, as the left axis's curves: one,
// or several side by side (R, X and |Z|).
using QuantityCurves = std::vector<std::vector<double>>;
using QuantityCurveFn = QuantityCurves (*)(std::span<const TVNASample> samples, std::span<const double> hz);

namespace quantitycurves {
QuantityCurves db(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves vswr(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves returnLoss(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves impedance(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves groupDelayNs(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves linear(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves q(std::span<const TVNASample> samples, std::span<const double> hz);
QuantityCurves parallel(std::span<const TVNASample> samples, std::span<const double> hz);
}   // namespace quantitycurves

struct TQuantity {
    PaneQuantity q;
    // in the settings file and velquor-cli; the menu entry's object name is the pane's word and it ("s11vswr")
    const char* word;
    const char* axis;   // the left axis's title, and its unit in brackets when it has one
    const char* unit;
    const char* menuText;
    QuantityCurveFn curves;
    // the curves' names where there are several; the first is the pane's own curve
    std::array<const char*, 3> curveNames = {};
    TPaneScaleChoice scale;   // as in a first start
    // the bottom stays at scale.min, never chosen; fitted, the top stops at the chosen max
    bool floorFixed = false;
    bool onS11 = false, onS21 = false;
    QuantityFit fit = QuantityFit::AllValues;
};

inline constexpr TQuantity kQuantities[] = {
    {.q = PaneQuantity::Db,
     .word = "db",
     .axis = "mag",
     .unit = "dB",
     .menuText = "dB magnitude",
     .curves = quantitycurves::db,
     .scale = {false, -80.0, 0.0},
     .onS11 = true,
     .onS21 = true},
    {.q = PaneQuantity::Vswr,
     .word = "vswr",
     .axis = "VSWR",
     .unit = "",
     .menuText = "VSWR",
     .curves = quantitycurves::vswr,
     .scale = {false, 1.0, 10.0},
     .floorFixed = true,
     .onS11 = true},
    {.q = PaneQuantity::ReturnLoss,
     .word = "returnloss",
     .axis = "RL",
     .unit = "dB",
     .menuText = "return loss",
     .curves = quantitycurves::returnLoss,
     .scale = {false, 0.0, 40.0},
     .onS11 = true},
    {.q = PaneQuantity::Impedance,
     .word = "impedance",
     .axis = "R, X, |Z|",
     .unit = "\xE2\x84\xA6",
     .menuText = "R, X and |Z|",
     .curves = quantitycurves::impedance,
     .curveNames = {"R", "X", "|Z|"},
     .scale = {true, -100.0, 300.0},
     .onS11 = true,
     .fit = QuantityFit::AwayFromTotalReflection},
    {.q = PaneQuantity::GroupDelay,
     .word = "groupdelay",
     .axis = "delay",
     .unit = "ns",
     .menuText = "group delay",
     .curves = quantitycurves::groupDelayNs,
     .scale = {true, 0.0, 100.0},
     .onS21 = true},
    {.q = PaneQuantity::Linear,
     .word = "linear",
     .axis = "|S|",
     .unit = "",
     .menuText = "linear magnitude",
     .curves = quantitycurves::linear,
     .scale = {false, 0.0, 1.0},
     .onS11 = true,
     .onS21 = true},
    {.q = PaneQuantity::Q,
     .word = "qfactor",
     .axis = "Q",
     .unit = "",
     .menuText = "Q (|X|/R)",
     .curves = quantitycurves::q,
     .scale = {true, 0.0, 100.0},
     .onS11 = true,
     .fit = QuantityFit::AwayFromTotalReflection},
    {.q = PaneQuantity::Parallel,
     .word = "parallel",
     .axis = "Rp, Xp",
     .unit = "\xE2\x84\xA6",
     .menuText = "parallel Rp and Xp",
     .curves = quantitycurves::parallel,
     .curveNames = {"Rp", "Xp"},
     .scale = {true, -500.0, 500.0},
     .onS11 = true,
     .fit = QuantityFit::AwayFromTotalReflection},
};

// What arrays by quantity are sized by.
inline constexpr std::size_t kPaneQuantityCount = std::size(kQuantities);

constexpr const TQuantity& quantityRow(PaneQuantity q)
{
    return kQuantities[static_cast<std::size_t>(q)];
}

constexpr bool quantityRowsInOrder()
{
    for (std::size_t i = 0; i < kPaneQuantityCount; ++i)
        if (static_cast<std::size_t>(kQuantities[i].q) != i)
            return false;
    return true;
}
static_assert(quantityRowsInOrder(), "kQuantities' rows follow PaneQuantity");

// "s11" for pane 1, "s21" for any other: the settings keys' and the CLI options' word.
constexpr const char* paneWord(int pane)
{
    return pane == 1 ? "s11" : "s21";
}
// The pane offers the quantity (pane 1 is S11, any other S21).
constexpr bool quantityOnPane(int pane, PaneQuantity q)
{
    return pane == 1 ? quantityRow(q).onS11 : quantityRow(q).onS21;
}

// The rows the pane offers, in the table's order.
std::vector<const TQuantity*> quantitiesOnPane(int pane);
// The row of a settings word; null for a word no row has.
const TQuantity* quantityNamed(std::string_view word);
// The settings word of a quantity and back (unknown words give Db).
const char* quantityWord(PaneQuantity q);
PaneQuantity quantityFromWord(const std::string& word);
// The left axis title of a quantity ("mag [dB]", "VSWR").
std::string quantityTitle(PaneQuantity q);
