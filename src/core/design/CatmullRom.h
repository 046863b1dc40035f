#pragma once

// Smooth curves through every point of a line: the centripetal Catmull-Rom spline (alpha 0.5), which
// never loops or overshoots into cusps between close points the way a uniform one does, written as
// cubic Bézier control points so a painter path can draw it. The ends repeat their end point, so the
// curve starts and stops flat along its first and last segment.

#include <utility>
#include <vector>

#include <QPointF>

namespace qv::CatmullRom {

// The two inner control points of the Bézier piece from p1 to p2, given the neighbours p0 and p3
// (pass p1 again as p0 at the start of a line, p2 again as p3 at its end).
std::pair<QPointF, QPointF> controls(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);

// The same for a chart line whose x only grows: each control point is drawn back along its tangent
// until it lies between p1 and p2 in x, so a steep step between close points never makes the curve
// run backwards in time. The curve keeps its tangents (and so its smoothness) at every point.
std::pair<QPointF, QPointF> chartControls(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3);

// A point on the piece from p1 to p2, t from 0 (p1) to 1 (p2), with the plain or the chart controls.
QPointF pointAt(
    const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t, bool chart = false);

// The chart curve through `count` points (x ascending) flattened into straight steps, appended to `out`
// from the first point on: each piece is cut into equal steps of its parameter, as many as its control
// polygon is long in `step`s (at most 64), so a step is about `step` long and never twice that.
void appendChartPolyline(const QPointF* points, int count, double step, std::vector<QPointF>& out);

} // namespace qv::CatmullRom
