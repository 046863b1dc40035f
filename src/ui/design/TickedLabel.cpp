/*
 * Hands the base label the cool accent in place of the primary text colour.
 */
#include "ui/design/TickedLabel.h"

namespace qv::VitrelUI {

TickedLabel::TickedLabel(const QString& text, const QColor& color, QWidget* parent)
    : SystemLabel(text, color == Vitrel::Palette::textPrimary ? Vitrel::Palette::cool : color, 12, false, parent)
{ }

} // namespace qv::VitrelUI
