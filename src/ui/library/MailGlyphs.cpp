/*
 * Fills an envelope into the largest square centred in the given box, cutting a rounded V-shaped
 * line out of the fill so that whatever lies behind shows through as the flap.
 */
#include "ui/library/MailGlyphs.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace qv::MailGlyphs {

namespace {

QRectF square(const QRectF& box)
{
    const double s = std::min(box.width(), box.height());
    return QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
}

} // namespace

void envelope(QPainter& p, const QRectF& box, const QColor& color)
{
    const QRectF s = square(box);
    // Leaves 0.16 of the square free above and below, as 0.16 + 0.68 + 0.16 = 1; an 11-unit square
    // gives a body 7.48 high.
    const QRectF body(s.left(), s.top() + s.height() * 0.16, s.width(), s.height() * 0.68);
    QPainterPath outline;
    outline.addRoundedRect(body, s.width() * 0.1, s.width() * 0.1);
    QPainterPath flap;
    const double inset = s.width() * 0.12;
    flap.moveTo(body.left() + inset * 0.6, body.top() + inset * 0.7);
    flap.lineTo(body.center().x(), body.top() + body.height() * 0.56);
    flap.lineTo(body.right() - inset * 0.6, body.top() + inset * 0.7);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The flap is drawn as a gap in the fill, as the filled symbol shows it.
    QPainterPathStroker stroker;
    // At least 1 unit wide, because below 10 units a tenth of the square would make too thin a
    // cut.
    stroker.setWidth(std::max(1.0, s.width() * 0.1));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.drawPath(outline.subtracted(stroker.createStroke(flap)));
    p.restore();
}

} // namespace qv::MailGlyphs
