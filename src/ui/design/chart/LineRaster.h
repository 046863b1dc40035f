#pragma once

// Thin antialiased lines written straight into the premultiplied ARGB32 image a painter draws on. Qt's
// stroker builds and fills an outline for every polyline, which for hundreds of long, spiky series costs
// tens of milliseconds at 1x and seconds at 2x; this walks each segment along its longer axis instead and
// blends the exact area a line of the pen's width covers in every pixel of a row (or column). Round caps
// (and the joins of pens wider than a device pixel) are approximated by extending a piece by half the
// width; dashes follow the length along the line and restart with every polyline, as the painter's do.
//
// A raster may be narrowed to a part of the image: several parts of one image can then be drawn at once
// on different threads, each writing only its own pixels. Every pixel is computed from the whole
// segment, so a picture drawn in parts is the same, pixel for pixel, as one drawn whole.

#include <optional>
#include <vector>

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRgb>
#include <QSize>

class QImage;
class QPainter;

namespace qv {

class LineRaster
{
public:
    // A point already in the image's device pixels (what a line's layout prepares for its pixel ratio).
    struct DevicePoint
    {
        float x, y;
    };

    // The pen's premultiplied colour, and at each coverage (in 256ths of a pixel) that colour scaled by
    // it and what it leaves of the pixel beneath; its width and dashes in device pixels. Made once per
    // frame and shared by the strips that draw with it.
    struct Pen
    {
        quint32 color = 0;
        bool opaque = false;
        std::vector<quint32> source; // empty for an opaque pen
        std::vector<quint16> keep;
        float width = 1;
        float extension = 0; // how far a piece reaches past its ends (the cap)
        QList<double> dash; // on, off, ... ; empty is solid
        double dashPeriod = 0;
    };

    // A raster for the image under `painter`, or nothing when the painter does not draw on a plain
    // premultiplied image without clipping, opacity, composition modes or a transform beyond a scale and
    // a shift (the caller then strokes with the painter).
    static std::optional<LineRaster> on(QPainter& painter);
    // A raster writing into `image` (premultiplied ARGB32), as a painter scaled by `ratio` would.
    static LineRaster into(QImage& image, double ratio);

    // Where a painter's drawing can be written straight into pixels: the image, the scale and shift
    // from the painter's units to its device pixels, and the pixels it may write.
    struct Destination
    {
        QImage* image = nullptr;
        double scale = 1, dx = 0, dy = 0;
        QRect area;
    };
    // What on() (and the area raster's on()) write into; nothing as on() says.
    static std::optional<Destination> targetOf(QPainter& painter);
    // While one lives on this thread, targetOf() also takes a painter on a widget whose paint engine
    // draws on a plain image (a window's backing store, or an image the widget is rendered into),
    // writing only inside the engine's clip when that is one rectangle. A view painting a moving chart
    // straight into its window sets one up around its painting; views that draw in layers of their
    // own are left as they were.
    class WidgetTargets
    {
    public:
        WidgetTargets();
        ~WidgetTargets();
        WidgetTargets(const WidgetTargets&) = delete;
        WidgetTargets& operator=(const WidgetTargets&) = delete;
    };

    // The same raster writing only the pixels inside `area` (and inside what it wrote before).
    LineRaster within(const QRect& area) const;
    // The same raster for a picture of `size` device pixels whose origin is where the painter's origin
    // lands, when that is a whole device pixel inside the image (a chart painted straight into its
    // window's image, away from the image's corner): device points laid out for an image of that size
    // then land where the painter would put them, and the pixels written are those inside both the
    // picture and what this raster writes. Nothing when the origin falls elsewhere.
    std::optional<LineRaster> atOrigin(QSize size) const;
    // Where this raster's pixel (0, 0) lies in the image.
    QPoint origin() const { return origin_; }
    // Whether device points prepared for pixel ratio `ratio` land where they belong.
    bool takesDevicePointsAt(double ratio) const { return scale_ == ratio && dx_ == 0 && dy_ == 0; }

    // A pen: `color` is blended source-over with its alpha; `width` and `dash` (on, off, ... lengths;
    // empty is solid) are in the painter's logical units.
    Pen makePen(QRgb color, double width, const QList<qreal>& dash, bool capped) const;
    // Draws with a pen made by makePen() that outlives the drawing.
    void setPen(const Pen& pen) { sharedPen_ = &pen; }
    void setPen(QRgb color, double width, const QList<qreal>& dash, bool capped);

    // In logical units.
    void drawPolyline(const QPointF* points, int count);
    void drawLine(const QPointF& from, const QPointF& to);
    // A lone value: a round dot as wide as the pen.
    void drawDot(const QPointF& at);

    // Translucent polylines as a painter strokes each one: where the pieces of one polyline overlap (at
    // its joins) its colour is laid down once, not once a piece. `color` carries the opacity; width and
    // dashes are in logical units.
    void drawTranslucentPolylines(
        const QPolygonF* polylines, int count, QRgb color, double width, const QList<qreal>& dash, bool capped);

    // One polyline in device pixels. `distances` (needed for a dashed pen only) holds the length along
    // the polyline up to each point, so the dash phase of a part skipped beside the pixels written is known.
    void drawDevicePolyline(const DevicePoint* points, int count, const double* distances);
    void drawDeviceDot(DevicePoint at);
    // One segment of a polyline in device pixels, capped where the polyline starts or ends; `distance`
    // (dashed pens only) is how far along the polyline a lies.
    void drawDeviceSegment(DevicePoint a, DevicePoint b, bool starts, bool ends, double distance);
    // How far outside the pixels written a segment may lie and still touch them, with this pen.
    float reach() const { return pen().width + 2; }

    // A piece of a line (a segment, one of its dashes or a dot, caps included) set up for drawing: the
    // axis u it is walked along (y when steep), the u it covers inside the image, and its cross-section
    // across u. Long lines prepare their pieces once per layout, so a frame (or a part of it) only walks
    // them.
    struct Piece
    {
        qint32 v = 0; // where the cross-section starts at u = from, in 16.16 fixed point
        qint32 step = 0; // its change from one u to the next
        qint16 from = 0, to = -1; // first and last u walked
        quint16 span = 0; // the cross-section's width, in 256ths of a pixel
        quint16 coverFrom = 256, coverTo = 256; // how much of the first and last u the piece covers (0 to 256)
        bool steep = false;
    };
    // The largest image a raster draws on (pieces keep their rows and columns in 16 bits).
    static constexpr int largestSide = 32767;
    // A raster that only prepares pieces for an image of `size` device pixels with a painter scaled by
    // `ratio`; it has nothing to draw on.
    static LineRaster planner(QSize size, double ratio);
    QSize size() const { return {width_, height_}; }
    // The pieces of a segment (or a lone value's dot) that can touch the image, with the current pen,
    // appended to `out`: what drawDeviceSegment() and drawDeviceDot() draw, in the same order.
    void prepareDeviceSegment(
        DevicePoint a, DevicePoint b, bool starts, bool ends, double distance, std::vector<Piece>& out);
    void prepareDeviceDot(DevicePoint at, std::vector<Piece>& out);
    // Draws pieces prepared for an image of this size with a pen of the same width.
    void drawPieces(const Piece* pieces, int count) const;

    // Lays `layer` (premultiplied ARGB32, as large as the image) source-over onto the pixels written
    // that lie left of device column `end`.
    void drawLayer(const QImage& layer, int end) const;

    // Whether rows (of lines and of areas) are mixed with 256-bit vectors where the processor has them
    // (the picture is the same either way); returns whether they are used from now on.
    static bool useWideVectors(bool wanted);
    static bool usesWideVectors();

private:
    LineRaster() = default;
    explicit LineRaster(QImage& image);

    QPointF toDevice(const QPointF& p) const { return {p.x() * scale_ + dx_, p.y() * scale_ + dy_}; }
    // The part [t0, t1] of a to b (device pixels) that can touch the image; false when none. It does not
    // depend on the part drawn, so every part cuts a segment at the same place.
    bool clip(const QPointF& a, const QPointF& b, double& t0, double& t1) const;
    void restartDash();
    void advanceDash(double distance);
    // The dash state `distance` along the polyline from its start, from that distance alone.
    void dashFrom(double distance);
    // Whether a to b (device pixels) lies wholly on one side of the pixels written, pen included.
    bool missesArea(const QPointF& a, const QPointF& b) const;
    // Reaches extend the piece past a and b: half the width for a cap, none or half at a join. False
    // when nothing of it lies on the image.
    bool preparePiece(QPointF a, QPointF b, double reachA, double reachB, Piece& piece) const;
    void drawPiece(QPointF a, QPointF b, double reachA, double reachB) const;
    // One segment of a polyline, dash state already at its start, handed to `take` piece by piece
    // (a, b, reachA, reachB).
    template <typename Emit> void forEachPiece(const QPointF& a, const QPointF& b, bool starts, bool ends, Emit&& take);
    void drawSegment(const QPointF& a, const QPointF& b, bool starts, bool ends);

    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0, height_ = 0;
    QRect area_; // the pixels this raster writes
    double scale_ = 1, dx_ = 0, dy_ = 0;
    QPoint origin_; // where pixel (0, 0) of bits_ lies in the image

    const Pen& pen() const { return sharedPen_ ? *sharedPen_ : ownPen_; }

    Pen ownPen_;
    const Pen* sharedPen_ = nullptr;
    // Where in the dash pattern the current polyline is.
    int dashIndex_ = 0;
    double dashLeft_ = 0;
};

} // namespace qv
