#pragma once

// The area between a chart line and a baseline, filled with a vertical gradient straight into the
// premultiplied ARGB32 image a painter draws on. The painter fills a long, spiky outline through its
// general scanline rasteriser, with a gradient fetched pixel by pixel, which for a few thousand points
// costs a few hundred milliseconds; a chart line's x only grows, so the area is one span a pixel column
// between the line and the baseline, and each row of the gradient is one colour. Each column is
// sampled at four points across it, and its top and bottom edges are covered exactly along y.

#include <optional>
#include <vector>

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>

class QImage;
class QPainter;

namespace qv {

class AreaRaster
{
public:
    // A raster for the image under `painter`, or nothing when the painter does not draw on a plain
    // premultiplied image without clipping, opacity, composition modes or a transform beyond a scale and
    // a shift (the caller then fills with the painter).
    static std::optional<AreaRaster> on(QPainter& painter);
    // A raster writing into `image` (premultiplied ARGB32), its logical point p landing on device pixel
    // p × scale + shift.
    static AreaRaster into(QImage& image, double scale, QPointF shift);

    // The gradient, in logical y: `top` (unpremultiplied) at `topY` fading to `bottom` at `bottomY`, held
    // at the ends.
    void setGradient(QRgb top, double topY, QRgb bottom, double bottomY);
    // Only the pixels inside `area` (logical units) are written; all it may write when never set.
    void setClip(const QRectF& area);

    // Fills between the line through `count` points (x ascending, logical units) and the horizontal line
    // at `baseY`, blending source-over.
    void fill(const QPointF* points, int count, double baseY);

    // The same in two steps, so that several areas can be laid down a strip of columns at a time, each
    // area's part of the strip in turn while the strip is still in the cache: what an area covers, with
    // the gradient and the clip of the moment, and the writing of device columns [from, to) of it. The
    // pixels are those fill() writes.
    struct Spans
    {
        int c0 = 0, columns = 0; // device columns [c0, c0 + columns)
        int r0 = 0, r1 = 0; // device rows the area may touch
        std::vector<quint32> rowColour; // the gradient's colour a row, premultiplied
        std::vector<float> lo, hi; // each sample's span
        std::vector<int> wholeFrom, wholeTo, edgeFrom, edgeTo; // per column
    };
    // False when the area covers nothing.
    bool prepare(const QPointF* points, int count, double baseY, Spans& spans) const;
    void write(const Spans& spans, int from, int to) const;
    // Two areas written as write() writes the first and then the second, pixel for pixel, with the
    // pixels both cover whole loaded and stored once.
    void writePair(const Spans& first, const Spans& second, int from, int to) const;

private:
    AreaRaster() = default;
    // The pixels every sample of a column covers whole, and the rest of what the samples touch.
    void writeWhole(const Spans& spans, int from, int to) const;
    void writeEdges(const Spans& spans, int from, int to) const;

    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    double scale_ = 1, dx_ = 0, dy_ = 0;
    int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0; // device pixels, right and bottom excluded
    QRect bounds_; // the pixels it may write at all
    QRgb top_ = 0, bottom_ = 0;
    double topY_ = 0, bottomY_ = 1; // device pixels
    // Scratch kept between fills.
    Spans scratch_;
};

} // namespace qv
