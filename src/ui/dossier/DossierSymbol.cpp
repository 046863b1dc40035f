/*
 * Draws a fixed set of named symbols as vector paths and hands other names on to the design kit's
 * painter. Painting squares and insets the box, builds one path in fractions of that square, then
 * fills or strokes it and restores the painter. The name list decides which painter is used, so
 * the lookup and the drawing agree on which names exist. The widget at the end calls the same
 * painter with a line width derived from its point size.
 */
#include "ui/dossier/DossierSymbol.h"

#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace DossierSymbol {

namespace {

// A name listed here needs its own branch in paint, because the last branch there draws the return
// arrow for whatever listed name is left over.
const QStringList& ownNames()
{
    static const QStringList names {QStringLiteral("chevron.down"), QStringLiteral("chevron.right"),
        QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("magnifyingglass"), QStringLiteral("checkmark.circle"), QStringLiteral("xmark.circle"),
        QStringLiteral("eye"), QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("arrow.uturn.left")};
    return names;
}

} // namespace

bool has(const QString& name)
{
    return ownNames().contains(name) || VitrelPaint::hasSymbol(name);
}

bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth)
{
    // The list is asked first, so a name that both sides know is drawn here. For other names the
    // kit's own answer is the result.
    if (!ownNames().contains(name))
        return VitrelPaint::symbol(p, name, box, color, lineWidth);
    // The largest centred square: a box 20 wide and 12 high gives s = 12, starting 4 from the left
    // edge.
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // A pen straddles its path, so the margin of a tenth on each side gives the outer half of the
    // line room inside the box.
    const QRectF in = r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
    const QPointF c = in.center();
    QPainterPath path;
    QPainterPath filled;
    if (name == u"chevron.down") {
        path.moveTo(in.left() + in.width() * 0.1, c.y() - in.height() * 0.2);
        path.lineTo(c.x(), c.y() + in.height() * 0.22);
        path.lineTo(in.right() - in.width() * 0.1, c.y() - in.height() * 0.2);
    } else if (name == u"chevron.right") {
        path.moveTo(c.x() - in.width() * 0.2, in.top() + in.height() * 0.1);
        path.lineTo(c.x() + in.width() * 0.22, c.y());
        path.lineTo(c.x() - in.width() * 0.2, in.bottom() - in.height() * 0.1);
    } else if (name.startsWith(u"exclamationmark.triangle")) {
        QPainterPath triangle;
        triangle.moveTo(c.x(), in.top());
        triangle.lineTo(in.right(), in.bottom());
        triangle.lineTo(in.left(), in.bottom());
        triangle.closeSubpath();
        // In the outlined form the bar and dot are stroked, not filled, so the line width adds to
        // their size.
        const QRectF bar(c.x() - s * 0.045, in.top() + in.height() * 0.36, s * 0.09, in.height() * 0.3);
        const QRectF dot(c.x() - s * 0.05, in.bottom() - in.height() * 0.2, s * 0.1, s * 0.1);
        if (name.endsWith(u".fill")) {
            // The mark is cut out of the filled triangle.
            QPainterPath mark;
            mark.addRect(bar);
            mark.addEllipse(dot);
            // Subtracting leaves a real hole that shows the background. A non-empty filled path
            // also selects the fill over the stroke further down.
            filled = triangle.subtracted(mark);
        } else {
            path = triangle;
            path.addRect(bar);
            path.addEllipse(dot);
        }
    } else if (name == u"magnifyingglass") {
        // The handle starts on the rim of the glass: at 45 degrees a circle of diameter d reaches
        // 0.5 + 0.354, about 0.85 of d, from its box's corner.
        const double d = in.width() * 0.68;
        path.addEllipse(QRectF(in.left(), in.top(), d, d));
        path.moveTo(in.left() + d * 0.85, in.top() + d * 0.85);
        path.lineTo(in.bottomRight());
    } else if (name == u"checkmark.circle" || name == u"xmark.circle") {
        path.addEllipse(in);
        const QRectF m = in.adjusted(in.width() * 0.28, in.height() * 0.28, -in.width() * 0.28, -in.height() * 0.28);
        if (name == u"checkmark.circle") {
            path.moveTo(m.left(), m.center().y());
            path.lineTo(m.left() + m.width() * 0.38, m.bottom() - m.height() * 0.1);
            path.lineTo(m.right(), m.top() + m.height() * 0.1);
        } else {
            path.moveTo(m.topLeft());
            path.lineTo(m.bottomRight());
            path.moveTo(m.topRight());
            path.lineTo(m.bottomLeft());
        }
    } else if (name == u"eye") {
        const QRectF lid(in.left(), c.y() - in.height() * 0.32, in.width(), in.height() * 0.64);
        // A quadratic curve gets only halfway to its control point, so the controls lie outside
        // the lid box. With an inner height of 10, the control is 5.44 above the centre and the
        // curve peaks at 2.72.
        path.moveTo(lid.left(), c.y());
        path.quadTo(c.x(), lid.top() - lid.height() * 0.35, lid.right(), c.y());
        path.quadTo(c.x(), lid.bottom() + lid.height() * 0.35, lid.left(), c.y());
        const double pupil = in.width() * 0.26;
        path.addEllipse(QRectF(c.x() - pupil / 2, c.y() - pupil / 2, pupil, pupil));
    } else if (name == u"bubble.left.and.text.bubble.right") {
        // A bubble at the back left, a second with two text lines in front at the right.
        const QRectF back(in.left(), in.top(), in.width() * 0.62, in.height() * 0.5);
        path.addRoundedRect(back, s * 0.1, s * 0.1);
        const QRectF front(
            in.left() + in.width() * 0.3, in.top() + in.height() * 0.36, in.width() * 0.7, in.height() * 0.5);
        path.addRoundedRect(front, s * 0.1, s * 0.1);
        path.moveTo(front.right() - s * 0.14, front.bottom());
        path.lineTo(front.right() - s * 0.04, in.bottom());
        path.moveTo(front.left() + s * 0.1, front.top() + front.height() * 0.38);
        path.lineTo(front.right() - s * 0.1, front.top() + front.height() * 0.38);
        path.moveTo(front.left() + s * 0.1, front.top() + front.height() * 0.68);
        path.lineTo(front.right() - s * 0.25, front.top() + front.height() * 0.68);
    } else { // arrow.uturn.left
        const QRectF turn(
            in.left() + in.width() * 0.2, in.top() + in.height() * 0.2, in.width() * 0.8, in.height() * 0.6);
        path.moveTo(turn.left(), turn.top());
        path.lineTo(turn.center().x(), turn.top());
        // Qt counts angles counterclockwise from the right, so 90 with a sweep of -180 runs from
        // the top round the right side to the bottom. The arc starts where the line above ended,
        // so the two join without a gap.
        path.arcTo(QRectF(turn.center().x() - turn.height() / 2, turn.top(), turn.height(), turn.height()), 90, -180);
        path.lineTo(turn.left() + turn.width() * 0.2, turn.bottom());
        path.moveTo(turn.left() + in.width() * 0.2, turn.top() - in.height() * 0.2);
        path.lineTo(turn.left(), turn.top());
        path.lineTo(turn.left() + in.width() * 0.2, turn.top() + in.height() * 0.2);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Only the filled triangle sets this path; the other symbols are stroked with round caps and
    // joins.
    if (!filled.isEmpty()) {
        p.fillPath(filled, color);
    } else {
        p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();
    return true;
}

} // namespace DossierSymbol

SymbolView::SymbolView(const QString& name, double pointSize, const QColor& color, bool bold, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(pointSize)
    , m_color(color)
    , m_bold(bold)
{
    // Clicks fall through to the widget below, so a symbol placed on a button does not swallow the
    // press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const
{
    // Rounded up to whole pixels: 12 points give 14.4, so a side of 15, of which paint uses the
    // inner 12.
    const int side = int(std::ceil(m_size * 1.2));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // At 12 points the line is 1.32, or 1.92 when bold. The floor of 1 keeps small symbols from
    // fading, as at 9 points, where the plain line would be 0.99.
    const double line = std::max(1.0, m_size * (m_bold ? 0.16 : 0.11));
    DossierSymbol::paint(p, m_name, QRectF(rect()), m_color, line);
}

} // namespace qv
