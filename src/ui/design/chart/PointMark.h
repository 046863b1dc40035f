#pragma once

// Dots at data points: plain dots, dots with a ring, or the glowing head of a line being inked (glow
// disc, dot, ring, with the chart constants by default).

#include "core/design/VitrelChartMath.h"
#include "ui/design/chart/ChartMark.h"

#include <vector>

#include <QColor>
#include <QPointF>

namespace qv {

class PointMark : public ChartMark
{
public:
    struct Style
    {
        QColor color;
        double radius = VitrelChart::headRadius;
        double glowRadius = 0; // 0: no glow disc
        double glowOpacity = VitrelChart::headGlowOpacity;
        QColor ring; // invalid: no ring
        double ringWidth = 1;
    };

    // The style of a line's head: glow disc, dot and the head ring.
    static Style head(const QColor& color);

    PointMark(std::vector<QPointF> points, Style style);

    void setPoints(std::vector<QPointF> points) { points_ = std::move(points); }
    const std::vector<QPointF>& points() const { return points_; }
    Style& style() { return style_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    const std::vector<QPointF>& pixels() const { return pixels_; }

private:
    std::vector<QPointF> points_;
    Style style_;
    std::vector<QPointF> pixels_;
};

} // namespace qv
