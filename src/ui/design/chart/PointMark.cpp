/*
 * Maps data points to pixels in layout and draws them as dots in paint, over an optional glow disc
 * and under an optional ring. Painting reads the pixels alone, so points set later show after the
 * next layout.
 */
#include "ui/design/chart/PointMark.h"

#include "ui/design/Vitrel.h"

#include <cmath>

#include <QPainter>

namespace qv {

PointMark::Style PointMark::head(const QColor& color)
{
    Style style;
    style.color = color;
    style.radius = VitrelChart::headRadius;
    style.glowRadius = VitrelChart::headGlowRadius;
    style.glowOpacity = VitrelChart::headGlowOpacity;
    style.ring = VitrelChart::headRing;
    style.ringWidth = 1;
    return style;
}

PointMark::PointMark(std::vector<QPointF> points, Style style)
    : points_(std::move(points))
    , style_(std::move(style))
{ }

void PointMark::layout(const ChartLayout& layout)
{
    // Points with a NaN or infinite coordinate are dropped, so pixels_ can be shorter than points_
    // and their indices need not match.
    pixels_.clear();
    for (const QPointF& p : points_)
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            pixels_.emplace_back(layout.x.map(p.x()), layout.y.map(p.y()));
}

void PointMark::paint(QPainter& painter) const
{
    if (!isVisible())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPointF& at : pixels_) {
        // The ring of the point before leaves its pen set, which would outline this glow and dot.
        painter.setPen(Qt::NoPen);
        if (style_.glowRadius > 0) {
            painter.setBrush(withOpacity(style_.color, style_.glowOpacity));
            painter.drawEllipse(at, style_.glowRadius, style_.glowRadius);
        }
        painter.setBrush(style_.color);
        painter.drawEllipse(at, style_.radius, style_.radius);
        if (style_.ring.isValid()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(style_.ring, style_.ringWidth));
            painter.drawEllipse(at, style_.radius, style_.radius);
        }
    }
    painter.restore();
}

} // namespace qv
