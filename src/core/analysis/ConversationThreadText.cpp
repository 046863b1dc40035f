/*
 * Turns the optional names and millisecond times of one conversation into the two short texts that
 * identify it, falling back to a fixed name or to no span at all.
 */
#include "core/analysis/ConversationThreadText.h"

#include <QDateTime>

namespace qv {

QString displayName(const ConversationThread& thread)
{
    const QString name = thread.counterpartName.value_or(thread.title.value_or(QString())).trimmed();
    return name.isEmpty() ? unnamedConversation : name;
}

std::optional<QString> span(const ConversationThread& thread, const QLocale& locale, const QTimeZone& zone)
{
    // Written as a negated `> 0` so that NaN is turned away too, since it fails every ordered
    // comparison.
    if (!thread.firstMessageAt || !thread.lastMessageAt || !(*thread.firstMessageAt > 0)
        || !(*thread.lastMessageAt > 0))
        return std::nullopt;
    // Times beyond any calendar the platform can show leave the span out rather than print nonsense.
    constexpr double latestMs = 253402300799000.0; // 9999-12-31 23:59:59 UTC
    if (*thread.firstMessageAt > latestMs || *thread.lastMessageAt > latestMs)
        return std::nullopt;
    const auto month = [&](double ms) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), zone);
        return locale.toString(at.date(), QStringLiteral("MMM yyyy"));
    };
    const QString first = month(*thread.firstMessageAt);
    const QString last = month(*thread.lastMessageAt);
    // Compares the formatted texts, year included: 3 and 28 March 2024 give one "Mar 2024", while
    // March 2023 and March 2024 give a range.
    if (first == last)
        return first;
    return first + QStringLiteral(" \u2013 ") + last;
}

} // namespace qv
