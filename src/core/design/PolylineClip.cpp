/*
 * Cuts each segment against the rectangle on its own and joins the surviving parts into polylines.
 * cut() gives the inside part as parameters from 0 to 1, from which clip() carries on the open
 * polyline or starts a new one.
 */
#include "core/design/PolylineClip.h"

#include <algorithm>

namespace qv::PolylineClip {

namespace {

// The part [t0, t1] of a to b inside `rect` (Liang-Barsky); false when none.
bool cut(const QPointF& a, const QPointF& b, const QRectF& rect, double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to this edge never crosses it: either it lies wholly outside, or the
        // edge sets no limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        // Negative p means the segment enters across this edge, positive that it leaves: from x 0
        // to 20 with the right edge at 10, t1 becomes 0.5.
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

void clip(const Polylines& in, const QRectF& rect, Polylines& out)
{
    for (int s = 0; s < in.segmentCount(); ++s) {
        const QPointF* p = in.segment(s);
        const int m = in.segmentSize(s);
        bool open = false; // whether out's last polyline ends at the current point
        auto start = [&](const QPointF& at) {
            out.starts.push_back(int(out.points.size()));
            out.points.push_back(at);
            open = true;
        };
        if (m == 1) {
            if (rect.contains(p[0]))
                start(p[0]);
            continue;
        }
        for (int k = 0; k + 1 < m; ++k) {
            double t0 = 0, t1 = 1;
            if (!cut(p[k], p[k + 1], rect, t0, t1)) {
                open = false;
                continue;
            }
            const QPointF from = t0 > 0 ? p[k] + t0 * (p[k + 1] - p[k]) : p[k];
            const QPointF to = t1 < 1 ? p[k] + t1 * (p[k + 1] - p[k]) : p[k + 1];
            if (!open || t0 > 0)
                start(from);
            out.points.push_back(to);
            // Ending short of p[k + 1] means the line left the rectangle, so the next part inside
            // starts anew.
            open = t1 >= 1;
        }
    }
}

} // namespace qv::PolylineClip
