#include "ui/design/chart/RuleMark.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

RuleMark::RuleMark(Orientation orientation, double value, Style style)
    : orientation_(orientation)
    , value_(value)
    , style_(std::move(style))
{ }

void RuleMark::layout(const ChartLayout& layout)
{
    layout_ = layout;
    plot_ = layout.plot;
    if (orientation_ == Orientation::Horizontal) {
        const double y = layout.y.map(value_);
        line_ = QLineF(plot_.left() + style_.insetStart, y, plot_.right(), y);
    } else {
        const double x = layout.x.map(value_);
        line_ = QLineF(x, plot_.top() + style_.insetStart, x, plot_.bottom());
    }
}

void RuleMark::paint(QPainter& painter) const
{
    QLineF line = line_;
    if (style_.followsReveal && orientation_ == Orientation::Vertical) {
        // Playback moves the playhead without a relayout.
        const double x = revealPixel(layout_);
        if (std::isinf(x))
            return;
        line = QLineF(x, line_.y1(), x, line_.y2());
    }
    if (!isVisible() || !std::isfinite(line.x1()) || !std::isfinite(line.y1()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(style_.color, style_.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (!style_.dash.isEmpty()) {
        QList<qreal> units;
        for (const qreal d : style_.dash)
            units.append(d / std::max(style_.width, 0.01));
        pen.setDashPattern(units);
    }
    painter.setPen(pen);
    painter.drawLine(line);
    if (!style_.label.isEmpty()) {
        painter.setFont(style_.font);
        painter.setPen(style_.labelColor.isValid() ? style_.labelColor : style_.color);
        const QFontMetricsF metrics(style_.font);
        // The label flips to the far side of the rule past the middle, so it has half the plot.
        const double room
            = std::max(orientation_ == Orientation::Vertical ? plot_.width() / 2 - 6 : plot_.width(), 0.0);
        const VitrelUI::KeptLine::Fit& fitted = label_.fitted(style_.label, style_.font, room);
        const double w = fitted.advance;
        QPointF at;
        if (orientation_ == Orientation::Vertical) {
            // The label sits beside the rule, flipping to its left past the middle of the plot.
            const bool right = line.x1() > plot_.center().x();
            at = QPointF(right ? line.x1() - 6 - w : line.x1() + 6, plot_.top() + 2 + metrics.ascent());
        } else {
            at = QPointF(plot_.right() - w, line.y1() - 4);
        }
        // Drawn from its baseline at `at`; the slack keeps the box from clipping it.
        const double h = metrics.height();
        label_.draw(painter, QRectF(at.x(), at.y() - metrics.ascent(), w + h, 2 * h),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted.text);
    }
    painter.restore();
}

} // namespace qv
