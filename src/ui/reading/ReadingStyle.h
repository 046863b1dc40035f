#pragma once

// The text styles and small pieces the reading tabs share: the reading copy of the report page, a
// vertical rule as tall as its row.

#include <QColor>
#include <QString>

class QWidget;

namespace qv::VitrelUI {
class WrappedText;
}

namespace qv::ReadingStyle {

// The reading-copy line spacing: prose size × (leading − 1) × 0.5.
double readingCopySpacing();
// Wrapping body text at the prose size in the reading-copy colour and spacing.
VitrelUI::WrappedText* readingCopy(const QString& text);
// A rule one hairline wide that stretches to the height of its row.
QWidget* verticalRule(const QColor& color);

} // namespace qv::ReadingStyle
