#pragma once

// Tick positions of the chart axes: round values for a value axis (steps from niceStep, about four
// intervals) and calendar ticks for a time axis (days for spans under 75 days, months beyond).

#include <vector>

#include <QtGlobal>

namespace qv::ChartTicks {

inline constexpr qint64 dayMs = 86'400'000;

// Multiples of niceStep((max - min) / intervals) from the first at or above min up to max (with a
// rounding allowance so a tick landing on max is kept). Empty when the range is empty or reversed.
std::vector<double> linear(double min, double max, double fallbackStep = 1, int intervals = 4);
// Multiples of `step` from the first at or above min up to max (with the same allowance).
std::vector<double> multiples(double min, double max, double step);

// UTC calendar ticks between two instants (epoch ms, both inclusive): every 1, 2, 7 or 14 days when the
// span is under 75 days, else every 1, 2, 3, 6, 12 or 24 months on months counted from January; the
// first step whose count of intervals is at most `target`.
std::vector<qint64> dates(qint64 minMs, qint64 maxMs, int target);

} // namespace qv::ChartTicks
