#pragma once

// A line through one series: solid or dashed, straight or smoothed, left broken where values are missing,
// optionally with a soft glow, a glowing head or an end dot on the last revealed value. Long series are
// reduced to at most four points per device pixel column when laid out.

#include "core/design/ChartSeries.h"
#include "core/design/SeriesReducer.h"
#include "core/design/VitrelChartMath.h"
#include "ui/design/chart/ChartMark.h"

#include <optional>

#include <QColor>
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
        bool smoothed = false; // cardinal curves through every point
        double tension = 0.225;
        bool glow = false; // a soft halo under the line
        bool head = false; // glow disc, dot and ring at the last revealed point
        bool endDot = false; // a filled dot with a ring at the last revealed value
        double endDotRadius = 3.5;
        QColor endDotRing;
        bool interpolateReveal = false; // grow the last segment up to the reveal point
        Qt::PenCapStyle cap = Qt::RoundCap;
    };

    LineMark(ChartSeries series, Style style, QString label = {});

    const ChartSeries& series() const { return series_; }
    // Replaces the data; the owner relays the scene out afterwards.
    void setSeries(ChartSeries series) { series_ = std::move(series); }
    const Style& style() const { return style_; }
    Style& style() { return style_; }
    const QString& label() const { return label_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    // Geometry for tests and hit-testing: the reduced pixel polylines (one per run of values).
    const Polylines& polylines() const { return lines_; }
    // The last point drawn at the current reveal, in pixels.
    std::optional<QPointF> lastRevealedPoint() const;

private:
    void paintStraight(QPainter& painter, const QPen& pen, double limit) const;

    ChartSeries series_;
    Style style_;
    QString label_;
    ChartLayout layout_;
    std::vector<QPointF> mapped_; // scratch kept to avoid reallocating on every layout
    Polylines lines_;
    std::vector<QPainterPath> curves_;
};

// The head of a line being inked: glow disc, dot and a one-point ring.
void paintChartHead(QPainter& painter, const QPointF& at, const QColor& color);

} // namespace qv
