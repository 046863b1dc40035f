#pragma once

// Small helpers the shell's views share to set up plain widgets in the design's fonts and colours.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace qv::ShellStyle {

// A label that shows its text as plain text, never as markup.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// A borderless text button in one colour.
QPushButton* textButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setTextColor(QWidget* widget, const QColor& color);
void fillBackground(QWidget* widget, const QColor& color);

} // namespace qv::ShellStyle
