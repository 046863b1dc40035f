/*
 * Fixes the button's size, gives its label to the tooltip and the accessible name, and paints the
 * outline and the centred symbol within the rect handed to paintFace().
 */
#include "ui/reveal/RoundIconButton.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QPainter>

namespace qv {

RoundIconButton::RoundIconButton(const QString& symbol, const QString& label, QWidget* parent)
    : PressableButton(parent)
    , symbol_(symbol)
    , label_(label)
{
    setFixedSize(diameter, diameter);
    setToolTip(label);
    setAccessibleName(label);
}

double RoundIconButton::focusRadius() const
{
    return Vitrel::Radius::pill;
}

void RoundIconButton::paintFace(QPainter& p, const QRectF& rect)
{
    // Half a unit in on each side, so the outer edge of the border, centred on its path, meets the
    // rect.
    const QRectF circle = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Vitrel::Palette::stroke, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    const double size = 13;
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    VitrelPaint::symbol(p, symbol_, box, Vitrel::Palette::textSecondary, 1.4);
}

} // namespace qv
