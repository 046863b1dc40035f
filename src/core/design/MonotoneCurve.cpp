#include "core/design/MonotoneCurve.h"

#include <algorithm>
#include <cmath>

namespace qv::MonotoneCurve {

namespace {

double sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The secant slope from a to b; a vertical step counts as flat, as nothing lies between its ends.
double secant(const QPointF& a, const QPointF& b)
{
    const double h = b.x() - a.x();
    return h > 0 ? (b.y() - a.y()) / h : 0;
}

// An end's slope leans on its one secant and its neighbour's slope, held between flat and three
// times the secant, where a cubic piece starts to swing past its end.
double endSlope(double s, double neighbour)
{
    const double m = (3 * s - neighbour) / 2;
    if (sign(m) != sign(s))
        return 0;
    return std::abs(m) > 3 * std::abs(s) ? 3 * s : m;
}

} // namespace

std::vector<double> slopes(const QPointF* points, int count)
{
    std::vector<double> m(size_t(std::max(count, 0)), 0.0);
    if (count < 2)
        return m;
    if (count == 2) {
        m[0] = m[1] = secant(points[0], points[1]);
        return m;
    }
    for (int i = 1; i + 1 < count; ++i) {
        const double h0 = points[i].x() - points[i - 1].x();
        const double h1 = points[i + 1].x() - points[i].x();
        const double s0 = secant(points[i - 1], points[i]);
        const double s1 = secant(points[i], points[i + 1]);
        if (!(h0 + h1 > 0)) {
            m[size_t(i)] = 0;
            continue;
        }
        // A peak or a trough (the secants disagree in sign) lies flat; elsewhere the weighted mean of
        // the secants, held to twice the smaller one so neither piece swings past its end.
        const double mean = (s0 * h1 + s1 * h0) / (h0 + h1);
        m[size_t(i)] = (sign(s0) + sign(s1)) * std::min({std::abs(s0), std::abs(s1), 0.5 * std::abs(mean)});
    }
    m[0] = endSlope(secant(points[0], points[1]), m[1]);
    m[size_t(count - 1)] = endSlope(secant(points[count - 2], points[count - 1]), m[size_t(count - 2)]);
    return m;
}

std::pair<QPointF, QPointF> controls(const QPointF* points, const std::vector<double>& slopes, int k)
{
    const QPointF& a = points[k];
    const QPointF& b = points[k + 1];
    const double third = (b.x() - a.x()) / 3;
    return {QPointF(a.x() + third, a.y() + slopes[size_t(k)] * third),
        QPointF(b.x() - third, b.y() - slopes[size_t(k + 1)] * third)};
}

void appendPolyline(const QPointF* points, int count, double step, std::vector<QPointF>& out)
{
    if (count <= 0)
        return;
    out.push_back(points[0]);
    if (count < 3) {
        if (count == 2)
            out.push_back(points[1]);
        return;
    }
    const std::vector<double> m = slopes(points, count);
    const double least = std::max(step, 0.01);
    for (int k = 0; k + 1 < count; ++k) {
        const QPointF& p1 = points[k];
        const QPointF& p2 = points[k + 1];
        const auto [c1, c2] = controls(points, m, k);
        // The control polygon bounds the piece, so its length bounds the curve's.
        const double reach = std::hypot(c1.x() - p1.x(), c1.y() - p1.y()) + std::hypot(c2.x() - c1.x(), c2.y() - c1.y())
            + std::hypot(p2.x() - c2.x(), p2.y() - c2.y());
        const int pieces = std::clamp(int(std::ceil(reach / least)), 1, 64);
        for (int j = 1; j < pieces; ++j) {
            const double t = double(j) / pieces, u = 1 - t;
            out.push_back(u * u * u * p1 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p2);
        }
        out.push_back(p2);
    }
}

} // namespace qv::MonotoneCurve
