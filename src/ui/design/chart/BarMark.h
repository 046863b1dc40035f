#pragma once

// Vertical bars, one per value, rising from a base value; each bar is `width` points wide centred on its
// x, with rounded top corners when a radius is given. Bars grow with `grow` (0 to 1) for draw-ins.

#include "ui/design/chart/ChartMark.h"

#include <vector>

#include <QColor>

namespace qv {

class BarMark : public ChartMark
{
public:
    struct Bar
    {
        double x = 0;
        double value = 0;
        double base = 0;
        QColor color; // invalid: the mark's colour
    };
    struct Style
    {
        QColor color;
        double width = 6;
        double radius = 0;
        double grow = 1;
    };

    BarMark(std::vector<Bar> bars, Style style);

    const std::vector<Bar>& bars() const { return bars_; }
    void setBars(std::vector<Bar> bars) { bars_ = std::move(bars); }
    Style& style() { return style_; }

    void layout(const ChartLayout& layout) override;
    void paint(QPainter& painter) const override;

    const std::vector<QRectF>& rects() const { return rects_; }

private:
    std::vector<Bar> bars_;
    Style style_;
    std::vector<QRectF> rects_;
};

} // namespace qv
