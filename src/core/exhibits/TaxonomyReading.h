#pragma once

// Shared by the taxonomy readers only: the two source shapes and the common final step.

#include "core/exhibits/TaxonomyModel.h"

#include <optional>

#include <QHash>
#include <QList>
#include <QStringList>

namespace qv::TaxonomyReading {

// The taxonomy analyzer's own confidence and whether it ran in a degraded or fallback mode.
struct AnalyzerReading
{
    std::optional<double> confidence;
    bool degraded = false;
};

using EvidenceByLabel = QHash<QString, QStringList>;

// Groups the labels into families and indexes them; the provenance is copied unchanged.
TaxonomyModel finalize(TaxonomyWindows windows, std::vector<TaxonomyLabel> labels, TaxonomyProvenance provenance);

// Per-label series per window, for the whole conversation and each person.
TaxonomyModel fromProgression(const JSONValue& progression, const AnalyzerReading& analyzer,
    const EvidenceByLabel& evidence, const JSONValue& taxonomy);

// Dated buckets and top labels with totals only; every per-window label series stays absent.
TaxonomyModel fromFamilyTimeline(const QList<JSONValue>& timeline, const QList<JSONValue>& topLabels,
    const AnalyzerReading& analyzer, const EvidenceByLabel& evidence, const JSONValue& taxonomy);

// The provenance both source shapes fill alike: label and vocabulary counts, the analyzer's reading,
// and the analysed and counted messages (the latter summed from the windows when not given).
void fillCommonProvenance(TaxonomyProvenance& provenance, qsizetype labelCount, const AnalyzerReading& analyzer,
    const JSONValue& taxonomy, const SparseSeries& messageCounts);

// The sampling modes that mean the whole conversation was read.
bool isFullFidelityMode(const QString& lowerCasedMode);

} // namespace qv::TaxonomyReading
