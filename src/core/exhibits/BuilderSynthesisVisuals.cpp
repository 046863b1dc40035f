// The visuals of the genome, the reciprocity, the conflict, the episode outcome and the whole-history
// synthesis.

#include "core/exhibits/Builder.h"

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitFormat.h"

#include <cmath>

namespace qv {

namespace {

using LabelRefs = std::vector<const TaxonomyLabel*>;

// Copies the parts of a taxonomy label that the visual shows. familyLabel() is called here, so the
// result holds its text and needs no further lookup, while the delta, shares and coverage pass
// through unchanged, with a missing delta staying missing.
GenomeVisual::Label genomeLabel(const TaxonomyLabel& label)
{
    return {.id = label.id,
        .displayLabel = label.displayLabel,
        .familyLabel = label.familyLabel(),
        .count = label.count,
        .countByParticipant = label.countByParticipant,
        .delta = label.trajectory.relativeDelta,
        .share = label.participantShare,
        .coverage = label.windowCoverage};
}

// Takes a range of pointers into the taxonomy and returns converted labels in the same order. An
// empty range gives an empty list.
std::vector<GenomeVisual::Label> genomeLabels(LabelRefs::const_iterator first, LabelRefs::const_iterator last)
{
    std::vector<GenomeVisual::Label> labels;
    for (auto it = first; it != last; ++it)
        labels.push_back(genomeLabel(**it));
    return labels;
}

// The caller's sort decides which labels lead. The cut is the smaller of four and the list size,
// so a list of two yields two and the end iterator never runs past the list.
std::vector<GenomeVisual::Label> firstFour(const LabelRefs& ordered)
{
    return genomeLabels(ordered.begin(), ordered.begin() + std::min<qsizetype>(4, qsizetype(ordered.size())));
}

// Links a reciprocity dimension to the taxonomy family whose per-participant rates are drawn for
// it. The lookup is exact and case-sensitive, and a name outside the table, including an empty
// one, gives none.
std::optional<TaxonomyFamily> familyOfDimension(const QString& dimension)
{
    static const QHash<QString, TaxonomyFamily> table {
        {QStringLiteral("curiosity"), TaxonomyFamily::coordinationContext},
        {QStringLiteral("warmth"), TaxonomyFamily::positiveBonding},
        {QStringLiteral("vulnerability"), TaxonomyFamily::vulnerabilityMarkers},
        {QStringLiteral("repair"), TaxonomyFamily::repairReconciliation},
        {QStringLiteral("future"), TaxonomyFamily::investmentCommitment},
    };
    const auto it = table.constFind(dimension);
    return it == table.cend() ? std::nullopt : std::optional(*it);
}

// One synthesis line: the families whose rates are averaged together, with the id and label it is
// shown under. The texts are UTF-16 literals, turned into QString only when a trajectory is made.
struct TrajectoryGroup
{
    const char16_t* id;
    const char16_t* label;
    std::vector<TaxonomyFamily> families;
};

// The list order is the order in which vitrel() adds trajectories. Its budget is checked against
// the position in this list, so the groups at the end are the first to drop out.
const std::vector<TrajectoryGroup>& trajectoryGroups()
{
    static const std::vector<TrajectoryGroup> groups {
        {u"connection", u"Connection", {TaxonomyFamily::positiveBonding, TaxonomyFamily::intimacySexual}},
        {u"reciprocity", u"Reciprocity", {TaxonomyFamily::coordinationContext, TaxonomyFamily::vulnerabilityMarkers}},
        {u"conflict", u"Conflict", {TaxonomyFamily::escalationConflict, TaxonomyFamily::controlDominance}},
        {u"repair", u"Repair", {TaxonomyFamily::repairReconciliation}},
        {u"future", u"Future orientation", {TaxonomyFamily::investmentCommitment}},
    };
    return groups;
}

// The family of the group with the largest count; the first in taxonomy order on a tie.
template <size_t N>
const TaxonomyFamilyModel* largestOf(
    const std::vector<TaxonomyFamilyModel>& families, const std::array<TaxonomyFamily, N>& group)
{
    // Points into the caller's vector, so it is valid only as long as that vector is left alone.
    // It stays null when no family of the group is present, and vitrel() then adds no row.
    const TaxonomyFamilyModel* best = nullptr;
    for (const TaxonomyFamilyModel& family : families) {
        if (std::find(group.begin(), group.end(), family.id) == group.end())
            continue;
        if (!best || family.count > best->count)
            best = &family;
    }
    return best;
}

} // namespace

// Ranks the same labels in several ways and keeps up to four of each, then lists every family with
// all its labels. The ranking works on pointers into taxonomy.labels, and genomeLabel() copies the
// data out at the end, so the visual keeps no pointer to the taxonomy.
std::optional<GenomeVisual> Builder::genome() const
{
    if (!taxonomy.usable)
        return std::nullopt;
    using Highlight = GenomeVisual::Highlight;
    LabelRefs increased;
    LabelRefs asymmetric;
    LabelRefs persistent;
    LabelRefs episodic;
    for (const TaxonomyLabel& label : taxonomy.labels) {
        // Admits a change of either sign, since this one list feeds both the increased and the
        // decreased highlight. Labels without a delta must stay out because the comparator below
        // dereferences it unchecked.
        if (label.trajectory.relativeDelta)
            increased.push_back(&label);
        // Same condition for the asymmetry comparator, which reads the share without a check.
        if (label.participantShare.you)
            asymmetric.push_back(&label);
        persistent.push_back(&label);
        // The list is sorted by lowest coverage first, so without the count floor labels seen only
        // once or twice could crowd the top. Zero coverage is left out as well.
        if (label.count >= 4 && label.windowCoverage > 0)
            episodic.push_back(&label);
    }
    // The sorts are stable, so labels with equal keys keep their taxonomy order and the same
    // report gives the same highlights.
    increased = stableSorted(std::move(increased), [](const TaxonomyLabel* a, const TaxonomyLabel* b) {
        return *a->trajectory.relativeDelta > *b->trajectory.relativeDelta;
    });
    // Ranks by distance from an even split, whichever participant leads. Shares of 0.9 and 0.2 lie
    // 0.4 and 0.3 from the middle, so the 0.9 label comes first.
    asymmetric = stableSorted(std::move(asymmetric), [](const TaxonomyLabel* a, const TaxonomyLabel* b) {
        return std::fabs(*a->participantShare.you - 0.5) > std::fabs(*b->participantShare.you - 0.5);
    });
    persistent = stableSorted(std::move(persistent),
        [](const TaxonomyLabel* a, const TaxonomyLabel* b) { return a->windowCoverage > b->windowCoverage; });
    episodic = stableSorted(std::move(episodic),
        [](const TaxonomyLabel* a, const TaxonomyLabel* b) { return a->windowCoverage < b->windowCoverage; });

    GenomeVisual visual;
    visual.highlights[Highlight::mostIncreased] = firstFour(increased);
    // Reads the falling order backwards: deltas sorted as 0.8, 0.1, -0.5 now start with -0.5.
    // Labels with equal deltas come out in reverse taxonomy order here.
    const LabelRefs lowestFirst(increased.rbegin(), increased.rend());
    visual.highlights[Highlight::mostDecreased] = firstFour(lowestFirst);
    visual.highlights[Highlight::mostAsymmetric] = firstFour(asymmetric);
    visual.highlights[Highlight::mostPersistent] = firstFour(persistent);
    visual.highlights[Highlight::mostEpisodic] = firstFour(episodic);
    for (const TaxonomyFamilyModel& family : taxonomy.families) {
        GenomeVisual::Family row {
            .id = family.id, .observedLabels = int(family.labels.size()), .count = family.count, .labels = {}};
        for (const TaxonomyLabel& label : family.labels)
            row.labels.push_back(genomeLabel(label));
        visual.families.push_back(std::move(row));
    }
    visual.observedLabelCount = int(taxonomy.labels.size());
    visual.vocabularySize = taxonomy.provenance.vocabularySize;
    return visual;
}

// Turns the selected reciprocity findings into rows, in selection order. The shared window axis
// comes from the taxonomy, but only an empty selection withholds the visual; a missing taxonomy
// family just leaves a row without trajectories.
std::optional<ReciprocityVisual> Builder::reciprocity() const
{
    const auto& candidates = selection[FindingFamily::reciprocity];
    if (candidates.empty())
        return std::nullopt;
    ReciprocityVisual visual;
    visual.windows = taxonomy.windows;
    for (const FindingCandidate& candidate : candidates) {
        // Checked before a row is built, so the list stops exactly at the budget and the leading
        // findings are the ones kept.
        if (visual.dimensions.size() == size_t(ExhibitConfig::Budget::reciprocityDimensions))
            break;
        const QString dimension = candidate.payload.dimension.value_or(QString());
        // The metric key serves as id when the finding names no dimension, and missing participant
        // figures become the empty pair.
        ReciprocityVisual::Dimension row {.id = dimension.isEmpty() ? candidate.metricKey : dimension,
            .label = candidate.displayLabel,
            .unit = candidate.unit,
            .lifetime = candidate.participants.value_or(ParticipantPair::empty()),
            .trajectories = std::nullopt};
        // Two lookups must succeed: the dimension needs a mapped family, and that family must
        // occur in this report. Otherwise the row keeps its lifetime values only.
        if (const auto family = familyOfDimension(dimension)) {
            if (const auto model = taxonomy.familiesById.constFind(*family); model != taxonomy.familiesById.cend())
                row.trajectories = model->participantRates;
        }
        visual.dimensions.push_back(std::move(row));
    }
    return visual;
}

// Needs both a selected conflict finding and a usable taxonomy. Each finding becomes a signal row
// with its own timeline, and the repair family's rate series is laid over them when the report has
// one.
std::optional<ConflictVisual> Builder::conflict() const
{
    const auto& candidates = selection[FindingFamily::conflict];
    if (candidates.empty() || !taxonomy.usable)
        return std::nullopt;
    ConflictVisual visual;
    visual.windows = taxonomy.windows;
    for (const FindingCandidate& candidate : candidates) {
        if (visual.conflictSignals.size() == size_t(ExhibitConfig::Budget::conflictSignals))
            break;
        // A finding without a timeline gets an empty series, so the row still appears with its
        // counts and evidence.
        ConflictVisual::Signal row {.id = candidate.metricKey,
            .label = candidate.displayLabel,
            .family = candidate.payload.family,
            .values = candidate.timeline.value_or(SparseSeries()),
            .participants = std::nullopt,
            .lifetimeCounts = candidate.participants.value_or(ParticipantPair::empty()),
            .evidenceRefs = candidate.evidenceRefs};
        // Per-participant rates exist only for findings tied to a taxonomy label that this report
        // contains; the others leave participants unset.
        if (candidate.labelKey) {
            if (const auto label = taxonomy.labelsById.constFind(*candidate.labelKey);
                label != taxonomy.labelsById.cend())
                row.participants = label->participantRates;
        }
        visual.conflictSignals.push_back(std::move(row));
    }
    if (const auto repair = taxonomy.familiesById.constFind(TaxonomyFamily::repairReconciliation);
        repair != taxonomy.familiesById.cend())
        visual.repairOverlay = FamilyLine {TaxonomyFamily::repairReconciliation, repair->rateSeries};
    return visual;
}

std::optional<OutcomeVisual> Builder::outcome() const
{
    const auto& candidates = selection[FindingFamily::outcome];
    if (candidates.empty())
        return std::nullopt;
    // Only the leading outcome finding is shown, so its counts, comparisons and evidence all
    // belong together.
    const FindingCandidate& lead = candidates.front();
    return OutcomeVisual {.resolvedCount = lead.payload.resolvedCount,
        .repeatedCount = lead.payload.repeatedCount,
        .comparisons = lead.payload.comparisons,
        .evidenceRefs = lead.evidenceRefs};
}

// Builds the synthesis in two parts: averaged trajectories per family group, then short text rows
// in a fixed order of protection, strain, change, repeating and next. A row whose source is
// missing is left out, so readers must go by the row's id and not by its position.
std::optional<VitrelVisual> Builder::vitrel() const
{
    if (!taxonomy.usable)
        return std::nullopt;
    VitrelVisual visual;
    visual.windows = taxonomy.windows;
    const qsizetype windowCount = taxonomy.windows.count();

    const auto& groups = trajectoryGroups();
    for (size_t g = 0; g < groups.size() && g < size_t(ExhibitConfig::Budget::synthesisTrajectories); ++g) {
        std::vector<const SparseSeries*> series;
        for (const TaxonomyFamily family : groups[g].families) {
            if (const auto model = taxonomy.familiesById.constFind(family); model != taxonomy.familiesById.cend())
                series.push_back(&model->rateSeries);
        }
        // A group with no family in this report adds no trajectory, instead of an empty line.
        if (series.empty())
            continue;
        SparseSeries values = sparse(windowCount);
        for (qsizetype j = 0; j < windowCount; ++j) {
            double sum = 0;
            int n = 0;
            for (const SparseSeries* one : series) {
                // Series may be shorter than the window axis and may have gaps, so the index, the
                // presence and the finiteness are tested in that order before the value is read.
                if (j < one->size() && (*one)[j] && std::isfinite(*(*one)[j])) {
                    sum += *(*one)[j];
                    ++n;
                }
            }
            // The mean is over the families that have a value in this window. With 0.2 and 0.4 it
            // is 0.3; with 0.2 and a gap it is 0.2, since a gap does not count as zero. Windows
            // without a value are not written.
            if (n > 0)
                values[j] = sum / n;
        }
        const std::span<const std::optional<double>> all(values.cbegin(), values.cend());
        // Integer division gives the middle window of an odd count to the late half: five windows
        // split into two early and three late. The span only views values, which must stay intact
        // until both means are taken.
        const size_t half = all.size() / 2;
        visual.trajectories.push_back({.id = QString::fromUtf16(groups[g].id),
            .label = QString::fromUtf16(groups[g].label),
            .values = values,
            .earlyMean = SparseMath::mean(all.first(half)),
            .lateMean = SparseMath::mean(all.subspan(half))});
    }

    // Accepts the null that largestOf() returns for an absent group and then adds nothing.
    const auto familyRow = [&](const TaxonomyFamilyModel* family, const char16_t* id, const char16_t* label) {
        if (family) {
            visual.synthesis.push_back({QString::fromUtf16(id), QString::fromUtf16(label),
                family->label() + QStringLiteral(" · ") + ExhibitFormat::count(family->count)
                    + QStringLiteral(" messages")});
        }
    };
    familyRow(
        largestOf(taxonomy.families, TaxonomyFamily::protective()), u"protection", u"Strongest protective signal");
    familyRow(largestOf(taxonomy.families, TaxonomyFamily::conflict()), u"strain", u"Strongest strain signal");

    if (const auto& shifts = selection[FindingFamily::shift]; !shifts.empty()) {
        const FindingCandidate& lead = shifts.front();
        QString value = lead.displayLabel + u' '
            + (lead.payload.direction == u"rose" ? QStringLiteral("rose") : QStringLiteral("fell"));
        const auto split = lead.payload.splitIndex;
        // The split index is checked against the window labels before it is used; without a valid
        // one the sentence ends before "around".
        if (split && *split >= 0 && *split < taxonomy.windows.labels.size())
            value += QStringLiteral(" around ") + ExhibitFormat::window(taxonomy.windows.labels[*split]);
        visual.synthesis.push_back({QStringLiteral("change"), QStringLiteral("The major change"), value});
    }
    if (const auto& loops = selection[FindingFamily::recurrence]; !loops.empty()) {
        const FindingCandidate& lead = loops.front();
        QString value = lead.displayLabel;
        if (lead.payload.occurrenceCount)
            value += QStringLiteral(" · ") + ExhibitFormat::count(lead.payload.occurrenceCount)
                + QStringLiteral(" times");
        visual.synthesis.push_back({QStringLiteral("repeating"), QStringLiteral("The repeating pattern"), value});
    }
    if (const auto& outcomes = selection[FindingFamily::outcome]; !outcomes.empty()) {
        std::vector<OutcomeComparison> helped;
        for (const OutcomeComparison& comparison : outcomes.front().payload.comparisons) {
            // Keeps only comparisons with a positive delta, which are then ranked largest first.
            // If none is positive, the advice row is omitted.
            if (comparison.delta() > 0)
                helped.push_back(comparison);
        }
        helped = stableSorted(std::move(helped),
            [](const OutcomeComparison& a, const OutcomeComparison& b) { return a.delta() > b.delta(); });
        if (!helped.empty()) {
            visual.synthesis.push_back({QStringLiteral("next"), QStringLiteral("The cleanest next move"),
                QStringLiteral("In this conversation, episodes that settled showed ") + helped.front().label.toLower()
                    + QStringLiteral(" more often than episodes that came back.")});
        }
    }

    // Adds up references per label, so a piece of evidence cited by two labels counts twice.
    for (const TaxonomyLabel& label : taxonomy.labels)
        visual.evidenceWindowCount += int(label.evidenceRefs.size());
    visual.confidence = taxonomy.provenance.analyzerConfidence;
    return visual;
}

} // namespace qv
