#pragma once

// A line through one series: solid or dashed, straight or smoothed, left broken where values are missing,
// optionally with a soft glow, a glowing head or an end dot on the last revealed value. Long series are
// reduced to at most four points per device pixel column before they are laid out (SeriesSource).

#include "core/design/ChartSeries.h"
#include "core/design/SeriesReducer.h"
#include "core/design/SeriesSource.h"
#include "core/design/VitrelChartMath.h"
#include "ui/design/chart/ChartMark.h"
#include "ui/design/chart/LineRaster.h"

#include <optional>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>

namespace qv {

class LineMark : public ChartMark
{
public:
    struct Style
    {
        QColor color;
        double width = VitrelChart::leadWidth;
        double opacity = 1;
        QList<qreal> dash; // in points, e.g. VitrelChart::partnerDash; empty is solid
        bool smoothed = false; // curves through every point
        double tension = 0.225; // of the cardinal curve
        // Centripetal Catmull-Rom instead of the cardinal curve; it is drawn cut to the plot.
        bool centripetal = false;
        // A monotone curve instead, which never swings past its points, so it stays on a pinned scale
        // whole (it is laid out like the centripetal one).
        bool monotone = false;
        bool glow = false; // a soft halo under the line
        // > 0: the halo is the line itself at glowOpacity, blurred by this radius in points (a soft
        // glow made once per layout and cut at the reveal).
        double glowBlur = 0;
        double glowOpacity = 0.35;
        bool head = false; // glow disc, dot and ring at the last revealed point
        bool endDot = false; // a filled dot with a ring at the last revealed value
        double endDotRadius = 3.5;
        QColor endDotRing;
        bool interpolateReveal = false; // grow the last segment up to the reveal point
        // A smoothed line being revealed ends at its last shown point, as if its run ended there
        // (otherwise its curve is cut at the reveal point).
        bool curveEndsAtShownPoint = false;
        Qt::PenCapStyle cap = Qt::RoundCap;
    };

    LineMark(ChartSeries series, Style style, QString label = {});
    LineMark(SeriesSource source, Style style, QString label = {});
    ~LineMark() override;

    const SeriesSource& source() const { return source_; }
    // The shown points (a copy).
    ChartSeries series() const { return source_.shownSeries(); }
    // Replaces the data; the owner relays the scene out afterwards.
    void setSeries(ChartSeries series) { source_ = SeriesSource(std::move(series)); }
    void setSource(SeriesSource source) { source_ = std::move(source); }
    // How many points the last layout mapped: the shown ones, or their reduction to the plot's columns.
    int laidOutPoints() const { return int(mapped_.size()); }
    const Style& style() const { return style_; }
    Style& style() { return style_; }
    const QString& label() const { return label_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    // Geometry for tests and hit-testing: the reduced pixel polylines (one per run of values).
    const Polylines& polylines() const { return lines_; }
    // The size in device pixels of the halo image the last paint made, for tests and probes.
    QSize glowSize() const { return glowImage_.size(); }
    // The last point drawn at the current reveal, in pixels.
    std::optional<QPointF> lastRevealedPoint() const;

    // A long straight line with nothing around it is drawn by the raster alone, so the scene may split
    // it (with its neighbours of the same kind) into strips of columns drawn at once on several threads:
    // whether that holds for this raster, the pen to draw with, and the drawing of one strip.
    bool paintsInStrips(const LineRaster& raster) const;
    LineRaster::Pen rasterPen(const LineRaster& raster) const;
    // `strip` is the strip of the scene's plan whose columns `raster` writes; -1 (or a plan that no
    // longer fits the pen or the image) walks the whole line instead.
    void paintRaster(LineRaster& raster, int strip = -1) const;

    // For a scene that keeps the finished part of its revealed lines in a layer: whether this line can
    // be drawn that way on `raster` (a line the raster draws, with at most an end dot beside it); the
    // line drawn whole, whatever its reveal; the first device column whose pixels the reveal makes
    // differ from the whole line's, end dot included (left of it both draw alike; infinity when
    // nothing differs); and the end dot alone.
    bool layersOn(const LineRaster& raster) const;
    void paintWholeRaster(LineRaster& raster, int strip = -1) const;
    double firstColumnTheRevealChanges() const;
    void paintEndMark(QPainter& painter) const;

    // For the scene's plan of strips, after layout: whether the line may paint in strips at all, its work
    // per device column added to `columnWork` as differences (columns [0, columnWork.size() - 1)), and
    // the plan itself, for an image of `deviceSize` pixels: strip i is device columns [edges[i],
    // edges[i + 1]). A strip sets its pieces up when it is first drawn, on the thread that draws it, so
    // a layout drawn only once (a frame of a chart that grows) sets up each strip's pieces where they
    // are drawn, and the frames after the first only walk them.
    bool mayPaintInStrips() const;
    void addColumnWork(std::vector<int>& columnWork) const;
    void planStrips(QSize deviceSize, const std::vector<int>& edges);

private:
    // A smoothed run through m points: cardinal curves whose control points never fall below floorY.
    static QPainterPath curveThrough(const QPointF* p, int m, const Style& style, double floorY);
    // The revealed part of the smoothed runs: whole runs as laid out, the run the reveal cuts ends at
    // its last shown point.
    std::vector<QPainterPath> revealedCurves(double limit) const;
    void paintBlurredGlow(QPainter& painter, const QPen& pen, double limit) const;

    // The colour the line is stroked in; long translucent lines are mixed over the background.
    QColor strokeColor() const;
    bool usesRaster() const;
    void layoutDevicePoints();
    void paintStraight(QPainter& painter, const QPen& pen, double limit) const;
    // Sets up the pieces of strip `strip` of the plan (only that strip's data is touched, so strips may
    // be set up at once on several threads).
    void prepareStrip(int strip) const;
    bool piecesFit(const LineRaster& raster) const;
    void paintStripPieces(LineRaster& raster, int strip, double limit) const;
    void paintRasterUpTo(LineRaster& raster, int strip, double limit) const;

    SeriesSource source_;
    Style style_;
    QString label_;
    ChartLayout layout_;
    ChartSeries reduced_; // scratch kept to avoid reallocating on every layout
    std::vector<QPointF> mapped_;
    Polylines lines_;
    // The same points in device pixels, and (for a dashed line) the length along its run up to each.
    std::vector<LineRaster::DevicePoint> device_;
    std::vector<double> distances_;
    // Per point: whether it starts (1) or ends (2) a run.
    std::vector<quint8> runEnds_;
    // Per point: the smallest device x of it and every point after it, and the largest of it and every
    // point before it.
    std::vector<float> leftmostFrom_;
    std::vector<float> rightmostTo_;
    // The pieces of the fully revealed line, set up for an image of preparedSize_ with a pen
    // preparedWidth_ wide, one list for each strip of the scene's plan (stripEdges_): the pieces that
    // write columns of the strip, in the line's order (a piece reaching into several strips is in each),
    // and the point each piece's segment (or lone value) starts at.
    struct StripPieces
    {
        std::vector<LineRaster::Piece> pieces;
        std::vector<int> entries;
        bool ready = false;
    };
    mutable std::vector<StripPieces> strips_; // kept between layouts for their memory
    std::vector<int> stripEdges_;
    int stripCount_ = 0;
    LineRaster::Pen planPen_;
    QSize preparedSize_;
    float preparedWidth_ = -1;
    QList<qreal> preparedDash_;
    bool preparedCapped_ = false;
    std::vector<QPainterPath> curves_;
    bool flattened_ = false; // a centripetal curve laid out as fine straight steps
    // The blurred glow of the whole line, made on first paint after a layout.
    mutable QImage glowImage_;
    mutable QPointF glowOrigin_;
    mutable bool glowReady_ = false;
};

// The head of a line being inked: glow disc, dot and a one-point ring.
void paintChartHead(QPainter& painter, const QPointF& at, const QColor& color);

} // namespace qv
