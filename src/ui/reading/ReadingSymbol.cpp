/*
 * Draws small named symbols as vector paths placed by fractions of a box, so they keep their shape
 * at any size. ReadingSymbol::paint handles a few names itself and passes every other name to
 * DossierSymbol::paint, whose answer then says whether anything was drawn. ReadingSymbolView is a
 * fixed square widget that centres the box and derives the line width from the symbol's size.
 */
#include "ui/reading/ReadingSymbol.h"

#include "ui/dossier/DossierSymbol.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace ReadingSymbol {

namespace {

// Runs clockwise from the bottom tip: up the left side, over the left lobe to the dip, then the
// same mirrored about the middle (0.22 against 0.78, -0.02 against 1.02). Change both halves
// together or the heart turns lopsided. Two control points lie just outside the box, but the curve
// stays inside it.
QPainterPath heart(const QRectF& b)
{
    QPainterPath path;
    const double w = b.width();
    const double h = b.height();
    path.moveTo(b.left() + w * 0.5, b.top() + h * 0.92);
    path.cubicTo(b.left() + w * 0.1, b.top() + h * 0.62, b.left() - w * 0.02, b.top() + h * 0.3, b.left() + w * 0.22,
        b.top() + h * 0.14);
    path.cubicTo(b.left() + w * 0.36, b.top() + h * 0.04, b.left() + w * 0.48, b.top() + h * 0.14, b.left() + w * 0.5,
        b.top() + h * 0.26);
    path.cubicTo(b.left() + w * 0.52, b.top() + h * 0.14, b.left() + w * 0.64, b.top() + h * 0.04, b.left() + w * 0.78,
        b.top() + h * 0.14);
    path.cubicTo(b.left() + w * 1.02, b.top() + h * 0.3, b.left() + w * 0.9, b.top() + h * 0.62, b.left() + w * 0.5,
        b.top() + h * 0.92);
    path.closeSubpath();
    return path;
}

// Two open strokes, the roof and then the walls with the floor. The walls start at 0.4 of the
// height, just under the roof line, which passes x = 0.2 at about 0.37. The outline is not closed,
// so it suits a pen and not a fill.
QPainterPath house(const QRectF& b)
{
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.06, b.top() + b.height() * 0.5);
    path.lineTo(b.center().x(), b.top() + b.height() * 0.08);
    path.lineTo(b.right() - b.width() * 0.06, b.top() + b.height() * 0.5);
    path.moveTo(b.left() + b.width() * 0.2, b.top() + b.height() * 0.4);
    path.lineTo(b.left() + b.width() * 0.2, b.bottom() - b.height() * 0.06);
    path.lineTo(b.right() - b.width() * 0.2, b.bottom() - b.height() * 0.06);
    path.lineTo(b.right() - b.width() * 0.2, b.top() + b.height() * 0.4);
    return path;
}

// A scalloped disc: twelve bumps round the edge.
QPainterPath seal(const QRectF& b)
{
    QPainterPath path;
    const QPointF c = b.center();
    const double outer = b.width() * 0.48;
    const double inner = b.width() * 0.4;
    constexpr int points = 24;
    // Points lie 15 degrees apart, even ones on the outer radius and odd ones on the inner. The
    // loop includes i = 24, which lands back on the first point and closes the outline.
    for (int i = 0; i <= points; ++i) {
        const double angle = i * 2 * M_PI / points;
        const double r = i % 2 ? inner : outer;
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QPainterPath check(const QRectF& b)
{
    QPainterPath path;
    path.moveTo(b.left() + b.width() * 0.3, b.top() + b.height() * 0.52);
    path.lineTo(b.left() + b.width() * 0.45, b.top() + b.height() * 0.66);
    path.lineTo(b.left() + b.width() * 0.7, b.top() + b.height() * 0.36);
    return path;
}

// Four tips at top, right, bottom and left. Each side is a curve whose control point is the
// centre, which pulls it inward between the tips.
QPainterPath star(const QPointF& c, double r)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - r);
    path.quadTo(c, QPointF(c.x() + r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() + r));
    path.quadTo(c, QPointF(c.x() - r, c.y()));
    path.quadTo(c, QPointF(c.x(), c.y() - r));
    return path;
}

} // namespace

bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth)
{
    // The pen and render hint set here must not leak into the caller's painter, so every branch
    // runs on to the restore below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    bool drawn = true;
    if (name == QLatin1String("heart")) {
        p.setPen(pen);
        p.drawPath(heart(box));
    } else if (name == QLatin1String("house")) {
        p.setPen(pen);
        p.drawPath(house(box));
    } else if (name == QLatin1String("checkmark.seal")) {
        p.setPen(pen);
        p.drawPath(seal(box));
        p.drawPath(check(box));
    } else if (name == QLatin1String("sparkles")) {
        // The stars are filled, so lineWidth has no effect on them. In a 20-wide box at the origin
        // the large one has radius 8 around (8.4, 11.6) and the small one radius 4 around (16, 4).
        p.fillPath(
            star(QPointF(box.left() + box.width() * 0.42, box.top() + box.height() * 0.58), box.width() * 0.4), color);
        p.fillPath(
            star(QPointF(box.left() + box.width() * 0.8, box.top() + box.height() * 0.2), box.width() * 0.2), color);
    } else if (name == QLatin1String("doc.on.doc")) {
        p.setPen(pen);
        const QRectF back(box.left() + box.width() * 0.3, box.top(), box.width() * 0.62, box.height() * 0.72);
        const QRectF front(
            box.left() + box.width() * 0.08, box.top() + box.height() * 0.28, box.width() * 0.62, box.height() * 0.72);
        // Only the part of the back sheet that the front one leaves uncovered.
        QPainterPath backEdge;
        // In a 20 by 20 box the back sheet spans x 6 to 18.4 and y 0 to 14.4, the front x 1.6 to
        // 14 and y 5.6 to 20. The path therefore starts at (6, 5.6), goes round the back sheet's
        // top and right, and ends at (14, 14.4) on the front sheet's edge.
        backEdge.moveTo(back.left(), front.top());
        backEdge.lineTo(back.topLeft());
        backEdge.lineTo(back.topRight());
        backEdge.lineTo(back.bottomRight());
        backEdge.lineTo(front.right(), back.bottom());
        p.drawPath(backEdge);
        p.drawRoundedRect(front, 1.5, 1.5);
    } else {
        drawn = false;
    }
    p.restore();
    // Runs after the restore, so DossierSymbol gets the painter as the caller left it, and only
    // when no name above matched.
    return drawn || DossierSymbol::paint(p, name, box, color, lineWidth);
}

} // namespace ReadingSymbol

ReadingSymbolView::ReadingSymbolView(
    const QString& name, double pointSize, const QColor& color, bool bold, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(pointSize)
    , m_color(color)
    , m_bold(bold)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize ReadingSymbolView::sizeHint() const
{
    // The 15 percent margin leaves room for strokes that reach past the box: size 16 gives 18.4,
    // rounded up to 19.
    const int side = int(std::ceil(m_size * 1.15));
    return QSize(side, side);
}

void ReadingSymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double side = m_size;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    // Lines scale with the symbol down to a minimum: size 18 gives 3 bold or 2 regular, while size
    // 8 falls back to 1.4 or 1.
    ReadingSymbol::paint(p, m_name, box, m_color, m_bold ? std::max(1.4, side / 6) : std::max(1.0, side / 9));
}

} // namespace qv
