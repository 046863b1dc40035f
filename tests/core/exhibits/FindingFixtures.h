/*
 * Builds ready-made inputs so that a test states just the values it cares about. Labels and daily
 * windows go into taxonomy, which passes them through TaxonomyReading::finalize to get a complete
 * model, while signal and candidate stand alone as input for the later stages. Derived fields,
 * such as totals and coverage, are worked out from the arguments so that they agree with each
 * other.
 */
#pragma once

// Small taxonomy models, counted signals and candidates written inline for the finding engine and
// exhibit builder tests.

#include "SeriesFixtures.h"

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/FindingCandidate.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/exhibits/TaxonomyReading.h"
#include "core/exhibits/TaxonomyVocabulary.h"

namespace qv::test {

// A vocabulary label with its per-window rates; the family comes from the vocabulary.
inline TaxonomyLabel label(const QString& id, const SparseSeries& rates, double count = 20, double confidence = 0.8)
{
    // An id that the vocabulary doesn't know gets the family coordinationContext instead of
    // failing, so a misspelt id in a test goes unnoticed here.
    TaxonomyLabel label {.id = id,
        .displayLabel = TaxonomyModel::humanize(id),
        .family = TaxonomyVocabulary::familyByLabel().value(id, TaxonomyFamily::coordinationContext),
        .count = count,
        .countByParticipant = {},
        .rateSeries = rates,
        .countSeries = {},
        .participantRates = {},
        .participantCounts = {},
        .participantShare = {},
        .trajectory = {},
        .evidenceRefs = {}};
    label.count = count;
    label.rateSeries = rates;
    label.trajectory = SparseMath::trajectory(rates);
    // A slot counts as present when it has a rate above zero; a missing slot and a zero rate both
    // count as not present.
    int present = 0;
    for (const auto& rate : rates)
        present += rate && *rate > 0 ? 1 : 0;
    label.presentWindows = present;
    // The divisor includes missing slots: rates {0.2, none, 0, 0.1} give 2 of 4, so 0.5. Empty
    // rates give 0 and avoid a division by zero.
    label.windowCoverage = rates.isEmpty() ? 0 : double(present) / double(rates.size());
    label.confidence = confidence;
    return label;
}

// Daily windows from 2024-01-01, one per slot, each with the given messages from each person.
inline TaxonomyWindows dailyWindows(int n, double youSent = 10, double partnerSent = 10)
{
    TaxonomyWindows windows;
    for (int i = 0; i < n; ++i) {
        // The day is padded to two digits and the month is fixed, so n must stay at 31 or less for
        // real dates.
        windows.labels << QStringLiteral("2024-01-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Milliseconds since the epoch, starting at midnight UTC and moving one day of 86400000 ms
        // per slot, in step with the label.
        windows.timestamps << 1704067200000.0 + i * 86400000.0;
        windows.messageCounts << youSent + partnerSent;
        windows.senderCounts.you << youSent;
        windows.senderCounts.partner << partnerSent;
    }
    return windows;
}

inline TaxonomyModel taxonomy(TaxonomyWindows windows, std::vector<TaxonomyLabel> labels,
    TaxonomyProvenance::Scale scale = TaxonomyProvenance::Scale::fractionOfWindowMessages)
{
    TaxonomyProvenance provenance;
    provenance.source = TaxonomyProvenance::Source::labelProgression;
    provenance.scale = scale;
    // The count is read before the labels are moved away in the return below.
    provenance.observedLabelCount = int(labels.size());
    return TaxonomyReading::finalize(std::move(windows), std::move(labels), provenance);
}

inline DeterministicSignal signal(const QString& id, Opt you, Opt partner,
    std::optional<ReciprocityDimension> dimension = std::nullopt, Opt sampleSize = std::nullopt,
    SignalUnit unit = SignalUnit::count)
{
    DeterministicSignal signal {.id = id,
        .label = id,
        .question = QString(),
        .unit = unit,
        .scaleId = QStringLiteral("messages"),
        .values = {},
        .total = {},
        .metricKey = {},
        .sampleSize = {},
        .evidenceRefs = {},
        .dimension = {}};
    signal.scaleId = QStringLiteral("messages");
    signal.values = {you, partner};
    // One known side is enough for a total, with the other taken as 0: 30 and none give 30. With
    // both missing the total stays unset, which is not the same as 0.
    if (you || partner)
        signal.total = you.value_or(0) + partner.value_or(0);
    signal.metricKey = id + QStringLiteral("_metric");
    signal.sampleSize = sampleSize;
    signal.dimension = dimension;
    return signal;
}

// A candidate that passes the gate unless changed.
inline FindingCandidate candidate(const QString& id, FindingFamily family, const QString& metricKey,
    QStringList concepts = {}, double confidence = 0.9)
{
    // The values lie well above the bounds that the gate tests use (sample 12, confidence 0.4,
    // magnitude 0.08), so a test can lower one field and know what caused a failure. No timeline
    // is set.
    FindingCandidate c;
    c.id = id;
    c.family = family;
    c.metricKey = metricKey;
    c.displayLabel = id;
    c.scaleId = QStringLiteral("messages");
    c.magnitude = 0.5;
    c.confidence = confidence;
    c.evidenceCoverage = 0.5;
    c.sampleSize = 48;
    c.visualClarity = 0.9;
    c.relevance = 0.7;
    c.concepts = std::move(concepts);
    return c;
}

} // namespace qv::test

// Lets QVariant, and so the test data columns, hold a candidate. The macro has to stand outside
// the namespace.
Q_DECLARE_METATYPE(qv::FindingCandidate)
