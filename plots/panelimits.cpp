/*
 * Turns each limit into a dash-dotted trace on the pane its quantity belongs to, sampled from the
 * limit's own value function across its band.
 */
#include "plots/panelimits.h"

#include <QColor>

namespace {

// A sloped line is straight in frequency, which a log axis bends: enough points for that.
constexpr int kSlopePoints = 65;

}   // namespace

TLimitPlace LimitPlace(LimitQuantity q)
{
    switch (q) {
    case LimitQuantity::Vswr: return {1, PaneQuantity::Vswr};
    case LimitQuantity::ReturnLoss: return {1, PaneQuantity::ReturnLoss};
    case LimitQuantity::S11: return {1, PaneQuantity::Db};
    case LimitQuantity::S21: return {2, PaneQuantity::Db};
    case LimitQuantity::GroupDelay: return {2, PaneQuantity::GroupDelay};
    }
    // Reached only by a value outside the cases above.
    return {1, PaneQuantity::Db};
}

std::array<std::vector<TPlotTrace>, 2> LimitPaneLines(std::span<const Limit> limits, const TDisplaySettings& d,
                                                      bool differenceShown)
{
    std::array<std::vector<TPlotTrace>, 2> out;
    if (differenceShown)
        return out;
    for (const Limit& l : limits) {
        const TLimitPlace place = LimitPlace(l.quantity);
        const size_t index = place.pane == 1 ? 0 : 1;
        // Limits are not converted between quantities: a VSWR limit is left out while pane 1 shows
        // return loss, though both describe S11.
        if (d.quantity[index] != place.quantity)
            continue;
        TPlotTrace t;
        t.color = QColor(QRgb(kLimitLineColor));
        t.style = Qt::DashDotLine;
        t.name = QString::fromStdString(limitText(l));
        // A limit without an end value is level, so its two ends are enough.
        const int n = l.endValue ? kSlopePoints : 2;
        for (int i = 0; i < n; ++i) {
            // Both band edges are hit exactly in step count: i = 0 gives lowHz, i = n - 1 gives
            // highHz, and with 65 points i = 32 is the middle.
            const double hz = l.lowHz + (l.highHz - l.lowHz) * i / (n - 1);
            t.freqMHz.push_back(hz / 1e6);
            t.mag.push_back(float(l.at(hz)));
        }
        out[index].push_back(std::move(t));
    }
    return out;
}
