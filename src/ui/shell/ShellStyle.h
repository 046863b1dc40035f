#pragma once

// Small helpers the shell's views share to set up plain widgets in the design's fonts and colours.

#include "ui/design/PlainWidgets.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

namespace qv::ShellStyle {

using VitrelUI::fillBackground;
using VitrelUI::plainLabel;
using VitrelUI::setTextColor;
// A borderless text button in one colour, which Tab reaches and the focus mark (a line under it) shows.
QPushButton* textButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

} // namespace qv::ShellStyle
