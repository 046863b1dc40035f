#include "core/util/TextBound.h"

#include <QTextBoundaryFinder>

namespace qv::TextBound {

QString bounded(const QString& text, qsizetype maximum)
{
    if (text.size() <= maximum || maximum < 2)
        return text.size() <= maximum ? text : text.left(maximum);
    // Only the start of the text is read: up to the cut and the whole code point after it, which is
    // all a grapheme boundary at the cut depends on.
    const qsizetype room = maximum - 1;
    const QString head = text.left(room + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype at = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    // One grapheme longer than the whole bound is cut between code points rather than dropped.
    if (at <= 0) {
        at = room;
        if (head.at(at).isLowSurrogate() && head.at(at - 1).isHighSurrogate())
            --at;
    }
    return head.left(at) + QChar(0x2026);
}

std::optional<QString> bounded(const std::optional<QString>& text, qsizetype maximum)
{
    if (!text)
        return std::nullopt;
    return bounded(*text, maximum);
}

} // namespace qv::TextBound
