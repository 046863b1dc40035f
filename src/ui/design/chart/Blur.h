#pragma once

// A soft blur of a premultiplied ARGB image in place, close to a Gaussian of the given radius (in the
// image's own pixels): three passes of a box filter each way. Used for glows, which are blurred once
// per layout and then only drawn.

class QImage;

namespace qv {

void blurImage(QImage& image, double radius);

} // namespace qv
