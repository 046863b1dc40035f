/*
 * Splits a history of windows into named phases. Each measured family's rate series is first put
 * in standard units, so that families with very different rates vote on equal terms, and then
 * turned into running sums. Each position tried compares the mean just after it with the mean just
 * before it, and the strongest well-spaced positions cut the history. Naming goes back to the raw
 * rates and compares a phase with the whole history. Merging has to follow naming, because equal
 * names are what joins two phases. When a stage leaves too little to split, the build returns a
 * reason instead.
 */
#include "core/exhibits/PhaseModel.h"

#include <cmath>

namespace qv {

namespace {

// In standard deviations of the family's own series. It also scales the separation score in build,
// so changing it moves both.
constexpr double kVoteShift = 0.8;
constexpr int kMinVotes = 2;
constexpr int kMaxBoundaries = 4;
// Boundaries this far apart still count as too close, so accepted ones lie at least 3 windows
// apart.
constexpr int kMinBoundaryGap = 2;
constexpr double kDominantLift = 0.15;
// Higher than kDominantLift, so a family can be listed as dominant without getting into the label.
constexpr double kSecondWordLift = 0.35;

// A possible cut, where index is the first window of the new phase. The magnitude adds up the
// shifts of the supporting families only.
struct Candidate
{
    int index = 0;
    int supporting = 0;
    double magnitude = 0;
};

// Running sums with a leading zero: entry i covers slots 0 to i - 1, so slots a to b - 1 add up to
// total[b] - total[a]. The same difference in seen gives the divisor for their mean.
struct PrefixSums
{
    std::vector<double> total;
    std::vector<int> seen;
};

QString phaseWord(TaxonomyFamily family)
{
    switch (family) {
    case TaxonomyFamily::positiveBonding:
        return QStringLiteral("Warm");
    case TaxonomyFamily::repairReconciliation:
        return QStringLiteral("Repairing");
    case TaxonomyFamily::vulnerabilityMarkers:
        return QStringLiteral("Open");
    case TaxonomyFamily::investmentCommitment:
        return QStringLiteral("Building");
    case TaxonomyFamily::intimacySexual:
        return QStringLiteral("Close");
    case TaxonomyFamily::coordinationContext:
        return QStringLiteral("Logistical");
    case TaxonomyFamily::withdrawalAvoidance:
        return QStringLiteral("Distant");
    case TaxonomyFamily::escalationConflict:
        return QStringLiteral("Strained");
    case TaxonomyFamily::controlDominance:
        return QStringLiteral("Pressured");
    case TaxonomyFamily::riskSafety:
        return QStringLiteral("Unsafe");
    }
    return {};
}

// Slot i of a list that may be shorter than the window count; missing slots read as absent.
std::optional<double> slot(const SparseSeries& series, int i)
{
    return i >= 0 && i < series.size() ? series[i] : std::nullopt;
}

// The series in standard units over n windows (population standard deviation). A series with fewer
// than two values has no standard form; a flat one is 0 everywhere.
SparseSeries standardised(const SparseSeries& series, int n)
{
    SparseSeries result = sparse(n);
    const std::vector<double> values = SparseMath::defined(series);
    if (values.size() < 2)
        return result;
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / double(values.size()));
    for (int i = 0; i < n; ++i) {
        // With a spread of zero or mere rounding noise, the division would fail or blow tiny
        // differences up into votes.
        if (sd > 1e-9) {
            // A present slot that is not finite was left out of the mean but stays not finite
            // here; prefixSums drops it.
            if (const auto v = slot(series, i))
                result[size_t(i)] = (*v - mean) / sd;
        } else {
            // Missing slots become 0 too, so a flat family counts as seen on both sides of a cut
            // but never shifts enough to vote.
            result[size_t(i)] = 0.0;
        }
    }
    return result;
}

PrefixSums prefixSums(const SparseSeries& series)
{
    PrefixSums sums { { 0.0 }, { 0 } };
    for (const auto& value : series) {
        const bool counts = value && std::isfinite(*value);
        sums.total.push_back(sums.total.back() + (counts ? *value : 0.0));
        sums.seen.push_back(sums.seen.back() + (counts ? 1 : 0));
    }
    return sums;
}

std::vector<Candidate> candidates(const std::vector<PrefixSums>& families, int n)
{
    // Windows compared on each side: 2 for n up to 23, 3 from n = 24, 5 at n = 40.
    const int k = std::max(n, 16) / 8;
    std::vector<Candidate> result;
    // Keeps at least 3 windows in the first and last phase. With n = 8 the positions tried are 3,
    // 4 and 5.
    for (int i = 3; i <= n - 3; ++i) {
        const int lo = std::max(i - k, 0);
        const int hi = std::min(i + k, n);
        Candidate candidate { i, 0, 0.0 };
        for (const PrefixSums& sums : families) {
            const int before = sums.seen[size_t(i)] - sums.seen[size_t(lo)];
            const int after = sums.seen[size_t(hi)] - sums.seen[size_t(i)];
            // Without a usable slot on both sides there is no mean to compare and the division
            // would be by zero, so the family abstains.
            if (before <= 0 || after <= 0)
                continue;
            // The direction is dropped: a move from -0.4 to 0.7 is a shift of 1.1 and a vote, and
            // one family rising while another falls gives two votes.
            const double shift = std::fabs((sums.total[size_t(hi)] - sums.total[size_t(i)]) / after
                - (sums.total[size_t(i)] - sums.total[size_t(lo)]) / before);
            if (shift >= kVoteShift) {
                ++candidate.supporting;
                candidate.magnitude += shift;
            }
        }
        if (candidate.supporting >= kMinVotes)
            result.push_back(candidate);
    }
    return result;
}

// Greedy choice by magnitude. With windows 10, 12 and 13 at magnitudes 3.0, 2.5 and 2.0, window 10
// is taken, 12 is dropped as too close and 13 is kept. On a tie the earlier window wins, because
// the sort is stable.
std::vector<Candidate> select(const std::vector<Candidate>& all)
{
    const auto ranked
        = stableSorted(all, [](const Candidate& a, const Candidate& b) { return a.magnitude > b.magnitude; });
    std::vector<Candidate> chosen;
    for (const Candidate& candidate : ranked) {
        if (int(chosen.size()) == kMaxBoundaries)
            break;
        const bool tooClose = std::any_of(chosen.begin(), chosen.end(),
            [&](const Candidate& other) { return std::abs(other.index - candidate.index) <= kMinBoundaryGap; });
        if (!tooClose)
            chosen.push_back(candidate);
    }
    // Back to window order, since build uses neighbouring entries as the start and end of a phase.
    std::sort(chosen.begin(), chosen.end(), [](const Candidate& a, const Candidate& b) { return a.index < b.index; });
    return chosen;
}

std::vector<RelationshipPhase::Dominant> dominantFamilies(
    const std::vector<const TaxonomyFamilyModel*>& measured, int start, int end)
{
    std::vector<RelationshipPhase::Dominant> dominants;
    for (const TaxonomyFamilyModel* family : measured) {
        const SparseSeries& series = family->rateSeries;
        // A rate series may be shorter than the window count. A phase wholly past its end gets an
        // empty span, hence no mean, and the family is skipped.
        const qsizetype from = std::min(qsizetype(start), series.size());
        const qsizetype to = std::min(qsizetype(end) + 1, series.size());
        const auto m = SparseMath::mean(std::span(series).subspan(from, to - from));
        const auto overall = SparseMath::mean(series);
        if (!m || !overall || !(*overall > 0))
            continue;
        // A phase mean of 0.25 against 0.20 overall is a lift of 0.25 and counts; 0.22 gives 0.10
        // and does not.
        const double lift = *m / *overall - 1;
        if (lift > kDominantLift)
            dominants.push_back({ family->id, *m, lift });
    }
    dominants = stableSorted(dominants,
        [](const RelationshipPhase::Dominant& a, const RelationshipPhase::Dominant& b) { return a.lift > b.lift; });
    if (dominants.size() > 3)
        dominants.erase(dominants.begin() + 3, dominants.end());
    return dominants;
}

QString phaseLabel(const std::vector<RelationshipPhase::Dominant>& dominants, int j, int phaseCount)
{
    if (dominants.empty()) {
        if (j == 0)
            return QStringLiteral("Opening stretch");
        if (j == phaseCount - 1)
            return QStringLiteral("Most recent stretch");
        // j counts from 0 and the first phase has its own name, so the second phase reads "Middle
        // stretch 1". The number also keeps two unnamed middle phases from being merged.
        return QStringLiteral("Middle stretch ") + QString::number(j);
    }
    const QString first = phaseWord(dominants[0].family);
    // Dominants arrive strongest first, so only the second needs testing. Lifts of 0.6 and 0.4 can
    // give "Warm & open", while 0.6 and 0.3 give just "Warm".
    if (dominants.size() > 1 && dominants[1].lift > kSecondWordLift) {
        const QString second = phaseWord(dominants[1].family);
        if (second != first)
            return first + QStringLiteral(" & ") + second.toLower();
    }
    return first;
}

// Absent only when both are, so a phase without any message count stays unknown instead of showing
// 0.
std::optional<double> addPresent(std::optional<double> a, std::optional<double> b)
{
    if (!a && !b)
        return std::nullopt;
    return a.value_or(0) + b.value_or(0);
}

PhaseModel unavailable(const QString& reason)
{
    return { {}, reason };
}

} // namespace

PhaseModel PhaseModel::build(const TaxonomyModel& taxonomy)
{
    if (!taxonomy.usable)
        return unavailable(QStringLiteral("No taxonomy trend data on this report."));
    const TaxonomyWindows& windows = taxonomy.windows;
    const int n = int(windows.count());
    if (n < 8) {
        return unavailable(QStringLiteral("This history covers ") + QString::number(n)
            + QStringLiteral(" measured window") + (n == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral(" \u2014 too few to split into phases."));
    }

    // These point into taxonomy.families and are used only during this call.
    std::vector<const TaxonomyFamilyModel*> measured;
    for (const TaxonomyFamilyModel& family : taxonomy.families) {
        if (std::any_of(
                family.rateSeries.begin(), family.rateSeries.end(), [](const auto& v) { return v.has_value(); }))
            measured.push_back(&family);
    }
    if (measured.size() < 2)
        return unavailable(QStringLiteral("Fewer than two signal families were measured across this history."));

    std::vector<PrefixSums> sums;
    for (const TaxonomyFamilyModel* family : measured)
        sums.push_back(prefixSums(standardised(family->rateSeries, n)));
    const std::vector<Candidate> all = candidates(sums, n);
    if (all.empty()) {
        return unavailable(
            QStringLiteral("No point in this history had enough signals move together to mark a phase change."));
    }
    const std::vector<Candidate> chosen = select(all);

    // Phase j runs from boundary j to the window before boundary j + 1. Cuts at 5 and 9 with n =
    // 14 give 0, 5, 9, 14 and the phases 0-4, 5-8 and 9-13.
    std::vector<int> boundaries { 0 };
    for (const Candidate& candidate : chosen)
        boundaries.push_back(candidate.index);
    boundaries.push_back(n);
    const int phaseCount = int(boundaries.size()) - 1;

    std::vector<RelationshipPhase> phases;
    for (int j = 0; j < phaseCount; ++j) {
        RelationshipPhase phase;
        phase.id = QStringLiteral("phase-") + QString::number(j + 1);
        phase.startIndex = boundaries[size_t(j)];
        phase.endIndex = boundaries[size_t(j) + 1] - 1;
        phase.windowCount = phase.endIndex - phase.startIndex + 1;
        phase.startTsMs = slot(windows.timestamps, phase.startIndex);
        phase.endTsMs = slot(windows.timestamps, phase.endIndex);
        phase.startLabel = windows.labels.value(phase.startIndex);
        phase.endLabel = windows.labels.value(phase.endIndex);
        for (int w = phase.startIndex; w <= phase.endIndex; ++w)
            phase.messageCount = addPresent(phase.messageCount, slot(windows.messageCounts, w));
        phase.dominantFamilies = dominantFamilies(measured, phase.startIndex, phase.endIndex);
        phase.label = phaseLabel(phase.dominantFamilies, j, phaseCount);
        if (j == 0) {
            phase.supportingSignalCount = int(measured.size());
            phase.separation = 0;
        } else {
            // The leading 0 in boundaries has no candidate, so phase j was opened by candidate j -
            // 1.
            const Candidate& opening = chosen[size_t(j) - 1];
            phase.supportingSignalCount = opening.supporting;
            // Full strength means an average shift of kVoteShift over all measured families,
            // including those that did not vote. With 5 families and a magnitude of 2.4 this is
            // 2.4 / 4.0 = 0.6.
            phase.separation = std::min(1.0, opening.magnitude / (kVoteShift * double(measured.size())));
        }
        phases.push_back(std::move(phase));
    }

    // Neighbours with the same name are one chapter; the earlier keeps its id, name and evidence.
    std::vector<RelationshipPhase> merged;
    // Each phase is compared with the last one kept, so a run of three equal names folds into one.
    for (RelationshipPhase& phase : phases) {
        if (!merged.empty() && merged.back().label == phase.label) {
            RelationshipPhase& last = merged.back();
            last.endIndex = phase.endIndex;
            last.endTsMs = phase.endTsMs;
            last.endLabel = phase.endLabel;
            last.windowCount += phase.windowCount;
            last.messageCount = addPresent(last.messageCount, phase.messageCount);
        } else {
            merged.push_back(std::move(phase));
        }
    }
    // Cuts were found, but every phase got the same name.
    if (merged.size() < 2)
        return unavailable(QStringLiteral("This history reads as one continuous phase rather than distinct chapters."));
    return { std::move(merged), std::nullopt };
}

} // namespace qv
