/*
 * Measures and paints the text with the same stored font, so the size asked for fits what is
 * drawn.
 */
#include "ui/reveal/RevealTextButton.h"

#include "ui/design/FocusMark.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

RevealTextButton::RevealTextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : PressableButton(parent)
    , font_(font)
    , color_(color)
{
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize RevealTextButton::sizeHint() const
{
    // Rounded up before the margin is added, so no glyph is cut: text 40.2 wide and 15.5 high asks
    // for 43 by 20.
    const QFontMetricsF metrics(font_);
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 4);
}

double RevealTextButton::focusRadius() const
{
    return VitrelUI::FocusMark::underline;
}

void RevealTextButton::paintFace(QPainter& p, const QRectF& rect)
{
    p.setFont(font_);
    p.setPen(color_);
    p.drawText(rect, Qt::AlignCenter, text());
}

} // namespace qv
