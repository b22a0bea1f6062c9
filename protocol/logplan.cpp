#include "protocol/logplan.h"

#include <algorithm>
#include <cmath>

std::vector<TSegment> PlanLogSegments(std::uint64_t startHz, std::uint64_t stopHz, int n, int maxPerCommand,
                                      int minPerCommand)
{
    std::vector<TSegment> out;
    if (n < 2 || maxPerCommand < 2 || startHz == 0 || stopHz <= startHz)
        return out;
    const int intervals = n - 1;
    const double ratio = double(stopHz) / double(startHz);
    const double lnStep = std::log(ratio) / intervals;
    // A linear segment over m log steps bends away from the log curve by about
    // (m*lnStep)^2/8 in log frequency and its neighbour ratios by m*lnStep^2/2:
    // keep the first under a quarter step and the second under a quarter percent.
    const double bend = std::sqrt(2.0 / lnStep);
    const double spread = 0.005 / (lnStep * lnStep);
    const int per = std::clamp(int(std::floor(std::min(bend, spread))), 1, maxPerCommand - 1);
    // evenly spread boundaries give no segment fewer steps than intervals / count
    const int fewest = std::max(1, std::min(minPerCommand, maxPerCommand) - 1);
    const int count = std::max(1, std::min((intervals + per - 1) / per, intervals / fewest));
    const auto boundaryHz = [&](int i) -> std::uint64_t {
        if (i == 0)
            return startHz;
        if (i == intervals)
            return stopHz;
        return std::uint64_t(std::llround(double(startHz) * std::pow(ratio, double(i) / intervals)));
    };
    out.reserve(size_t(count));
    int from = 0;
    for (int k = 1; k <= count; ++k) {
        const int to = int(static_cast<long long>(k) * intervals / count);
        TSegment s;
        s.first = from;
        s.points = to - from + 1;
        s.startHz = boundaryHz(from);
        s.stopHz = boundaryHz(to);
        // fewer hertz than steps would measure a frequency twice
        if (s.stopHz <= s.startHz || s.stopHz - s.startHz < std::uint64_t(s.points - 1))
            return {};
        out.push_back(s);
        from = to;
    }
    return out;
}

std::vector<double> PlanFrequencies(const std::vector<TSegment>& plan)
{
    std::vector<double> hz;
    for (size_t k = 0; k < plan.size(); ++k) {
        const TSegment& s = plan[k];
        for (int i = k > 0 ? 1 : 0; i < s.points; ++i)
            hz.push_back(double(FirmwareGridHz(s.startHz, s.stopHz, s.points, i)));
    }
    return hz;
}
