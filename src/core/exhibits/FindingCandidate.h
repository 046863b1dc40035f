#pragma once

// One measured finding that may lead an exhibit: a behaviour split unevenly between the two people, a
// signal that moved from one level to another, a loop that kept coming back. Every source describes
// its findings on the same scales (magnitude, confidence, evidence, sample, clarity, relevance) so
// that one gate and one rank can compare them.

#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/SignalUnit.h"
#include "core/exhibits/SparseMath.h"
#include "core/exhibits/TaxonomyFamily.h"
#include "core/report/JSONValue.h"

#include <optional>
#include <vector>

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

// The kinds of finding that can lead an exhibit, in declaration order.
enum class FindingFamily { shift, asymmetry, recurrence, reciprocity, conflict, outcome };

inline size_t qHash(FindingFamily family, size_t seed = 0) noexcept
{
    return ::qHash(int(family), seed);
}

// Where a finding was measured.
enum class FindingSource { deterministic, taxonomy, patternMemory };

// One behaviour compared between episodes that settled and episodes that came back.
struct OutcomeComparison
{
    QString signal;
    QString label;
    // Share of settled (repeated) episodes that showed the behaviour.
    double resolvedRate = 0;
    double repeatedRate = 0;

    double delta() const { return resolvedRate - repeatedRate; }
    const QString& id() const { return signal; }
    friend bool operator==(const OutcomeComparison&, const OutcomeComparison&) = default;
};

// The kind-specific details of a finding; each source fills only its own fields.
struct FindingPayload
{
    // No source sets it.
    std::optional<QString> question;
    // Conflict: the label's family.
    std::optional<TaxonomyFamily> family;
    // Shift: the first window of the "after" part, the two means, the changepoint used and whether
    // the split had to be the middle window because the report named no changepoint.
    std::optional<int> splitIndex;
    std::optional<double> beforeMean;
    std::optional<double> afterMean;
    std::optional<double> changepointTsMs;
    bool changepointDerived = false;
    // Shift: "rose" or "fell".
    std::optional<QString> direction;
    // Recurrence.
    std::optional<QString> loopType;
    std::optional<double> occurrenceCount;
    std::optional<double> recurrenceRate;
    std::optional<double> resolutionRate;
    QList<JSONValue> episodes;
    // Reciprocity: the dimension's raw text.
    std::optional<QString> dimension;
    // Episode outcome.
    std::optional<int> resolvedCount;
    std::optional<int> repeatedCount;
    std::vector<OutcomeComparison> comparisons;
};

struct FindingCandidate
{
    // A kind prefix, a colon and the thing measured.
    QString id;
    FindingFamily family = FindingFamily::shift;
    // The measured quantity: two findings with the same key are the same measurement.
    QString metricKey;
    std::optional<QString> labelKey;
    QString displayLabel;
    std::optional<ParticipantPair> participants;
    std::optional<SparseSeries> timeline;
    SignalUnit unit = SignalUnit::count;
    // What sampleSize counts; keys the gate's per-scale minimum.
    QString scaleId;
    double magnitude = 0;
    double confidence = 0;
    double evidenceCoverage = 0;
    double sampleSize = 0;
    std::optional<double> changeStrength;
    std::optional<double> recurrenceStrength;
    double visualClarity = 0;
    double relevance = 0;
    QStringList evidenceRefs;
    FindingSource source = FindingSource::deterministic;
    // Concept tags: the overlap of two findings' tags is their similarity.
    QStringList concepts;
    FindingPayload payload;
    // Set by the rank; 0 is full authority, 1 a less trusted taxonomy reading.
    double score = 0;
    int authorityTier = 0;
};

} // namespace qv
