/*
 * Builds each symbol as one path in fractions of a square and strokes it at the end with a round
 * pen, so the shapes scale with the box while the line keeps the given width. The dotted circle is
 * filled instead and returns early. Other names go to the design kit, whose answer is returned.
 */
#include "ui/reveal/RevealSymbol.h"

#include "ui/design/VitrelPaint.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

namespace qv::RevealSymbol {

bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth)
{
    // The largest centred square in the box, so no symbol is stretched: a box of 20 by 12 gives a
    // side of 12, set in by 4 at left and right.
    const double s = std::min(box.width(), box.height());
    const QRectF in(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QPointF c = in.center();
    QPainterPath path;
    if (name == u"chevron.left") {
        path.moveTo(c.x() + s * 0.18, in.top() + s * 0.12);
        path.lineTo(c.x() - s * 0.2, c.y());
        path.lineTo(c.x() + s * 0.18, in.bottom() - s * 0.12);
    } else if (name == u"keyboard") {
        const QRectF body(in.left() + s * 0.04, in.top() + s * 0.2, s * 0.92, s * 0.6);
        path.addRoundedRect(body, s * 0.08, s * 0.08);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 5; ++col) {
                // Columns run from 0.16 to 0.16 + 4 * 0.17 = 0.84 of the body, which leaves equal
                // margins.
                const QPointF key(
                    body.left() + body.width() * (0.16 + col * 0.17), body.top() + body.height() * (0.27 + row * 0.24));
                path.moveTo(key);
                // A line of almost no length, which the pen's round caps turn into a dot.
                path.lineTo(key + QPointF(0.01, 0));
            }
        path.moveTo(body.left() + body.width() * 0.28, body.top() + body.height() * 0.76);
        path.lineTo(body.right() - body.width() * 0.28, body.top() + body.height() * 0.76);
    } else if (name == u"text.alignleft") {
        const double widths[] = {0.84, 0.6, 0.84, 0.46};
        for (int i = 0; i < 4; ++i) {
            const double y = in.top() + s * (0.2 + i * 0.2);
            path.moveTo(in.left() + s * 0.08, y);
            // The widest lines end at 0.08 + 0.84 = 0.92, matching the margin on the left.
            path.lineTo(in.left() + s * (0.08 + widths[i]), y);
        }
    } else if (name == u"chart.xyaxis.line") {
        path.moveTo(in.left() + s * 0.1, in.top() + s * 0.08);
        path.lineTo(in.left() + s * 0.1, in.bottom() - s * 0.1);
        path.lineTo(in.right() - s * 0.06, in.bottom() - s * 0.1);
        path.moveTo(in.left() + s * 0.22, in.bottom() - s * 0.3);
        path.lineTo(in.left() + s * 0.42, in.top() + s * 0.5);
        path.lineTo(in.left() + s * 0.6, in.top() + s * 0.62);
        path.lineTo(in.right() - s * 0.1, in.top() + s * 0.22);
    } else if (name == u"circle.dotted") {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        const double r = s * 0.4;
        // The radius of a dot: a line width of 1.6 gives about 0.99, and widths below 1 give 0.62,
        // so thin lines still leave visible dots.
        const double dot = std::max(1.0, lineWidth) * 0.62;
        for (int i = 0; i < 10; ++i) {
            const double a = i * 2 * std::numbers::pi / 10;
            p.drawEllipse(QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a)), dot, dot);
        }
        p.restore();
        return true;
    } else {
        return VitrelPaint::symbol(p, name, box, color, lineWidth);
    }
    // The painter is the caller's, so its pen and brush are put back afterwards.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
    return true;
}

} // namespace qv::RevealSymbol
