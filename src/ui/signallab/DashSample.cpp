/*
 * Draws a short line swatch in a fixed 19 by 2 widget. The paint event hands the stored colour and
 * pattern to the static paint, which uses no widget state and so can draw the same stroke into a
 * box on another painter.
 */
#include "ui/signallab/DashSample.h"

#include <QPainter>

namespace qv {

DashSample::DashSample(QColor color, QList<double> dash, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , dash_(std::move(dash))
{
    setFixedSize(19, 2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Chooses by the first length alone: {2, 6} gives {2, 3} and {8, 4} gives {5, 3}.
QList<double> DashSample::look(const QList<double>& dash)
{
    if (dash.isEmpty())
        return {};
    if (dash.front() <= 2)
        return {2, 3};
    return {5, 3};
}

void DashSample::paint(QPainter& painter, const QRectF& box, const QColor& color, const QList<double>& dash)
{
    constexpr double width = 2;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (const QList<double> pattern = look(dash); !pattern.isEmpty()) {
        // Qt counts dashes in pen widths.
        QList<qreal> units;
        // With the pen 2 wide, {5, 3} becomes 2.5 and 1.5 units.
        for (const double length : pattern)
            units.append(length / width);
        pen.setDashPattern(units);
    }
    painter.save();
    painter.setPen(pen);
    const double y = box.top() + box.height() / 2;
    painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    painter.restore();
}

void DashSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), color_, dash_);
}

} // namespace qv
