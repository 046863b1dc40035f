#pragma once

// A soft blur of a premultiplied ARGB image in place, close to a Gaussian of the given radius (in the
// image's own pixels): three passes of a box filter each way. Used for glows, which are blurred once
// per layout and then only drawn.

#include <QRgb>

class QImage;

namespace qv {

void blurImage(QImage& image, double radius);

// The same blur of an image drawn in one opaque colour, such as a line's glow: only its coverage is
// blurred, a quarter of the work, and `color` is laid back at each pixel's new coverage.
void blurCoverage(QImage& image, double radius, QRgb color);

} // namespace qv
