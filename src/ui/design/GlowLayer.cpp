/*
 * Turns a drawn shape's alpha into a tinted glow image. The alpha is copied into a plane of one
 * byte per pixel, blurred in place along rows and then columns for each box radius, and coloured
 * at the end. Each pass works on the output of the one before, so the three boxes add up to one
 * smooth falloff.
 */
#include "ui/design/GlowLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::GlowLayer {

namespace {

// One box pass over rows (or columns, with `stride` the row length and `step` 1 the other way) of an
// 8-bit plane, with edges treated as empty.
void boxPass(std::vector<quint8>& plane, int w, int h, int r, bool horizontal)
{
    if (r <= 0)
        return;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * r + 1;
    // Holds the values from before this pass: at(i) is overwritten while the running sum still has
    // to subtract the old ones.
    std::vector<quint8> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> quint8& {
            return horizontal ? plane[size_t(l) * size_t(w) + size_t(i)] : plane[size_t(i) * size_t(w) + size_t(l)];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = 0; i <= std::min(r, length - 1); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            // Dividing by the full window even near the edges makes the glow fade there, and
            // adding half the window rounds to nearest.
            at(i) = quint8((sum + window / 2) / window);
            const int enter = i + r + 1;
            const int leave = i - r;
            if (enter < length)
                sum += line[size_t(enter)];
            if (leave >= 0)
                sum -= line[size_t(leave)];
        }
    }
}

} // namespace

std::array<int, 3> boxRadii(double radiusPixels)
{
    // Three boxes of width w reach a variance of 3 (w^2 - 1) / 12; solve for sigma = radius / 2.
    const double sigma = std::max(radiusPixels, 0.0) / 2;
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    // Radius 8 gives sigma 4, an ideal width of sqrt(65), about 8.06, and a half-width of 4, so
    // boxes 9 pixels wide. Small radii round to 0, which leaves the plane unblurred.
    const int r = std::max(0, int(std::lround((ideal - 1) / 2)));
    return {r, r, r};
}

QImage glow(const QImage& source, double radiusPoints, const QColor& color)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = argb.width();
    const int h = argb.height();
    std::vector<quint8> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = quint8(qAlpha(line[x]));
    }
    for (int r : boxRadii(radiusPoints * source.devicePixelRatio())) {
        boxPass(alpha, w, h, r, true);
        boxPass(alpha, w, h, r, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(source.devicePixelRatio());
    const double strength = color.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = int(alpha[size_t(y) * size_t(w) + size_t(x)] * strength + 0.5);
            // The format is premultiplied, so each channel is scaled by a: red 255 with a at 100
            // is stored as 100.
            line[x] = qRgba(color.red() * a / 255, color.green() * a / 255, color.blue() * a / 255, a);
        }
    }
    return out;
}

} // namespace qv::GlowLayer
