#pragma once
// A sweep whose points are spaced logarithmically from start to stop, made of
// linear segments on the firmware's own grid: each point is a frequency the
// analyser really measures, and the segments are short enough that the steps
// follow the log spacing closely.
#include "protocol/firmware.h"

#include <cstdint>
#include <vector>

// The segments of an n-point log sweep of start..stop, each of at most
// maxPerCommand points and, where the sweep has as many, at least
// minPerCommand (a command that takes no fewer); consecutive ones meet at a
// point the join keeps once.
// Empty when start is 0, stop is not above start, or a segment would have
// fewer hertz than points.
std::vector<TSegment> PlanLogSegments(std::uint64_t startHz, std::uint64_t stopHz, int n, int maxPerCommand,
                                      int minPerCommand = 2);

// The frequencies a plan measures, joined as the sweep joins its segments.
std::vector<double> PlanFrequencies(const std::vector<TSegment>& plan);
