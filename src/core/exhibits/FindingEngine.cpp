// The gate, the rank and the budgeted assignment of the finding engine.

#include "core/exhibits/FindingEngine.h"

#include "core/exhibits/ExhibitConfig.h"

#include <array>
#include <cmath>

#include <QSet>

namespace qv::FindingEngine {

namespace {

constexpr std::array<FindingFamily, 6> kVisitingOrder {FindingFamily::shift, FindingFamily::asymmetry,
    FindingFamily::recurrence, FindingFamily::outcome, FindingFamily::reciprocity, FindingFamily::conflict};

bool isLinked(FindingFamily family)
{
    return family == FindingFamily::shift || family == FindingFamily::asymmetry || family == FindingFamily::recurrence;
}

// Overlap of the two concept sets; 0 when either has none.
double conceptOverlap(const FindingCandidate& a, const FindingCandidate& b)
{
    const QSet<QString> first(a.concepts.cbegin(), a.concepts.cend());
    const QSet<QString> second(b.concepts.cbegin(), b.concepts.cend());
    if (first.isEmpty() || second.isEmpty())
        return 0;
    qsizetype shared = 0;
    for (const QString& tag : first)
        shared += second.contains(tag) ? 1 : 0;
    return double(shared) / double(std::max(first.size(), second.size()));
}

bool isDuplicate(const FindingCandidate& best, const Candidates& base)
{
    return std::any_of(base.cbegin(), base.cend(), [&](const FindingCandidate& other) {
        return other.metricKey == best.metricKey
            || conceptOverlap(other, best) >= ExhibitConfig::Gates::duplicateSimilarityThreshold;
    });
}

bool passesTimeline(const std::optional<SparseSeries>& timeline)
{
    if (!timeline || timeline->isEmpty())
        return true;
    const std::vector<double> values = SparseMath::defined(*timeline);
    if (values.size() < 3)
        return false;
    const double peak = *std::max_element(values.begin(), values.end());
    if (peak <= 0)
        return true;
    const auto steady = std::count_if(values.begin(), values.end(), [&](double x) { return x >= peak * 0.5; });
    return steady >= ExhibitConfig::Gates::minStableWindows;
}

} // namespace

const QHash<FindingFamily, int>& budgets()
{
    static const QHash<FindingFamily, int> table {{FindingFamily::shift, 4}, {FindingFamily::asymmetry, 3},
        {FindingFamily::recurrence, 2}, {FindingFamily::outcome, 1}, {FindingFamily::reciprocity, 7},
        {FindingFamily::conflict, 6}};
    return table;
}

bool passesGate(const FindingCandidate& candidate)
{
    using namespace ExhibitConfig::Gates;
    const auto& byScale = minSampleSizeByScale();
    const auto scaleMinimum = byScale.constFind(candidate.scaleId);
    const double minimum = scaleMinimum != byScale.cend() ? *scaleMinimum : minSampleSize;
    // Written so that NaN fails every bound.
    return candidate.sampleSize >= minimum && candidate.confidence >= minConfidence
        && candidate.magnitude >= minMagnitude && passesTimeline(candidate.timeline);
}

double similarity(const FindingCandidate& a, const FindingCandidate& b)
{
    return a.metricKey == b.metricKey ? 1.0 : conceptOverlap(a, b);
}

Candidates rank(const Candidates& candidates, const Candidates& against)
{
    using namespace ExhibitConfig;
    Candidates ranked;
    ranked.reserve(candidates.size());
    for (const FindingCandidate& candidate : candidates) {
        double closest = 0;
        for (const FindingCandidate& other : against)
            closest = std::max(closest, similarity(candidate, other));
        const double novelty = against.empty() ? 1.0 : SparseMath::clamp01(1 - closest);
        const double magnitude = SparseMath::clamp01(
            candidate.changeStrength.value_or(candidate.recurrenceStrength.value_or(candidate.magnitude)));
        double reliability = 0.6 * candidate.confidence + 0.2 * candidate.evidenceCoverage
            + 0.2 * SparseMath::clamp01(candidate.sampleSize / 48);
        int tier = 0;
        if (candidate.source == FindingSource::taxonomy && candidate.confidence < Gates::taxonomyAuthorityCeiling) {
            reliability *= 0.6;
            tier = 1;
        }
        reliability = SparseMath::clamp01(reliability);

        FindingCandidate scored = candidate;
        scored.score = Weights::magnitude * magnitude + Weights::reliability * reliability
            + Weights::relevance * SparseMath::clamp01(candidate.relevance) + Weights::novelty * novelty
            + Weights::visualClarity * SparseMath::clamp01(candidate.visualClarity);
        scored.authorityTier = tier;
        ranked.push_back(std::move(scored));
    }
    return stableSorted(std::move(ranked), [](const FindingCandidate& a, const FindingCandidate& b) {
        if (a.authorityTier != b.authorityTier)
            return a.authorityTier < b.authorityTier;
        return a.score > b.score;
    });
}

SceneSelection assign(const Candidates& candidates)
{
    SceneSelection selection;
    Candidates leads;
    Candidates linkedChoices;
    for (const FindingFamily family : kVisitingOrder) {
        Candidates pool;
        for (const FindingCandidate& candidate : candidates) {
            if (candidate.family == family)
                pool.push_back(candidate);
        }
        const int budget = budgets().value(family, 0);
        const bool linked = isLinked(family);
        Candidates chosen;
        while (int(chosen.size()) < budget) {
            Candidates base = linked ? linkedChoices : Candidates();
            base.insert(base.end(), chosen.begin(), chosen.end());

            Candidates remaining;
            if (chosen.empty()) {
                for (const FindingCandidate& candidate : pool) {
                    const bool leadsMetric = std::any_of(leads.cbegin(), leads.cend(),
                        [&](const FindingCandidate& lead) { return lead.metricKey == candidate.metricKey; });
                    if (!leadsMetric)
                        remaining.push_back(candidate);
                }
                if (remaining.empty())
                    remaining = pool;
            } else {
                remaining = pool;
            }
            Candidates against = base;
            if (chosen.empty())
                against.insert(against.end(), leads.begin(), leads.end());

            const Candidates ranked = rank(remaining, against);
            if (ranked.empty())
                break;
            const FindingCandidate& best = ranked.front();
            const auto inPool
                = std::find_if(pool.begin(), pool.end(), [&](const FindingCandidate& c) { return c.id == best.id; });
            if (inPool != pool.end())
                pool.erase(inPool);
            if (!isDuplicate(best, base))
                chosen.push_back(best);
        }
        if (!chosen.empty())
            leads.push_back(chosen.front());
        if (linked)
            linkedChoices.insert(linkedChoices.end(), chosen.begin(), chosen.end());
        selection.byFamily.insert(family, std::move(chosen));
    }
    return selection;
}

SceneSelection select(const TaxonomyModel& taxonomy, const DeterministicModel& deterministic,
    const std::optional<JSONValue>& patternMemory, const QList<JSONValue>& episodes,
    const QList<JSONValue>& changepoints)
{
    Candidates all;
    const auto collect = [&all](Candidates more) {
        for (FindingCandidate& candidate : more) {
            if (passesGate(candidate))
                all.push_back(std::move(candidate));
        }
    };
    collect(deterministicAsymmetry(deterministic));
    collect(taxonomyAsymmetry(taxonomy));
    collect(shift(taxonomy, changepoints));
    collect(recurrence(patternMemory, episodes));
    collect(reciprocity(deterministic));
    collect(conflict(taxonomy));
    collect(outcome(episodes));
    return assign(all);
}

} // namespace qv::FindingEngine
