#pragma once

// The quick figures the service computes about an uploaded conversation while the full analysis
// still runs. Read strictly: a member of the wrong JSON type fails the whole pre-report.

#include <optional>

#include <QJsonValue>
#include <QMap>
#include <QString>

namespace qv {

struct PreReport
{
    struct DateRange
    {
        std::optional<double> firstTs;
        std::optional<double> lastTs;
        std::optional<qint64> days;
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };

    struct Participant
    {
        std::optional<qint64> messages;
        std::optional<double> shareOfMessages; // 0 to 1
        std::optional<qint64> initiations;
        std::optional<double> medianReplyMinutes;
        std::optional<qint64> questions;
        std::optional<double> questionRate;
        friend bool operator==(const Participant&, const Participant&) = default;
    };

    struct Silence
    {
        std::optional<double> hours;
        std::optional<double> startTs;
        std::optional<double> endTs;
        friend bool operator==(const Silence&, const Silence&) = default;
    };

    static constexpr const char* ownerKey = "OWNER";
    static constexpr const char* counterpartyKey = "COUNTERPARTY";
    // The longest note kept, "…" included: a few sentences under the figures, never a page.
    static constexpr qsizetype noteLimit = 2'000;

    std::optional<qint64> messageCount;
    std::optional<DateRange> dateRange;
    // The owner and the counterparty, the only two the card shows; every other participant is still
    // read (one of the wrong type fails the pre-report) but not kept.
    std::optional<QMap<QString, Participant>> participants;
    std::optional<Silence> longestSilence;
    std::optional<QString> note;

    // Throws JsonDecodeError when the value is not an object or a member has the wrong type.
    static PreReport fromJson(const QJsonValue& value);

    std::optional<Participant> owner() const;
    std::optional<Participant> counterparty() const;
    // A message count of at least 1 and an owner: only then is the card shown.
    bool isRenderable() const;

    friend bool operator==(const PreReport&, const PreReport&) = default;
};

} // namespace qv
