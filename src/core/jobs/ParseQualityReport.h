#pragma once

// The service's counts of parsed, deduplicated and timeless messages and skipped lines in an
// uploaded file, with its own verdict. Read strictly.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv {

struct ParseQualityReport
{
    struct Assessment
    {
        std::optional<QString> level;
        std::optional<QString> summary;
        std::optional<QStringList> warnings;

        bool operator==(const Assessment&) const = default;
        static std::optional<Assessment> fromJson(const QJsonValue& value);
    };

    std::optional<qint64> parsedMessages;
    std::optional<qint64> dedupedMessages;
    std::optional<qint64> missingTimestamps;
    std::optional<qint64> skippedLines;
    std::optional<Assessment> parseAssessment;

    bool operator==(const ParseQualityReport&) const = default;

    // The share of parsed messages that carry a time, from 0 to 1; absent without at least one
    // parsed message and a count of missing times.
    std::optional<double> timestampCoverage() const;

    static std::optional<ParseQualityReport> fromJson(const QJsonValue& value);
};

} // namespace qv
