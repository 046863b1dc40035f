#pragma once

// Small builders the exhibit views share: plain one-line and wrapping texts in a design font, and
// stacks with no margins. Every text is shown as plain text, never as markup, since most of it comes
// from the report.

#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace qv::ExhibitBlocks {

// One line; when the line is too narrow the text is cut with an ellipsis.
VitrelUI::TextLine* line(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
// As many lines as the width needs; never cut.
VitrelUI::WrappedText* wrapped(
    const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0, QWidget* parent = nullptr);
// A vertical stack (leading-aligned) or horizontal row without margins on `host`.
QVBoxLayout* column(QWidget* host, int spacing);
QHBoxLayout* row(QWidget* host, int spacing);
// A new widget holding a column of `spacing`, for blocks made of several items.
QWidget* block(int spacing, QVBoxLayout** layout, QWidget* parent = nullptr);
// As block(), padded by 12 points inside a one-point border with small rounded corners.
QWidget* panel(int spacing, QVBoxLayout** layout, QWidget* parent = nullptr);

} // namespace qv::ExhibitBlocks
