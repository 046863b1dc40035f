#pragma once

// The memory-lane reply of one read as the client reads it: a few counts about warmth and repair,
// the messages the service picked as the best ones, and the span of the conversation; with the
// values derived from it for display (the stat rows, the meta line of a memory, the range label).
//
// Read leniently: only a reply whose top level is not a JSON object fails. Every other part falls
// back to its default on its own (absent, empty) instead of failing the whole reply.

#include <optional>

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv {

struct MemoryLanePacket
{
    // The most memories kept, in the order sent: the service picks a handful, and the lane lays out
    // a screenful at a time, so a thousand is far more than anyone scrolls through.
    static constexpr qsizetype memoryLimit = 1'000;
    // The longest excerpt kept, "…" included; the service sends at most a few hundred characters.
    static constexpr qsizetype excerptLimit = 2'000;
    // The longest state or message reference kept.
    static constexpr qsizetype noteLimit = 1'000;
    // The longest day of the range kept, "…" included. The service sends a date; the range's label
    // is laid out under the count, where a thousand letters without a space took a second to wrap.
    static constexpr qsizetype dayLimit = 40;

    struct Summary
    {
        // One stat row, numbered among the rows kept ("01", "02", ...).
        struct Plate
        {
            QString index;
            QString name;
            QString value;
            QString unit;

            friend bool operator==(const Plate&, const Plate&) = default;
        };

        std::optional<qint64> messageCountTotal;
        std::optional<qint64> messageCountAnalyzed;
        std::optional<qint64> activeDays;
        std::optional<qint64> spanDays;
        std::optional<qint64> affectionMessages;
        std::optional<qint64> repairMessages;
        // Read and held; no view shows it.
        std::optional<qint64> conflictMessages;
        std::optional<qint64> positiveMemoryCount;
        // Only when the service says the count is available.
        std::optional<qint64> iLoveYouTotal;

        // The rows of the counts that are present and at least 1, in a fixed order.
        QList<Plate> plates() const;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    struct Memory
    {
        QString text;
        // True for the user, false for the other person, absent when the reply does not say.
        std::optional<bool> isYou;
        std::optional<QDateTime> at;
        std::optional<QString> state;
        std::optional<QString> reference;

        // The reference (empty when absent) followed by the first 24 characters of the text.
        QString id() const;
        // Who and when, joined by " · "; empty when neither is known.
        QString meta(const QString& partner) const;

        friend bool operator==(const Memory&, const Memory&) = default;
    };

    struct Range
    {
        // As the service sends them; never parsed as dates.
        std::optional<QString> startDay;
        std::optional<QString> endDay;
        std::optional<qint64> spanDays;
        std::optional<qint64> activeDays;

        // "start → end"; absent unless both days are present.
        std::optional<QString> label() const;

        friend bool operator==(const Range&, const Range&) = default;
    };

    std::optional<Summary> summary;
    QList<Memory> memories; // in the order of the reply, the first `memoryLimit`
    std::optional<Range> range;

    // Throws JsonDecodeError only when the value is not a JSON object.
    static MemoryLanePacket fromJson(const QJsonValue& value);

    friend bool operator==(const MemoryLanePacket&, const MemoryLanePacket&) = default;
};

} // namespace qv
