#include "ui/design/VitrelPaint.h"

#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelPaint {

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

void fillAndStrokeInside(
    QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke, double lineWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (fill.alpha() > 0)
        p.fillPath(roundedRect(rect, radius), fill);
    if (stroke.alpha() > 0 && lineWidth > 0) {
        const double inset = lineWidth / 2;
        p.setPen(QPen(stroke, lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset));
    }
    p.restore();
}

void card(QPainter& p, const QRectF& rect, const QColor& fill, double radius, const QColor& stroke)
{
    fillAndStrokeInside(p, rect, radius, fill, stroke, Vitrel::Metrics::hairline);
}

void plate(QPainter& p, const QRectF& rect, const QColor& fill, double radius, bool ticked)
{
    card(p, rect, fill, radius, Vitrel::Palette::stroke);
    if (ticked)
        registrationTicks(p, rect);
}

QPainterPath registrationTick(const QRectF& r, Corner corner)
{
    QPainterPath path;
    if (corner == Corner::TopLeading) {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
    } else {
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.right(), r.top());
    }
    return path;
}

void registrationTicks(QPainter& p, const QRectF& bounds)
{
    const double a = Vitrel::Metrics::aperture;
    const QRectF topLeft(bounds.left() + 1, bounds.top() + 1, a, a);
    const QRectF bottomRight(bounds.right() - 1 - a, bounds.bottom() - 1 - a, a, a);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Vitrel::Palette::strokeStrong, Vitrel::Metrics::hairline, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(registrationTick(topLeft, Corner::TopLeading));
    p.drawPath(registrationTick(bottomRight, Corner::BottomTrailing));
    p.restore();
}

QFont fitFont(const QFont& font, const QString& text, double width, double minimumScale)
{
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    const double scale = std::max(minimumScale, width / natural);
    QFont shrunk = font;
    shrunk.setPointSizeF(font.pointSizeF() * scale);
    if (font.letterSpacingType() == QFont::AbsoluteSpacing)
        shrunk.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
    return shrunk;
}

void fittedText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
    double minimumScale, Qt::Alignment alignment)
{
    const QFont f = fitFont(font, text, rect.width(), minimumScale);
    const QFontMetricsF metrics(f);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    p.restore();
}

bool hasSymbol(const QString& name)
{
    static const QStringList known {QStringLiteral("arrow.right"), QStringLiteral("arrow.up"),
        QStringLiteral("arrow.down"), QStringLiteral("minus"), QStringLiteral("checkmark"), QStringLiteral("plus"),
        QStringLiteral("xmark"), QStringLiteral("arrow.clockwise"), QStringLiteral("arrow.up.right"),
        QStringLiteral("play.fill"), QStringLiteral("person.2"), QStringLiteral("wifi.exclamationmark"),
        QStringLiteral("square.and.arrow.down"), QStringLiteral("trash"), QStringLiteral("arrow.down.circle"),
        QStringLiteral("doc.text"), QStringLiteral("rectangle.portrait.and.arrow.right")};
    return known.contains(name);
}

bool symbol(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth)
{
    if (!hasSymbol(name))
        return false;
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QRectF in = r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
    QPainterPath path;
    const QPointF c = in.center();
    if (name == QLatin1String("arrow.right")) {
        path.moveTo(in.left(), c.y());
        path.lineTo(in.right(), c.y());
        path.moveTo(c.x() + s * 0.05, in.top() + s * 0.04);
        path.lineTo(in.right(), c.y());
        path.lineTo(c.x() + s * 0.05, in.bottom() - s * 0.04);
    } else if (name == QLatin1String("arrow.up")) {
        path.moveTo(c.x(), in.bottom());
        path.lineTo(c.x(), in.top());
        path.moveTo(in.left() + s * 0.04, c.y() - s * 0.05);
        path.lineTo(c.x(), in.top());
        path.lineTo(in.right() - s * 0.04, c.y() - s * 0.05);
    } else if (name == QLatin1String("arrow.down")) {
        path.moveTo(c.x(), in.top());
        path.lineTo(c.x(), in.bottom());
        path.moveTo(in.left() + s * 0.04, c.y() + s * 0.05);
        path.lineTo(c.x(), in.bottom());
        path.lineTo(in.right() - s * 0.04, c.y() + s * 0.05);
    } else if (name == QLatin1String("minus")) {
        path.moveTo(in.left(), c.y());
        path.lineTo(in.right(), c.y());
    } else if (name == QLatin1String("plus")) {
        path.moveTo(in.left(), c.y());
        path.lineTo(in.right(), c.y());
        path.moveTo(c.x(), in.top());
        path.lineTo(c.x(), in.bottom());
    } else if (name == QLatin1String("xmark")) {
        path.moveTo(in.topLeft());
        path.lineTo(in.bottomRight());
        path.moveTo(in.topRight());
        path.lineTo(in.bottomLeft());
    } else if (name == QLatin1String("arrow.clockwise")) {
        // Three quarters of a circle, open at the top right, with the arrowhead at its end.
        const double radius = in.width() / 2;
        path.arcMoveTo(in, 60);
        path.arcTo(in, 60, 300);
        const QPointF end = path.currentPosition();
        path.moveTo(end.x() - radius * 0.55, end.y() - radius * 0.05);
        path.lineTo(end);
        path.lineTo(end.x() + radius * 0.05, end.y() - radius * 0.6);
    } else if (name == QLatin1String("arrow.up.right")) {
        path.moveTo(in.bottomLeft());
        path.lineTo(in.topRight());
        path.moveTo(in.left() + in.width() * 0.3, in.top());
        path.lineTo(in.topRight());
        path.lineTo(in.right(), in.top() + in.height() * 0.7);
    } else if (name == QLatin1String("play.fill")) {
        QPainterPath triangle;
        triangle.moveTo(in.left() + in.width() * 0.12, in.top());
        triangle.lineTo(in.right(), c.y());
        triangle.lineTo(in.left() + in.width() * 0.12, in.bottom());
        triangle.closeSubpath();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, lineWidth * 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(color);
        p.drawPath(triangle);
        p.restore();
        return true;
    } else if (name == QLatin1String("person.2")) {
        // Two heads and shoulders, the second behind and to the right of the first.
        const double head = in.width() * 0.26;
        path.addEllipse(QRectF(in.left() + in.width() * 0.08, in.top(), head, head));
        path.moveTo(in.left(), in.bottom());
        path.arcTo(QRectF(in.left(), in.top() + in.height() * 0.42, in.width() * 0.42, in.height() * 0.9), 180, -180);
        path.addEllipse(QRectF(in.left() + in.width() * 0.58, in.top() + in.height() * 0.05, head, head));
        path.moveTo(in.left() + in.width() * 0.52, in.top() + in.height() * 0.62);
        path.arcTo(
            QRectF(in.left() + in.width() * 0.52, in.top() + in.height() * 0.46, in.width() * 0.46, in.height() * 0.9),
            150, -150);
    } else if (name == QLatin1String("wifi.exclamationmark")) {
        // Two arcs of the signal, an exclamation mark beside them.
        const QRectF outer(in.left() - in.width() * 0.1, in.top() + in.height() * 0.1, in.width() * 0.9, in.height());
        path.arcMoveTo(outer, 45);
        path.arcTo(outer, 45, 90);
        const QRectF inner = outer.adjusted(
            outer.width() * 0.22, outer.height() * 0.22, -outer.width() * 0.22, -outer.height() * 0.22);
        path.arcMoveTo(inner, 45);
        path.arcTo(inner, 45, 90);
        path.addEllipse(QRectF(outer.center().x() - s * 0.05, outer.center().y() - s * 0.05, s * 0.1, s * 0.1));
        path.moveTo(in.right(), in.top());
        path.lineTo(in.right(), in.top() + in.height() * 0.6);
        path.moveTo(in.right(), in.bottom());
        path.lineTo(in.right(), in.bottom() - 0.01);
    } else if (name == QLatin1String("square.and.arrow.down")) {
        // An open tray with an arrow coming down into it.
        path.moveTo(in.left(), in.top() + in.height() * 0.45);
        path.lineTo(in.left(), in.bottom());
        path.lineTo(in.right(), in.bottom());
        path.lineTo(in.right(), in.top() + in.height() * 0.45);
        path.moveTo(c.x(), in.top());
        path.lineTo(c.x(), in.top() + in.height() * 0.7);
        path.moveTo(c.x() - in.width() * 0.26, in.top() + in.height() * 0.44);
        path.lineTo(c.x(), in.top() + in.height() * 0.7);
        path.lineTo(c.x() + in.width() * 0.26, in.top() + in.height() * 0.44);
    } else if (name == QLatin1String("trash")) {
        // A lid with its handle over a can that narrows towards the bottom, two ribs inside.
        const double lid = in.top() + in.height() * 0.18;
        path.moveTo(in.left(), lid);
        path.lineTo(in.right(), lid);
        path.moveTo(c.x() - in.width() * 0.16, lid);
        path.lineTo(c.x() - in.width() * 0.16, in.top());
        path.lineTo(c.x() + in.width() * 0.16, in.top());
        path.lineTo(c.x() + in.width() * 0.16, lid);
        path.moveTo(in.left() + in.width() * 0.12, lid);
        path.lineTo(in.left() + in.width() * 0.2, in.bottom());
        path.lineTo(in.right() - in.width() * 0.2, in.bottom());
        path.lineTo(in.right() - in.width() * 0.12, lid);
    } else if (name == QLatin1String("arrow.down.circle")) {
        path.addEllipse(in);
        path.moveTo(c.x(), in.top() + in.height() * 0.24);
        path.lineTo(c.x(), in.bottom() - in.height() * 0.24);
        path.moveTo(c.x() - in.width() * 0.2, c.y() + in.height() * 0.04);
        path.lineTo(c.x(), in.bottom() - in.height() * 0.24);
        path.lineTo(c.x() + in.width() * 0.2, c.y() + in.height() * 0.04);
    } else if (name == QLatin1String("doc.text")) {
        // A page with its top-right corner folded over, two lines of text on it.
        const double left = in.left() + in.width() * 0.12;
        const double right = in.right() - in.width() * 0.12;
        const double fold = in.width() * 0.28;
        path.moveTo(right - fold, in.top());
        path.lineTo(left, in.top());
        path.lineTo(left, in.bottom());
        path.lineTo(right, in.bottom());
        path.lineTo(right, in.top() + fold);
        path.lineTo(right - fold, in.top());
        path.lineTo(right - fold, in.top() + fold);
        path.lineTo(right, in.top() + fold);
        for (const double at : {0.56, 0.78}) {
            path.moveTo(left + in.width() * 0.16, in.top() + in.height() * at);
            path.lineTo(right - in.width() * 0.16, in.top() + in.height() * at);
        }
    } else if (name == QLatin1String("rectangle.portrait.and.arrow.right")) {
        // A door frame open on its right side, with an arrow leaving through it.
        const double door = in.left() + in.width() * 0.58;
        path.moveTo(door, in.top() + in.height() * 0.3);
        path.lineTo(door, in.top());
        path.lineTo(in.left(), in.top());
        path.lineTo(in.left(), in.bottom());
        path.lineTo(door, in.bottom());
        path.lineTo(door, in.bottom() - in.height() * 0.3);
        path.moveTo(in.left() + in.width() * 0.3, c.y());
        path.lineTo(in.right(), c.y());
        path.moveTo(in.right() - in.width() * 0.22, c.y() - in.height() * 0.22);
        path.lineTo(in.right(), c.y());
        path.lineTo(in.right() - in.width() * 0.22, c.y() + in.height() * 0.22);
    } else { // checkmark
        path.moveTo(in.left(), c.y());
        path.lineTo(in.left() + in.width() * 0.38, in.bottom() - in.height() * 0.12);
        path.lineTo(in.right(), in.top() + in.height() * 0.1);
    }
    // The symbols with inner detail are drawn finer, so that at a small size the detail stays apart.
    static const QStringList detailed {QStringLiteral("trash"), QStringLiteral("doc.text"),
        QStringLiteral("square.and.arrow.down"), QStringLiteral("arrow.down.circle"),
        QStringLiteral("rectangle.portrait.and.arrow.right")};
    const double width = detailed.contains(name) ? lineWidth * 0.75 : lineWidth;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
    return true;
}

} // namespace qv::VitrelPaint
