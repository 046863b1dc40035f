/*
 * Only chooses the font, tracking and colour of a text line; the base class does the rest.
 */
#include "ui/design/Eyebrow.h"

namespace qv::VitrelUI {

Eyebrow::Eyebrow(const QString& text, const QColor& color, double size, double trackingEm, QWidget* parent)
    : TextLine(text, parent)
{
    setTextFont(Vitrel::Typography::tracked(
        Vitrel::Typography::label(size, QFont::DemiBold), Vitrel::Typography::tracking(trackingEm, size)));
    setColor(color);
}

} // namespace qv::VitrelUI
