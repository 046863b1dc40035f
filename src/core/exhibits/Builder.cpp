// The dispatch of the scene visuals and the you-versus-partner rows under each scene.

#include "core/exhibits/Builder.h"

#include "core/exhibits/ExhibitFormat.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// An absent payload stays absent instead of becoming a visual with nothing in it, so callers need
// to test only the optional.
template <typename Payload> std::optional<ExhibitVisual> wrap(std::optional<Payload> payload)
{
    if (!payload)
        return std::nullopt;
    return ExhibitVisual(std::move(*payload));
}

// Zero passes, since a silent window is a valid count; absent, NaN, infinite and negative values
// fail.
bool usableCount(const std::optional<double>& value)
{
    return value && std::isfinite(*value) && *value >= 0;
}

QString rateNote(const Builder::WindowRate& you, const Builder::WindowRate& partner)
{
    using ExhibitFormat::grouping;
    return QStringLiteral("Detected in ") + grouping(you.count) + QStringLiteral(" of ") + grouping(you.denominator)
        + QStringLiteral(" of your messages; ") + grouping(partner.count) + QStringLiteral(" of ")
        + grouping(partner.denominator) + QStringLiteral(" of their messages.");
}

// Both ends are included, and last < first gives an empty list, as range(0, -1) does when there
// are no windows.
std::vector<int> range(int first, int last)
{
    std::vector<int> indices;
    for (int i = first; i <= last; ++i)
        indices.push_back(i);
    return indices;
}

} // namespace

std::optional<ExhibitVisual> Builder::visual(ExhibitSceneID scene) const
{
    switch (scene) {
    case ExhibitSceneID::signalFingerprint:
        return wrap(fingerprint());
    case ExhibitSceneID::theTurn:
        return wrap(turn());
    case ExhibitSceneID::theAsymmetry:
        return wrap(asymmetry());
    case ExhibitSceneID::theLoop:
        return wrap(loop());
    case ExhibitSceneID::relationshipPhases:
        return wrap(phaseMap());
    case ExhibitSceneID::conversationGenome:
        return wrap(genome());
    case ExhibitSceneID::reciprocity:
        return wrap(reciprocity());
    case ExhibitSceneID::conflictEngine:
        return wrap(conflict());
    case ExhibitSceneID::whatWorked:
        return wrap(outcome());
    case ExhibitSceneID::theVitrel:
        return wrap(vitrel());
    }
    // Reached only by a value that matches none of the cases above.
    return std::nullopt;
}

// Pools the counts over the windows instead of averaging their rates: 5 of 10 and 10 of 90 give 15
// / 100 = 0.15, not the mean of 0.5 and 0.11. One window with unusable counts voids the whole
// answer; it is not skipped, because the remaining windows would then pass for the full range.
std::optional<Builder::WindowRate> Builder::windowRate(
    const TaxonomyLabel& label, const std::vector<int>& windows, bool you) const
{
    const SparseSeries& sent = you ? taxonomy.windows.senderCounts.you : taxonomy.windows.senderCounts.partner;
    const SparseSeries& detected = you ? label.participantCounts.you : label.participantCounts.partner;
    double messages = 0;
    double detections = 0;
    for (const int index : windows) {
        if (index < 0 || index >= sent.size() || !usableCount(sent[index]))
            return std::nullopt;
        const double senderCount = *sent[index];
        // Skipped before the detections are read, so a missing detection count in a window where
        // the person wrote nothing does not void the rate.
        if (senderCount == 0)
            continue;
        // A label seen more often than the person wrote means the counts cannot be trusted.
        if (index >= detected.size() || !usableCount(detected[index]) || *detected[index] > senderCount)
            return std::nullopt;
        messages += senderCount;
        detections += *detected[index];
    }
    // Also catches an empty window list, and keeps the division below from dividing by zero.
    if (!(messages > 0))
        return std::nullopt;
    return WindowRate {.value = detections / messages, .count = detections, .denominator = messages};
}

// Keeps only labels for which both people have a rate over these windows, ranks them by the gap
// between the two, and returns at most two rows. The suffix goes into the row id, so that one
// label can appear under different scopes with distinct ids.
std::vector<ExhibitComparison> Builder::strongestRows(const std::vector<TaxonomyFamily>& families,
    const std::vector<int>& windows, const QString& idSuffix, const QString& scope) const
{
    std::vector<ExhibitComparison> rows;
    // A label named many times shares its counts: each person's rate is worked out once per series.
    SeriesMemo<std::optional<WindowRate>> yours;
    SeriesMemo<std::optional<WindowRate>> theirs;
    for (const TaxonomyLabel& label : taxonomy.labels) {
        if (std::find(families.begin(), families.end(), label.family) == families.end())
            continue;
        // The rate depends on the label only through this person's count series, and the windows
        // are fixed for the whole call. That is what lets labels with the same series share a
        // result, and why the memos must not outlive the call.
        const auto you
            = yours(label.participantCounts.you, [&](const SparseSeries&) { return windowRate(label, windows, true); });
        const auto partner = theirs(
            label.participantCounts.partner, [&](const SparseSeries&) { return windowRate(label, windows, false); });
        if (!you || !partner)
            continue;
        rows.push_back({.id = label.id + u':' + idSuffix,
            .label = label.displayLabel + QStringLiteral(" · ") + scope,
            .unit = SignalUnit::rate,
            .left = you->value,
            .right = partner->value,
            .note = rateNote(*you, *partner)});
    }
    // The gap counts in either direction: 0.10 against 0.30 ranks above 0.50 against 0.40.
    // Dereferencing is valid because each row was pushed with both rates set.
    rows = stableSorted(std::move(rows), [](const ExhibitComparison& a, const ExhibitComparison& b) {
        return std::fabs(*a.left - *a.right) > std::fabs(*b.left - *b.right);
    });
    if (rows.size() > 2)
        rows.resize(2);
    return rows;
}

// Takes candidates in the order the selection holds them, without ranking them again. One that
// lacks either person's value is passed over and does not use up one of the two places. Several
// scenes also fall back to these rows.
std::vector<ExhibitComparison> Builder::fullHistoryAsymmetry() const
{
    std::vector<ExhibitComparison> rows;
    for (const FindingCandidate& candidate : selection[FindingFamily::asymmetry]) {
        if (rows.size() == 2)
            break;
        if (!candidate.participants || !candidate.participants->you || !candidate.participants->partner)
            continue;
        rows.push_back({.id = candidate.id,
            .label = candidate.displayLabel,
            .unit = candidate.unit,
            .left = candidate.participants->you,
            .right = candidate.participants->partner,
            .note = candidate.source == FindingSource::taxonomy
                ? QStringLiteral("Classifier detections across the full history.")
                : QStringLiteral("Measured values across the full history.")});
    }
    return rows;
}

std::vector<int> Builder::allWindows() const
{
    return range(0, int(taxonomy.windows.count()) - 1);
}

// Works in two passes: the first switch settles the scenes that need no window rates, the second
// builds rows for the rest once the taxonomy is known to carry the right scale. The visual passed
// in must belong to the same scene, since the row builders read their split, episodes or phases
// from it.
std::vector<ExhibitComparison> Builder::comparisons(
    ExhibitSceneID scene, const std::optional<ExhibitVisual>& visual) const
{
    switch (scene) {
    case ExhibitSceneID::signalFingerprint:
    case ExhibitSceneID::theAsymmetry:
        return fullHistoryAsymmetry();
    case ExhibitSceneID::conversationGenome:
    case ExhibitSceneID::reciprocity:
    case ExhibitSceneID::whatWorked:
    case ExhibitSceneID::theVitrel:
        return {};
    case ExhibitSceneID::theTurn:
    case ExhibitSceneID::theLoop:
    case ExhibitSceneID::relationshipPhases:
    case ExhibitSceneID::conflictEngine:
        break;
    }
    // Rates per own message only mean something on the per-window message scale.
    if (!taxonomy.usable || taxonomy.provenance.scale != TaxonomyProvenance::Scale::fractionOfWindowMessages)
        return fullHistoryAsymmetry();
    std::vector<ExhibitComparison> rows;
    switch (scene) {
    case ExhibitSceneID::theTurn:
        // Returned directly, so an empty answer stands; the other cases break out and reach the
        // fallback at the end.
        return turnRows(visual);
    case ExhibitSceneID::theLoop:
        rows = loopRows(visual);
        break;
    case ExhibitSceneID::relationshipPhases:
        rows = phaseRows(visual);
        break;
    case ExhibitSceneID::conflictEngine:
        rows = strongestRows({TaxonomyFamily::escalationConflict, TaxonomyFamily::withdrawalAvoidance,
                                 TaxonomyFamily::repairReconciliation},
            allWindows(), QStringLiteral("conflict"), QStringLiteral("across the full history"));
        break;
    default:
        break;
    }
    return rows.empty() ? fullHistoryAsymmetry() : rows;
}

// Compares the leading shift's label before and after the split. It falls back to the full history
// only when the split or the label cannot be used.
std::vector<ExhibitComparison> Builder::turnRows(const std::optional<ExhibitVisual>& visual) const
{
    // A visual of another kind gives null here, which is treated like a missing one.
    const TurnVisual* turn = visual ? std::get_if<TurnVisual>(&*visual) : nullptr;
    const auto& shifts = selection[FindingFamily::shift];
    const int windowCount = int(taxonomy.windows.count());
    // The split must leave at least one window on each side: with 10 windows, 1 to 9 are accepted.
    if (!turn || shifts.empty() || !shifts.front().labelKey || !turn->splitIndex || *turn->splitIndex < 1
        || *turn->splitIndex >= windowCount)
        return fullHistoryAsymmetry();
    const auto label = taxonomy.labelsById.constFind(*shifts.front().labelKey);
    if (label == taxonomy.labelsById.cend())
        return fullHistoryAsymmetry();

    const int split = *turn->splitIndex;
    const QString windowLabel = ExhibitFormat::window(taxonomy.windows.labels[split]);
    std::vector<ExhibitComparison> rows;
    // Each side stands alone: if either person has no rate there, that side's row is left out and
    // the other may still appear.
    const auto add = [&](const std::vector<int>& windows, const QString& suffix, const QString& scope) {
        const auto you = windowRate(*label, windows, true);
        const auto partner = windowRate(*label, windows, false);
        if (!you || !partner)
            return;
        rows.push_back({.id = label->id + u':' + suffix,
            .label = label->displayLabel + QStringLiteral(" · ") + scope,
            .unit = SignalUnit::rate,
            .left = you->value,
            .right = partner->value,
            .note = rateNote(*you, *partner)});
    };
    // The split window belongs to the later side: a split of 4 in 10 windows gives 0 to 3 and 4 to
    // 9.
    add(range(0, split - 1), QStringLiteral("before"), QStringLiteral("before ") + windowLabel);
    add(range(split, windowCount - 1), QStringLiteral("after"), QStringLiteral("from ") + windowLabel);
    // No fallback here: the turn's own label without rates has nothing to compare.
    return rows;
}

// Finds the windows that touch any recorded episode and ranks labels over those alone. Episodes
// without both a start and an end are ignored. An empty result makes comparisons() fall back to
// the full history.
std::vector<ExhibitComparison> Builder::loopRows(const std::optional<ExhibitVisual>& visual) const
{
    const LoopVisual* loop = visual ? std::get_if<LoopVisual>(&*visual) : nullptr;
    if (!loop)
        return {};
    std::vector<std::pair<double, double>> intervals;
    for (const LoopVisual::Episode& episode : loop->episodes) {
        if (episode.startTsMs && episode.endTsMs)
            intervals.emplace_back(*episode.startTsMs, *episode.endTsMs);
    }
    std::stable_sort(
        intervals.begin(), intervals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> starts;
    // Entry k is the latest end among the first k + 1 episodes by start, so one lookup tells
    // whether any of them reaches a window. With episodes 0–100 and 20–30 both entries are 100,
    // and a window at 50 is still covered although the second episode ended at 30.
    std::vector<double> latestEnd;
    for (const auto& [start, end] : intervals) {
        starts.push_back(start);
        latestEnd.push_back(latestEnd.empty() ? end : std::max(latestEnd.back(), end));
    }

    const SparseSeries& stamps = taxonomy.windows.timestamps;
    const int windowCount = int(std::min(taxonomy.windows.count(), stamps.size()));
    std::vector<int> covered;
    for (int i = 0; i < windowCount; ++i) {
        if (!stamps[i])
            continue;
        const double t = *stamps[i];
        // A window lasts until the next one's timestamp; with no next timestamp it shrinks to a
        // single instant.
        const double next = i + 1 < windowCount && stamps[i + 1] ? *stamps[i + 1] : t;
        // Counts the episodes that start no later than the window's end, including one that starts
        // exactly there. The sort by start above is what makes this bisection valid.
        const auto reach = std::upper_bound(starts.begin(), starts.end(), next) - starts.begin();
        if (reach > 0 && latestEnd[size_t(reach - 1)] >= t)
            covered.push_back(i);
    }
    if (covered.empty())
        return {};
    return strongestRows(
        {TaxonomyFamily::repairReconciliation, TaxonomyFamily::withdrawalAvoidance, TaxonomyFamily::escalationConflict},
        covered, QStringLiteral("episodes"), QStringLiteral("around recorded episodes"));
}

// Uses the first phase only, with its end window included, and names the scope by that phase's
// first and last labels.
std::vector<ExhibitComparison> Builder::phaseRows(const std::optional<ExhibitVisual>& visual) const
{
    const PhaseVisual* map = visual ? std::get_if<PhaseVisual>(&*visual) : nullptr;
    if (!map || map->phases.empty())
        return {};
    const RelationshipPhase& first = map->phases.front();
    const QString scope
        = ExhibitFormat::window(first.startLabel) + QStringLiteral(" to ") + ExhibitFormat::window(first.endLabel);
    return strongestRows(
        {TaxonomyFamily::positiveBonding, TaxonomyFamily::investmentCommitment, TaxonomyFamily::repairReconciliation},
        range(first.startIndex, first.endIndex), QStringLiteral("origin"), scope);
}

} // namespace qv
