#pragma once

// The one way the application shows a tooltip. What a tip says is often the service's words (a label,
// a warning, a name), which may be megabytes or thousands of lines: the toolkit lays a tip out whole
// and sizes its window to every line, so a tip is cut to a bound of letters and of lines first, shown
// as plain text (never read as markup), and kept within the screen it is on.
//
// A widget's own tooltip (setToolTip) comes here through a filter on the application, installed as
// the application starts; a view that answers tooltips for the places it paints calls show().

#include "core/util/TextBound.h"

#include <QRect>
#include <QString>

class QPoint;
class QWidget;

namespace qv::VitrelUI::Tooltip {

// The most units of text a tip shows, "…" included: a long paragraph.
inline constexpr qsizetype maxLetters = TextBound::tipLetters;
// The most lines a tip shows, the one that ends in "…" included.
inline constexpr qsizetype maxLines = TextBound::tipLines;

// `text` cut to `maxLetters` units (never inside a surrogate pair) and `maxLines` lines, "…" where it
// was cut; a text within both is returned as it is.
QString bounded(const QString& text);

// Shows `text`, bounded, as the tooltip of `widget` at `globalPos` (hidden when empty), as
// QToolTip::showText does: while the pointer stays in `rect` (in the widget), for `msecDisplayTime`
// (-1: as long as the text asks for).
void show(
    const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect = {}, int msecDisplayTime = -1);

// The tip window shown now, or null.
QWidget* shownTip();

} // namespace qv::VitrelUI::Tooltip
