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
    stroker.setWidth(std::max(1.0, s.width() * 0.1));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    p.drawPath(outline.subtracted(stroker.createStroke(flap)));
    p.restore();
}

void magnifyingGlass(QPainter& p, const QRectF& box, const QColor& color)
{
    const QRectF s = square(box);
    const double w = std::max(1.2, s.width() * 0.13);
    const QRectF ring(s.left() + w / 2, s.top() + w / 2, s.width() * 0.66, s.height() * 0.66);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const double r = ring.width() / 2;
    const QPointF from = ring.center() + QPointF(r * 0.72, r * 0.72);
    p.drawLine(from, QPointF(s.right() - w / 2, s.bottom() - w / 2));
    p.restore();
}

void clearMark(QPainter& p, const QRectF& box, const QColor& color)
{
    const QRectF s = square(box);
    QPainterPath disc;
    disc.addEllipse(s);
    QPainterPath cross;
    const QRectF in = s.adjusted(s.width() * 0.32, s.height() * 0.32, -s.width() * 0.32, -s.height() * 0.32);
    cross.moveTo(in.topLeft());
    cross.lineTo(in.bottomRight());
    cross.moveTo(in.topRight());
    cross.lineTo(in.bottomLeft());
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1.0, s.width() * 0.12));
    stroker.setCapStyle(Qt::RoundCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(disc.subtracted(stroker.createStroke(cross)));
    p.restore();
}

} // namespace qv::MailGlyphs
