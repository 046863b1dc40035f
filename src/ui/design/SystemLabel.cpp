/*
 * Sets up a TextLine with the label face; measuring, shrinking and drawing stay with the base.
 */
#include "ui/design/SystemLabel.h"

namespace qv::VitrelUI {

QFont SystemLabel::font(double size)
{
    // Tracking follows the size asked for, not the enlarged one: 10 gives a face of 11.5 tracked
    // by 0.4.
    return Vitrel::Typography::tracked(Vitrel::Typography::label(size + 1.5, QFont::DemiBold), 0.04 * size);
}

SystemLabel::SystemLabel(const QString& text, const QColor& color, double size, bool fixed, QWidget* parent)
    : TextLine(text, parent)
    , size_(size)
{
    setTextFont(font(size));
    setColor(color);
    setMinimumScale(0.8);
    setFixed(fixed);
}

} // namespace qv::VitrelUI
