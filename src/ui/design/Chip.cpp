/*
 * Paints one line of text centred in a filled capsule, sized to the text plus fixed padding and
 * cut by the kept line when the widget is narrower.
 */
#include "ui/design/Chip.h"

#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

Chip::Chip(const QString& text, const QColor& tint, const QColor& fill, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , tint_(tint)
    , fill_(fill)
    , font_(Vitrel::Typography::label(12, QFont::Medium))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Chip::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    // 22 and 12 are twice the 11 and 6 insets used in painting; change them together or the text
    // loses room at its natural size.
    return QSize(int(std::ceil(line_.natural(text_, font_) + 22)), int(std::ceil(metrics.height() + 12)));
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(VitrelPaint::roundedRect(QRectF(rect()), Vitrel::Radius::pill), fill_);
    const QRectF textRect = QRectF(rect()).adjusted(11, 6, -11, -6);
    const KeptLine::Fit& fitted = line_.fitted(text_, font_, textRect.width());
    p.setFont(fitted.font);
    p.setPen(tint_);
    line_.draw(p, textRect, Qt::AlignCenter | Qt::TextSingleLine, fitted.text);
}

} // namespace qv::VitrelUI
