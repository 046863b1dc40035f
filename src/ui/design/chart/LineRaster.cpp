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

inline qint32 toFixed(float v)
{
    return floorToInt(v * 65536 + 0.5f);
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
    const quint32 premultiplied = qPremultiply(color);
    for (quint32 c = 0; c < 256; ++c) {
        source_[c] = byteMul(premultiplied, c);
        keep_[c] = quint8(255 - (source_[c] >> 24));
    }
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

// Everything a piece needs to blend: the image and, for each 8-bit coverage, the pen's colour scaled by
// it and what is left of the pixel under it.
struct Target
{
    uchar* bits;
    qsizetype stride;
    int width, height;
    const quint32* source;
    const quint8* keep;
};

inline void blendPixel(const Target& t, quint32* pixel, int coverage)
{
    *pixel = t.source[coverage] + byteMul(*pixel, t.keep[coverage]);
}

template <bool Steep> inline quint32* pixelAt(const Target& t, int i, int j)
{
    return Steep ? reinterpret_cast<quint32*>(t.bits + j * t.stride) + i
                 : reinterpret_cast<quint32*>(t.bits + i * t.stride) + j;
}

// One row of a piece in floating point, for its ends and wherever it leaves the image: the cross-section
// [vl, vr] times the part of the row the piece covers.
template <bool Steep> void blendRow(const Target& t, int j, float vl, float vr, float uCover)
{
    const int vLimit = Steep ? t.width : t.height;
    const int i0 = std::max(0, floorToInt(vl)), i1 = std::min(vLimit - 1, floorToInt(vr));
    for (int i = i0; i <= i1; ++i) {
        const float cover = (std::min(vr, i + 1.0f) - std::max(vl, float(i))) * uCover;
        if (cover > 0)
            blendPixel(t, pixelAt<Steep>(t, i, j), std::min(int(cover * 255 + 0.5f), 255));
    }
}

// One piece along its longer axis u (y when Steep) one pixel row at a time; across it the line covers the
// interval of its cross-section, whose overlap with each pixel is that pixel's coverage. Rows wholly
// inside the piece step the interval in 16.16 fixed point.
template <bool Steep> void walkPiece(const Target& t, float penWidth, float extension, QPointF a, QPointF b)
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
    const int uLimit = Steep ? t.height : t.width, vLimit = Steep ? t.width : t.height;
    const int j0 = std::max(0, floorToInt(u0)), j1 = std::min(uLimit - 1, floorToInt(u1));
    // Rows whose centre lies on the piece and which it covers from top to bottom.
    const int jA = std::max(j0, std::max(floorToInt(u0) + 1, floorToInt(au + 0.5f) + 1));
    const int jB = std::min(j1, std::min(floorToInt(u1) - 1, floorToInt(bu - 0.5f)));
    auto slowRow = [&](int j) {
        const float uCover = std::min(u1, j + 1.0f) - std::max(u0, float(j));
        if (uCover <= 0)
            return;
        const float vc = av + (std::clamp(j + 0.5f, au, bu) - au) * slope;
        blendRow<Steep>(t, j, vc - half, vc + half, uCover);
    };
    if (jA > jB) {
        for (int j = j0; j <= j1; ++j)
            slowRow(j);
        return;
    }
    for (int j = j0; j < jA; ++j)
        slowRow(j);
    constexpr float one = 65536;
    qint32 vl = toFixed(av + (jA + 0.5f - au) * slope - half);
    const qint32 step = toFixed(slope);
    const qint32 span = toFixed(2 * half);
    for (int j = jA; j <= jB; ++j, vl += step) {
        const qint32 vr = vl + span;
        const int i0 = vl >> 16, i1 = vr >> 16;
        if (i0 < 0 || i1 >= vLimit || i1 > i0 + 1) {
            blendRow<Steep>(t, j, float(vl) / one, float(vr) / one, 1);
        } else if (i1 == i0) {
            blendPixel(t, pixelAt<Steep>(t, i0, j), std::min((span * 255 + 32768) >> 16, 255));
        } else {
            const qint32 edge = i1 << 16;
            blendPixel(t, pixelAt<Steep>(t, i0, j), ((edge - vl) * 255 + 32768) >> 16);
            blendPixel(t, pixelAt<Steep>(t, i1, j), ((vr - edge) * 255 + 32768) >> 16);
        }
    }
    for (int j = jB + 1; j <= j1; ++j)
        slowRow(j);
}

} // namespace

void LineRaster::drawPiece(QPointF a, QPointF b)
{
    const Target target {bits_, stride_, width_, height_, source_.data(), keep_.data()};
    const float w = float(penWidth_), e = float(extension_);
    if (std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x()))
        walkPiece<true>(target, w, e, a, b);
    else
        walkPiece<false>(target, w, e, a, b);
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
