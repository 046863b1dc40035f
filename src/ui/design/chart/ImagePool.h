#pragma once

// Large scratch images that marks make once per layout (filled areas, glows) are handed back here when
// the mark goes or is laid out again, and handed out again for the next layout of the same size. A
// fresh image of a few megabytes costs thousands of page faults on its first fill; a chart laid out
// again after a change of selection then waits on the memory rather than on its drawing. GUI thread.

#include <QImage>
#include <QSize>

namespace qv::ImagePool {

// A premultiplied ARGB32 image of `pixels` at `ratio`, cleared to transparent.
QImage take(QSize pixels, double ratio);
// Keeps `image` for a later take() of its size (a few at most; the oldest go first).
void recycle(QImage&& image);

} // namespace qv::ImagePool
