#pragma once

// The counted ground truth of the exhibits: a fixed catalogue of 44 things the service's analyzers
// count for each person (messages sent, questions asked, apologies, reply time, pet names, ...), read
// leniently out of a job's results together with the message count, the first and last message
// times and the two display names. A signal that cannot be found is left out; a figure that cannot
// be read stays absent; nothing fails.

#include "core/exhibits/ParticipantNames.h"
#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/ReciprocityDimension.h"
#include "core/exhibits/SignalUnit.h"
#include "core/report/JSONValue.h"

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace qv {

struct DeterministicSignal
{
    QString id;
    QString label;
    // The question the signal answers ("Who said sorry?").
    QString question;
    SignalUnit unit;
    // "messages", "minutes" or "score_0_100".
    QString scaleId;
    // At least one side is present.
    ParticipantPair values;
    // Sum of the present values; absent for minutes and scores, which do not add up.
    std::optional<double> total;
    // The analyzer metric the values were read from.
    QString metricKey;
    std::optional<double> sampleSize;
    // Message references, each once, in first-seen order.
    QStringList evidenceRefs;
    std::optional<ReciprocityDimension> dimension;
};

struct DeterministicModel
{
    // The signals found, in catalogue order. (Qt reserves the word "signals" as a macro.)
    std::vector<DeterministicSignal> countedSignals;
    std::optional<double> messageCount;
    std::optional<double> firstTsMs;
    std::optional<double> lastTsMs;
    ParticipantNames names;

    static DeterministicModel empty() { return {}; }

    static DeterministicModel build(const JSONValue& results);
    // The object holding the analyzer metric `key` (its "data" object when it has one), or absent.
    static std::optional<JSONValue> metricEntry(const JSONValue& results, QStringView key);
};

} // namespace qv
