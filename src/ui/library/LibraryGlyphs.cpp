/*
 * Paints small symbols from fractions of a square's side, so one set of proportions serves
 * different sizes. draw() fits the largest centred square into the box it is given and picks the
 * shape by glyph. The label and the button keep a glyph, a size and a colour and hand them to
 * draw() at each paint, so no image is cached.
 */
#include "ui/library/LibraryGlyphs.h"

#include "core/design/VitrelValues.h"
#include "ui/design/FocusMark.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace qv::LibraryGlyphs {

namespace {

// A head and shoulders filling `box` (unit square scaled).
QPainterPath personPath(const QRectF& box)
{
    QPainterPath path;
    const double s = std::min(box.width(), box.height());
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    path.addEllipse(QRectF(o.x() + s * 0.30, o.y() + s * 0.02, s * 0.40, s * 0.40));
    QPainterPath body;
    // The radius of 0.30 is more than half the body's height of 0.48; Qt limits it to 0.24
    // vertically, so the short sides are fully curved.
    body.addRoundedRect(QRectF(o.x() + s * 0.10, o.y() + s * 0.50, s * 0.80, s * 0.48), s * 0.30, s * 0.30);
    return path.united(body);
}

} // namespace

void draw(QPainter& p, Glyph glyph, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    switch (glyph) {
    case Glyph::person:
        p.fillPath(personPath(square), color);
        break;
    case Glyph::people: {
        const QRectF back(square.x() + s * 0.28, square.y() - s * 0.04, s * 0.80, s * 0.80);
        // The front figure's box starts 0.12 left of the square, but its body begins a tenth of
        // its own 0.86 further in, so the ink passes the edge by about 0.034 of the side.
        const QRectF front(square.x() - s * 0.12, square.y() + s * 0.16, s * 0.86, s * 0.86);
        // A gap around the front figure keeps the two apart.
        QPainterPathStroker stroker;
        // The stroke is centred on the outline, so half of it, 0.09 of the side, becomes the gap
        // outside the front figure.
        stroker.setWidth(s * 0.18);
        const QPainterPath frontPath = personPath(front);
        p.fillPath(personPath(back).subtracted(stroker.createStroke(frontPath).united(frontPath)), color);
        p.fillPath(personPath(front), color);
        break;
    }
    case Glyph::magnifier: {
        QPen pen(color, std::max(1.2, s * 0.13), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double r = s * 0.30;
        const QPointF c(square.x() + s * 0.42, square.y() + s * 0.42);
        p.drawEllipse(c, r, r);
        // At 45 degrees the ring lies at about 0.707 of its radius, so a handle starting at 0.72
        // meets it without entering the lens.
        p.drawLine(QPointF(c.x() + r * 0.72, c.y() + r * 0.72),
            QPointF(square.right() - s * 0.06, square.bottom() - s * 0.06));
        break;
    }
    case Glyph::clearCircle: {
        const double d = s * 0.20;
        QPainterPath cross;
        cross.moveTo(square.center() - QPointF(d, d));
        cross.lineTo(square.center() + QPointF(d, d));
        cross.moveTo(square.center() + QPointF(-d, d));
        cross.lineTo(square.center() + QPointF(d, -d));
        QPainterPathStroker stroker;
        stroker.setWidth(std::max(1.0, s * 0.12));
        stroker.setCapStyle(Qt::RoundCap);
        QPainterPath disc;
        disc.addEllipse(square);
        // The cross is cut out of the disc rather than painted, so whatever lies behind the glyph
        // shows through it.
        p.fillPath(disc.subtracted(stroker.createStroke(cross)), color);
        break;
    }
    case Glyph::checkCircle: {
        QPen pen(color, std::max(1.2, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Half the pen width is taken off each side so the ring's outer edge stays in the square:
        // at side 12 the pen is 1.32 and the inset 0.66.
        const double w = pen.widthF() / 2;
        p.drawEllipse(square.adjusted(w, w, -w, -w));
        QPainterPath tick;
        tick.moveTo(square.x() + s * 0.30, square.y() + s * 0.52);
        tick.lineTo(square.x() + s * 0.44, square.y() + s * 0.66);
        tick.lineTo(square.x() + s * 0.70, square.y() + s * 0.36);
        p.drawPath(tick);
        break;
    }
    case Glyph::cross: {
        QPen pen(color, std::max(1.3, s * 0.2), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // The arms end 0.1 of the side from the edge, which the round caps of a pen 0.2 wide just
        // fill.
        const double d = s * 0.4;
        p.drawLine(square.center() - QPointF(d, d), square.center() + QPointF(d, d));
        p.drawLine(square.center() + QPointF(-d, d), square.center() + QPointF(d, -d));
        break;
    }
    }
    p.restore();
}

QBoxLayout* centredWrapping(QLabel* label, int maxWidth)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setMaximumWidth(maxWidth);
    // A wrapping label asks for its height by width; a fresh policy would drop that until its next text.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    // The row has no parent yet, so the caller must add it to a layout.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    row->addWidget(label, 1);
    row->addStretch(0);
    return row;
}

GlyphLabel::GlyphLabel(Glyph glyph, double glyphSize, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(glyphSize)
    , m_color(color)
{
    // The cast drops a fraction: size 12.5 gives a 14 pixel widget and leaves half a pixel at the
    // right and bottom.
    setFixedSize(int(glyphSize) + 2, int(glyphSize) + 2);
}

void GlyphLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    draw(p, m_glyph, QRectF(1, 1, m_size, m_size), m_color);
}

GlyphButton::GlyphButton(Glyph glyph, double glyphSize, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_size(glyphSize)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    VitrelUI::FocusMark::install(this, Vitrel::Radius::pill);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GlyphButton::sizeHint() const
{
    // Four pixels of room on each side enlarge the click area: a glyph of 9 gives a button of 17.
    const int side = int(std::ceil(m_size)) + 8;
    return {side, side};
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF box(QPointF(0, 0), QSizeF(m_size, m_size));
    // The centre is taken from a QRectF because QRect rounds it to whole pixels: a side of 17 has
    // its centre at 8.5, not 8.
    draw(p, m_glyph, box.translated(QRectF(rect()).center() - box.center()), isDown() ? m_color.lighter(140) : m_color);
}

} // namespace qv::LibraryGlyphs
