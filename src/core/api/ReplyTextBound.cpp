#include "core/api/ReplyTextBound.h"

#include <QTextBoundaryFinder>

namespace qv::ReplyTextBound {

QString bounded(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit <= 1)
        return limit == 1 ? QString(QChar(0x2026)) : QString();
    // Whether a grapheme ends at a position depends only on what comes before it and on the next
    // code point, so the finder reads just the start of the text.
    const qsizetype room = limit - 1;
    const QString head = text.left(room + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(room);
    qsizetype at = finder.isAtBoundary() ? room : finder.toPreviousBoundary();
    // A single grapheme longer than the whole bound is cut between code points rather than dropped.
    if (at <= 0) {
        at = room;
        if (head.at(at).isLowSurrogate() && head.at(at - 1).isHighSurrogate())
            --at;
    }
    return head.left(at) + QChar(0x2026);
}

} // namespace qv::ReplyTextBound
