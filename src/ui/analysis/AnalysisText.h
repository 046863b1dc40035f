#pragma once

// The two kinds of plain text the analysis views build: one line in a design font that is cut when
// too long, and a block that wraps over as many lines as it needs. Text from the service or the user
// is only ever drawn as plain text.

#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

namespace qv::AnalysisText {

inline VitrelUI::TextLine* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new VitrelUI::TextLine(text, parent);
    label->setTextFont(font);
    label->setColor(color);
    return label;
}

inline VitrelUI::WrappedText* wrapped(
    const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    return new VitrelUI::WrappedText(text, font, color, 0, parent);
}

} // namespace qv::AnalysisText
