#pragma once

// Thin antialiased lines written straight into the premultiplied ARGB32 image a painter draws on. Qt's
// stroker builds and fills an outline for every polyline, which for hundreds of long, spiky series costs
// tens of milliseconds at 1x and seconds at 2x; this walks each segment along its longer axis instead and
// blends the exact area a line of the pen's width covers in every pixel of a row (or column). Round caps
// (and the joins of pens wider than a device pixel) are approximated by extending a piece by half the
// width; dashes follow the length along the line and restart with every polyline, as the painter's do.

#include <array>
#include <optional>

#include <QList>
#include <QPointF>
#include <QRgb>

class QImage;
class QPainter;

namespace qv {

class LineRaster
{
public:
    // A raster for the image under `painter`, or nothing when the painter does not draw on a plain
    // premultiplied image without clipping, opacity, composition modes or a transform beyond a scale and
    // a shift (the caller then strokes with the painter).
    static std::optional<LineRaster> on(QPainter& painter);

    // `color` is blended source-over with its alpha; `width` and `dash` (on, off, ... lengths; empty is
    // solid) are in the painter's logical units.
    void setPen(QRgb color, double width, const QList<qreal>& dash, bool capped);

    void drawPolyline(const QPointF* points, int count);
    void drawLine(const QPointF& from, const QPointF& to);
    // A lone value: a round dot as wide as the pen.
    void drawDot(const QPointF& at);

private:
    explicit LineRaster(QImage& image);

    QPointF toDevice(const QPointF& p) const { return { p.x() * scale_ + dx_, p.y() * scale_ + dy_ }; }
    // The part [t0, t1] of a to b (device pixels) that can touch the image; false when none.
    bool clip(const QPointF& a, const QPointF& b, double& t0, double& t1) const;
    void advanceDash(double distance);
    // Reaches extend the piece past a and b: half the width for a cap, none or half at a join.
    void drawPiece(QPointF a, QPointF b, double reachA, double reachB);

    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    double scale_ = 1, dx_ = 0, dy_ = 0;

    // The pen's premultiplied colour at each 8-bit coverage, and what it leaves of the pixel beneath.
    std::array<quint32, 256> source_ {};
    std::array<quint8, 256> keep_ {};
    double penWidth_ = 1; // device pixels
    double extension_ = 0; // how far a piece reaches past its ends (the cap)
    QList<double> dash_; // device pixels
    double dashPeriod_ = 0;
    // Where in the dash pattern the current polyline is.
    int dashIndex_ = 0;
    double dashLeft_ = 0;
};

} // namespace qv
