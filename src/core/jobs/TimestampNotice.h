#pragma once

// The service's note that the messages carry no usable dates or times, and which parts of the
// report can therefore not be measured. Read strictly.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv {

struct TimestampNotice
{
    // The most codes of `unavailable` kept, and the longest: the card names them in one sentence,
    // and the report has six such parts.
    static constexpr qsizetype maximumUnavailable = 12;
    static constexpr qsizetype maximumCodeLength = 100;

    std::optional<QString> code;
    std::optional<qint64> missing;
    std::optional<qint64> total;
    std::optional<double> coverage;
    std::optional<QStringList> unavailable;
    // Only whether it is present and not empty matters.
    std::optional<QString> acknowledgedAt;

    bool operator==(const TimestampNotice&) const = default;

    bool isAcknowledged() const;
    // One phrase per code of `unavailable`, in order ("reply speed", ...).
    QStringList unavailableTitles() const;

    static std::optional<TimestampNotice> fromJson(const QJsonValue& value);
};

} // namespace qv
