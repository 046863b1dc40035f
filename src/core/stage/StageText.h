#pragma once

// A reply's text as the stage lays it out. A scene's copy, its measured lines, its labels and the two
// names reach the stage as the service sent them, and a card, a headline, a label or a black screen
// shows a few lines of each at most: laying out a text of a hundred thousand characters to show those
// lines would cost a step many frames. So the stage cuts every text, before it shapes it, to a start
// long enough for the most lines it can show of that text, then "…" (a name keeps its start, as a
// label elides it); the dossier keeps the whole. A sound report's texts are far shorter than any
// bound and show as they are. Pure functions: safe on any thread.

#include <optional>

#include <QString>

namespace qv::StageText {

// A paragraph of the story column, a card's sentence or a chart's title: some 40 lines of the
// column's body type at its narrowest, more than the tallest window shows at once.
inline constexpr qsizetype paragraphLength = 2000;
// One line of the black screen: at the least type size some 10 lines, which already fill the screen.
inline constexpr qsizetype blackoutLength = 400;
// A label on one line (a window's label, a role, dates): wider than the widest window at label size.
inline constexpr qsizetype labelLength = 200;
// A person's name, in legends, labels and sentences.
inline constexpr qsizetype nameLength = 60;

// `text` when it is at most `maximum` characters long, else its start on a grapheme boundary and "…",
// `maximum` characters in all.
QString shown(const QString& text, qsizetype maximum = paragraphLength);
std::optional<QString> shown(const std::optional<QString>& text, qsizetype maximum = paragraphLength);

} // namespace qv::StageText
