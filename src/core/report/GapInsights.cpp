/*
 * Reads gap figures from a JSON object, converts them to seconds and keeps other non-empty members
 * as extras. build asks seconds for each gap with a list of alternative keys, then filters the
 * members through known. Nothing is returned when neither a figure nor an extra was found.
 */
#include "core/report/GapInsights.h"

#include <QSet>

namespace qv {

namespace {

// Keys read into the figures above; they never reach the extras.
const QSet<QString>& known()
{
    // Compared exactly, letter case included, so each spelling needs its own entry.
    static const QSet<QString> keys {
        QStringLiteral("messageCount"),
        QStringLiteral("message_count"),
        QStringLiteral("medianGap"),
        QStringLiteral("median_gap"),
        QStringLiteral("medianGapMs"),
        QStringLiteral("median_gap_ms"),
        QStringLiteral("longestGap"),
        QStringLiteral("longest_gap"),
        QStringLiteral("longestGapMs"),
        QStringLiteral("longest_gap_ms"),
    };
    return keys;
}

} // namespace

std::optional<double> GapInsights::seconds(const JSONValue& object, std::initializer_list<QStringView> keys)
{
    for (QStringView key : keys) {
        const std::optional<JSONValue> found = object[key];
        const std::optional<double> number = found ? found->doubleValue() : std::nullopt;
        // A key that is present without a numeric reading does not end the search; the next key
        // gets its turn.
        if (!number)
            continue;
        // The unit follows from the key's spelling: 90000 under "medianGapMs" gives 90, while 90
        // under "medianGap" stays 90.
        return key.toString().toLower().endsWith(u"ms") ? *number / 1000.0 : *number;
    }
    return std::nullopt;
}

std::optional<GapInsights> GapInsights::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject() || value->size() == 0)
        return std::nullopt;
    GapInsights gaps;
    gaps.messageCount = value->integer({ u"messageCount" });
    // The order sets priority: when both are numeric, the millisecond figure is used.
    gaps.medianGap = seconds(*value, { u"medianGapMs", u"medianGap", u"median_gap_seconds" });
    gaps.longestGap = seconds(*value, { u"longestGapMs", u"longestGap", u"longest_gap_seconds" });
    for (const auto& [key, entry] : value->members()) {
        if (!known().contains(key) && !entry.isEmpty())
            gaps.extras.insert(key, entry);
    }
    // Extras alone are enough to keep the result.
    if (!gaps.messageCount && !gaps.medianGap && !gaps.longestGap && gaps.extras.isEmpty())
        return std::nullopt;
    return gaps;
}

} // namespace qv
