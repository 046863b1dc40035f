#pragma once

// A smooth curve through every point of a chart line that never swings past its points: between two
// neighbours it stays within their values, and it lies flat at every peak and trough (the monotone
// cubic of Steffen, written as Bézier pieces). A line drawn on a pinned scale, such as lines each
// stretched across their own range onto 0 … 1, so never leaves the scale and is never cut at its edge.

#include <utility>
#include <vector>

#include <QPointF>

namespace qv::MonotoneCurve {

// The slope of the curve at each of `count` points (x ascending).
std::vector<double> slopes(const QPointF* points, int count);

// The two inner control points of the Bézier piece from points[k] to points[k + 1].
std::pair<QPointF, QPointF> controls(const QPointF* points, const std::vector<double>& slopes, int k);

// The curve through `count` points (x ascending) flattened into straight steps, appended to `out`
// from the first point on; each piece is cut into equal steps of its parameter, as many as its
// control polygon is long in `step`s (at most 64).
void appendPolyline(const QPointF* points, int count, double step, std::vector<QPointF>& out);

} // namespace qv::MonotoneCurve
