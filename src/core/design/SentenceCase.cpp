#include "core/design/SentenceCase.h"

namespace qv::Vitrel {

QString sentenceCase(const QString& text)
{
    if (text != text.toUpper())
        return text;
    bool hasLetter = false;
    for (const QChar c : text) {
        if (c.isLetter()) {
            hasLetter = true;
            break;
        }
    }
    if (!hasLetter)
        return text;
    // The first character is kept as it is, even when it is a digit or a surrogate half's pair.
    const qsizetype firstLength = (text.size() > 1 && text.at(0).isHighSurrogate()) ? 2 : 1;
    return text.left(firstLength) + text.mid(firstLength).toLower();
}

} // namespace qv::Vitrel
