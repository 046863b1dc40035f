#include "ui/shell/ShellStyle.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"

#include <QPushButton>

namespace qv::ShellStyle {

QPushButton* textButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // A link keeps the keyboard where the user was typing: Tab reaches it, a click does not take focus.
    VitrelUI::FocusMark::install(button, VitrelUI::FocusMark::underline);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; color: %1; }")
            .arg(color.name(QColor::HexArgb)));
    return button;
}

} // namespace qv::ShellStyle
