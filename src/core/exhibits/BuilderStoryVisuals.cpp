// The visuals of the fingerprint, the turn, the asymmetry, the loop and the phases.

#include "core/exhibits/Builder.h"

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/FindingEngine.h"

#include <cmath>
#include <limits>

namespace qv {

using namespace ExhibitReaders;

namespace {

bool isPresentFinite(const std::optional<double>& value)
{
    return value && std::isfinite(*value);
}

// A share is given only on request, for counts known for both people: 30 and 10 become 0.75 and
// 0.25. A candidate without participants still gets a row, holding the empty pair.
AsymmetryVisual::Row asymmetryRow(const FindingCandidate& candidate, bool withShare)
{
    AsymmetryVisual::Row row {.id = candidate.metricKey,
        .label = candidate.displayLabel,
        .unit = candidate.unit,
        .values = candidate.participants.value_or(ParticipantPair::empty()),
        .share = std::nullopt};
    const ParticipantPair& v = row.values;
    if (withShare && v.you && v.partner && candidate.unit == SignalUnit::count) {
        const double sum = *v.you + *v.partner;
        // Two zero counts have no meaningful split, and dividing by their sum would give NaN.
        if (sum > 0)
            row.share = ParticipantPair {*v.you / sum, *v.partner / sum};
    }
    return row;
}

// The dated windows, indexed once by time so that each episode's start window is found by bisection
// whatever order the windows are dated in, without walking every window again.
class WindowStarts
{
public:
    WindowStarts(const SparseSeries& stamps, int windowCount)
    {
        for (int i = 0; i < windowCount && i < stamps.size(); ++i) {
            // Non-finite stamps must stay out: a NaN would break the ordering that the sort and
            // the bisection depend on.
            if (stamps[i] && std::isfinite(*stamps[i]))
                m_byTime.push_back({*stamps[i], i});
        }
        std::stable_sort(
            m_byTime.begin(), m_byTime.end(), [](const Dated& a, const Dated& b) { return a.timestamp < b.timestamp; });
        // Each entry then holds the highest window dated no later than it.
        int highest = -1;
        // Windows 0, 1 and 2 dated 10, 30 and 20 sort to windows 0, 2, 1, which become 0, 2, 2. A
        // lookup at 30 then gives 2, the highest window dated by then, not the latest dated one.
        for (Dated& dated : m_byTime) {
            highest = std::max(highest, dated.window);
            dated.window = highest;
        }
    }

    // The highest window whose timestamp is present and not later than `ts`.
    std::optional<int> find(double ts) const
    {
        // Lands just past every stamp equal to `ts`, so the entry before it already accounts for
        // all windows sharing that time.
        const auto after = std::upper_bound(m_byTime.begin(), m_byTime.end(), ts,
            [](double value, const Dated& dated) { return value < dated.timestamp; });
        if (after == m_byTime.begin())
            return std::nullopt;
        return (after - 1)->window;
    }

private:
    struct Dated
    {
        double timestamp = 0;
        int window = 0;
    };
    // Sorted by timestamp once constructed, with window numbers that never decrease along it;
    // find() relies on both.
    std::vector<Dated> m_byTime;
};

} // namespace

// Gives none when no family has a single defined rate. The defining signals are filled in two
// rounds under one budget: the selected shifts come first, then families by the size of their
// relative change take the places left.
std::optional<FingerprintVisual> Builder::fingerprint() const
{
    if (!taxonomy.usable)
        return std::nullopt;
    FingerprintVisual visual;
    visual.windows = taxonomy.windows;
    bool anyValue = false;
    for (const TaxonomyFamilyModel& family : taxonomy.families) {
        const std::vector<double> values = SparseMath::defined(family.rateSeries);
        anyValue = anyValue || !values.empty();
        // Starting from 0 keeps the peak from being negative, and a family without values gets 0
        // as well.
        const double peak = values.empty() ? 0 : std::max(0.0, *std::max_element(values.begin(), values.end()));
        visual.bands.push_back({.id = family.id,
            .observedLabels = int(family.labels.size()),
            .vocabularySize = family.vocabularySize,
            .series = family.rateSeries,
            .peak = peak});
    }
    if (!anyValue)
        return std::nullopt;

    const size_t budget = ExhibitConfig::Budget::fingerprintSignals;
    auto& defining = visual.definingSignals;
    for (const FindingCandidate& candidate : selection[FindingFamily::shift]) {
        if (defining.size() >= budget)
            break;
        const auto& direction = candidate.payload.direction;
        // Any direction other than the two named ones reads as flat.
        defining.push_back({.id = candidate.metricKey,
            .label = candidate.displayLabel,
            .direction = direction == u"rose" ? QStringLiteral("up")
                : direction == u"fell"        ? QStringLiteral("down")
                                              : QStringLiteral("flat")});
    }
    struct FamilyEntry
    {
        // The key is the signed relative change, carried along for ranking only; just the entry
        // reaches the visual.
        FingerprintVisual::Defining entry;
        double key = 0;
    };
    std::vector<FamilyEntry> families;
    for (const TaxonomyFamilyModel& family : taxonomy.families) {
        if (!family.trajectory.relativeDelta)
            continue;
        // Stays unset when the trajectory has no delta, which keeps an unknown direction apart
        // from a flat one.
        std::optional<QString> direction;
        if (const auto delta = family.trajectory.delta)
            direction = *delta > 0 ? QStringLiteral("up")
                : *delta < 0       ? QStringLiteral("down")
                                   : QStringLiteral("flat");
        families.push_back({{family.id.rawValue(), family.label(), direction}, *family.trajectory.relativeDelta});
    }
    // Ranked by magnitude, so a fall of 0.6 comes before a rise of 0.4.
    families = stableSorted(std::move(families),
        [](const FamilyEntry& a, const FamilyEntry& b) { return std::fabs(a.key) > std::fabs(b.key); });
    for (const FamilyEntry& family : families) {
        if (defining.size() >= budget)
            break;
        // Compared by displayed label, not id, so the same wording does not appear twice when a
        // shift already used it.
        const bool named = std::any_of(defining.begin(), defining.end(),
            [&](const FingerprintVisual::Defining& d) { return d.label == family.entry.label; });
        if (!named)
            defining.push_back(family.entry);
    }
    return visual;
}

// Draws the leading shifts up to the budget, while the split, its label and the claim come from
// the first shift alone.
std::optional<TurnVisual> Builder::turn() const
{
    const auto& shifts = selection[FindingFamily::shift];
    if (shifts.empty() || !taxonomy.usable)
        return std::nullopt;
    TurnVisual visual;
    visual.windows = taxonomy.windows;
    const size_t taken = std::min(shifts.size(), size_t(ExhibitConfig::Budget::timelineSignals));
    for (size_t j = 0; j < taken; ++j) {
        const FindingCandidate& candidate = shifts[j];
        // A candidate without a timeline keeps its place with an empty series, so the order still
        // matches the selection.
        visual.series.push_back({.id = candidate.metricKey,
            .label = candidate.displayLabel,
            .emphasised = j < size_t(ExhibitConfig::Budget::maxEmphasisedSeries),
            .values = candidate.timeline.value_or(SparseSeries()),
            .beforeMean = candidate.payload.beforeMean,
            .afterMean = candidate.payload.afterMean,
            .direction = candidate.payload.direction});
    }
    const FindingPayload& lead = shifts.front().payload;
    // Copied without a range check; only the label lookup below is guarded. Readers of the index
    // must check it against the window count themselves, as turnRows() does.
    visual.splitIndex = lead.splitIndex;
    if (lead.splitIndex && *lead.splitIndex >= 0 && *lead.splitIndex < taxonomy.windows.labels.size()
        && !taxonomy.windows.labels[*lead.splitIndex].isEmpty())
        visual.splitLabel = taxonomy.windows.labels[*lead.splitIndex];
    visual.claim = lead.changepointDerived
        ? QStringLiteral("Largest sustained communication shift measured across this history.")
        : QStringLiteral("Largest sustained communication shift, at the point the changepoint analyzer flagged.");
    return visual;
}

// Only the leading candidate must have participant values. Up to two more follow as supporting
// rows, without shares.
std::optional<AsymmetryVisual> Builder::asymmetry() const
{
    const auto& candidates = selection[FindingFamily::asymmetry];
    if (candidates.empty() || !candidates.front().participants)
        return std::nullopt;
    AsymmetryVisual visual {.primary = asymmetryRow(candidates.front(), true), .supporting = {}};
    for (size_t i = 1; i < candidates.size() && i < 3; ++i)
        visual.supporting.push_back(asymmetryRow(candidates[i], false));
    return visual;
}

// Built from the leading recurrence finding alone. The signal sequence and the episode rows come
// from its payload, so they appear even when the taxonomy is unusable; only the rates around
// episodes need the taxonomy.
std::optional<LoopVisual> Builder::loop() const
{
    const auto& candidates = selection[FindingFamily::recurrence];
    if (candidates.empty())
        return std::nullopt;
    const FindingPayload& payload = candidates.front().payload;

    // Signals that keep returning across the loop's episodes, in first-seen order.
    QStringList seen;
    // The hash has no order of its own, which is why the list beside it records when each signal
    // was first met.
    QHash<QString, int> counts;
    for (const JSONValue& episode : payload.episodes) {
        const auto signalList = exact(episode, u"dominant_signals");
        if (!signalList || !signalList->isArray())
            continue;
        for (qsizetype i = 0; i < signalList->size(); ++i) {
            const QString text = jsString(signalList->at(i));
            if (text.isEmpty() || text == u"mixed_uncertain")
                continue;
            if (!counts.contains(text))
                seen << text;
            ++counts[text];
        }
    }
    LoopVisual visual;
    for (const QString& text : seen) {
        // The limit of six applies to accepted signals; those counted only once are passed over
        // without using a place.
        if (visual.sequence.size() == 6)
            break;
        if (counts.value(text) >= 2)
            visual.sequence.push_back({text, FindingEngine::describeEpisodeSignal(text), counts.value(text)});
    }

    for (const JSONValue& episode : payload.episodes) {
        const auto id = exact(episode, u"episode_id");
        LoopVisual::Episode row {.id = id ? jsString(*id) : QString(),
            .startTsMs = finite(exact(episode, u"start_ts_ms")),
            .endTsMs = finite(exact(episode, u"end_ts_ms")),
            .messageCount = finite(exact(episode, u"message_count")),
            .resolved = false,
            .recurrenceStrength = finite(exact(episode, u"recurrence_strength")),
            .stateLabel = QString()};
        const auto flag = exact(episode, u"resolved_flag");
        // Only a boolean true counts as resolved; a missing flag or one of another type leaves the
        // episode unresolved.
        row.resolved = flag && flag->isBool() && flag->rawBool();
        if (const auto state = exact(episode, u"state_label"))
            row.stateLabel = cleanText(*state);
        if (!row.id.isEmpty())
            visual.episodes.push_back(std::move(row));
    }

    if (taxonomy.usable && !visual.episodes.empty()) {
        const int windowCount = int(taxonomy.windows.count());
        const WindowStarts windowStarts(taxonomy.windows.timestamps, windowCount);
        std::vector<int> starts;
        for (const LoopVisual::Episode& episode : visual.episodes) {
            if (!episode.startTsMs)
                continue;
            // An episode that starts before the first dated window finds none and is left out. Two
            // episodes starting in the same window add it twice, so that window weighs double in
            // the means below.
            if (const auto start = windowStarts.find(*episode.startTsMs))
                starts.push_back(*start);
        }
        const auto& conflictGroup = TaxonomyFamily::conflict();
        for (const TaxonomyFamilyModel& family : taxonomy.families) {
            const bool wanted = !starts.empty()
                && (family.id == TaxonomyFamily::repairReconciliation
                    || std::find(conflictGroup.begin(), conflictGroup.end(), family.id) != conflictGroup.end());
            if (!wanted)
                continue;
            const SparseSeries& series = family.rateSeries;
            // Averages the family's rate over the same offsets from each episode's start window.
            // For a start at window 5, before covers 2 to 4, during 5 and 6, and after 7 to 9.
            // Offsets beyond either end of the history and windows without a finite value are
            // skipped, and if nothing remains the result is absent, not 0.
            const auto pool = [&](int from, int to) {
                double sum = 0;
                int n = 0;
                for (const int t : starts) {
                    for (int i = t + from; i <= t + to; ++i) {
                        if (i >= 0 && i < windowCount && i < series.size() && isPresentFinite(series[i])) {
                            sum += *series[i];
                            ++n;
                        }
                    }
                }
                return n > 0 ? std::optional(sum / n) : std::nullopt;
            };
            LoopVisual::Around row {.id = family.id, .before = pool(-3, -1), .during = pool(0, 1), .after = pool(2, 4)};
            // One known stretch is enough to keep the family; the absent ones stay absent in its
            // row.
            if (row.before || row.during || row.after)
                visual.aroundEpisodes.push_back(row);
        }
    }

    visual.loopLabel = FindingEngine::describeLoopType(payload.loopType);
    visual.occurrenceCount = payload.occurrenceCount;
    visual.recurrenceRate = payload.recurrenceRate;
    visual.resolutionRate = payload.resolutionRate;
    visual.windows = taxonomy.windows;
    return visual;
}

// Needs both phases and a usable taxonomy. The overlays are the families with the highest counts,
// up to the budget, each with its whole rate series.
std::optional<PhaseVisual> Builder::phaseMap() const
{
    if (phases.phases.empty() || !taxonomy.usable)
        return std::nullopt;
    PhaseVisual visual {.windows = taxonomy.windows, .phases = phases.phases, .overlays = {}};
    // Pointers avoid copying each family's series while sorting. They stay valid because this
    // const method does not alter the taxonomy they point into.
    std::vector<const TaxonomyFamilyModel*> busiest;
    for (const TaxonomyFamilyModel& family : taxonomy.families)
        busiest.push_back(&family);
    busiest = stableSorted(std::move(busiest),
        [](const TaxonomyFamilyModel* a, const TaxonomyFamilyModel* b) { return a->count > b->count; });
    for (const TaxonomyFamilyModel* family : busiest) {
        if (visual.overlays.size() == size_t(ExhibitConfig::Budget::phaseOverlaySignals))
            break;
        visual.overlays.push_back({family->id, family->rateSeries});
    }
    return visual;
}

} // namespace qv
