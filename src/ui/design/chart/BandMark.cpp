/*
 * Maps a range of x values to a rectangle as tall as the plot in layout(), then fills and captions
 * it in paint(). Until a layout has run the rectangle is empty and paint() draws nothing.
 */
#include "ui/design/chart/BandMark.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>

namespace qv {

BandMark::BandMark(double from, double to, Style style)
    : from_(from)
    , to_(to)
    , style_(std::move(style))
{ }

void BandMark::layout(const ChartLayout& layout)
{
    layout_ = layout;
    const double a = layout.x.map(std::min(from_, to_));
    const double b = layout.x.map(std::max(from_, to_));
    // A band wholly outside the plot ends up empty here, which paint() skips.
    rect_ = QRectF(QPointF(a, layout.plot.top()), QPointF(b, layout.plot.bottom())).intersected(layout.plot);
}

void BandMark::paint(QPainter& painter) const
{
    if (!isVisible() || rect_.isEmpty())
        return;
    QRectF shown = rect_;
    const double limit = revealPixel(layout_);
    // An infinite limit means no cut. For a band from 100 to 200, a limit of 150 leaves half of
    // it, while 80 gives a width of -20 and nothing is drawn.
    if (!std::isinf(limit))
        shown.setRight(std::min(shown.right(), limit));
    if (shown.width() <= 0)
        return;
    if (style_.fillBottom.isValid()) {
        QLinearGradient gradient(0, shown.top(), 0, shown.bottom());
        gradient.setColorAt(0, style_.fill);
        gradient.setColorAt(1, style_.fillBottom);
        painter.fillRect(shown, gradient);
    } else if (style_.fill.isValid()) {
        painter.fillRect(shown, style_.fill);
    }
    // Tests the revealed width, so the caption waits until enough of the band shows.
    if (!style_.label.isEmpty() && shown.width() > style_.minimumLabelWidth) {
        painter.save();
        painter.setFont(style_.font);
        painter.setPen(style_.labelColor);
        // Cut to the plot's width, so a reveal moving the band's edge does not cut it again; the band
        // clips it.
        const VitrelUI::KeptLine::Fit& fitted
            = label_.fitted(style_.label, style_.font, std::max(layout_.plot.width() - 10, 0.0));
        label_.draw(
            painter, shown.adjusted(5, 3, -5, -3), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted.text);
        painter.restore();
    }
}

} // namespace qv
