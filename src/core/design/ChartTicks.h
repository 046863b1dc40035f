#pragma once

// Tick positions of the chart axes: round values for a value axis (steps from niceStep, about four
// intervals) and calendar ticks for a time axis (days for spans under 75 days, months beyond).

#include <vector>

#include <QtGlobal>

namespace qv::ChartTicks {

inline constexpr qint64 dayMs = 86'400'000;
// The most ticks a date axis is given: stamps centuries apart would otherwise make one every 24 months.
inline constexpr int maxDateTicks = 1000;

// Multiples of niceStep((max - min) / intervals) from the first at or above min up to max (with a
// rounding allowance so a tick landing on max is kept). Empty when the range is empty or reversed.
std::vector<double> linear(double min, double max, double fallbackStep = 1, int intervals = 4);
// Multiples of `step` from the first at or above min up to max (with the same allowance).
std::vector<double> multiples(double min, double max, double step);

// UTC calendar ticks between two instants (epoch ms, both inclusive): every 1, 2, 7 or 14 days when the
// span is under 75 days, else every 1, 2, 3, 6, 12 or 24 months on months counted from January; the
// first step whose count of intervals is at most `target`. At most maxDateTicks ticks, and none past
// the last instant a calendar date holds.
std::vector<qint64> dates(qint64 minMs, qint64 maxMs, int target);

// An instant in epoch ms held as a double (a chart's domain) as whole ms, the ends of qint64 for anything
// beyond them and 0 for NaN, where a plain conversion is undefined.
qint64 saturatedMs(double ms);

} // namespace qv::ChartTicks
