/*
 * Changes widgets through a copy of their own palette, so roles other than those set here keep
 * their colours.
 */
#include "ui/design/PlainWidgets.h"
#include "ui/design/BreakRule.h"

#include <QLabel>

namespace qv::VitrelUI {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(BreakRule::laidOut(text));
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Labels draw with WindowText, fields with Text and buttons with ButtonText, hence all three.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void fillBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // Without this a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

} // namespace qv::VitrelUI
