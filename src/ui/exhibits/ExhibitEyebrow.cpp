/*
 * Sets type and colour once at construction; upper-casing is left to shownText(), so text() keeps
 * the original spelling.
 */
#include "ui/exhibits/ExhibitEyebrow.h"

#include "ui/design/Vitrel.h"

namespace qv {

ExhibitEyebrow::ExhibitEyebrow(const QString& text, QWidget* parent)
    : TextLine(text, parent)
{
    setTextFont(Vitrel::Typography::tracked(Vitrel::Typography::mono(10), 1.1));
    setColor(Vitrel::Palette::textTertiary);
}

} // namespace qv
