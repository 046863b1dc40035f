#pragma once

// Polylines cut to a rectangle: the parts outside it are dropped and a polyline that leaves the
// rectangle and comes back becomes two. A chart whose curves may swing past the plot between points
// draws them cut this way, so that a stroke never reaches far outside the plot.

#include "core/design/SeriesReducer.h"

#include <QRectF>

namespace qv::PolylineClip {

// Appends the parts of every polyline of `in` inside `rect` to `out`.
void clip(const Polylines& in, const QRectF& rect, Polylines& out);

} // namespace qv::PolylineClip
