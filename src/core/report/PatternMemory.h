#pragma once

// What recurs across every read of one conversation: the dominant states and loops with their
// shares, an overall recurrence rate and the number of reads.

#include "core/report/JSONValue.h"

#include <optional>

#include <QList>
#include <QString>
#include <QUuid>

namespace qv {

struct PatternRow
{
    QUuid id; // fresh on every build
    QString label; // humanised
    double share = 0;
    double confidence = 0;
    double recurrenceStrength = 0;

    static std::optional<PatternRow> build(const JSONValue& value);

    friend bool operator==(const PatternRow&, const PatternRow&) = default;
};

struct PatternMemory
{
    QList<PatternRow> dominantStates;
    QList<PatternRow> dominantLoops;
    std::optional<double> recurrenceRate;
    std::optional<qint64> runCount;

    static std::optional<PatternMemory> build(const std::optional<JSONValue>& value);

    friend bool operator==(const PatternMemory&, const PatternMemory&) = default;
};

} // namespace qv
