#pragma once

// A chart without a widget: a plot rectangle inside fixed insets, a value axis and an x axis (numbers or
// dates) with ticks from niceStep or the calendar, and a stack of marks painted in the order they were
// added. All geometry is computed in relayout() (when the size, the domains or the data change), so
// paint() only draws what is ready. A ChartView shows a scene on screen; a benchmark or a test can paint
// one into an image.

#include "core/design/ChartScale.h"
#include "core/design/ChartSeries.h"
#include "ui/design/KeptLine.h"
#include "ui/design/chart/AreaMark.h"
#include "ui/design/chart/BandMark.h"
#include "ui/design/chart/BarMark.h"
#include "ui/design/chart/LineMark.h"
#include "ui/design/chart/PointMark.h"
#include "ui/design/chart/RuleMark.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSizeF>

namespace qv {

struct ChartAxis
{
    enum class Kind { Linear, Date };
    Kind kind = Kind::Linear;
    std::optional<double> min, max; // the domain; absent: taken from the marks' data
    bool grid = true; // grid lines at the ticks (value axis)
    bool labels = true;
    bool baseline = true; // the axis line along the plot's bottom edge (x axis only)
    int intervals = 4; // about this many tick intervals
    double fallbackStep = 1;
    std::function<QString(double)> format; // absent: formatNumber, or "MMM d" / "MMM ’yy" on a date axis (UTC)
    double labelSize = 10;
    QColor labelColor; // invalid: Vitrel::Palette::textTertiary
    QColor gridColor; // invalid: VitrelChart::gridLine
};

struct ChartHit
{
    int mark = -1; // index among the scene's marks
    int point = -1; // index in that mark's series
    double x = 0;
    double y = 0;
    QString label;
    QColor color;
};

// An axis label. A formatter may hand on a service's text: only its start is measured, it is cut to
// the label's box once, and the drawn line is shaped once (copies share what was worked out).
struct ChartLabel
{
    QPointF at;
    QString text;
    Qt::Alignment alignment;
    std::shared_ptr<VitrelUI::KeptLine> kept = std::make_shared<VitrelUI::KeptLine>();
};

class ChartScene
{
public:
    struct Insets
    {
        double left = 44, top = 8, right = 18, bottom = 26;
    };

    ChartScene();

    ChartAxis& xAxis() { return xAxis_; }
    ChartAxis& yAxis() { return yAxis_; }
    void setInsets(const Insets& insets) { insets_ = insets; }
    // The colour the chart is drawn over (long translucent lines are mixed over it).
    void setBackground(const QColor& color) { layout_.background = color; }
    const Insets& insets() const { return insets_; }

    LineMark& addLine(ChartSeries series, LineMark::Style style, QString label = {});
    AreaMark& addArea(ChartSeries series, AreaMark::Style style);
    // A series shared with its maker, of which the first points are drawn (SeriesSource).
    LineMark& addLine(SeriesSource source, LineMark::Style style, QString label = {});
    AreaMark& addArea(SeriesSource source, AreaMark::Style style);
    BarMark& addBars(std::vector<BarMark::Bar> bars, BarMark::Style style);
    RuleMark& addRule(RuleMark::Orientation orientation, double value, RuleMark::Style style);
    PointMark& addPoints(std::vector<QPointF> points, PointMark::Style style);
    BandMark& addBand(double from, double to, BandMark::Style style);
    ChartMark& addMark(std::unique_ptr<ChartMark> mark);
    void clear();
    int markCount() const { return int(marks_.size()); }
    ChartMark& mark(int index) { return *marks_[size_t(index)]; }

    // Size in logical pixels and the device pixel ratio the scene is drawn at (the reduction of long
    // series works in device pixels).
    void setSize(const QSizeF& size, double devicePixelRatio = 1);
    QSizeF size() const { return size_; }
    double devicePixelRatio() const { return layout_.devicePixelRatio; }
    // Recomputes scales, ticks, labels and every mark's geometry.
    void relayout();
    // Playback: marks show their data up to this x (infinity shows all).
    void setRevealX(double x);
    // Long lines revealed step by step keep what they have finished: the lines are drawn whole once
    // into a layer, and a frame lays that layer down left of where the reveal changes anything, drawing
    // the lines only from there on. For a chart whose every frame of a playback would otherwise stroke
    // its lines from the start; it holds an image the chart's size. Off by default.
    void setKeepsFinishedLines(bool keep) { keepsFinished_ = keep; }

    void paint(QPainter& painter) const;

    QRectF plot() const { return layout_.plot; }
    const ChartScale& xScale() const { return layout_.x; }
    const ChartScale& yScale() const { return layout_.y; }
    const std::vector<double>& xTicks() const { return xTicks_; }
    const std::vector<double>& yTicks() const { return yTicks_; }
    const std::vector<ChartLabel>& labels() const { return labels_; }
    // How many strips of device columns the long lines are drawn in, several at once (0: none planned).
    int plannedStrips() const { return stripEdges_.empty() ? 0 : int(stripEdges_.size()) - 1; }

    // The x value under a pixel column, held inside the domain.
    double xAtPixel(double px) const { return layout_.x.invert(px); }
    // For every line with a value within `tolerance` (in x units) of `x`: its nearest point, highest
    // value first (a stable sort, so equal values keep the order of the lines).
    std::vector<ChartHit> hitsAt(double x, double tolerance) const;

private:
    void computeDomains(double& x0, double& x1, double& y0, double& y1);
    void computeTicksAndLabels();
    // Splits the device columns into strips of about equal drawing for the long lines and sorts their
    // pieces into them, so that each strip draws only what touches it.
    void planStrips();
    // Marks [from, to) are lines that paint in strips; several strips are drawn at once.
    void paintLinesInStrips(const LineRaster& raster, size_t from, size_t to) const;
    // Marks [from, to) are areas filled straight into the image: a strip of columns at a time, each
    // area's part of the strip in turn, so the strip is still in the cache when the next area comes;
    // several strips are filled at once. Marks [to, linesTo) are lines that paint in strips on `lines`,
    // drawn over the areas in the same pass where the plan's strips fit.
    void paintAreasTogether(QPainter& painter, size_t from, size_t to, const LineRaster& lines, size_t linesTo) const;
    // Device columns [from, to) of the first `used` areas' spans, in order.
    void writeAreas(const AreaRaster& raster, size_t used, int from, int to) const;
    // Marks [from, to) are lines that layer on the raster: the finished part from the layer, the rest
    // drawn afresh. The layer is drawn again when the layout, the image or a line's pen changed.
    void paintLinesFromLayer(QPainter& painter, const LineRaster& raster, size_t from, size_t to) const;
    // Whether the layer holds marks [from, to) drawn whole for this raster as they are laid out now.
    struct LayerKey
    {
        quint64 layout = 0;
        QSize pixels;
        size_t from = 0, to = 0;
        std::vector<QRgb> colours;
        std::vector<double> widths;
        std::vector<QList<qreal>> dashes;
        std::vector<int> caps;
        bool operator==(const LayerKey&) const = default;
    };
    LayerKey layerKey(const LineRaster& raster, size_t from, size_t to) const;

    ChartAxis xAxis_;
    ChartAxis yAxis_;
    Insets insets_;
    std::vector<std::unique_ptr<ChartMark>> marks_;
    QSizeF size_ {400, 240};
    ChartLayout layout_;
    std::vector<double> xTicks_, yTicks_;
    double yStep_ = 0; // the value axis step when its top was rounded up to a tick
    std::vector<ChartLabel> labels_;
    QFont xFont_, yFont_;
    std::vector<int> stripEdges_; // strip i is device columns [stripEdges_[i], stripEdges_[i + 1])
    bool keepsFinished_ = false;
    quint64 layouts_ = 0; // relayouts so far
    mutable std::vector<AreaRaster::Spans> areaSpans_; // scratch kept between frames
    mutable QImage layer_; // the layered lines drawn whole
    mutable LayerKey layerKey_;
};

} // namespace qv
