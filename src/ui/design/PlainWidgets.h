#pragma once

// Plain Qt widgets set up in the design's fonts and colours, for the pages that build from them.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace qv::VitrelUI {

// A label that shows its text as plain text, never as markup: names, addresses and the service's
// words reach the screen as they are.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// The colour of the widget's text (labels, fields and buttons alike).
void setTextColor(QWidget* widget, const QColor& color);
// The widget fills its own background with `color`.
void fillBackground(QWidget* widget, const QColor& color);

} // namespace qv::VitrelUI
