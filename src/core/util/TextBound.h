#pragma once

// A text of a reply held to a length that the window shows at once. The reply caps let the service
// send a single name, e-mail, answer or note of megabytes, which a label or a painted row would
// measure whole at every layout; such a text is cut once, as the reply is read, so no view ever meets
// it. Each reader names its own bound, after what its views can show. Pure functions: safe on any
// thread.

#include <optional>

#include <QString>

namespace qv::TextBound {

// What a tooltip shows at most: units of text, "…" included (a long paragraph), and lines, the one
// that ends in "…" included. A text made for a tip need hold no more.
inline constexpr qsizetype tipLetters = 1'000;
inline constexpr qsizetype tipLines = 20;

// `text` when it is at most `maximum` UTF-16 units long; otherwise its longest start that ends on a
// grapheme boundary and leaves room for "…", followed by "…". Reads only the start of `text`.
QString bounded(const QString& text, qsizetype maximum);
std::optional<QString> bounded(const std::optional<QString>& text, qsizetype maximum);

// `text` when it is at most `maximum` UTF-16 units long; otherwise its longest start and longest end
// that fit with "…" between them, each cut on a grapheme boundary, the end given half the room. For a
// text whose end tells it apart, as an e-mail address's domain does. Reads only both ends of `text`.
QString boundedInMiddle(const QString& text, qsizetype maximum);
std::optional<QString> boundedInMiddle(const std::optional<QString>& text, qsizetype maximum);

// `text` cut to `maxLetters` units (never inside a surrogate pair) and `maxLines` lines, "…" where it
// was cut; a text within both is returned as it is. Reads at most `maxLetters` units of `text`, so
// a start of it one unit longer than `maxLetters` is cut as the whole would be.
QString boundedToLines(const QString& text, qsizetype maxLetters, qsizetype maxLines);

} // namespace qv::TextBound
