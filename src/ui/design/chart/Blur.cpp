/*
 * Blurs an image in place by sliding box sums along its rows and then its columns, three times
 * over. blurImage runs boxPass on whole pixels. blurCoverage copies the alpha into a byte plane,
 * alternates boxRows and boxColumns on it, then rewrites each pixel from a table of the colour at
 * 256 coverages. Both paths count pixels beyond the edge as zero, so an image needs a clear margin
 * if its glow is not to fade or be cut at the border.
 */
#include "ui/design/chart/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QColor>
#include <QImage>

namespace qv {

namespace {

// One box pass of half-width r over `count` pixels `stride` apart, all four channels at once.
void boxPass(quint32* line, int count, int stride, int r, std::vector<quint32>& scratch)
{
    // The loop below overwrites pixels whose old values it must still subtract r steps later, so
    // it reads from this copy.
    scratch.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        scratch[size_t(i)] = line[i * stride];
    const int window = 2 * r + 1;
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](quint32 px, int sign) {
        sum[0] += sign * int(px & 0xff);
        sum[1] += sign * int((px >> 8) & 0xff);
        sum[2] += sign * int((px >> 16) & 0xff);
        sum[3] += sign * int(px >> 24);
    };
    auto at = [&](int i) { return i < 0 || i >= count ? 0u : scratch[size_t(i)]; };
    for (int i = -r; i <= r; ++i)
        add(at(i), 1);
    for (int i = 0; i < count; ++i) {
        // Each channel is divided by the same window and rounded down, so no colour can exceed its
        // alpha and the pixel stays premultiplied.
        const quint32 out = quint32(sum[0] / window) | quint32(sum[1] / window) << 8 | quint32(sum[2] / window) << 16
            | quint32(sum[3] / window) << 24;
        line[i * stride] = out;
        add(at(i - r), -1);
        add(at(i + r + 1), 1);
    }
}

// Box passes of half-width r over a plane of bytes, along rows (`step` 1, `pitch` the row length) or
// along columns; every line is done at once so that memory is read in order.
void boxRows(std::vector<quint8>& plane, int w, int h, int r, std::vector<quint8>& scratch)
{
    const int window = 2 * r + 1;
    // Division by the window as a multiplication and a shift. The added 1 makes up for the
    // truncated quotient: with r = 1 a full sum of 765 times 1398102, shifted by 22, gives 255,
    // where 1398101 would give 254.
    const quint32 inverse = (1u << 22) / quint32(window) + 1;
    scratch.resize(size_t(w) + size_t(2 * r) + 1);
    for (int y = 0; y < h; ++y) {
        quint8* line = plane.data() + size_t(y) * size_t(w);
        // The row with r zeros either side, so that the running sum needs no bounds.
        std::fill(scratch.begin(), scratch.end(), quint8(0));
        std::copy(line, line + w, scratch.begin() + r);
        quint32 sum = 0;
        // Holds all but the last byte of the first window; each step below adds that last byte,
        // writes, then drops the first.
        for (int i = 0; i < window - 1; ++i)
            sum += scratch[size_t(i)];
        for (int x = 0; x < w; ++x) {
            sum += scratch[size_t(x + window - 1)];
            line[x] = quint8((sum * inverse) >> 22);
            sum -= scratch[size_t(x)];
        }
    }
}

void boxColumns(std::vector<quint8>& plane, int w, int h, int r, std::vector<quint8>& scratch)
{
    const int window = 2 * r + 1;
    const quint32 inverse = (1u << 22) / quint32(window) + 1;
    scratch.assign(plane.begin(), plane.end());
    std::vector<quint32> sums(size_t(w), 0);
    auto row = [&](int y) { return scratch.data() + size_t(y) * size_t(w); };
    // Starts each column with rows 0 to r - 1; row y + r joins at the top of each step, and rows
    // outside the plane are skipped, which counts them as zero.
    for (int y = 0; y < std::min(r, h); ++y) {
        const quint8* in = row(y);
        for (int x = 0; x < w; ++x)
            sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const quint8* in = row(y + r);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] += in[x];
        }
        quint8* out = plane.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = quint8((sums[size_t(x)] * inverse) >> 22);
        if (y - r >= 0) {
            const quint8* in = row(y - r);
            for (int x = 0; x < w; ++x)
                sums[size_t(x)] -= in[x];
        }
    }
}

} // namespace

void blurCoverage(QImage& image, double radius, QRgb color)
{
    if (image.isNull() || radius <= 0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A radius of 5 gives r = 3, a window of 7 pixels; tiny radii still blur with a window of 3.
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = image.width(), h = image.height();
    // Kept between glows: fresh planes of this size cost more in page faults than the blur itself.
    thread_local std::vector<quint8> plane, scratch;
    plane.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint8* out = plane.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = quint8(line[x] >> 24);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(plane, w, h, r, scratch);
        boxColumns(plane, w, h, r, scratch);
    }
    // The alpha passed in is ignored; the blurred coverage alone sets how opaque a pixel becomes.
    const quint32 opaque = qPremultiply(color | 0xff000000u);
    quint32 scaled[256];
    for (quint32 a = 0; a < 256; ++a) {
        // Stretching 255 to 256 lets the shift by 8 return the full colour exactly, and 0 still
        // gives a clear pixel.
        const quint32 k = a + (a >> 7); // 0 … 256
        const quint32 rb = (((opaque & 0xff00ff) * k + 0x800080) >> 8) & 0xff00ff;
        // Alpha and green were moved down a byte, so their products already end in the right place
        // and need no shift back.
        const quint32 ag = (((opaque >> 8) & 0xff00ff) * k + 0x800080) & 0xff00ff00;
        scaled[a] = rb | ag;
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        const quint8* in = plane.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            line[x] = scaled[in[x]];
    }
}

void blurImage(QImage& image, double radius)
{
    if (image.isNull() || radius <= 0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of this half-width give about the spread of a Gaussian with sigma = radius / 2.
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = image.width(), h = image.height();
    // Rows are stepped by their stored length in pixels, which may differ from the width.
    const int stride = int(image.bytesPerLine() / 4);
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    std::vector<quint32> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(bits + qsizetype(y) * stride, w, 1, r, scratch);
        for (int x = 0; x < w; ++x)
            boxPass(bits + x, h, stride, r, scratch);
    }
}

} // namespace qv
