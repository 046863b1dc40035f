#pragma once

// Soft glows made once and drawn many times: the alpha of a drawn shape blurred (three box passes,
// close to a gaussian whose radius in points is the glow's reach) and tinted with one colour. Meant to
// be built when a layout changes and composited per frame as a plain image.

#include <array>

#include <QColor>
#include <QImage>

namespace qv::GlowLayer {

// The box blur's per-pass half-widths, in pixels, for a glow reaching `radiusPixels` (a gaussian of
// sigma radius / 2 made of three box passes).
std::array<int, 3> boxRadii(double radiusPixels);

// `source`'s alpha blurred by `radiusPoints` (times its device pixel ratio) and filled with `color`,
// whose alpha scales the result. Same size and ratio as the source; premultiplied ARGB.
QImage glow(const QImage& source, double radiusPoints, const QColor& color);

} // namespace qv::GlowLayer
