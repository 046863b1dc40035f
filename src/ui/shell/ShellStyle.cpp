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
    VitrelUI::FocusMark::install(button, Vitrel::Radius::tick);
    button->setFocusPolicy(Qt::TabFocus);
    // The text stands in from the sides by textButtonPad, where the focus mark goes round it.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0 %2px; background: transparent; color: %1; }")
            .arg(color.name(QColor::HexArgb))
            .arg(textButtonPad));
    return button;
}

} // namespace qv::ShellStyle
