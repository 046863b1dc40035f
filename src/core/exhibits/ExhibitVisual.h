#pragma once

// The measured material each exhibit view draws: one payload per exhibit scene, held in one
// std::variant whose alternatives follow the scene order. Plain values, built once per report by the
// exhibit builder and never changed afterwards. Every series has one slot per analysis window of the
// payload's `windows`; times are epoch milliseconds; every row is identified by its `id`.

#include "core/exhibits/FindingCandidate.h"
#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/PhaseModel.h"
#include "core/exhibits/SignalUnit.h"
#include "core/exhibits/SparseMath.h"
#include "core/exhibits/TaxonomyFamily.h"
#include "core/exhibits/TaxonomyModel.h"

#include <array>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

namespace qv {

// One family's per-window rate line.
struct FamilyLine
{
    TaxonomyFamily id;
    SparseSeries values;

    QString label() const { return id.label(); }
};

// The signal field of the whole history: one band per observed family.
struct FingerprintVisual
{
    struct Band
    {
        TaxonomyFamily id;
        int observedLabels = 0;
        int vocabularySize = 0;
        SparseSeries series;
        // Largest present finite value of the series, never below 0.
        double peak = 0;

        QString label() const { return id.label(); }
    };
    struct Defining
    {
        // A finding's metric key or a family's raw id.
        QString id;
        QString label;
        // "up", "down" or "flat".
        std::optional<QString> direction;
    };

    TaxonomyWindows windows;
    std::vector<Band> bands;
    // At most five.
    std::vector<Defining> definingSignals;
};

// The largest sustained shift, before and after.
struct TurnVisual
{
    struct Series
    {
        QString id;
        QString label;
        // Drawn in front of the others.
        bool emphasised = false;
        SparseSeries values;
        std::optional<double> beforeMean;
        std::optional<double> afterMean;
        std::optional<QString> direction;
    };

    TaxonomyWindows windows;
    // At most four.
    std::vector<Series> series;
    // The first window after the split, as the finding gave it (it may lie outside the windows).
    std::optional<int> splitIndex;
    std::optional<QString> splitLabel;
    // How the split point was found.
    QString claim;
};

// The uneven split between the two people.
struct AsymmetryVisual
{
    struct Row
    {
        QString id;
        QString label;
        SignalUnit unit = SignalUnit::count;
        ParticipantPair values;
        // Each person's part of the sum; only for counts with both values and a positive sum.
        std::optional<ParticipantPair> share;
    };

    Row primary;
    // At most two.
    std::vector<Row> supporting;
};

// The loop that kept coming back.
struct LoopVisual
{
    // A signal listed again and again in the loop's episodes.
    struct Step
    {
        QString id;
        QString label;
        int occurrences = 0;
    };
    struct Episode
    {
        // Never empty.
        QString id;
        std::optional<double> startTsMs;
        std::optional<double> endTsMs;
        std::optional<double> messageCount;
        bool resolved = false;
        std::optional<double> recurrenceStrength;
        QString stateLabel;
    };
    // One family's mean rate before, during and after the episodes, pooled over every episode.
    struct Around
    {
        TaxonomyFamily id;
        std::optional<double> before;
        std::optional<double> during;
        std::optional<double> after;

        QString label() const { return id.label(); }
    };

    QString loopLabel;
    std::optional<double> occurrenceCount;
    std::optional<double> recurrenceRate;
    std::optional<double> resolutionRate;
    // At most six.
    std::vector<Step> sequence;
    std::vector<Episode> episodes;
    std::vector<Around> aroundEpisodes;
    TaxonomyWindows windows;

    bool hasDerivedSequence() const { return sequence.size() > 1; }
};

// The history's chapters with the busiest families drawn over them.
struct PhaseVisual
{
    TaxonomyWindows windows;
    std::vector<RelationshipPhase> phases;
    // At most four.
    std::vector<FamilyLine> overlays;
};

// Every observed label, by family.
struct GenomeVisual
{
    enum class Highlight { mostIncreased, mostDecreased, mostAsymmetric, mostPersistent, mostEpisodic };

    struct Label
    {
        QString id;
        QString displayLabel;
        QString familyLabel;
        double count = 0;
        ParticipantPair countByParticipant;
        // Relative change from the early to the late half of the history.
        std::optional<double> delta;
        ParticipantPair share;
        // Fraction of windows in which the label is present.
        double coverage = 0;
    };
    struct Family
    {
        TaxonomyFamily id;
        int observedLabels = 0;
        double count = 0;
        std::vector<Label> labels;

        QString label() const { return id.label(); }
    };

    std::vector<Family> families;
    // All five highlights, each with at most four labels.
    std::map<Highlight, std::vector<Label>> highlights;
    int observedLabelCount = 0;
    int vocabularySize = 0;

    // The title, which is also the raw value and the id.
    static QString title(Highlight highlight);
    // Only the five titles exactly as written.
    static std::optional<Highlight> highlightFromTitle(QStringView title);
    static const std::array<Highlight, 5>& allHighlights();
};

// Who gives what back, one dimension per row.
struct ReciprocityVisual
{
    struct Dimension
    {
        // The reciprocity dimension, or the finding's metric key when it names none.
        QString id;
        QString label;
        SignalUnit unit = SignalUnit::count;
        ParticipantPair lifetime;
        // The per-window rates of the family that stands for the dimension.
        std::optional<ParticipantSeries> trajectories;
    };

    TaxonomyWindows windows;
    // At most seven.
    std::vector<Dimension> dimensions;
};

// The conflict spectrum with the repair line beside it.
struct ConflictVisual
{
    struct Signal
    {
        QString id;
        QString label;
        std::optional<TaxonomyFamily> family;
        SparseSeries values;
        std::optional<ParticipantSeries> participants;
        ParticipantPair lifetimeCounts;
        QStringList evidenceRefs;
    };

    TaxonomyWindows windows;
    // At most six. (Qt reserves the word "signals" as a macro.)
    std::vector<Signal> conflictSignals;
    std::optional<FamilyLine> repairOverlay;
};

// What separated episodes that settled from episodes that came back.
struct OutcomeVisual
{
    std::optional<int> resolvedCount;
    std::optional<int> repeatedCount;
    std::vector<OutcomeComparison> comparisons;
    QStringList evidenceRefs;

    static QString claim();
};

// The whole-history synthesis.
struct VitrelVisual
{
    struct Trajectory
    {
        QString id;
        QString label;
        // The group's per-window mean rate.
        SparseSeries values;
        std::optional<double> earlyMean;
        std::optional<double> lateMean;
    };
    struct Row
    {
        QString id;
        QString label;
        QString value;
    };

    TaxonomyWindows windows;
    // At most five each.
    std::vector<Trajectory> trajectories;
    std::vector<Row> synthesis;
    // Evidence references across all labels.
    int evidenceWindowCount = 0;
    // The taxonomy analyzer's own confidence.
    std::optional<double> confidence;
};

// One payload per exhibit scene, in scene order.
using ExhibitVisual = std::variant<FingerprintVisual, TurnVisual, AsymmetryVisual, LoopVisual, PhaseVisual,
    GenomeVisual, ReciprocityVisual, ConflictVisual, OutcomeVisual, VitrelVisual>;

} // namespace qv
