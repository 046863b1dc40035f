/*
 * Sets a text line's font, colour and smallest scale.
 */
#include "ui/design/Figure.h"

namespace qv::VitrelUI {

Figure::Figure(const QString& text, double size, const QColor& color, QWidget* parent)
    : TextLine(text, parent)
{
    // Tightens in proportion: -0.6 at size 30.
    setTextFont(Vitrel::Typography::tracked(Vitrel::Typography::figure(size, QFont::Medium), -0.02 * size));
    setColor(color);
    setMinimumScale(0.6);
}

} // namespace qv::VitrelUI
