/*
 * Paints one of three stroke pictures, chosen by the kind given at construction. The size given
 * there sets the hint that layouts keep, while painting measures the widget's actual rectangle and
 * places each stroke as a fraction of it. The arrow tips share one helper, and a colour change
 * only needs a repaint.
 */
#include "ui/analysis/FlowGlyph.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

// An arrow head at `tip`, pointing along `angle` (radians, screen coordinates).
void arrowHead(QPainter& p, QPointF tip, double angle, double length)
{
    // Half the opening in radians, about 34 degrees: each stroke runs back from the tip, turned
    // this far to one side.
    const double spread = 0.6;
    p.drawLine(tip, tip - length * QPointF(std::cos(angle - spread), std::sin(angle - spread)));
    p.drawLine(tip, tip - length * QPointF(std::cos(angle + spread), std::sin(angle + spread)));
}

} // namespace

FlowGlyph::FlowGlyph(Kind kind, double size, const QColor& color, double weight, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , size_(size)
    , color_(color)
    , weight_(weight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlowGlyph::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize FlowGlyph::sizeHint() const
{
    const int side = int(std::ceil(size_));
    // The page is narrower than tall: a size of 32 gives 26 by 32, as 25.6 is rounded up.
    return kind_ == Kind::dropDocument ? QSize(int(std::ceil(size_ * 0.8)), side) : QSize(side, side);
}

void FlowGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A tenth of the size times the weight, but at least 1: size 20 at weight 0.8 gives 1.6.
    const double line = std::max(1.0, size_ / 13.0 * 1.3 * weight_);
    QPen pen(color_, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A stroke reaches half its width beyond its path, so without this inset the outline would be
    // clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(line, line, -line, -line);

    switch (kind_) {
    case Kind::dropDocument: {
        // A page with a folded corner, and an arrow pointing down into it.
        const double fold = box.width() * 0.32;
        QPainterPath page;
        page.moveTo(box.topLeft());
        page.lineTo(box.right() - fold, box.top());
        page.lineTo(box.right(), box.top() + fold);
        page.lineTo(box.bottomRight());
        page.lineTo(box.bottomLeft());
        page.closeSubpath();
        p.drawPath(page);
        p.drawPolyline(QPolygonF({QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold),
            QPointF(box.right(), box.top() + fold)}));
        const double x = box.center().x();
        const QPointF tip(x, box.bottom() - box.height() * 0.2);
        p.drawLine(QPointF(x, box.top() + box.height() * 0.34), tip);
        arrowHead(p, tip, M_PI / 2, box.width() * 0.22);
        break;
    }
    case Kind::startAgain:
    case Kind::askedAgain: {
        p.drawEllipse(box);
        const QRectF inner
            = box.adjusted(box.width() * 0.27, box.height() * 0.27, -box.width() * 0.27, -box.height() * 0.27);
        const double r = inner.width() / 2;
        const QPointF c = inner.center();
        if (kind_ == Kind::startAgain) {
            // Clockwise arc from the top round to the left, the head at its end.
            p.drawArc(inner, 90 * 16, -300 * 16);
            // Qt's arc angles grow counter-clockwise, so the arc ends at 90 - 300 = -210 degrees,
            // the upper left.
            const double end = (90.0 - 300.0) * M_PI / 180.0;
            // The sine is subtracted because screen y grows downwards.
            const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
            // In screen terms the end lies at 210 degrees; a quarter turn more gives 300, up and
            // to the right, the direction of clockwise travel there.
            arrowHead(p, tip, -end + M_PI / 2, r * 0.75);
        } else {
            // A U-turn: along the bottom to the right, round, and back along the top to the left.
            QPainterPath turn;
            turn.moveTo(c.x() - r * 0.7, c.y() + r * 0.55);
            // arcTo first joins the current point to the arc's start, which draws the bottom
            // stroke, then sweeps through the right to the top.
            turn.arcTo(QRectF(c.x() - r * 0.35, c.y() - r * 0.55, r * 1.1, r * 1.1), -90, 180);
            turn.lineTo(c.x() - r * 0.7, c.y() - r * 0.55);
            p.drawPath(turn);
            arrowHead(p, QPointF(c.x() - r * 0.7, c.y() - r * 0.55), M_PI, r * 0.55);
        }
        break;
    }
    }
}

} // namespace qv
