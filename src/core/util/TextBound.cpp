#include "core/util/TextBound.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace qv::TextBound {

namespace {

constexpr QChar ellipsis(0x2026);

// How far before the cut of an end the grapheme rules are given to read (a flag's pair of letters, an
// emoji's joined parts); a boundary is found sooner wherever two plain characters meet.
constexpr qsizetype tailLookBehind = 64;

// The length of the longest start of `text` within `room` (below its size) that ends on a grapheme
// boundary. Only the start is read: up to the cut and the whole code point after it, which is all a
// boundary at the cut depends on.
qsizetype headLength(const QString& text, qsizetype room)
{
    const QString head = text.left(room + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype at = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    // One grapheme longer than the whole room is cut between code points rather than dropped.
    if (at <= 0) {
        at = room;
        if (head.at(at).isLowSurrogate() && head.at(at - 1).isHighSurrogate())
            --at;
    }
    return at;
}

// Two ASCII characters, the first not a carriage return, always have a grapheme boundary between them,
// whatever comes before.
bool plainPair(QChar before, QChar after)
{
    return before.unicode() < 0x80 && before != QLatin1Char('\r') && after.unicode() < 0x80;
}

// Where the longest end of `text` within `room` (below its size) that starts on a grapheme boundary
// begins. Only the end is read, and a little before it for the rules that look back.
qsizetype tailStart(const QString& text, qsizetype room)
{
    const qsizetype cut = text.size() - room;
    qsizetype from = std::max<qsizetype>(0, cut - tailLookBehind);
    for (qsizetype i = cut; i > from; --i) {
        if (plainPair(text.at(i - 1), text.at(i))) {
            from = i;
            break;
        }
    }
    const QString tail = text.mid(from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, tail);
    finder.setPosition(cut - from);
    qsizetype at = finder.isAtBoundary() ? cut - from : finder.toNextBoundary();
    // One grapheme longer than the whole room is cut between code points rather than dropped.
    if (at < 0 || at >= tail.size()) {
        at = cut - from;
        if (tail.at(at).isLowSurrogate() && at > 0 && tail.at(at - 1).isHighSurrogate())
            ++at;
    }
    return from + at;
}

} // namespace

QString bounded(const QString& text, qsizetype maximum)
{
    if (text.size() <= maximum || maximum < 2)
        return text.size() <= maximum ? text : text.left(maximum);
    return text.left(headLength(text, maximum - 1)) + ellipsis;
}

std::optional<QString> bounded(const std::optional<QString>& text, qsizetype maximum)
{
    if (!text)
        return std::nullopt;
    return bounded(*text, maximum);
}

QString boundedInMiddle(const QString& text, qsizetype maximum)
{
    if (text.size() <= maximum || maximum < 3)
        return bounded(text, maximum);
    const qsizetype room = maximum - 1;
    const qsizetype tailRoom = room / 2;
    return text.left(headLength(text, room - tailRoom)) + ellipsis + text.mid(tailStart(text, tailRoom));
}

std::optional<QString> boundedInMiddle(const std::optional<QString>& text, qsizetype maximum)
{
    if (!text)
        return std::nullopt;
    return boundedInMiddle(*text, maximum);
}

QString boundedToLines(const QString& text, qsizetype maxLetters, qsizetype maxLines)
{
    const auto breaksLine
        = [](QChar c) { return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; };
    const qsizetype reach = std::min(text.size(), maxLetters);
    qsizetype lines = 1;
    qsizetype end = 0;
    for (; end < reach; ++end)
        if (breaksLine(text.at(end)) && ++lines > maxLines)
            break;
    if (end == text.size())
        return text;
    // Cut before the line past the last, or a letter before the bound to leave room for "…".
    qsizetype cut = end < reach ? end : maxLetters - 1;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.first(cut) + ellipsis;
}

} // namespace qv::TextBound
