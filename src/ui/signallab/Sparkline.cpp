/*
 * Turns two series of values into line paths on a common scale and strokes them, either in its own
 * widget or through the static paint() on another painter.
 */
#include "ui/signallab/Sparkline.h"

#include "ui/signallab/Lab.h"

#include <QPainter>

namespace qv {

Sparkline::Sparkline(std::optional<SignalLabMath::Sparkline> shape, QWidget* parent)
    : QWidget(parent)
    , shape_(std::move(shape))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setShape(std::optional<SignalLabMath::Sparkline> shape)
{
    shape_ = std::move(shape);
    update();
}

// Spreads the points evenly over the width and maps 0 to h - 1 and the peak to 2, leaving room for
// the stroke. At h = 16, zero lies at 15, half the peak at 8.5 and the peak at 2. Fewer than two
// points would divide by zero.
QPainterPath Sparkline::path(const QList<double>& values, double peak, double w, double h)
{
    QPainterPath out;
    const qsizetype n = values.size();
    if (n < 2)
        return out;
    // A peak of zero or less is replaced by 1, so an all-zero series becomes a flat line at the
    // bottom.
    const double p = peak > 0 ? peak : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF at(w * double(i) / double(n - 1), (h - 1) - (h - 3) * values[i] / p);
        if (i == 0)
            out.moveTo(at);
        else
            out.lineTo(at);
    }
    return out;
}

void Sparkline::paint(QPainter& painter, const QRectF& box, const std::optional<SignalLabMath::Sparkline>& shape)
{
    if (!shape || shape->you.size() < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.setBrush(Qt::NoBrush);
    QPen pen(withOpacity(Lab::them, 0.7), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(path(shape->them, shape->peak, box.width(), box.height()));
    pen.setColor(withOpacity(Lab::you, 0.85));
    painter.setPen(pen);
    painter.drawPath(path(shape->you, shape->peak, box.width(), box.height()));
    painter.restore();
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), shape_);
}

} // namespace qv
