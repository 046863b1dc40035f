#pragma once

// The pattern layer of a report: the relationship as a system that repeats itself. Who it reads as,
// the loops that keep returning and what sets them off, what changed since the previous read of
// the same conversation, what is expected next, how long the conversation goes quiet and what
// recurs across every read. The service sends it partly in "relationshipIntelligenceOS" and partly
// as top-level keys of the results; each part is read where it is found, and what carries nothing
// readable is absent.

#include "core/report/ForecastCalibration.h"
#include "core/report/GapInsights.h"
#include "core/report/JSONValue.h"
#include "core/report/PatternMemory.h"
#include "core/report/RerunTimeline.h"

#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace qv {

struct RelationshipIdentity
{
    std::optional<QString> attachmentDynamics;
    std::optional<QString> repairStyle;
    std::optional<QString> conflictProfile;
    std::optional<double> confidence;
    std::optional<double> stabilityScore;
    std::optional<double> recurrenceScore;
    std::optional<QString> summary;
    QMap<QString, JSONValue> extras; // every unclaimed, non-empty entry

    // ("Attachment", …), ("Repair", …), ("Conflict", …), each when present and not "unknown".
    QList<std::pair<QString, QString>> traits() const;

    static std::optional<RelationshipIdentity> build(const std::optional<JSONValue>& value);

    friend bool operator==(const RelationshipIdentity&, const RelationshipIdentity&) = default;
};

struct LoopAlert
{
    QUuid id; // fresh on every build
    QString title;
    std::optional<QString> loopType;
    std::optional<QString> summary;
    std::optional<QString> severity;
    std::optional<double> confidence;
    std::optional<double> recurrenceStrength;
    QStringList evidenceRefs;

    static std::optional<LoopAlert> build(const JSONValue& value);

    friend bool operator==(const LoopAlert&, const LoopAlert&) = default;
};

struct TriggerPattern
{
    QUuid id; // fresh on every build
    QString trigger;
    std::optional<QString> response;
    std::optional<double> confidence;
    std::optional<qint64> occurrences;

    static std::optional<TriggerPattern> build(const JSONValue& value);

    friend bool operator==(const TriggerPattern&, const TriggerPattern&) = default;
};

struct RelationshipOS
{
    std::optional<RelationshipIdentity> identity;
    std::optional<RerunTimeline> timeline;
    QList<LoopAlert> loopAlerts;
    QList<TriggerPattern> triggerPatterns;
    std::optional<ForecastCalibration> forecast;
    std::optional<GapInsights> gapInsights;
    std::optional<PatternMemory> patternMemory;

    // Nothing to show.
    bool isEmpty() const;

    // From the job's results, of any kind; never fails.
    static RelationshipOS build(const JSONValue& results);

    friend bool operator==(const RelationshipOS&, const RelationshipOS&) = default;
};

} // namespace qv
