#include "ui/design/chart/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>

namespace qv {

namespace {

// One box pass of half-width r over `count` pixels `stride` apart, all four channels at once.
void boxPass(quint32* line, int count, int stride, int r, std::vector<quint32>& scratch)
{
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
        const quint32 out = quint32(sum[0] / window) | quint32(sum[1] / window) << 8 | quint32(sum[2] / window) << 16
            | quint32(sum[3] / window) << 24;
        line[i * stride] = out;
        add(at(i - r), -1);
        add(at(i + r + 1), 1);
    }
}

} // namespace

void blurImage(QImage& image, double radius)
{
    if (image.isNull() || radius <= 0)
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes of this half-width give about the spread of a Gaussian with sigma = radius / 2.
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = image.width(), h = image.height();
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
