/*
 * Sets up a text line with the monospaced font, its letter spacing worked out from the size, and a
 * colour.
 */
#include "ui/design/Mono.h"

namespace qv::VitrelUI {

Mono::Mono(const QString& text, double size, double trackingEm, const QColor& color, QWidget* parent)
    : TextLine(text, parent)
{
    setTextFont(
        Vitrel::Typography::tracked(Vitrel::Typography::mono(size), Vitrel::Typography::tracking(trackingEm, size)));
    setColor(color);
}

} // namespace qv::VitrelUI
