/*
 * Hands plain and optional texts alike to TextBound::bounded, with the caller's maximum or the
 * paragraph default.
 */
#include "core/stage/StageText.h"

#include "core/util/TextBound.h"

namespace qv::StageText {

QString shown(const QString& text, qsizetype maximum)
{
    return TextBound::bounded(text, maximum);
}

std::optional<QString> shown(const std::optional<QString>& text, qsizetype maximum)
{
    return TextBound::bounded(text, maximum);
}

} // namespace qv::StageText
