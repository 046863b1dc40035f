#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <atomic>

#include <immintrin.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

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

// Each 8-bit channel of x times a / 256 (a from 0 to 256), rounded.
inline quint32 scaleChannels(quint32 x, quint32 a)
{
    const quint32 rb = (((x & 0xff00ff) * a + 0x800080) >> 8) & 0xff00ff;
    const quint32 ag = (((x >> 8) & 0xff00ff) * a + 0x800080) & 0xff00ff00;
    return rb | ag;
}

} // namespace

namespace {

thread_local int widgetTargets = 0;

} // namespace

LineRaster::WidgetTargets::WidgetTargets()
{
    ++widgetTargets;
}

LineRaster::WidgetTargets::~WidgetTargets()
{
    --widgetTargets;
}

std::optional<LineRaster::Destination> LineRaster::targetOf(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    QPaintEngine* engine = painter.paintEngine();
    if (!device || !engine || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    Destination target;
    if (device->devType() == QInternal::Image) {
        target.image = static_cast<QImage*>(device);
        target.area = target.image->rect();
    } else if (widgetTargets > 0 && device->devType() == QInternal::Widget && engine->paintDevice()
        && engine->paintDevice()->devType() == QInternal::Image) {
        target.image = static_cast<QImage*>(engine->paintDevice());
        // The engine's clip keeps the widget's painting inside its own part of the image.
        const QRegion clip = engine->systemClip();
        if (clip.isEmpty())
            target.area = target.image->rect();
        else if (clip.rectCount() == 1)
            target.area = clip.boundingRect() & target.image->rect();
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const QImage& image = *target.image;
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return std::nullopt;
    if (image.width() > largestSide || image.height() > largestSide)
        return std::nullopt;
    if (painter.hasClipping() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() <= 0)
        return std::nullopt;
    target.scale = t.m11();
    target.dx = t.dx();
    target.dy = t.dy();
    return target;
}

std::optional<LineRaster> LineRaster::on(QPainter& painter)
{
    const std::optional<Destination> target = targetOf(painter);
    if (!target)
        return std::nullopt;
    LineRaster raster(*target->image);
    raster.area_ = target->area;
    raster.scale_ = target->scale;
    raster.dx_ = target->dx;
    raster.dy_ = target->dy;
    return raster;
}

LineRaster LineRaster::into(QImage& image, double ratio)
{
    LineRaster raster(image);
    raster.scale_ = ratio;
    return raster;
}

LineRaster::LineRaster(QImage& image)
    // The painter has already detached the image and draws into these same bytes; bits() would detach
    // again and bump the image's serial number for nothing.
    : bits_(const_cast<uchar*>(image.constBits()))
    , stride_(image.bytesPerLine())
    , width_(image.width())
    , height_(image.height())
    , area_(0, 0, image.width(), image.height())
{
}

LineRaster LineRaster::within(const QRect& area) const
{
    LineRaster narrowed = *this;
    narrowed.area_ = area.intersected(area_);
    return narrowed;
}

std::optional<LineRaster> LineRaster::atOrigin(QSize size) const
{
    const double x = std::round(dx_), y = std::round(dy_);
    // The image's own pixels only: an origin left of or above the image is left to the painter's path.
    if (x != dx_ || y != dy_ || x < 0 || y < 0 || x > width_ || y > height_ || size.width() > largestSide
        || size.height() > largestSide || !bits_)
        return std::nullopt;
    const QPoint origin {int(x), int(y)};
    LineRaster moved = *this;
    moved.bits_ = bits_ + qsizetype(origin.y()) * stride_ + qsizetype(origin.x()) * 4;
    moved.width_ = std::max(size.width(), 0);
    moved.height_ = std::max(size.height(), 0);
    moved.area_ = area_.translated(-origin) & QRect(0, 0, moved.width_, moved.height_);
    moved.dx_ = 0;
    moved.dy_ = 0;
    moved.origin_ = origin_ + origin;
    return moved;
}

LineRaster::Pen LineRaster::makePen(QRgb color, double width, const QList<qreal>& dash, bool capped) const
{
    Pen pen;
    pen.color = qPremultiply(color);
    pen.opaque = qAlpha(color) == 255;
    // An opaque pen mixes its colour in directly; a translucent one looks up what each coverage adds.
    if (!pen.opaque) {
        pen.source.resize(257);
        pen.keep.resize(257);
        for (quint32 c = 0; c <= 256; ++c) {
            pen.source[c] = scaleChannels(pen.color, c);
            pen.keep[c] = quint16(256 - ((qAlpha(color) * c + 128) >> 8));
        }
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

// Everything a piece needs to blend: the image, the pixels it may write (columns [x0, x1) of rows
// [y0, y1)) and the pen's colour (for a translucent pen, its colour scaled by each coverage and what it
// leaves of the pixel under it).
struct Target
{
    uchar* bits;
    qsizetype stride;
    int width, height;
    int x0, x1, y0, y1;
    bool opaque;
    quint32 color;
    const quint32* source;
    const quint16* keep;
};

// A pixel covered `c` 256ths. An opaque pen mixes its colour in by the coverage, channel by channel
// (the SIMD rows below take the very same arithmetic).
inline void blendPixel(const Target& t, quint32* pixel, int c)
{
    const quint32 d = *pixel;
    if (t.opaque) {
        const quint32 k = 256 - quint32(c), s = t.color;
        const quint32 rb = (((d & 0xff00ff) * k + (s & 0xff00ff) * quint32(c) + 0x800080) >> 8) & 0xff00ff;
        const quint32 ag = (((d >> 8) & 0xff00ff) * k + ((s >> 8) & 0xff00ff) * quint32(c) + 0x800080) & 0xff00ff00;
        *pixel = rb | ag;
    } else {
        *pixel = t.source[c] + scaleChannels(d, t.keep[c]);
    }
}

// Coverages in 256ths of a pixel: the cross-section [l, r) (24.8 fixed point) over pixel i.
inline int coverage(qint32 l, qint32 r, int i)
{
    return std::max(0, std::min(r, (i + 1) << 8) - std::max(l, i << 8));
}

// One row (or column) of a piece: the cross-section starting at vl (16.16) and `span` 256ths of a pixel
// wide, each pixel of `line` inside [vLo, vHi) blended with its coverage times `scale` / 256. `pitch`
// steps from one pixel across the piece to the next.
inline void blendAcross(
    const Target& t, quint32* line, qsizetype pitch, int vLo, int vHi, qint32 vl, qint32 span, int scale)
{
    const qint32 l = vl >> 8, r = l + span;
    if (r <= l)
        return;
    const int i0 = std::max(vLo, l >> 8), i1 = std::min(vHi - 1, (r - 1) >> 8);
    for (int i = i0; i <= i1; ++i) {
        int c = coverage(l, r, i);
        if (scale != 256)
            c = (c * scale + 128) >> 8;
        if (c > 0)
            blendPixel(t, line + i * pitch, c);
    }
}

// A piece from a to b along its longer axis u (y when Steep): across it the line covers the interval of
// its cross-section, whose overlap with each pixel of a row is that pixel's coverage. The interval steps
// along the line in 16.16 fixed point; the first and last rows count only the part the piece (with its
// cap) reaches into. `reachA` and `reachB` extend the piece past a and b along u; `uEnd` is the image's
// extent along u.
template <bool Steep>
bool setUpPiece(int uEnd, float penWidth, float reachA, float reachB, QPointF a, QPointF b, LineRaster::Piece& piece)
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
    const int start = std::max(0, first);
    const int end = std::min(uEnd - 1, last);
    if (start > end)
        return false;
    const float du = bu - au, dv = bv - av;
    const float slope = du > 0 ? dv / du : 0;
    const float half = (du > 0 ? penWidth * std::sqrt(du * du + dv * dv) / du : penWidth) / 2;
    auto cover = [&](int j) {
        const float part = std::min(u1, j + 1.0f) - std::max(u0, float(j));
        return quint16(std::clamp(int(part * 256 + 0.5f), 0, 256));
    };
    piece.from = qint16(start);
    piece.to = qint16(end);
    piece.v = toFixed(av + (start + 0.5f - au) * slope - half);
    piece.step = toFixed(slope);
    piece.span = quint16(std::clamp(toFixed(2 * half) >> 8, 0, 65535));
    piece.coverFrom = cover(start);
    piece.coverTo = cover(end);
    piece.steep = Steep;
    return true;
}

// A piece over the pixels the target writes; only those are written, each exactly as a walk over the
// whole image would write it.
template <bool Steep> void walkPiece(const Target& t, const LineRaster::Piece& p)
{
    // u along the piece, v across it.
    const int uLo = Steep ? t.y0 : t.x0, uHi = Steep ? t.y1 : t.x1;
    const int vLo = Steep ? t.x0 : t.y0, vHi = Steep ? t.x1 : t.y1;
    int j0 = std::max(int(p.from), uLo), j1 = std::min(int(p.to), uHi - 1);
    if (j0 > j1)
        return;
    qint32 vl = p.v + (j0 - p.from) * p.step;
    const qint32 vFirst = vl, vLast = vl + (j1 - j0) * p.step;
    const qint32 span = p.span;
    if (p.step != 0
        && ((std::min(vFirst, vLast) >> 16) < vLo || ((std::max(vFirst, vLast) + (span << 8)) >> 16) >= vHi)) {
        // Only the u whose cross-section can reach the pixels written (one to spare either way).
        const qint64 top = (qint64(vLo) - 1) * 65536 - (qint64(span) << 8), bottom = (qint64(vHi) + 1) * 65536;
        qint64 lo = (p.step > 0 ? top : bottom) - p.v, hi = (p.step > 0 ? bottom : top) - p.v;
        lo = lo / p.step - 1;
        hi = hi / p.step + 1;
        j0 = int(std::max<qint64>(j0, p.from + lo));
        j1 = int(std::min<qint64>(j1, p.from + hi));
        if (j0 > j1)
            return;
        vl = p.v + (j0 - p.from) * p.step;
    }
    const qint32 step = p.step;
    const qsizetype pitch = Steep ? 1 : t.stride / 4;
    auto lineAt = [&](int j) {
        return Steep ? reinterpret_cast<quint32*>(t.bits + j * t.stride) : reinterpret_cast<quint32*>(t.bits) + j;
    };
    auto scaleAt = [&](int j) { return j == p.from ? p.coverFrom : j == p.to ? p.coverTo : 256; };
    if constexpr (!Steep) {
        // A thin flat piece well inside the pixels written, as nearly all are, with an opaque pen: its (at
        // most three) pixels a column, the same arithmetic as blendAcross's without the bounds.
        const qint32 vEnd = vl + (j1 - j0) * step;
        if (t.opaque && span <= 512 && (std::min(vl, vEnd) >> 16) >= vLo && (std::max(vl, vEnd) >> 16) + 3 < vHi) {
            const qint32 width = span;
            for (int j = j0; j <= j1; ++j, vl += step) {
                const int scale = scaleAt(j);
                const qint32 l = vl >> 8, r = l + width;
                quint32* pixel = lineAt(j) + (l >> 8) * pitch;
                const qint32 edge = (l | 0xff) + 1; // the next pixel's top
                int c[3] = {std::min(r, edge) - l, std::clamp(r - edge, 0, 256), std::max(r - edge - 256, 0)};
                for (int k = 0; k < 3; ++k) {
                    if (scale != 256)
                        c[k] = (c[k] * scale + 128) >> 8;
                    if (c[k] > 0)
                        blendPixel(t, pixel + k * pitch, c[k]);
                }
            }
            return;
        }
    }
    for (int j = j0; j <= j1; ++j, vl += step)
        blendAcross(t, lineAt(j), pitch, vLo, vHi, vl, span, scaleAt(j));
}

inline void walk(const Target& t, const LineRaster::Piece& p)
{
    if (p.steep)
        walkPiece<true>(t, p);
    else
        walkPiece<false>(t, p);
}

// The rows of a thin steep piece with an opaque pen, where they lie well inside the image: each row's
// (at most three) pixels lie side by side and are mixed at once, with no bounds to check. `count` rows
// from vl on, the first and last scaled by how much of them the piece covers; the arithmetic is
// blendPixel's and blendAcross's, so the picture does not depend on which path drew a row.
struct SteepRows
{
    uchar* row = nullptr; // the first row
    qint32 vl = 0;
    int count = 0;
    int firstScale = 256, lastScale = 256; // 256: the row is covered whole
};

// False when the piece is not one for the vector rows (it is then walked pixel by pixel).
inline bool steepRowsOf(const Target& t, const LineRaster::Piece& p, SteepRows& r)
{
    if (!p.steep || !t.opaque || p.span > 512)
        return false;
    const int j0 = std::max(int(p.from), t.y0), j1 = std::min(int(p.to), t.y1 - 1);
    r.count = j1 - j0 + 1;
    if (r.count <= 0)
        return true;
    r.vl = p.v + (j0 - p.from) * p.step;
    const qint32 vEnd = r.vl + (j1 - j0) * p.step;
    // All four pixels a row reads and writes back lie in the columns written.
    if ((std::min(r.vl, vEnd) >> 16) < t.x0 || (std::max(r.vl, vEnd) >> 16) + 3 >= t.x1)
        return false;
    r.row = t.bits + j0 * t.stride;
    r.firstScale = j0 == p.from ? p.coverFrom : j0 == p.to ? p.coverTo : 256; // a single row may be the last
    r.lastScale = j1 == p.to ? p.coverTo : 256;
    return true;
}

// How much of row n the piece covers, in 256ths; only the first and last rows may be covered in part.
inline int rowScale(const SteepRows& r, int n)
{
    return n == 0 ? r.firstScale : n == r.count - 1 ? r.lastScale : 256;
}

void drawPiecesSse2(const Target& t, const LineRaster::Piece* pieces, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(t.color)), zero);
    const __m128i full = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
    // Left edges of the pixels in lanes: pixels 0 and 1, then 2 and 3, four channels each.
    const __m128i leftA = _mm_set_epi16(256, 256, 256, 256, 0, 0, 0, 0);
    const __m128i leftB = _mm_set_epi16(768, 768, 768, 768, 512, 512, 512, 512);
    const __m128i rightA = _mm_add_epi16(leftA, full), rightB = _mm_add_epi16(leftB, full);
    const qsizetype stride = t.stride;
    for (int i = 0; i < count; ++i) {
        const LineRaster::Piece& p = pieces[i];
        SteepRows r;
        if (!steepRowsOf(t, p, r)) {
            walk(t, p);
            continue;
        }
        const __m128i span = _mm_set1_epi16(short(p.span));
        const __m128i step = _mm_set1_epi16(short(p.step & 0xffff));
        __m128i frac = _mm_set1_epi16(short(r.vl & 0xffff));
        uchar* line = r.row;
        qint32 vl = r.vl;
        const qint32 vStep = p.step;
        for (int n = 0; n < r.count; ++n) {
            const int scale = rowScale(r, n);
            auto* pixel = reinterpret_cast<__m128i*>(reinterpret_cast<quint32*>(line) + (vl >> 16));
            const __m128i l = _mm_srli_epi16(frac, 8), h = _mm_add_epi16(l, span);
            __m128i ca = _mm_max_epi16(_mm_sub_epi16(_mm_min_epi16(h, rightA), _mm_max_epi16(l, leftA)), zero);
            __m128i cb = _mm_max_epi16(_mm_sub_epi16(_mm_min_epi16(h, rightB), _mm_max_epi16(l, leftB)), zero);
            if (scale != 256) {
                const __m128i k = _mm_set1_epi16(short(scale));
                ca = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(ca, k), half), 8);
                cb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(cb, k), half), 8);
            }
            const __m128i d = _mm_loadu_si128(pixel);
            const __m128i da = _mm_unpacklo_epi8(d, zero), db = _mm_unpackhi_epi8(d, zero);
            const __m128i ta = _mm_add_epi16(_mm_mullo_epi16(da, _mm_sub_epi16(full, ca)), _mm_mullo_epi16(colour, ca));
            const __m128i tb = _mm_add_epi16(_mm_mullo_epi16(db, _mm_sub_epi16(full, cb)), _mm_mullo_epi16(colour, cb));
            _mm_storeu_si128(pixel,
                _mm_packus_epi16(
                    _mm_srli_epi16(_mm_add_epi16(ta, half), 8), _mm_srli_epi16(_mm_add_epi16(tb, half), 8)));
            frac = _mm_add_epi16(frac, step);
            vl += vStep;
            line += stride;
        }
    }
}

__attribute__((target("avx2"))) void drawPiecesAvx2(const Target& t, const LineRaster::Piece* pieces, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i colour = _mm256_cvtepu8_epi16(_mm_set1_epi32(int(t.color)));
    const __m256i full = _mm256_set1_epi16(256), half = _mm256_set1_epi16(128);
    const __m256i left = _mm256_set_epi16(768, 768, 768, 768, 512, 512, 512, 512, 256, 256, 256, 256, 0, 0, 0, 0);
    const __m256i right = _mm256_add_epi16(left, full);
    const qsizetype stride = t.stride;
    for (int i = 0; i < count; ++i) {
        const LineRaster::Piece& p = pieces[i];
        SteepRows r;
        if (!steepRowsOf(t, p, r)) {
            walk(t, p);
            continue;
        }
        const __m256i span = _mm256_set1_epi16(short(p.span));
        const __m256i step = _mm256_set1_epi16(short(p.step & 0xffff));
        __m256i frac = _mm256_set1_epi16(short(r.vl & 0xffff));
        uchar* line = r.row;
        qint32 vl = r.vl;
        const qint32 vStep = p.step;
        for (int n = 0; n < r.count; ++n) {
            const int scale = rowScale(r, n);
            auto* pixel = reinterpret_cast<__m128i*>(reinterpret_cast<quint32*>(line) + (vl >> 16));
            const __m256i l = _mm256_srli_epi16(frac, 8), h = _mm256_add_epi16(l, span);
            __m256i c = _mm256_max_epi16(_mm256_sub_epi16(_mm256_min_epi16(h, right), _mm256_max_epi16(l, left)), zero);
            if (scale != 256)
                c = _mm256_srli_epi16(
                    _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(short(scale))), half), 8);
            const __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(pixel));
            const __m256i m
                = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(full, c)), _mm256_mullo_epi16(colour, c));
            const __m256i mixed = _mm256_srli_epi16(_mm256_add_epi16(m, half), 8);
            _mm_storeu_si128(
                pixel, _mm_packus_epi16(_mm256_castsi256_si128(mixed), _mm256_extracti128_si256(mixed, 1)));
            frac = _mm256_add_epi16(frac, step);
            vl += vStep;
            line += stride;
        }
    }
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

std::atomic<bool> wideRows {hasAvx2()};

} // namespace

bool LineRaster::preparePiece(QPointF a, QPointF b, double reachA, double reachB, Piece& piece) const
{
    const float width = pen().width;
    if (std::abs(b.y() - a.y()) >= std::abs(b.x() - a.x()))
        return setUpPiece<true>(height_, width, float(reachA), float(reachB), a, b, piece);
    return setUpPiece<false>(width_, width, float(reachA), float(reachB), a, b, piece);
}

void LineRaster::drawPiece(QPointF a, QPointF b, double reachA, double reachB) const
{
    Piece piece;
    if (preparePiece(a, b, reachA, reachB, piece))
        drawPieces(&piece, 1);
}

bool LineRaster::useWideVectors(bool wanted)
{
    wideRows = wanted && hasAvx2();
    return wideRows;
}

bool LineRaster::usesWideVectors()
{
    return wideRows.load(std::memory_order_relaxed);
}

void LineRaster::drawPieces(const Piece* pieces, int count) const
{
    const Pen& p = pen();
    const Target target {bits_, stride_, width_, height_, area_.left(), area_.right() + 1, area_.top(),
        area_.bottom() + 1, p.opaque, p.color, p.source.data(), p.keep.data()};
    if (wideRows.load(std::memory_order_relaxed))
        drawPiecesAvx2(target, pieces, count);
    else
        drawPiecesSse2(target, pieces, count);
}

void LineRaster::drawLayer(const QImage& layer, int end) const
{
    if (layer.size() != size() || layer.format() != QImage::Format_ARGB32_Premultiplied || !bits_)
        return;
    const int c0 = area_.left(), c1 = std::min(end, area_.right() + 1);
    if (c0 >= c1)
        return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    for (int r = area_.top(); r <= area_.bottom(); ++r) {
        const auto* from = reinterpret_cast<const quint32*>(layer.constScanLine(r));
        auto* to = reinterpret_cast<quint32*>(bits_ + qsizetype(r) * stride_);
        int c = c0;
        // A layer of thin lines is clear nearly everywhere: four clear pixels are passed at once.
        for (; c + 4 <= c1; c += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff)
                continue;
            // Each channel of the pixel kept by 256 less the source's alpha, plus the source, four pixels
            // at once.
            const __m128i alpha = _mm_srli_epi32(s, 24);
            const __m128i keep32 = _mm_sub_epi32(_mm_set1_epi32(256), alpha);
            // Each pixel's keep in all four of its 16-bit channels.
            const __m128i keep16 = _mm_packs_epi32(keep32, keep32); // k0 k1 k2 k3 k0 k1 k2 k3
            const __m128i keepLo = _mm_unpacklo_epi16(keep16, keep16); // k0 k0 k1 k1 k2 k2 k3 k3
            const __m128i keepA = _mm_unpacklo_epi32(keepLo, keepLo); // k0 ×4, k1 ×4
            const __m128i keepB = _mm_unpackhi_epi32(keepLo, keepLo); // k2 ×4, k3 ×4
            auto* at = reinterpret_cast<__m128i*>(to + c);
            const __m128i d = _mm_loadu_si128(at);
            __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keepA);
            __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keepB);
            lo = _mm_srli_epi16(_mm_add_epi16(lo, round), 8);
            hi = _mm_srli_epi16(_mm_add_epi16(hi, round), 8);
            // Rounding may carry a channel one past 255 under a nearly opaque source: held at 255.
            _mm_storeu_si128(at, _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
        }
        for (; c < c1; ++c) {
            const quint32 s = from[c];
            if (s == 0)
                continue;
            const quint32 kept = scaleChannels(to[c], 256 - (s >> 24));
            quint32 mixed = 0;
            for (int shift = 0; shift < 32; shift += 8)
                mixed |= std::min<quint32>(((s >> shift) & 0xff) + ((kept >> shift) & 0xff), 255) << shift;
            to[c] = mixed;
        }
    }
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
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double from[2] = {a.x(), a.y()};
    for (int axis = 0; axis < 2; ++axis) {
        const double p[2] = {-d[axis], d[axis]};
        const double q[2] = {from[axis] + margin, hi[axis] - from[axis]};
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

bool LineRaster::missesArea(const QPointF& a, const QPointF& b) const
{
    const double margin = reach();
    const double left = area_.left() - margin, right = area_.right() + 1 + margin;
    const double top = area_.top() - margin, bottom = area_.bottom() + 1 + margin;
    return (a.y() < top && b.y() < top) || (a.y() > bottom && b.y() > bottom) || (a.x() < left && b.x() < left)
        || (a.x() > right && b.x() > right);
}

template <typename Emit>
void LineRaster::forEachPiece(const QPointF& a, const QPointF& b, bool starts, bool ends, Emit&& take)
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
            take(a + d * t0, a + d * t1, starts ? extension : join, ends ? extension : join);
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
            if (!missesArea(from, to))
                take(from, to, dashLeft_ < p.dash[dashIndex_] - 1e-9 ? join : extension,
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

void LineRaster::drawSegment(const QPointF& a, const QPointF& b, bool starts, bool ends)
{
    forEachPiece(a, b, starts, ends,
        [this](QPointF from, QPointF to, double reachA, double reachB) { drawPiece(from, to, reachA, reachB); });
}

LineRaster LineRaster::planner(QSize size, double ratio)
{
    LineRaster raster;
    raster.width_ = std::clamp(size.width(), 0, largestSide);
    raster.height_ = std::clamp(size.height(), 0, largestSide);
    raster.area_ = QRect(0, 0, raster.width_, raster.height_);
    raster.scale_ = ratio;
    return raster;
}

void LineRaster::prepareDeviceSegment(
    DevicePoint a, DevicePoint b, bool starts, bool ends, double distance, std::vector<Piece>& out)
{
    if (!pen().dash.isEmpty())
        dashFrom(distance);
    forEachPiece(QPointF(a.x, a.y), QPointF(b.x, b.y), starts, ends,
        [&](QPointF from, QPointF to, double reachA, double reachB) {
            Piece piece;
            if (preparePiece(from, to, reachA, reachB, piece))
                out.push_back(piece);
        });
}

void LineRaster::prepareDeviceDot(DevicePoint at, std::vector<Piece>& out)
{
    const QPointF p(at.x, at.y);
    double t0 = 0, t1 = 1;
    Piece piece;
    if (clip(p, p, t0, t1) && preparePiece(p, p, pen().width / 2, pen().width / 2, piece))
        out.push_back(piece);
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
    // Segments wholly beside the pixels written are passed over. A dashed segment takes its phase from
    // the distance along the polyline, so every part, whatever it passed over, dashes alike.
    for (int k = 1; k < count; ++k) {
        const DevicePoint a = points[k - 1], b = points[k];
        if (missesArea(QPointF(a.x, a.y), QPointF(b.x, b.y))) {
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
    const QPointF points[2] = {from, to};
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

void LineRaster::drawTranslucentPolylines(
    const QPolygonF* polylines, int count, QRgb color, double width, const QList<qreal>& dash, bool capped)
{
    if (count <= 0 || qAlpha(color) == 0 || area_.isEmpty())
        return;
    // The polylines' coverage is drawn opaque into a scratch image, where overlapping pieces only
    // cover more of a pixel, then laid over this image in the colour; the scratch is left clear again.
    thread_local QImage scratch;
    if (scratch.width() < width_ || scratch.height() < height_) {
        scratch = QImage(std::max(width_, scratch.width()), std::max(height_, scratch.height()),
            QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
    }
    LineRaster mask(scratch);
    mask.width_ = width_;
    mask.height_ = height_;
    mask.area_ = area_;
    mask.scale_ = scale_;
    mask.dx_ = dx_;
    mask.dy_ = dy_;
    mask.setPen(0xffffffff, width, dash, capped);

    // The tiles of 16 × 16 pixels the polylines may have written in: every segment's box, pen included.
    constexpr int tile = 16;
    const float reach = mask.pen().width / 2 + 2;
    const int tilesAcross = (area_.width() + tile - 1) / tile, tilesDown = (area_.height() + tile - 1) / tile;
    std::vector<quint8> touched(size_t(tilesAcross) * size_t(tilesDown), 0);
    auto mark = [&](const QPointF& a, const QPointF& b) {
        const int x0 = int(std::floor(std::min(a.x(), b.x()) - reach)) - area_.left();
        const int x1 = int(std::floor(std::max(a.x(), b.x()) + reach)) - area_.left();
        const int y0 = int(std::floor(std::min(a.y(), b.y()) - reach)) - area_.top();
        const int y1 = int(std::floor(std::max(a.y(), b.y()) + reach)) - area_.top();
        if (x1 < 0 || y1 < 0 || x0 >= area_.width() || y0 >= area_.height())
            return;
        const int t0 = std::max(x0, 0) / tile, t1 = std::min(x1, area_.width() - 1) / tile;
        const int u0 = std::max(y0, 0) / tile, u1 = std::min(y1, area_.height() - 1) / tile;
        for (int u = u0; u <= u1; ++u)
            std::fill_n(touched.begin() + qsizetype(u) * tilesAcross + t0, t1 - t0 + 1, quint8(1));
    };
    for (int i = 0; i < count; ++i) {
        const QPolygonF& line = polylines[i];
        if (line.isEmpty())
            continue;
        mask.drawPolyline(line.constData(), int(line.size()));
        QPointF a = toDevice(line.front());
        mark(a, a);
        for (qsizetype k = 1; k < line.size(); ++k) {
            const QPointF b = toDevice(line[k]);
            mark(a, b);
            a = b;
        }
    }

    const quint32 premultiplied = qPremultiply(color);
    uchar* maskBits = scratch.bits();
    const qsizetype maskStride = scratch.bytesPerLine();
    for (int u = 0; u < tilesDown; ++u) {
        for (int t = 0; t < tilesAcross; ++t) {
            if (!touched[size_t(u) * size_t(tilesAcross) + size_t(t)])
                continue;
            const int left = area_.left() + t * tile, right = std::min(left + tile, area_.right() + 1);
            const int top = area_.top() + u * tile, bottom = std::min(top + tile, area_.bottom() + 1);
            for (int r = top; r < bottom; ++r) {
                auto* coverage = reinterpret_cast<quint32*>(maskBits + r * maskStride);
                auto* pixels = reinterpret_cast<quint32*>(bits_ + r * stride_);
                for (int c = left; c < right; ++c) {
                    // Most of a tile is left empty by a thin line: four empty pixels are passed at once.
                    if (c + 4 <= right) {
                        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + c));
                        if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, _mm_setzero_si128())) == 0xffff) {
                            c += 3;
                            continue;
                        }
                    }
                    const quint32 a = coverage[c] >> 24;
                    if (a == 0)
                        continue;
                    coverage[c] = 0;
                    const quint32 source = scaleChannels(premultiplied, a + (a >> 7));
                    const quint32 alpha = source >> 24;
                    pixels[c] = source + scaleChannels(pixels[c], 256 - (alpha + (alpha >> 7)));
                }
            }
        }
    }
}

} // namespace qv
