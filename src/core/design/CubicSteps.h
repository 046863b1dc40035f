#pragma once

// A cubic Bézier piece flattened into straight steps, for curves drawn as polylines.

#include <vector>

#include <QPointF>

namespace qv::CubicSteps {

// Appends the piece from p1 to p2 (controls c1, c2) to `out`, after p1 and up to p2 itself: the piece is
// cut into equal steps of its parameter, as many as its control polygon is long in `step`s (at most
// 64), so a step is about `step` long and never twice that.
void appendPiece(
    const QPointF& p1, const QPointF& c1, const QPointF& c2, const QPointF& p2, double step, std::vector<QPointF>& out);

// The whole curve through `count` points (x ascending), appended to `out` from the first point on;
// `controls(k)` gives the two inner control points of the piece from points[k] to points[k + 1]. Two
// points are joined straight.
template <typename Controls>
void appendCurve(const QPointF* points, int count, double step, std::vector<QPointF>& out, Controls controls)
{
    if (count <= 0)
        return;
    out.push_back(points[0]);
    if (count < 3) {
        if (count == 2)
            out.push_back(points[1]);
        return;
    }
    for (int k = 0; k + 1 < count; ++k) {
        const auto [c1, c2] = controls(k);
        appendPiece(points[k], c1, c2, points[k + 1], step, out);
    }
}

} // namespace qv::CubicSteps
