#pragma once

// The scored finding engine: seven sources turn the counted signals, the behaviour-label series, the
// changepoints, the pattern memory and the episodes into candidate findings; a gate drops the weak,
// thinly sampled and one-spike ones; a rank and a budgeted assignment share the rest out among the
// six finding families without near-duplicates. Pure computation on values, safe on any thread.

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/FindingCandidate.h"
#include "core/exhibits/SceneSelection.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/report/JSONValue.h"

#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::FindingEngine {

using Candidates = std::vector<FindingCandidate>;

// Runs every source, gates and assigns. Every family has an entry, possibly empty.
SceneSelection select(const TaxonomyModel& taxonomy, const DeterministicModel& deterministic,
    const std::optional<JSONValue>& patternMemory, const QList<JSONValue>& episodes,
    const QList<JSONValue>& changepoints);

// The sources, in the order select() collects them.
Candidates deterministicAsymmetry(const DeterministicModel& deterministic);
Candidates taxonomyAsymmetry(const TaxonomyModel& taxonomy);
Candidates shift(const TaxonomyModel& taxonomy, const QList<JSONValue>& changepoints);
Candidates recurrence(const std::optional<JSONValue>& patternMemory, const QList<JSONValue>& episodes);
Candidates reciprocity(const DeterministicModel& deterministic);
Candidates conflict(const TaxonomyModel& taxonomy);
// At most one candidate.
Candidates outcome(const QList<JSONValue>& episodes);

struct SustainedChange
{
    double strength = 0;
    std::optional<double> before;
    std::optional<double> after;
};
// How far the mean after `split` lies from the mean before it, in the series' own spread, 0 to 1.
SustainedChange sustainedChange(const SparseSeries& series, int split);

// Selection steps.
bool passesGate(const FindingCandidate& candidate);
double similarity(const FindingCandidate& a, const FindingCandidate& b);
Candidates rank(const Candidates& candidates, const Candidates& against);
SceneSelection assign(const Candidates& candidates);
// The most findings the assignment chooses for each family.
const QHash<FindingFamily, int>& budgets();

// Wording shared with the loop exhibit.
const QHash<QString, QString>& loopLabels();
const QHash<QString, QString>& episodeSignalLabels();
QString describeLoopType(const std::optional<QString>& type);
QString describeEpisodeSignal(const QString& key);
QString titleCased(const QString& text);
// The episodes' exemplar references in order, repeats kept, at most `limit`.
QStringList exemplarRefs(const QList<JSONValue>& episodes, int limit);

} // namespace qv::FindingEngine
