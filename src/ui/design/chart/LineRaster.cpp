#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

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
    , endRow_(image.height())
{
}

LineRaster LineRaster::band(int first, int end) const
{
    LineRaster narrowed = *this;
    narrowed.firstRow_ = std::clamp(first, 0, height_);
    narrowed.endRow_ = std::clamp(end, narrowed.firstRow_, height_);
    return narrowed;
}

LineRaster::Pen LineRaster::makePen(QRgb color, double width, const QList<qreal>& dash, bool capped) const
{
    Pen pen;
    const quint32 premultiplied = qPremultiply(color);
    for (quint32 c = 0; c < 256; ++c) {
        pen.source[c] = byteMul(premultiplied, c);
        pen.keep[c] = quint8(255 - (pen.source[c] >> 24));
    }
    pen.width = float(std::max(width * scale_, 0.0));
    pen.extension = capped ? pen.width / 2 : 0;
    for (const qreal d : dash) {
        pen.dash.append(std::max(d * scale_, 0.0));
        pen.dashPeriod += pen.dash.back();
    }
    // A pattern too fine to see (or malformed) is drawn solid rather than walked pixel by pixel.
    if (pen.dashPeriod < 0.5 || pen.dash.size() % 2) {
        pen.dash.clear();
        pen.dashPeriod = 0;
    }
    return pen;
}

void LineRaster::setPen(QRgb color, double width, const QList<qreal>& dash, bool capped)
{
    ownPen_ = makePen(color, width, dash, capped);
    sharedPen_ = nullptr;
}

namespace {

// Everything a piece needs to blend: the image, the rows it may write and, for each 8-bit coverage, the
// pen's colour scaled by it and what is left of the pixel under it.
struct Target
{
    uchar* bits;
    qsizetype stride;
    int width;
    int firstRow, endRow;
    const quint32* source;
    const quint8* keep;
};

inline void blendPixel(const Target& t, quint32* pixel, int coverage)
{
    *pixel = t.source[coverage] + byteMul(*pixel, t.keep[coverage]);
}

// Up to three pixels of a row from pixel[0] on, blended with coverages w0, w1 and w2 (0 to 255) at once,
// with the same arithmetic as blendPixel; pixel[3] is read and written back unchanged.
inline void blendFour(const Target& t, quint32* pixel, int w0, int w1, int w2)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
    const __m128i source = _mm_set_epi32(0, int(t.source[w2]), int(t.source[w1]), int(t.source[w0]));
    const __m128i keepLow = _mm_cvtsi32_si128(int(t.keep[w0]) | int(t.keep[w1]) << 16);
    const __m128i keepHigh = _mm_cvtsi32_si128(int(t.keep[w2]) | int(t.keep[0]) << 16);
    const __m128i kl = _mm_unpacklo_epi32(_mm_unpacklo_epi16(keepLow, keepLow), _mm_unpacklo_epi16(keepLow, keepLow));
    const __m128i kh
        = _mm_unpacklo_epi32(_mm_unpacklo_epi16(keepHigh, keepHigh), _mm_unpacklo_epi16(keepHigh, keepHigh));
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), kl);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), kh);
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_adds_epu8(_mm_packus_epi16(lo, hi), source));
}

// One row of a piece: the cross-section [vl, vr) in 16.16 fixed point, each pixel of `line` (the row,
// or the column's first pixel when Steep is false) blended with its overlap times `scale` (the part of
// the row the piece covers, 0 to 255). `pitch` steps from one pixel across the piece to the next.
inline void blendRow(const Target& t, quint32* line, qsizetype pitch, int vLo, int vHi, qint32 vl, qint32 vr, int scale)
{
    const int i0 = vl >> 16, i1 = vr >> 16;
    auto put = [&](int i, qint32 cover) { blendPixel(t, line + i * pitch, (cover * scale + 32768) >> 16); };
    if (i0 >= vLo && i1 < vHi) {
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
    // Near the edge of the rows written: the same, pixel by pixel inside them.
    for (int i = std::max(vLo, i0); i <= std::min(vHi - 1, i1); ++i) {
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
    const float u0 = au - reachA, u1 = bu + reachB;
    const int first = floorToInt(u0), last = floorToInt(u1);
    // The walk starts where it would on the whole image, so a band computes its rows exactly as the
    // whole picture does.
    const int start = std::max(0, first);
    const int j0 = std::max(Steep ? t.firstRow : 0, first);
    const int j1 = std::min((Steep ? t.endRow : t.width) - 1, last);
    if (j0 > j1)
        return;
    const float du = bu - au, dv = bv - av;
    const float slope = du > 0 ? dv / du : 0;
    const float half = (du > 0 ? penWidth * std::sqrt(du * du + dv * dv) / du : penWidth) / 2;
    auto rowScale = [&](int j) {
        const float cover = std::min(u1, j + 1.0f) - std::max(u0, float(j));
        return std::clamp(int(cover * 255 + 0.5f), 0, 255);
    };
    const qint32 span = toFixed(2 * half);
    const qint32 step = toFixed(slope);
    qint32 vl = toFixed(av + (start + 0.5f - au) * slope - half) + (j0 - start) * step;
    const int vLo = Steep ? 0 : t.firstRow, vHi = Steep ? t.width : t.endRow;
    const qsizetype pitch = Steep ? 1 : t.stride / 4;
    auto lineAt = [&](int j) {
        return Steep ? reinterpret_cast<quint32*>(t.bits + j * t.stride) : reinterpret_cast<quint32*>(t.bits) + j;
    };
    int j = j0;
    if constexpr (Steep) {
        // A thin steep piece well inside the image, as nearly all are: the (at most three) pixels across
        // each row lie side by side and are blended together, with no bounds to check.
        const qint32 vEnd = vl + (j1 - j0) * step;
        if (span <= 2 * 65536 && (std::min(vl, vEnd) >> 16) >= vLo && (std::max(vl, vEnd) >> 16) + 3 < vHi) {
            for (; j <= j1; ++j, vl += step) {
                const int scale = j == first || j == last ? rowScale(j) : 255;
                auto weight = [scale](qint32 cover) { return (std::max(cover, 0) * scale + 32768) >> 16; };
                const qint32 c0 = std::min(65536 - (vl & 0xffff), span);
                const qint32 rest = span - c0;
                const qint32 c1 = std::min(rest, 65536);
                blendFour(t, lineAt(j) + (vl >> 16), weight(c0), weight(c1), weight(rest - c1));
            }
            return;
        }
    }
    // The first and last rows are covered in part; the rows between fully.
    if (j == first) {
        blendRow(t, lineAt(j), pitch, vLo, vHi, vl, vl + span, rowScale(j));
        ++j;
        vl += step;
    }
    const int inner = std::min(j1, last - 1);
    if (j <= inner) {
        const qint32 vFirst = vl, vLast = vl + (inner - j) * step;
        // A thin piece well inside the rows written, as nearly all are: at most three pixels a row and
        // no bounds to check.
        const bool inside = (std::min(vFirst, vLast) >> 16) >= vLo;
        if (span <= 2 * 65536 && inside && ((std::max(vFirst, vLast) + span) >> 16) < vHi) {
            for (; j <= inner; ++j, vl += step) {
                quint32* pixel = lineAt(j) + (vl >> 16) * pitch;
                const qint32 c0 = std::min(65536 - (vl & 0xffff), span);
                const qint32 rest = span - c0;
                blendPixel(t, pixel, (c0 * 255 + 32768) >> 16);
                if (rest > 0) {
                    const qint32 c1 = std::min(rest, 65536);
                    blendPixel(t, pixel + pitch, (c1 * 255 + 32768) >> 16);
                    if (rest > c1)
                        blendPixel(t, pixel + 2 * pitch, ((rest - c1) * 255 + 32768) >> 16);
                }
            }
        } else {
            for (; j <= inner; ++j, vl += step)
                blendRow(t, lineAt(j), pitch, vLo, vHi, vl, vl + span, 255);
        }
    }
    if (j <= j1)
        blendRow(t, lineAt(j), pitch, vLo, vHi, vl, vl + span, rowScale(j));
}

} // namespace

void LineRaster::drawPiece(QPointF a, QPointF b, double reachA, double reachB) const
{
    const Pen& p = pen();
    const Target target {bits_, stride_, width_, firstRow_, endRow_, p.source.data(), p.keep.data()};
    if (std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x()))
        walkPiece<true>(target, p.width, float(reachA), float(reachB), a, b);
    else
        walkPiece<false>(target, p.width, float(reachA), float(reachB), a, b);
}

bool LineRaster::clip(const QPointF& a, const QPointF& b, double& t0, double& t1) const
{
    // Liang and Barsky against the image grown by a little more than the pen, so far-off points never
    // reach the fixed-point walk and a piece off the image costs nothing.
    t0 = 0;
    t1 = 1;
    const double margin = pen().width + 2;
    const double hi[2] = {width_ + margin, height_ + margin};
    // Nearly every segment lies inside (a NaN fails these and goes on to be refused below).
    if (a.x() >= -margin && a.x() <= hi[0] && b.x() >= -margin && b.x() <= hi[0] && a.y() >= -margin && a.y() <= hi[1]
        && b.y() >= -margin && b.y() <= hi[1])
        return true;
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return false;
    const double d[2] = { b.x() - a.x(), b.y() - a.y() };
    const double from[2] = { a.x(), a.y() };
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

void LineRaster::restartDash()
{
    const Pen& p = pen();
    dashIndex_ = 0;
    dashLeft_ = p.dash.isEmpty() ? 0 : p.dash.front();
}

void LineRaster::dashFrom(double distance)
{
    const Pen& p = pen();
    dashIndex_ = 0;
    dashLeft_ = distance - std::floor(distance / p.dashPeriod) * p.dashPeriod;
    while (dashIndex_ + 1 < int(p.dash.size()) && dashLeft_ >= p.dash[dashIndex_])
        dashLeft_ -= p.dash[dashIndex_++];
    dashLeft_ = std::max(p.dash[dashIndex_] - dashLeft_, 0.0);
    if (dashLeft_ <= 1e-9) {
        dashIndex_ = (dashIndex_ + 1) % int(p.dash.size());
        dashLeft_ = p.dash[dashIndex_];
    }
}

void LineRaster::advanceDash(double distance)
{
    const Pen& p = pen();
    if (distance > p.dashPeriod)
        distance = std::fmod(distance, p.dashPeriod);
    while (distance >= dashLeft_) {
        distance -= dashLeft_;
        dashIndex_ = (dashIndex_ + 1) % int(p.dash.size());
        dashLeft_ = p.dash[dashIndex_];
    }
    dashLeft_ -= distance;
}

bool LineRaster::missesRows(const QPointF& a, const QPointF& b) const
{
    const double margin = reach();
    return (a.y() < firstRow_ - margin && b.y() < firstRow_ - margin)
        || (a.y() > endRow_ + margin && b.y() > endRow_ + margin);
}

void LineRaster::drawSegment(const QPointF& a, const QPointF& b, bool starts, bool ends)
{
    const Pen& p = pen();
    // A hairline (a pen up to a device pixel wide) is not extended where its pieces meet, as the
    // painter's own hairlines are not; a wider pen reaches round the join.
    const double extension = p.extension;
    const double join = p.width > 1 ? extension : 0;
    const QPointF d = b - a;
    double t0 = 0, t1 = 1;
    const bool visible = clip(a, b, t0, t1);
    if (p.dash.isEmpty()) {
        if (visible)
            drawPiece(a + d * t0, a + d * t1, starts ? extension : join, ends ? extension : join);
        return;
    }
    // Dashes keep their phase along the whole polyline, clipped parts included.
    const double length = std::sqrt(QPointF::dotProduct(d, d));
    if (!visible || length == 0) {
        advanceDash(length);
        return;
    }
    advanceDash(t0 * length);
    double t = t0 * length;
    const double end = t1 * length;
    while (t < end) {
        const double step = std::min(dashLeft_, end - t);
        // A dash begun on an earlier segment meets it at a join; one running on to the next does too.
        if (dashIndex_ % 2 == 0 && step > 0) {
            const QPointF from = a + d * (t / length), to = a + d * ((t + step) / length);
            if (!missesRows(from, to))
                drawPiece(from, to, dashLeft_ < p.dash[dashIndex_] - 1e-9 ? join : extension,
                    step < dashLeft_ && !ends ? join : extension);
        }
        t += step;
        dashLeft_ -= step;
        if (dashLeft_ <= 1e-9) {
            dashIndex_ = (dashIndex_ + 1) % int(p.dash.size());
            dashLeft_ = p.dash[dashIndex_];
        }
    }
    advanceDash(length - end);
}

void LineRaster::drawPolyline(const QPointF* points, int count)
{
    if (count <= 0)
        return;
    restartDash();
    QPointF a = toDevice(points[0]);
    for (int k = 1; k < count; ++k) {
        const QPointF b = toDevice(points[k]);
        drawSegment(a, b, k == 1, k == count - 1);
        a = b;
    }
}

void LineRaster::drawDevicePolyline(const DevicePoint* points, int count, const double* distances)
{
    if (count <= 0)
        return;
    const Pen& p = pen();
    const bool dashed = !p.dash.isEmpty();
    restartDash();
    // Segments wholly above or below the rows written are passed over. A dashed segment takes its phase
    // from the distance along the polyline, so every band, whatever it passed over, dashes alike.
    const float margin = reach();
    const float top = float(firstRow_) - margin, bottom = float(endRow_) + margin;
    for (int k = 1; k < count; ++k) {
        const DevicePoint a = points[k - 1], b = points[k];
        if ((a.y < top && b.y < top) || (a.y > bottom && b.y > bottom)) {
            if (dashed && !distances)
                advanceDash(std::hypot(double(b.x - a.x), double(b.y - a.y)));
            continue;
        }
        if (dashed && distances)
            dashFrom(distances[k - 1]);
        drawSegment(QPointF(a.x, a.y), QPointF(b.x, b.y), k == 1, k == count - 1);
    }
}

void LineRaster::drawDeviceSegment(DevicePoint a, DevicePoint b, bool starts, bool ends, double distance)
{
    if (!pen().dash.isEmpty())
        dashFrom(distance);
    drawSegment(QPointF(a.x, a.y), QPointF(b.x, b.y), starts, ends);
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
        drawPiece(p, p, pen().width / 2, pen().width / 2);
}

void LineRaster::drawDeviceDot(DevicePoint at)
{
    const QPointF p(at.x, at.y);
    double t0 = 0, t1 = 1;
    if (clip(p, p, t0, t1))
        drawPiece(p, p, pen().width / 2, pen().width / 2);
}

} // namespace qv
