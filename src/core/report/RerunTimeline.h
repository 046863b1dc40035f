#pragma once

// What changed between this read of a conversation and the previous one: a direction, a summary,
// highlights, the two reads, the change per measured quantity and a series of points over time.

#include "core/report/JSONValue.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qv {

// One read of the conversation.
struct TimelineRun
{
    std::optional<QString> jobId;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> messageCount;
    std::optional<qint64> episodeCount;
    std::optional<QString> identitySummary;

    static std::optional<TimelineRun> build(const std::optional<JSONValue>& value);

    friend bool operator==(const TimelineRun&, const TimelineRun&) = default;
};

// One point of the series.
struct TimelinePoint
{
    QUuid id; // fresh on every build
    std::optional<QString> label;
    double confidence = 0;
    double recurrenceStrength = 0;
    qint64 messageCount = 0;
    std::optional<QDateTime> at;

    static std::optional<TimelinePoint> build(const JSONValue& value);

    friend bool operator==(const TimelinePoint&, const TimelinePoint&) = default;
};

struct RerunTimeline
{
    std::optional<QString> direction; // "unknown" reads as absent
    std::optional<QString> changeSummary;
    QStringList highlights;
    std::optional<TimelineRun> currentRun;
    std::optional<TimelineRun> previousRun;
    QMap<QString, double> deltas;
    QList<TimelinePoint> points;

    // A first read has no previous read to compare with.
    bool isFirstRun() const { return !previousRun; }

    static std::optional<RerunTimeline> build(const std::optional<JSONValue>& value);

    friend bool operator==(const RerunTimeline&, const RerunTimeline&) = default;
};

} // namespace qv
