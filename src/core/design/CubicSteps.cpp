/*
 * Samples the cubic at equal parameter steps and leaves out p1, which the caller is to have
 * written already.
 */
#include "core/design/CubicSteps.h"

#include <algorithm>
#include <cmath>

namespace qv::CubicSteps {

void appendPiece(
    const QPointF& p1, const QPointF& c1, const QPointF& c2, const QPointF& p2, double step, std::vector<QPointF>& out)
{
    // The control polygon bounds the piece, so its length bounds the curve's.
    const double reach = std::hypot(c1.x() - p1.x(), c1.y() - p1.y()) + std::hypot(c2.x() - c1.x(), c2.y() - c1.y())
        + std::hypot(p2.x() - c2.x(), p2.y() - c2.y());
    // A reach of 25 with a step of 10 gives 3 pieces; the 0.01 floor keeps a zero step from
    // dividing by zero.
    const int pieces = std::clamp(int(std::ceil(reach / std::max(step, 0.01))), 1, 64);
    for (int j = 1; j < pieces; ++j) {
        const double t = double(j) / pieces, u = 1 - t;
        out.push_back(u * u * u * p1 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p2);
    }
    out.push_back(p2);
}

} // namespace qv::CubicSteps
