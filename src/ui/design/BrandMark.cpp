/*
 * Paints a round mark in layers, all scaled from one size: gradient disc, dot, slit, then rim. The
 * widget is fixed to that size rounded up to whole pixels, and painting centres the exact size
 * inside it, so 22.5 sits in 23 with 0.25 to spare on each side.
 */
#include "ui/design/BrandMark.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>

namespace qv::VitrelUI {

BrandMark::BrandMark(double size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setAccessibleName(QString()); // decoration
}

QSize BrandMark::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

void BrandMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size_;
    const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);

    QLinearGradient sphere(box.left(), 0, box.right(), 0);
    const auto& stops = Vitrel::Palette::Mark::sphere;
    sphere.setColorAt(0, stops[0]);
    sphere.setColorAt(0.46, stops[1]);
    sphere.setColorAt(0.72, stops[2]);
    sphere.setColorAt(1, stops[3]);
    p.fillPath(circle, sphere);

    const double dot = apertureDiameter(s);
    const QPointF dotCentre = box.center() + QPointF(0.03 * s, -0.17 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(Vitrel::Palette::Mark::aperture);
    p.drawEllipse(dotCentre, dot / 2, dot / 2);

    // Drawn after the dot because the two overlap. At size 22 the slit is 1.65 wide; at 20 the
    // floor of 1.6 replaces 1.5.
    const double slit = slitWidth(s);
    p.fillPath(VitrelPaint::roundedRect(QRectF(box.center().x() - slit / 2, box.top(), slit, s), slit / 2),
        Vitrel::Palette::cool);

    // The clip ends before the rim is stroked, and the inset of half the 0.5 pen keeps the stroke
    // inside the box.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colorFromLabHex(0xFFFFFF, 0.1), 0.5));
    p.drawEllipse(box.adjusted(0.25, 0.25, -0.25, -0.25));
}

} // namespace qv::VitrelUI
