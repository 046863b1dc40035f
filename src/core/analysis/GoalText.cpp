#include "core/analysis/GoalText.h"

#include <QTextBoundaryFinder>

namespace qv::GoalText {

QString clamped(const QString& text, int limit)
{
    // Fewer code units than the limit means fewer characters too.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (boundaries.toNextBoundary() != -1) {
        if (++count == limit)
            return boundaries.position() == text.size() ? text : text.left(boundaries.position());
    }
    return text;
}

} // namespace qv::GoalText
