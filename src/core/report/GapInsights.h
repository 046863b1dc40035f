#pragma once

// How long the conversation goes quiet: the typical (median) and the longest gap in seconds, the
// message count they were measured over, and any further gap figures the service sends.

#include "core/report/JSONValue.h"

#include <optional>

#include <QMap>
#include <QString>

namespace qv {

struct GapInsights
{
    std::optional<qint64> messageCount;
    std::optional<double> medianGap; // seconds
    std::optional<double> longestGap; // seconds
    QMap<QString, JSONValue> extras;

    static std::optional<GapInsights> build(const std::optional<JSONValue>& value);
    // Seconds under the first key with a numeric reading; a key of the list ending in "ms" (any
    // case) holds milliseconds.
    static std::optional<double> seconds(const JSONValue& object, std::initializer_list<QStringView> keys);

    friend bool operator==(const GapInsights&, const GapInsights&) = default;
};

} // namespace qv
