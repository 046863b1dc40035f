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
    dashPeriod_ = 0;
    for (const qreal d : dash) {
        dash_.append(std::max(d * scale_, 0.0));
        dashPeriod_ += dash_.back();
    }
    // A pattern too fine to see (or malformed) is drawn solid rather than walked pixel by pixel.
    if (dashPeriod_ < 0.5 || dash_.size() % 2)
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

// One row of a piece: the cross-section [vl, vr) in 16.16 fixed point, each pixel blended with its overlap
// times `scale` (the part of the row the piece covers, 0 to 255).
template <bool Steep> inline void blendRow(const Target& t, int j, qint32 vl, qint32 vr, int scale)
{
    const int vLimit = Steep ? t.width : t.height;
    const int i0 = vl >> 16, i1 = vr >> 16;
    auto put = [&](int i, qint32 cover) { blendPixel(t, pixelAt<Steep>(t, i, j), (cover * scale + 32768) >> 16); };
    if (i0 >= 0 && i1 < vLimit) {
        if (i0 == i1) {
            put(i0, vr - vl);
            return;
        }
        put(i0, ((i0 + 1) << 16) - vl);
        for (int i = i0 + 1; i < i1; ++i)
            put(i, 65536);
        put(i1, vr - (i1 << 16));
        return;
    }
    // Near the image's edge: the same, pixel by pixel inside it.
    for (int i = std::max(0, i0); i <= std::min(vLimit - 1, i1); ++i) {
        const qint32 cover = std::min(vr, (i + 1) << 16) - std::max(vl, i << 16);
        if (cover > 0)
            put(i, cover);
    }
}

// One piece along its longer axis u (y when Steep) one pixel row at a time; across it the line covers the
// interval of its cross-section, whose overlap with each pixel is that pixel's coverage. The interval
// steps along the line in 16.16 fixed point; the first and last rows count only the part the piece (with
// its cap) reaches into. `reachA` and `reachB` extend the piece past a and b along u.
template <bool Steep> void walkPiece(const Target& t, float penWidth, float reachA, float reachB, QPointF a, QPointF b)
{
    float au = float(Steep ? a.y() : a.x()), av = float(Steep ? a.x() : a.y());
    float bu = float(Steep ? b.y() : b.x()), bv = float(Steep ? b.x() : b.y());
    if (au > bu) {
        std::swap(au, bu);
        std::swap(av, bv);
        std::swap(reachA, reachB);
    }
    const float du = bu - au, dv = bv - av;
    const float slope = du > 0 ? dv / du : 0;
    const float half = (du > 0 ? penWidth * std::sqrt(du * du + dv * dv) / du : penWidth) / 2;
    const float u0 = au - reachA, u1 = bu + reachB;
    const int uLimit = Steep ? t.height : t.width;
    const int first = floorToInt(u0), last = floorToInt(u1);
    const int j0 = std::max(0, first), j1 = std::min(uLimit - 1, last);
    if (j0 > j1)
        return;
    auto rowScale = [&](int j) {
        const float cover = std::min(u1, j + 1.0f) - std::max(u0, float(j));
        return std::clamp(int(cover * 255 + 0.5f), 0, 255);
    };
    const qint32 span = toFixed(2 * half);
    const qint32 step = toFixed(slope);
    qint32 vl = toFixed(av + (j0 + 0.5f - au) * slope - half);
    for (int j = j0; j <= j1; ++j, vl += step)
        blendRow<Steep>(t, j, vl, vl + span, j == first || j == last ? rowScale(j) : 255);
}

} // namespace

void LineRaster::drawPiece(QPointF a, QPointF b, double reachA, double reachB)
{
    const Target target { bits_, stride_, width_, height_, source_.data(), keep_.data() };
    const float w = float(penWidth_);
    if (std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x()))
        walkPiece<true>(target, w, float(reachA), float(reachB), a, b);
    else
        walkPiece<false>(target, w, float(reachA), float(reachB), a, b);
}

bool LineRaster::clip(const QPointF& a, const QPointF& b, double& t0, double& t1) const
{
    // Liang and Barsky against the image grown by a little more than the pen, so far-off points never
    // reach the fixed-point walk and a piece off the image costs nothing.
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return false;
    const double margin = penWidth_ + 2;
    const double d[2] = { b.x() - a.x(), b.y() - a.y() };
    const double from[2] = { a.x(), a.y() };
    const double hi[2] = { width_ + margin, height_ + margin };
    t0 = 0;
    t1 = 1;
    for (int axis = 0; axis < 2; ++axis) {
        const double p[2] = { -d[axis], d[axis] };
        const double q[2] = { from[axis] + margin, hi[axis] - from[axis] };
        for (int side = 0; side < 2; ++side) {
            if (p[side] == 0) {
                if (q[side] < 0)
                    return false;
                continue;
            }
            const double r = q[side] / p[side];
            if (p[side] < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

void LineRaster::advanceDash(double distance)
{
    if (distance > dashPeriod_)
        distance = std::fmod(distance, dashPeriod_);
    while (distance >= dashLeft_) {
        distance -= dashLeft_;
        dashIndex_ = (dashIndex_ + 1) % int(dash_.size());
        dashLeft_ = dash_[dashIndex_];
    }
    dashLeft_ -= distance;
}

void LineRaster::drawPolyline(const QPointF* points, int count)
{
    if (count <= 0)
        return;
    dashIndex_ = 0;
    dashLeft_ = dash_.isEmpty() ? 0 : dash_.front();
    // A hairline (a pen up to a device pixel wide) is not extended where its pieces meet, as the
    // painter's own hairlines are not; a wider pen reaches round the join.
    const double join = penWidth_ > 1 ? extension_ : 0;
    QPointF a = toDevice(points[0]);
    for (int k = 1; k < count; ++k) {
        const QPointF b = toDevice(points[k]);
        const QPointF d = b - a;
        double t0 = 0, t1 = 1;
        const bool visible = clip(a, b, t0, t1);
        if (dash_.isEmpty()) {
            if (visible)
                drawPiece(a + d * t0, a + d * t1, k == 1 ? extension_ : join, k == count - 1 ? extension_ : join);
            a = b;
            continue;
        }
        // Dashes keep their phase along the whole polyline, clipped parts included.
        const double length = std::sqrt(QPointF::dotProduct(d, d));
        if (!visible || length == 0) {
            advanceDash(length);
            a = b;
            continue;
        }
        advanceDash(t0 * length);
        double t = t0 * length;
        const double end = t1 * length;
        while (t < end) {
            const double step = std::min(dashLeft_, end - t);
            // A dash begun on an earlier segment meets it at a join; one running on to the next does too.
            if (dashIndex_ % 2 == 0 && step > 0)
                drawPiece(a + d * (t / length), a + d * ((t + step) / length),
                    dashLeft_ < dash_[dashIndex_] - 1e-9 ? join : extension_,
                    step < dashLeft_ && k < count - 1 ? join : extension_);
            t += step;
            dashLeft_ -= step;
            if (dashLeft_ <= 1e-9) {
                dashIndex_ = (dashIndex_ + 1) % int(dash_.size());
                dashLeft_ = dash_[dashIndex_];
            }
        }
        advanceDash(length - end);
        a = b;
    }
}

void LineRaster::drawLine(const QPointF& from, const QPointF& to)
{
    const QPointF points[2] = { from, to };
    drawPolyline(points, 2);
}

void LineRaster::drawDot(const QPointF& at)
{
    const QPointF p = toDevice(at);
    double t0 = 0, t1 = 1;
    if (clip(p, p, t0, t1))
        drawPiece(p, p, penWidth_ / 2, penWidth_ / 2);
}

} // namespace qv
