// The gate, the rank and the budgeted assignment of the finding engine.

#include "core/exhibits/FindingEngine.h"

#include "core/exhibits/ExhibitConfig.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <optional>

#include <QSet>

namespace qv::FindingEngine {

namespace {

// The order in which assign() fills the families, and it matters: the first choice of each visited
// family is something the later ones rank against, and choices in the linked families bar
// near-copies further down the list. It is not the declaration order of the enum, since outcome
// comes before reciprocity and conflict here. A family left out would get no entry in the
// selection.
constexpr std::array<FindingFamily, 6> kVisitingOrder {FindingFamily::shift, FindingFamily::asymmetry,
    FindingFamily::recurrence, FindingFamily::outcome, FindingFamily::reciprocity, FindingFamily::conflict};

// Linked families share one duplicate check in assign(), so a shift already chosen can rule out an
// asymmetry or a recurrence. The other families are checked only against their own choices.
bool isLinked(FindingFamily family)
{
    return family == FindingFamily::shift || family == FindingFamily::asymmetry || family == FindingFamily::recurrence;
}

// Overlap of the two concept sets; 0 when either has none.
double conceptOverlap(const FindingCandidate& a, const FindingCandidate& b)
{
    // Sets, so that a tag listed twice by one finding counts once.
    const QSet<QString> first(a.concepts.cbegin(), a.concepts.cend());
    const QSet<QString> second(b.concepts.cbegin(), b.concepts.cend());
    if (first.isEmpty() || second.isEmpty())
        return 0;
    qsizetype shared = 0;
    for (const QString& tag : first)
        shared += second.contains(tag) ? 1 : 0;
    // Dividing by the larger set keeps a subset from looking identical: a family tagged {x}
    // against one of its labels tagged {x, y} gives 1 / 2 = 0.5.
    return double(shared) / double(std::max(first.size(), second.size()));
}

// An equal metric key is enough, whatever the tags say. With an empty base nothing is a duplicate.
bool isDuplicate(const FindingCandidate& best, const Candidates& base)
{
    return std::any_of(base.cbegin(), base.cend(), [&](const FindingCandidate& other) {
        return other.metricKey == best.metricKey
            || conceptOverlap(other, best) >= ExhibitConfig::Gates::duplicateSimilarityThreshold;
    });
}

// Rejects a series that rests on a single spike, by counting the windows that reach at least half
// of its peak.
bool passesTimeline(const std::optional<SparseSeries>& timeline)
{
    // A finding without a series has nothing to judge here and passes, while a series that has
    // slots but fewer than three defined values fails below.
    if (!timeline || timeline->isEmpty())
        return true;
    const std::vector<double> values = SparseMath::defined(*timeline);
    if (values.size() < 3)
        return false;
    const double peak = *std::max_element(values.begin(), values.end());
    // With no positive peak, half the peak is no useful bar: for a negative peak it would lie
    // above every value.
    if (peak <= 0)
        return true;
    // The peak window counts too. For 10, 6, 5, 1 the bar is 5 and three windows are steady.
    const auto steady = std::count_if(values.begin(), values.end(), [&](double x) { return x >= peak * 0.5; });
    return steady >= ExhibitConfig::Gates::minStableWindows;
}

} // namespace

const QHash<FindingFamily, int>& budgets()
{
    // Built once, on the first call. assign() reads a missing family as 0, so a family without a
    // row here would have no findings chosen.
    static const QHash<FindingFamily, int> table {{FindingFamily::shift, 4}, {FindingFamily::asymmetry, 3},
        {FindingFamily::recurrence, 2}, {FindingFamily::outcome, 1}, {FindingFamily::reciprocity, 7},
        {FindingFamily::conflict, 6}};
    return table;
}

namespace {

// The gate, with the timeline test measured once per shared series when `timelines` is given.
bool passesGate(const FindingCandidate& candidate, SeriesMemo<bool>* timelines)
{
    using namespace ExhibitConfig::Gates;
    const auto& byScale = minSampleSizeByScale();
    const auto scaleMinimum = byScale.constFind(candidate.scaleId);
    // A scale without its own minimum falls back to the general one.
    const double minimum = scaleMinimum != byScale.cend() ? *scaleMinimum : minSampleSize;
    // Written so that NaN fails every bound.
    return candidate.sampleSize >= minimum && candidate.confidence >= minConfidence
        && candidate.magnitude >= minMagnitude
        && (timelines && candidate.timeline && !candidate.timeline->isEmpty()
                ? (*timelines)(*candidate.timeline, [](const SparseSeries& series) { return passesTimeline(series); })
                : passesTimeline(candidate.timeline));
}

} // namespace

// Tests the timeline afresh on each call; select() goes through the overload with a memo instead.
bool passesGate(const FindingCandidate& candidate)
{
    return passesGate(candidate, nullptr);
}

double similarity(const FindingCandidate& a, const FindingCandidate& b)
{
    // Two kinds of finding about one label carry the same metric key, so they count as fully alike
    // even if their tags differ.
    return a.metricKey == b.metricKey ? 1.0 : conceptOverlap(a, b);
}

namespace {

// A candidate's place in a rank against chosen findings: its authority tier, then its score.
struct Standing
{
    // Lower is better.
    int tier = 0;
    double score = 0;
};

// Scores one candidate by a weighted sum of five parts, each limited to [0, 1]. Only the novelty
// part depends on `against`, which is why a new choice makes earlier standings out of date.
Standing standing(const FindingCandidate& candidate, const Candidates& against)
{
    using namespace ExhibitConfig;
    double closest = 0;
    for (const FindingCandidate& other : against)
        closest = std::max(closest, similarity(candidate, other));
    // One close match is enough to cost novelty: the nearest finding counts, not the average.
    const double novelty = against.empty() ? 1.0 : SparseMath::clamp01(1 - closest);
    // The first strength that is present wins: change, then recurrence, then the plain magnitude.
    const double magnitude = SparseMath::clamp01(
        candidate.changeStrength.value_or(candidate.recurrenceStrength.value_or(candidate.magnitude)));
    // The sample part is full at 48. Confidence 0.95, coverage 1 and a sample of 24 give 0.57 +
    // 0.2 + 0.1 = 0.87.
    double reliability = 0.6 * candidate.confidence + 0.2 * candidate.evidenceCoverage
        + 0.2 * SparseMath::clamp01(candidate.sampleSize / 48);
    int tier = 0;
    if (candidate.source == FindingSource::taxonomy && candidate.confidence < Gates::taxonomyAuthorityCeiling) {
        // A taxonomy reading below the ceiling pays twice: its reliability shrinks, and the tier
        // puts it behind every tier 0 candidate whatever its score.
        reliability *= 0.6;
        tier = 1;
    }
    reliability = SparseMath::clamp01(reliability);
    const double score = Weights::magnitude * magnitude + Weights::reliability * reliability
        + Weights::relevance * SparseMath::clamp01(candidate.relevance) + Weights::novelty * novelty
        + Weights::visualClarity * SparseMath::clamp01(candidate.visualClarity);
    return {tier, score};
}

// Equal standings compare as false both ways, so the stable sorts keep them in input order.
bool ranksBefore(const Standing& a, const Standing& b)
{
    if (a.tier != b.tier)
        return a.tier < b.tier;
    return a.score > b.score;
}

FindingCandidate scored(FindingCandidate candidate, const Standing& standing)
{
    candidate.score = standing.score;
    candidate.authorityTier = standing.tier;
    return candidate;
}

// One family's pool as the assignment takes from it. A pool may hold thousands of candidates (a
// pattern memory of thousands of loops), most of them duplicates the assignment passes over one by
// one: the pool is ranked once for each choice and walked, since passing over a duplicate changes
// neither what it is ranked against nor the order of the rest.
class Pool
{
public:
    explicit Pool(Candidates candidates)
        : m_candidates(std::move(candidates))
        , m_alive(m_candidates.size(), true)
    {
        // Indices are queued in ascending order, so the front of each queue is the earliest
        // candidate with that id.
        for (size_t i = 0; i < m_candidates.size(); ++i)
            m_byId[m_candidates[i].id].push_back(i);
    }

    // Ranks `indices` (in pool order) against `against`; the walk starts at the top.
    void rank(std::vector<size_t> indices, const Candidates& against)
    {
        // Standings from an earlier ranking were measured against other findings, so all are
        // cleared first.
        m_standings.assign(m_candidates.size(), Standing());
        m_ranked.assign(m_candidates.size(), false);
        for (const size_t i : indices) {
            m_standings[i] = standing(m_candidates[i], against);
            m_ranked[i] = true;
        }
        std::stable_sort(indices.begin(), indices.end(),
            [this](size_t a, size_t b) { return ranksBefore(m_standings[a], m_standings[b]); });
        m_order = std::move(indices);
        m_next = 0;
        // Correct only when `indices` holds candidates still in the pool, as those from alive()
        // are.
        m_rankedLeft = m_order.size();
    }

    // The best ranked candidate still in the pool, scored; none when the ranked ones are all gone.
    std::optional<FindingCandidate> best()
    {
        // take() works by id and not by position, so the walk looks at m_alive instead of counting
        // on the last result being gone.
        while (m_next < m_order.size() && !m_alive[m_order[m_next]])
            ++m_next;
        if (m_next >= m_order.size())
            return std::nullopt;
        const size_t i = m_order[m_next];
        return scored(m_candidates[i], m_standings[i]);
    }

    // Takes the first candidate in the pool with `id` out of it.
    void take(const QString& id)
    {
        std::deque<size_t>& same = m_byId[id];
        if (same.empty())
            return;
        const size_t gone = same.front();
        same.pop_front();
        m_alive[gone] = false;
        // A candidate outside the present ranking must not lower the count, or assign() would take
        // the filtered walk for finished too early.
        if (m_ranked[gone])
            --m_rankedLeft;
    }

    // Returns indices in pool order, which rank() relies on for ties. Without `keep` every
    // remaining candidate is returned.
    std::vector<size_t> alive(const std::function<bool(const FindingCandidate&)>& keep = {}) const
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            if (m_alive[i] && (!keep || keep(m_candidates[i])))
                out.push_back(i);
        }
        return out;
    }

    size_t rankedLeft() const { return m_rankedLeft; }

private:
    // Must stay declared before m_alive, whose initializer reads the size of this vector after the
    // move.
    Candidates m_candidates;
    std::vector<bool> m_alive;
    QHash<QString, std::deque<size_t>> m_byId;
    std::vector<Standing> m_standings;
    std::vector<bool> m_ranked;
    // Candidate indices, best first; m_next is the walk's position in it and only moves forward
    // until the next rank().
    std::vector<size_t> m_order;
    size_t m_next = 0;
    size_t m_rankedLeft = 0;
};

} // namespace

// Scores each candidate against `against` alone, not against the other candidates, and returns
// scored copies.
Candidates rank(const Candidates& candidates, const Candidates& against)
{
    Candidates ranked;
    ranked.reserve(candidates.size());
    for (const FindingCandidate& candidate : candidates)
        ranked.push_back(scored(candidate, standing(candidate, against)));
    return stableSorted(std::move(ranked), [](const FindingCandidate& a, const FindingCandidate& b) {
        return ranksBefore({a.authorityTier, a.score}, {b.authorityTier, b.score});
    });
}

// Fills each family greedily: rank the pool, take the best, keep it unless it duplicates an
// earlier choice, and rank again after each choice because novelty has changed. Stops at the
// family's budget or when the pool is empty.
SceneSelection assign(const Candidates& candidates)
{
    SceneSelection selection;
    Candidates leads;
    Candidates linkedChoices;
    for (const FindingFamily family : kVisitingOrder) {
        Candidates members;
        for (const FindingCandidate& candidate : candidates) {
            if (candidate.family == family)
                members.push_back(candidate);
        }
        Pool pool(std::move(members));
        const int budget = budgets().value(family, 0);
        const bool linked = isLinked(family);
        Candidates chosen;
        // What a duplicate is measured against. The ranking may use more: for a family's first
        // choice the leads are added to `against` but not here, so they lower novelty without
        // barring a candidate.
        Candidates base;
        // Whether the walk ranks only the candidates that lead no metric yet; once they are all
        // gone, the whole pool is ranked.
        bool leadsFiltered = false;
        bool stale = true;
        while (int(chosen.size()) < budget) {
            if (stale) {
                base = linked ? linkedChoices : Candidates();
                base.insert(base.end(), chosen.begin(), chosen.end());
                Candidates against = base;
                std::vector<size_t> remaining;
                leadsFiltered = false;
                if (chosen.empty()) {
                    against.insert(against.end(), leads.begin(), leads.end());
                    // A family should open with a metric that no earlier family opened with, so
                    // those candidates are set aside while others remain.
                    remaining = pool.alive([&](const FindingCandidate& candidate) {
                        return std::none_of(leads.cbegin(), leads.cend(),
                            [&](const FindingCandidate& lead) { return lead.metricKey == candidate.metricKey; });
                    });
                    leadsFiltered = !remaining.empty();
                }
                // Reached for later choices, and for a first choice when every remaining candidate
                // shares its metric with a lead.
                if (remaining.empty())
                    remaining = pool.alive();
                pool.rank(std::move(remaining), against);
                stale = false;
            }
            const std::optional<FindingCandidate> best = pool.best();
            if (!best)
                break;
            // Taken out before the duplicate check, so a duplicate is dropped for good and each
            // pass shrinks the pool, which ends the loop.
            pool.take(best->id);
            if (!isDuplicate(*best, base)) {
                chosen.push_back(*best);
                stale = true;
            } else if (leadsFiltered && pool.rankedLeft() == 0) {
                stale = true;
            }
        }
        if (!chosen.empty())
            leads.push_back(chosen.front());
        if (linked)
            linkedChoices.insert(linkedChoices.end(), chosen.begin(), chosen.end());
        // Moved only after the leads and the linked choices have copied from it. Inserted even
        // when empty, so each family has an entry.
        selection.byFamily.insert(family, std::move(chosen));
    }
    return selection;
}

SceneSelection select(const TaxonomyModel& taxonomy, const DeterministicModel& deterministic,
    const std::optional<JSONValue>& patternMemory, const QList<JSONValue>& episodes,
    const QList<JSONValue>& changepoints)
{
    Candidates all;
    // Candidates of a label named many times share its series; the gate reads each once.
    SeriesMemo<bool> timelines;
    const auto collect = [&all, &timelines](Candidates more) {
        for (FindingCandidate& candidate : more) {
            if (passesGate(candidate, &timelines))
                all.push_back(std::move(candidate));
        }
    };
    // The collecting order settles ties, since the pools and sorts keep it: a counted asymmetry
    // precedes a label asymmetry of equal standing.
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
