#include "ui/design/chart/AreaRaster.h"

#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <immintrin.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace qv {

namespace {

constexpr int samples = 4; // across each pixel column
constexpr int prefetchRows = 6;

// Rows lie a whole image width apart, too far for the processor to fetch the next ones on its own:
// columns [column, column + columns) of the row a few ahead of `r` are asked for, so they are there
// when their turn comes.
inline void prefetchAhead(const uchar* bits, qsizetype stride, int r, int rowTo, int column, int columns)
{
    if (r + prefetchRows >= rowTo)
        return;
    const uchar* ahead = bits + qsizetype(r + prefetchRows) * stride + qsizetype(column) * 4;
    for (int b = 0; b < columns * 4; b += 64)
        _mm_prefetch(reinterpret_cast<const char*>(ahead + b), _MM_HINT_T0);
}

inline quint32 scaleChannels(quint32 x, quint32 a)
{
    const quint32 rb = (((x & 0xff00ff) * a + 0x800080) >> 8) & 0xff00ff;
    const quint32 ag = (((x >> 8) & 0xff00ff) * a + 0x800080) & 0xff00ff00;
    return rb | ag;
}

// Source-over of a premultiplied colour.
inline void blend(quint32* pixel, quint32 source)
{
    const quint32 alpha = source >> 24;
    if (alpha == 0)
        return;
    *pixel = source + scaleChannels(*pixel, 256 - ((alpha * 256 + 128) >> 8));
}

// A non-negative value rounded to the nearest whole number, halves up (std::lround without the call).
inline quint32 roundHalfUp(float x)
{
    const auto whole = quint32(x);
    return whole + (x - float(whole) >= 0.5f ? 1 : 0);
}

// Each channel kept by 256 - alpha, plus the colour: what blend() does, four pixels at once.
inline __m128i mixFour(__m128i d, __m128i keep, __m128i source)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keep);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keep);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, round), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, round), 8);
    return _mm_add_epi32(_mm_packus_epi16(lo, hi), source);
}

// Of columns [c, c + 4) of `line`, those row `r` is whole in (from[c] <= r < to[c]) mixed with `colour`.
inline int wholeRowFour(quint32* line, const int* from, const int* to, int c, int r, quint32 colour)
{
    const __m128i row = _mm_set1_epi32(r);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + c));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + c));
    const __m128i in = _mm_andnot_si128(_mm_cmpgt_epi32(low, row), _mm_cmpgt_epi32(high, row));
    const int lanes = _mm_movemask_ps(_mm_castsi128_ps(in));
    if (lanes == 0)
        return 0;
    auto* at = reinterpret_cast<__m128i*>(line + c);
    const __m128i d = _mm_loadu_si128(at);
    const __m128i mixed = mixFour(d, _mm_set1_epi16(short(256 - (colour >> 24))), _mm_set1_epi32(int(colour)));
    // Columns the row is not whole in keep their pixel.
    _mm_storeu_si128(at, lanes == 0xf ? mixed : _mm_or_si128(_mm_and_si128(in, mixed), _mm_andnot_si128(in, d)));
    return lanes;
}

// The same over columns [s0, s1).
void wholeRowSse2(quint32* line, const int* from, const int* to, int s0, int s1, int r, quint32 colour)
{
    int c = s0;
    for (; c + 4 <= s1; c += 4)
        wholeRowFour(line, from, to, c, r, colour);
    for (; c < s1; ++c) {
        if (r >= from[c] && r < to[c])
            blend(line + c, colour);
    }
}

// What blend() makes of eight pixels (lanes of 128 bits unpack and pack alike, so the pixels keep their
// order), and which of eight columns row `r` is whole in.
__attribute__((target("avx2"))) inline __m256i mixEight(__m256i d, __m256i keep, __m256i source)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi16(128);
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep);
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, round), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, round), 8);
    return _mm256_add_epi32(_mm256_packus_epi16(lo, hi), source);
}

__attribute__((target("avx2"))) inline __m256i wholeIn(const int* from, const int* to, __m256i row)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(low, row), _mm256_cmpgt_epi32(high, row));
}

// What wholeRowSse2 does, eight pixels at a time.
__attribute__((target("avx2"))) void wholeRowAvx2(
    quint32* line, const int* from, const int* to, int s0, int s1, int r, quint32 colour)
{
    const __m256i keep = _mm256_set1_epi16(short(256 - (colour >> 24)));
    const __m256i source = _mm256_set1_epi32(int(colour));
    const __m256i row = _mm256_set1_epi32(r);
    int c = s0;
    for (; c + 8 <= s1; c += 8) {
        const __m256i in = wholeIn(from + c, to + c, row);
        const int lanes = _mm256_movemask_ps(_mm256_castsi256_ps(in));
        if (lanes == 0)
            continue;
        auto* at = reinterpret_cast<__m256i*>(line + c);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i mixed = mixEight(d, keep, source);
        _mm256_storeu_si256(at, lanes == 0xff ? mixed : _mm256_blendv_epi8(d, mixed, in));
    }
    wholeRowSse2(line, from, to, c, s1, r, colour);
}

// Two areas' whole pixels of one row, over columns [0, count): the first area's where its row is
// whole, then the second's, as wholeRowAvx2 writes them one after the other, but each pixel loaded and
// stored once.
__attribute__((target("avx2"))) void wholeRowPairAvx2(quint32* line, const int* fromA, const int* toA, const int* fromB,
    const int* toB, int count, int r, quint32 colourA, quint32 colourB)
{
    const __m256i keepA = _mm256_set1_epi16(short(256 - (colourA >> 24)));
    const __m256i keepB = _mm256_set1_epi16(short(256 - (colourB >> 24)));
    const __m256i sourceA = _mm256_set1_epi32(int(colourA));
    const __m256i sourceB = _mm256_set1_epi32(int(colourB));
    const __m256i row = _mm256_set1_epi32(r);
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        const __m256i inA = wholeIn(fromA + c, toA + c, row), inB = wholeIn(fromB + c, toB + c, row);
        const int lanesA = _mm256_movemask_ps(_mm256_castsi256_ps(inA));
        const int lanesB = _mm256_movemask_ps(_mm256_castsi256_ps(inB));
        if ((lanesA | lanesB) == 0)
            continue;
        auto* at = reinterpret_cast<__m256i*>(line + c);
        __m256i d = _mm256_loadu_si256(at);
        if (lanesA) {
            const __m256i mixed = mixEight(d, keepA, sourceA);
            d = lanesA == 0xff ? mixed : _mm256_blendv_epi8(d, mixed, inA);
        }
        if (lanesB) {
            const __m256i mixed = mixEight(d, keepB, sourceB);
            d = lanesB == 0xff ? mixed : _mm256_blendv_epi8(d, mixed, inB);
        }
        _mm256_storeu_si256(at, d);
    }
    for (; c < count; ++c) {
        if (r >= fromA[c] && r < toA[c])
            blend(line + c, colourA);
        if (r >= fromB[c] && r < toB[c])
            blend(line + c, colourB);
    }
}

} // namespace

std::optional<AreaRaster> AreaRaster::on(QPainter& painter)
{
    const std::optional<LineRaster::Destination> target = LineRaster::targetOf(painter);
    if (!target)
        return std::nullopt;
    AreaRaster raster = into(*target->image, target->scale, QPointF(target->dx, target->dy));
    raster.bounds_ = target->area;
    raster.clipLeft_ = target->area.left();
    raster.clipTop_ = target->area.top();
    raster.clipRight_ = target->area.right() + 1;
    raster.clipBottom_ = target->area.bottom() + 1;
    return raster;
}

AreaRaster AreaRaster::into(QImage& image, double scale, QPointF shift)
{
    AreaRaster raster;
    // The painter (if any) has already detached the image; bits() would detach again for nothing.
    raster.bits_ = const_cast<uchar*>(image.constBits());
    raster.stride_ = image.bytesPerLine();
    raster.width_ = image.width();
    raster.height_ = image.height();
    raster.scale_ = scale;
    raster.dx_ = shift.x();
    raster.dy_ = shift.y();
    raster.clipRight_ = raster.width_;
    raster.clipBottom_ = raster.height_;
    raster.bounds_ = QRect(0, 0, raster.width_, raster.height_);
    return raster;
}

void AreaRaster::setGradient(QRgb top, double topY, QRgb bottom, double bottomY)
{
    top_ = top;
    bottom_ = bottom;
    topY_ = topY * scale_ + dy_;
    bottomY_ = bottomY * scale_ + dy_;
}

void AreaRaster::setClip(const QRectF& area)
{
    const QRectF device(
        area.left() * scale_ + dx_, area.top() * scale_ + dy_, area.width() * scale_, area.height() * scale_);
    const int right = bounds_.right() + 1, bottom = bounds_.bottom() + 1;
    clipLeft_ = std::clamp(int(std::lround(device.left())), bounds_.left(), right);
    clipRight_ = std::clamp(int(std::lround(device.right())), clipLeft_, right);
    clipTop_ = std::clamp(int(std::lround(device.top())), bounds_.top(), bottom);
    clipBottom_ = std::clamp(int(std::lround(device.bottom())), clipTop_, bottom);
}

void AreaRaster::fill(const QPointF* points, int count, double baseY)
{
    if (prepare(points, count, baseY, scratch_))
        write(scratch_, scratch_.c0, scratch_.c0 + scratch_.columns);
}

bool AreaRaster::prepare(const QPointF* points, int count, double baseY, Spans& spans) const
{
    if (count < 2 || !bits_)
        return false;
    const double base = baseY * scale_ + dy_;
    auto deviceX = [&](int i) { return points[i].x() * scale_ + dx_; };
    auto deviceY = [&](int i) { return points[i].y() * scale_ + dy_; };
    const double first = deviceX(0), last = deviceX(count - 1);
    const int c0 = std::max(clipLeft_, int(std::floor(first)));
    const int c1 = std::min(clipRight_, int(std::ceil(last)));
    if (c0 >= c1 || clipTop_ >= clipBottom_)
        return false;

    // Each sample's span [lo, hi] between the line and the baseline; an empty one lies outside the line.
    const int columns = c1 - c0;
    spans.c0 = c0;
    spans.columns = columns;
    std::vector<float>& lows = spans.lo;
    std::vector<float>& highs = spans.hi;
    lows.assign(size_t(columns) * samples, 0);
    highs.assign(size_t(columns) * samples, 0);
    float top = float(clipBottom_), bottom = float(clipTop_);
    int k = 0; // the segment [k, k + 1] the sample lies in
    for (int c = 0; c < columns; ++c) {
        for (int s = 0; s < samples; ++s) {
            const double x = c0 + c + (s + 0.5) / samples;
            if (x < first || x > last)
                continue;
            while (k + 2 < count && deviceX(k + 1) < x)
                ++k;
            const double xa = deviceX(k), xb = deviceX(k + 1);
            const double f = xb > xa ? std::clamp((x - xa) / (xb - xa), 0.0, 1.0) : 1.0;
            const double y = deviceY(k) + f * (deviceY(k + 1) - deviceY(k));
            const auto at = size_t(c) * samples + size_t(s);
            lows[at] = float(std::clamp(std::min(y, base), double(clipTop_), double(clipBottom_)));
            highs[at] = float(std::clamp(std::max(y, base), double(clipTop_), double(clipBottom_)));
            top = std::min(top, lows[at]);
            bottom = std::max(bottom, highs[at]);
        }
    }
    if (!(top < bottom))
        return false;

    const int r0 = std::max(clipTop_, int(std::floor(top)));
    const int r1 = std::min(clipBottom_, int(std::ceil(bottom)));
    spans.r0 = r0;
    spans.r1 = r1;
    std::vector<quint32>& rowColour = spans.rowColour;
    rowColour.resize(size_t(std::max(r1 - r0, 0)));
    for (int r = r0; r < r1; ++r) {
        const double span = bottomY_ - topY_;
        const double f = span != 0 ? std::clamp((r + 0.5 - topY_) / span, 0.0, 1.0) : 0.0;
        const auto mix
            = [&](int shift) { return ((top_ >> shift) & 0xff) * (1 - f) + ((bottom_ >> shift) & 0xff) * f; };
        const double alpha = mix(24) / 255;
        const auto channel = [&](int shift) { return quint32(std::lround(mix(shift) * alpha)) << shift; };
        rowColour[size_t(r - r0)] = quint32(std::lround(alpha * 255)) << 24 | channel(16) | channel(8) | channel(0);
    }

    // Per column: the rows every sample covers whole, and the rows any sample touches.
    spans.wholeFrom.assign(size_t(columns), 0);
    spans.wholeTo.assign(size_t(columns), 0);
    spans.edgeFrom.assign(size_t(columns), 0);
    spans.edgeTo.assign(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const float* lo = &lows[size_t(c) * samples];
        const float* hi = &highs[size_t(c) * samples];
        float loMin = 1e9f, loMax = -1e9f, hiMin = 1e9f, hiMax = -1e9f;
        int filled = 0;
        for (int s = 0; s < samples; ++s) {
            if (!(hi[s] > lo[s]))
                continue;
            ++filled;
            loMin = std::min(loMin, lo[s]);
            loMax = std::max(loMax, lo[s]);
            hiMin = std::min(hiMin, hi[s]);
            hiMax = std::max(hiMax, hi[s]);
        }
        if (filled == 0)
            continue;
        spans.edgeFrom[size_t(c)] = int(std::floor(loMin));
        spans.edgeTo[size_t(c)] = int(std::ceil(hiMax));
        if (filled == samples) {
            spans.wholeFrom[size_t(c)] = int(std::ceil(loMax));
            spans.wholeTo[size_t(c)] = std::max(spans.wholeFrom[size_t(c)], int(std::floor(hiMin)));
        }
    }
    return true;
}

void AreaRaster::write(const Spans& spans, int fromColumn, int toColumn) const
{
    writeWhole(spans, fromColumn, toColumn);
    writeEdges(spans, fromColumn, toColumn);
}

void AreaRaster::writePair(const Spans& first, const Spans& second, int fromColumn, int toColumn) const
{
    // A pixel is whole or an edge of an area, never both, so each pixel still takes the first area
    // before the second: the first's edges, then the whole pixels of both, then the second's edges.
    writeEdges(first, fromColumn, toColumn);
    if (!LineRaster::usesWideVectors()) {
        writeWhole(first, fromColumn, toColumn);
        writeWhole(second, fromColumn, toColumn);
    } else {
        constexpr int strip = 64;
        int fromA[strip], toA[strip], fromB[strip], toB[strip];
        for (int s0 = fromColumn; s0 < toColumn; s0 += strip) {
            const int s1 = std::min(toColumn, s0 + strip);
            // Each area's whole rows over the strip's columns, none where it has no column.
            int rowFrom = std::numeric_limits<int>::max(), rowTo = std::numeric_limits<int>::min();
            auto gather = [&](const Spans& spans, int* from, int* to) {
                for (int c = s0; c < s1; ++c) {
                    const int i = c - spans.c0;
                    const bool in = i >= 0 && i < spans.columns;
                    from[c - s0] = in ? std::max(spans.wholeFrom[size_t(i)], spans.r0) : 0;
                    to[c - s0] = in ? std::min(spans.wholeTo[size_t(i)], spans.r1) : 0;
                    if (to[c - s0] > from[c - s0]) {
                        rowFrom = std::min(rowFrom, from[c - s0]);
                        rowTo = std::max(rowTo, to[c - s0]);
                    }
                }
            };
            gather(first, fromA, toA);
            gather(second, fromB, toB);
            for (int r = rowFrom; r < rowTo; ++r) {
                prefetchAhead(bits_, stride_, r, rowTo, s0, s1 - s0);
                const quint32 colourA = r >= first.r0 && r < first.r1 ? first.rowColour[size_t(r - first.r0)] : 0;
                const quint32 colourB = r >= second.r0 && r < second.r1 ? second.rowColour[size_t(r - second.r0)] : 0;
                if ((colourA | colourB) == 0)
                    continue;
                quint32* line = reinterpret_cast<quint32*>(bits_ + qsizetype(r) * stride_) + s0;
                wholeRowPairAvx2(line, fromA, toA, fromB, toB, s1 - s0, r, colourA, colourB);
            }
        }
    }
    writeEdges(second, fromColumn, toColumn);
}

void AreaRaster::writeWhole(const Spans& spans, int fromColumn, int toColumn) const
{
    const int c0 = spans.c0, r0 = spans.r0, r1 = spans.r1;
    const int first = std::max(fromColumn, c0) - c0, end = std::min(toColumn, c0 + spans.columns) - c0;
    if (first >= end || !bits_)
        return;
    const std::vector<quint32>& rowColour = spans.rowColour;

    // Whole pixels, where every sample of a column covers the whole row: row by row in strips of
    // columns (only the rows some column of the strip is whole in), four columns at a time.
    const bool wide = LineRaster::usesWideVectors();
    const int* from = spans.wholeFrom.data();
    const int* to = spans.wholeTo.data();
    constexpr int strip = 64;
    for (int s0 = first; s0 < end; s0 += strip) {
        const int s1 = std::min(end, s0 + strip);
        int rowFrom = r1, rowTo = r0;
        for (int c = s0; c < s1; ++c) {
            if (to[c] > from[c]) {
                rowFrom = std::min(rowFrom, from[c]);
                rowTo = std::max(rowTo, to[c]);
            }
        }
        rowFrom = std::max(rowFrom, r0);
        rowTo = std::min(rowTo, r1);
        for (int r = rowFrom; r < rowTo; ++r) {
            prefetchAhead(bits_, stride_, r, rowTo, c0 + s0, s1 - s0);
            const quint32 colour = rowColour[size_t(r - r0)];
            if (colour == 0)
                continue;
            quint32* line = reinterpret_cast<quint32*>(bits_ + qsizetype(r) * stride_) + c0;
            if (wide)
                wholeRowAvx2(line, from, to, s0, s1, r, colour);
            else
                wholeRowSse2(line, from, to, s0, s1, r, colour);
        }
    }
}

void AreaRaster::writeEdges(const Spans& spans, int fromColumn, int toColumn) const
{
    const int c0 = spans.c0, r0 = spans.r0, r1 = spans.r1;
    const int first = std::max(fromColumn, c0) - c0, end = std::min(toColumn, c0 + spans.columns) - c0;
    if (first >= end || !bits_)
        return;
    const std::vector<quint32>& rowColour = spans.rowColour;
    const int* from = spans.wholeFrom.data();
    const int* to = spans.wholeTo.data();

    // The edges, column by column: the rows any sample touches but not all cover whole, each scaled
    // by the share of the samples' spans in it. The four samples' parts of a row are found at once and
    // added up in the samples' order.
    static_assert(samples == 4);
    const __m128 none = _mm_setzero_ps();
    for (int c = first; c < end; ++c) {
        const int e0 = std::max(spans.edgeFrom[size_t(c)], r0), e1 = std::min(spans.edgeTo[size_t(c)], r1);
        const __m128 lo = _mm_loadu_ps(&spans.lo[size_t(c) * samples]);
        const __m128 hi = _mm_loadu_ps(&spans.hi[size_t(c) * samples]);
        uchar* column = bits_ + qsizetype(c0 + c) * 4;
        for (int r = e0; r < e1; ++r) {
            if (r >= from[c] && r < to[c]) {
                r = to[c] - 1;
                continue;
            }
            const quint32 colour = rowColour[size_t(r - r0)];
            if (colour == 0)
                continue;
            const __m128 o = _mm_max_ps(
                _mm_sub_ps(_mm_min_ps(hi, _mm_set1_ps(float(r + 1))), _mm_max_ps(lo, _mm_set1_ps(float(r)))), none);
            __m128 sum = _mm_add_ss(o, _mm_shuffle_ps(o, o, 1));
            sum = _mm_add_ss(sum, _mm_movehl_ps(o, o));
            sum = _mm_add_ss(sum, _mm_shuffle_ps(o, o, 3));
            const float cover = _mm_cvtss_f32(sum);
            if (cover > 0)
                blend(reinterpret_cast<quint32*>(column + qsizetype(r) * stride_),
                    scaleChannels(colour, roundHalfUp(cover * (256.0f / samples))));
        }
    }
}

} // namespace qv
