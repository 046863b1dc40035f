#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace qv {

namespace {

// Floor for pixel indexes; std::floor is a library call on the baseline instruction set.
inline int floorToInt(float v)
{
    const int i = int(v);
    return i > v ? i - 1 : i;
}

// Each 8-bit channel of x times a / 255, rounded (the painter's own formula).
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

} // namespace

std::optional<LineRaster> LineRaster::on(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return std::nullopt;
    if (painter.hasClipping() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return std::nullopt;
    LineRaster raster(*image);
    raster.scale_ = t.m11();
    raster.dx_ = t.dx();
    raster.dy_ = t.dy();
    return raster;
}

LineRaster::LineRaster(QImage& image)
    // The painter has already detached the image and draws into these same bytes; bits() would detach
    // again and bump the image's serial number for nothing.
    : bits_(const_cast<uchar*>(image.constBits()))
    , stride_(image.bytesPerLine())
    , width_(image.width())
    , height_(image.height())
{
}

void LineRaster::setPen(QRgb color, double width, const QList<qreal>& dash, bool capped)
{
    color_ = qPremultiply(color);
    penWidth_ = std::max(width * scale_, 0.0);
    extension_ = capped ? penWidth_ / 2 : 0;
    dash_.clear();
    double period = 0;
    for (const qreal d : dash) {
        dash_.append(std::max(d * scale_, 0.0));
        period += dash_.back();
    }
    // A pattern too fine to see (or malformed) is drawn solid rather than walked pixel by pixel.
    if (period < 0.5 || dash_.size() % 2)
        dash_.clear();
}

namespace {

// Blends a premultiplied colour over one pixel with a coverage of 0 to 1.
inline void blendPixel(quint32* pixel, quint32 color, float coverage)
{
    const quint32 a = std::min(quint32(coverage * 255 + 0.5f), 255u);
    if (a == 0)
        return;
    const quint32 source = byteMul(color, a);
    *pixel = source + byteMul(*pixel, 255 - (source >> 24));
}

// One piece along its longer axis u (y when Steep) one pixel row at a time; across it the line covers the
// interval of its cross-section, whose overlap with each pixel is that pixel's coverage.
template <bool Steep>
void walkPiece(uchar* bits, qsizetype stride, int width, int height, quint32 color, float penWidth, float extension,
    QPointF a, QPointF b)
{
    float au = float(Steep ? a.y() : a.x()), av = float(Steep ? a.x() : a.y());
    float bu = float(Steep ? b.y() : b.x()), bv = float(Steep ? b.x() : b.y());
    if (au > bu) {
        std::swap(au, bu);
        std::swap(av, bv);
    }
    const float du = bu - au, dv = bv - av;
    const float slope = du > 0 ? dv / du : 0;
    const float half = (du > 0 ? penWidth * std::sqrt(du * du + dv * dv) / du : penWidth) / 2;
    const float u0 = au - extension, u1 = bu + extension;
    const int uLimit = Steep ? height : width, vLimit = Steep ? width : height;
    const int j0 = std::max(0, floorToInt(u0)), j1 = std::min(uLimit - 1, floorToInt(u1));
    auto pixel = [&](int i, int j) {
        return Steep ? reinterpret_cast<quint32*>(bits + j * stride) + i
                     : reinterpret_cast<quint32*>(bits + i * stride) + j;
    };
    for (int j = j0; j <= j1; ++j) {
        const float uCover = std::min(u1, j + 1.0f) - std::max(u0, float(j));
        if (uCover <= 0)
            continue;
        const float vc = av + (std::clamp(j + 0.5f, au, bu) - au) * slope;
        const float vl = vc - half, vr = vc + half;
        const int i0 = floorToInt(vl), i1 = floorToInt(vr);
        if (i0 >= 0 && i1 < vLimit && i1 <= i0 + 1) {
            // The common case: a thin line over one or two pixels of the row.
            if (i1 == i0) {
                blendPixel(pixel(i0, j), color, (vr - vl) * uCover);
            } else {
                blendPixel(pixel(i0, j), color, (float(i1) - vl) * uCover);
                blendPixel(pixel(i1, j), color, (vr - float(i1)) * uCover);
            }
            continue;
        }
        for (int i = std::max(0, i0); i <= std::min(vLimit - 1, i1); ++i) {
            const float cover = (std::min(vr, i + 1.0f) - std::max(vl, float(i))) * uCover;
            if (cover > 0)
                blendPixel(pixel(i, j), color, cover);
        }
    }
}

} // namespace

void LineRaster::drawPiece(QPointF a, QPointF b)
{
    const float w = float(penWidth_), e = float(extension_);
    if (std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x()))
        walkPiece<true>(bits_, stride_, width_, height_, color_, w, e, a, b);
    else
        walkPiece<false>(bits_, stride_, width_, height_, color_, w, e, a, b);
}

void LineRaster::drawPolyline(const QPointF* points, int count)
{
    if (count <= 0)
        return;
    dashIndex_ = 0;
    dashLeft_ = dash_.isEmpty() ? 0 : dash_.front();
    QPointF a = toDevice(points[0]);
    for (int k = 1; k < count; ++k) {
        const QPointF b = toDevice(points[k]);
        if (dash_.isEmpty()) {
            drawPiece(a, b);
            a = b;
            continue;
        }
        const QPointF d = b - a;
        const double length = std::sqrt(QPointF::dotProduct(d, d));
        double t = 0;
        while (t < length) {
            const double step = std::min(dashLeft_, length - t);
            if (dashIndex_ % 2 == 0 && step > 0)
                drawPiece(a + d * (t / length), a + d * ((t + step) / length));
            t += step;
            dashLeft_ -= step;
            if (dashLeft_ <= 1e-9) {
                dashIndex_ = (dashIndex_ + 1) % int(dash_.size());
                dashLeft_ = dash_[dashIndex_];
            }
        }
        a = b;
    }
}

void LineRaster::drawLine(const QPointF& from, const QPointF& to)
{
    const QPointF points[2] = {from, to};
    drawPolyline(points, 2);
}

void LineRaster::drawDot(const QPointF& at)
{
    const double keep = extension_;
    extension_ = penWidth_ / 2;
    const QPointF p = toDevice(at);
    drawPiece(p, p);
    extension_ = keep;
}

} // namespace qv
