/*
 * Turns neighbouring points into Bézier control points, then evaluates or flattens the resulting
 * pieces. The chart variant starts from the plain controls and limits them in x, and both
 * pointAt() and the polyline go through the same control functions, so they describe the same
 * curve.
 */
#include "core/design/CatmullRom.h"

#include "core/design/CubicSteps.h"

#include <algorithm>
#include <cmath>

namespace qv::CatmullRom {

namespace {

// The knot spacing of the centripetal spline: the square root of the chord length.
double spacing(const QPointF& a, const QPointF& b)
{
    return std::sqrt(std::hypot(b.x() - a.x(), b.y() - a.y()));
}

constexpr double tiny = 1e-9;

} // namespace

std::pair<QPointF, QPointF> controls(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    const double d1 = spacing(p0, p1), d2 = spacing(p1, p2), d3 = spacing(p2, p3);
    // Coinciding points leave no direction to follow, so the piece collapses to a straight one.
    if (d2 < tiny)
        return {p1, p2};
    QPointF c1 = p1, c2 = p2;
    if (d1 >= tiny) {
        const double a = d1 * d1, b = d2 * d2;
        // For evenly spaced points at 0, 1, 2, 3 this is (2 − 0 + 6) / 6 = 1.33, a third of the
        // way along. A repeated end point makes d1 zero, which would divide by zero, hence the
        // other branch.
        c1 = (a * p2 - b * p0 + (2 * a + 3 * d1 * d2 + b) * p1) / (3 * d1 * (d1 + d2));
    } else {
        c1 = p1 + (p2 - p1) / 3;
    }
    if (d3 >= tiny) {
        const double a = d3 * d3, b = d2 * d2;
        c2 = (a * p1 - b * p3 + (2 * a + 3 * d3 * d2 + b) * p2) / (3 * d3 * (d3 + d2));
    } else {
        c2 = p2 - (p2 - p1) / 3;
    }
    return {c1, c2};
}

std::pair<QPointF, QPointF> chartControls(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3)
{
    auto [c1, c2] = controls(p0, p1, p2, p3);
    const double dx = p2.x() - p1.x();
    if (!(dx > 0))
        return {p1, p2};
    // Scaling the whole offset keeps its direction: with dx = 2, an offset of (5, 10) becomes (2,
    // 4).
    const auto limit = [dx](QPointF offset) {
        const double reach = std::abs(offset.x());
        return reach > dx ? offset * (dx / reach) : offset;
    };
    QPointF out = limit(c1 - p1), in = limit(c2 - p2);
    // A tangent that points backwards in time lies flat instead.
    if (out.x() < 0)
        out = QPointF();
    if (in.x() > 0)
        in = QPointF();
    return {p1 + out, p2 + in};
}

QPointF pointAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t, bool chart)
{
    const auto [c1, c2] = chart ? chartControls(p0, p1, p2, p3) : controls(p0, p1, p2, p3);
    const double u = 1 - t;
    return u * u * u * p1 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p2;
}

void appendChartPolyline(const QPointF* points, int count, double step, std::vector<QPointF>& out)
{
    CubicSteps::appendCurve(points, count, step, out, [&](int k) {
        // Neighbour indices are clamped so the ends repeat their own point; k + 1 is not, so k
        // must stop at count − 2.
        return chartControls(points[std::max(k - 1, 0)], points[k], points[k + 1], points[std::min(k + 2, count - 1)]);
    });
}

} // namespace qv::CatmullRom
