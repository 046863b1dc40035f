/*
 * Turns bars into rectangles in layout() and fills them in paint(), which pairs rectangle and bar
 * by index. A layout must therefore follow setBars() before the next paint. Changes to width or
 * grow also wait for a layout, while colour and radius are read at paint time.
 */
#include "ui/design/chart/BarMark.h"

#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv {

BarMark::BarMark(std::vector<Bar> bars, Style style)
    : bars_(std::move(bars))
    , style_(std::move(style))
{ }

void BarMark::layout(const ChartLayout& layout)
{
    rects_.clear();
    rects_.reserve(bars_.size());
    const double grow = std::clamp(style_.grow, 0.0, 1.0);
    for (const Bar& bar : bars_) {
        const double x = layout.x.map(bar.x);
        const double base = layout.y.map(bar.base);
        // With the base at pixel 200, the value at 100 and grow 0.25, the top is 175.
        const double top = base + (layout.y.map(bar.value) - base) * grow;
        if (!std::isfinite(x) || !std::isfinite(top)) {
            // An empty rectangle keeps later indices in step with bars_.
            rects_.emplace_back();
            continue;
        }
        rects_.emplace_back(
            QPointF(x - style_.width / 2, std::min(top, base)), QPointF(x + style_.width / 2, std::max(top, base)));
    }
}

void BarMark::paint(QPainter& painter) const
{
    if (!isVisible())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < rects_.size(); ++i) {
        if (rects_[i].isEmpty())
            continue;
        const QColor color = bars_[i].color.isValid() ? bars_[i].color : style_.color;
        if (style_.radius > 0)
            painter.fillPath(VitrelPaint::roundedRect(rects_[i], style_.radius), color);
        else
            painter.fillRect(rects_[i], color);
    }
    painter.restore();
}

} // namespace qv
