#pragma once

// Small builders the dossier's panels share: wrapping texts and small labels in the design's faces,
// plain stacks and rows, and the colour of a palette role. Every text is drawn as plain text.

#include "core/insights/DossierFormat.h"

#include <functional>
#include <initializer_list>
#include <optional>

#include <QColor>
#include <QFont>
#include <QString>

class QBoxLayout;
class QWidget;

namespace qv::VitrelUI {
class SystemLabel;
class WrappedText;
} // namespace qv::VitrelUI

namespace qv::DossierWidgets {

QColor color(DossierTone tone);

// Wrapping text in `font`, `color` and extra line spacing.
VitrelUI::WrappedText* text(const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0);
// Wrapping text of a card or a row of a list: at most WrappedText::cardLines lines, the last ending
// in "…" when the text goes on; a click shows it whole.
VitrelUI::WrappedText* cardText(const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0);
// A SystemLabel at the small size, in the tertiary colour unless told otherwise.
VitrelUI::SystemLabel* smallLabel(const QString& text, const QColor& color = QColor());

// A vertical stack of `spacing`, leading-aligned, no margins, on a widget of its own.
QWidget* stack(double spacing, std::initializer_list<QWidget*> items = {});
// The stack's layout, to add to.
QBoxLayout* layoutOf(QWidget* stackOrRow);
// A horizontal row of `spacing`, no margins; top-aligned unless `centred`.
QWidget* row(double spacing, bool centred = false);
// Adds `item` to a stack or row made above (nothing when null).
void add(QWidget* container, QWidget* item, int stretch = 0);
// `item` in a row of its own, at the leading edge or centred; a layout then asks the item's height
// at the item's own width (an aligned item would be asked at the whole row's width).
QWidget* placed(QWidget* item, bool centred = false);
// Pushes `item` down by `points` inside a wrapper.
QWidget* pushedDown(QWidget* item, double points);

// A stack of `count` rows, `spacing` apart, that a report may make thousands long: `make(i)` makes
// row i when it comes near the screen (a short list is made whole at once) and lets go of it when it
// is far from the screen again. A row not made yet is expected as tall as the first, plus the lines
// its text `textOf(i)` adds in `font` (with extra line spacing) at the row's width less `inset`, held
// to a card's lines (a row's text is a cardText); without `textOf`, as tall as the first.
struct ListText
{
    std::function<QString(size_t)> textOf;
    QFont font;
    double lineSpacing = 0;
    int inset = 0;
};
QWidget* lazyList(
    size_t count, double spacing, std::function<QWidget*(size_t)> make, std::optional<ListText> text = {});

} // namespace qv::DossierWidgets

namespace qv::DossierWidgets {

// A filled rectangle `width` × `height`, or the same square turned 45 degrees.
QWidget* mark(double width, double height, const QColor& color, bool diamond = false);

} // namespace qv::DossierWidgets
