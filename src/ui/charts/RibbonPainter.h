#pragma once

// Draws one scene's signal series for the ribbon chart: the time bands behind the data, a percent
// grid, a dated (or "Reading N") axis, and for each ribbon a faint line over its whole length with the
// strong line inked over it from the start up to the scene's progress, ending in a glowing head. A
// missing reading breaks a line and is never bridged. With the trend on, each run of five or more
// readings is drawn as a centred moving average instead of the raw values.
//
// The painter is a value made for one redraw: layout() computes every position for a size, paint()
// draws what layout() made, draw() does both. paint() is paintStill() (what never moves with the
// progress) followed by paintLines(); a canvas that keeps the still part between redraws (RibbonLayers)
// draws the lines again only where they change. Laying out walks every reading once (still()); a frame
// made from that (layout(still)) walks only the points the plot's columns keep, so a canvas that keeps
// its still layout pays for a long series once per size, not once per frame.

#include "core/charts/SceneSignalPlayback.h"
#include "ui/design/KeptLine.h"

#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace qv {

// The colour of each ribbon, shared by the painter and the legend.
class RibbonPalette
{
public:
    RibbonPalette() = delete;
    static QColor color(const SignalRibbon& ribbon);
};

class RibbonPainter
{
public:
    struct Insets
    {
        double top = 14, leading = 44, bottom = 30, trailing = 14;
        friend bool operator==(const Insets&, const Insets&) = default;
    };
    struct Domain
    {
        double lo = 0, hi = 100;
        friend bool operator==(const Domain&, const Domain&) = default;
    };
    // Where the progress has got to among the points: between point i and point j (i + 1, or the last),
    // a fraction f of the way.
    struct ProgressPoint
    {
        double ink = 0;
        int i = 0;
        double f = 0;
        int j = 0;
        double headX = 0;
    };
    struct GridLine
    {
        double value = 0;
        double y = 0;
        QString label;
    };
    struct AxisLabel
    {
        int index = 0;
        double x = 0;
        QString text;
        Qt::Alignment anchor; // left, right or centre of the label's top edge sits at (x, plot bottom + 8)
    };
    struct Band
    {
        double x0 = 0, x1 = 0;
        QColor color;
        QString label; // empty when the band is too narrow to carry it
        // The label as measured, cut to its box and shaped, kept by the frames of one still layout.
        std::shared_ptr<VitrelUI::KeptLine> kept = std::make_shared<VitrelUI::KeptLine>();
    };
    struct Ribbon
    {
        QColor color;
        double width = 1;
        bool dashed = false;
        double strongOpacity = 1;
        std::vector<QPolygonF> faint; // one polyline per run of present values (lone values left out)
        std::vector<QPolygonF> strong;
        std::optional<QPointF> head;
    };
    // Everything one redraw draws.
    struct Frame
    {
        QRectF plot;
        bool blank = true; // fewer than two points: nothing is drawn
        bool inked = false; // the progress has begun: strong lines and heads (and the playhead) show
        QList<double> xs; // shared by the frames of one still layout
        Domain domain;
        ProgressPoint progress;
        std::vector<Band> bands;
        std::vector<GridLine> grid;
        std::vector<AxisLabel> axis;
        std::optional<double> playheadX;
        std::vector<Ribbon> ribbons;

        // y of a value on this frame's domain.
        double y(double value) const;
    };
    // One ribbon as its frames draw it. A series the plot can hold point for point keeps every value
    // drawn (the trend's, else the readings); a longer one keeps only its kept points' values and works
    // out another point's when a frame asks, so laying it out costs no more memory than the plot holds.
    struct Track
    {
        QList<std::optional<double>> values; // every value drawn, for a series the plot holds; else empty
        SignalLine readings; // the ribbon's own
        int radius = 0; // the trend's half window for a longer series; 0 when its readings are drawn
        int count = 0; // the values drawn: no more than the points
        // The points the lines pass through, in order, each run of present values closed by -1: every
        // point of a run that the plot's half-pixel columns can hold at up to four points each, else
        // each column's first, lowest, highest and last; and the value drawn at each (NaN at -1).
        std::vector<int> kept;
        std::vector<double> keptValues;
        std::vector<std::pair<int, int>> runs; // [first, end) of every run of readings, for a longer series

        // The value drawn at point k; NaN where there is none.
        double value(int k) const;
    };
    // What every frame of one size shares: the frame before the progress begins (faint lines and all)
    // and the tracks its strong lines follow.
    struct Still
    {
        Frame frame;
        std::vector<Track> tracks;
    };

    // With the ribbon chart's insets: 14 above, 44 leading, 30 below, 14 trailing.
    RibbonPainter(SceneSignalPlayback playback, double progress, bool showsTrend);
    RibbonPainter(SceneSignalPlayback playback, double progress, bool showsTrend, Insets insets);

    const SceneSignalPlayback& playback() const { return m_playback; }
    double progress() const { return m_progress; }
    bool showsTrend() const { return m_showsTrend; }
    const Insets& insets() const { return m_insets; }

    Frame layout(const QSizeF& size) const;
    // Everything of a frame at `size` that does not move with the progress.
    Still still(const QSizeF& size) const;
    // The frame at this painter's progress over `still`, which was made by a painter of the same
    // playback, trend and insets.
    Frame layout(const Still& still) const;
    static void paint(QPainter& painter, const Frame& frame);
    void draw(QPainter& painter, const QSizeF& size) const;
    // The bands, the grid and the time axis: the parts that do not move with the progress.
    static void paintStill(QPainter& painter, const Frame& frame);
    // The faint lines alone, one ribbon after another.
    static void paintFaintLines(QPainter& painter, const Frame& frame);
    // The playhead, then each ribbon whole (faint line, strong line, head) before the next. With
    // `deviceArea`, only the image's device pixels inside it are written, each exactly as a drawing of
    // the whole would leave it; that needs a painter on a plain image (LineRaster::on).
    static void paintLines(QPainter& painter, const Frame& frame, const std::optional<QRect>& deviceArea = {});

    // The steps, open to tests.
    static Domain domain(const SceneSignalPlayback& playback);
    static QList<double> xPositions(const SceneSignalPlayback& playback, const QRectF& plot);
    // Grid values from the first multiple of the step at or above lo up to hi.
    static std::vector<double> gridValues(const Domain& domain);
    // The points that carry an axis label, ascending and without repeats.
    static std::vector<int> axisLabelIndices(int pointCount, double plotWidth);
    static ProgressPoint progressPoint(double progress, const QList<double>& xs);
    // Whether two playbacks draw the same: at once when they share their lists, as copies of one do.
    static bool samePlayback(const SceneSignalPlayback& a, const SceneSignalPlayback& b);
    // The display-only moving average of one ribbon's values.
    static QList<std::optional<double>> smoothed(const SignalLine& values);
    // The reading at the head, when there is one.
    static std::optional<double> headValue(const QList<std::optional<double>>& values, const ProgressPoint& at);
    // A grid value rounded half away from zero, with a percent sign.
    static QString percentLabel(double value);
    // A time-axis label: the point's local day in the user's locale, or "Reading " and its number.
    static QString axisText(const SceneSignalPlayback& playback, int index);

private:
    static void drawBands(QPainter& painter, const Frame& frame);
    static void drawGrid(QPainter& painter, const Frame& frame);
    static void drawXAxis(QPainter& painter, const Frame& frame);
    // Fills a track's kept points (and, for a series the plot holds, its values) over `frame`.
    static void keepTrack(Track& track, bool trend, const Frame& frame);

    SceneSignalPlayback m_playback;
    double m_progress;
    bool m_showsTrend;
    Insets m_insets;
};

} // namespace qv
