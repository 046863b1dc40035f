#pragma once

// The exhibit builder's reading of one report's behaviour taxonomy: the dated analysis windows with
// message counts for both people, every reported vocabulary label with its totals, per-window series,
// trajectory, evidence and confidence, the same aggregated per behaviour family, and where the
// reading came from. Built once per report and then only read, from any thread.

#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/SparseMath.h"
#include "core/exhibits/TaxonomyFamily.h"
#include "core/exhibits/TaxonomyVocabulary.h"
#include "core/report/JSONValue.h"

#include <optional>
#include <vector>

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qv {

// The analysis windows in the order the source lists them; every list has one entry per window.
struct TaxonomyWindows
{
    // A day (YYYY-MM-DD), a generated "window_<n>" or the source's own window text.
    QStringList labels;
    // Window start in epoch milliseconds.
    SparseSeries timestamps;
    SparseSeries messageCounts;
    ParticipantSeries senderCounts;

    qsizetype count() const { return labels.size(); }
    static TaxonomyWindows empty() { return {}; }
};

// One vocabulary label as the report gave it.
struct TaxonomyLabel
{
    QString id;
    QString displayLabel;
    TaxonomyFamily family;
    // Total support (tagged messages); 0 when the source gives none.
    double count = 0;
    ParticipantPair countByParticipant;
    SparseSeries rateSeries;
    SparseSeries countSeries;
    ParticipantSeries participantRates;
    ParticipantSeries participantCounts;
    // Each person's share of the support; both absent without positive per-person support.
    ParticipantPair participantShare;
    Trajectory trajectory;
    // Windows whose rate is present and above 0, and their share of all windows.
    int presentWindows = 0;
    double windowCoverage = 0;
    // Evidence references in first-seen order, each once.
    QStringList evidenceRefs;
    // Within [0, 1], from TaxonomyModel::labelConfidence.
    double confidence = 0;

    QString familyLabel() const { return family.label(); }
};

// One behaviour family aggregated from its reported labels.
struct TaxonomyFamilyModel
{
    TaxonomyFamily id;
    // By count, largest first; equal counts keep input order.
    std::vector<TaxonomyLabel> labels;
    double count = 0;
    // Per-window mean (not sum) of the labels' rates.
    SparseSeries rateSeries;
    ParticipantSeries participantRates;
    Trajectory trajectory;
    ParticipantPair participantShare;
    // Labels of this family in the vocabulary.
    int vocabularySize = 0;

    QString label() const { return id.label(); }
};

struct TaxonomyProvenance
{
    enum class Source { labelProgression, familyTimeline, none };
    enum class Scale { fractionOfWindowMessages, familyMeanScore, unknown };

    Source source = Source::none;
    int observedLabelCount = 0;
    int vocabularySize = TaxonomyVocabulary::count;
    // The figures come from a sample of the conversation rather than all of it.
    bool sampled = false;
    // A sentence to show about sampling or missing per-label trends.
    std::optional<QString> samplingNote;
    Scale scale = Scale::unknown;
    std::optional<double> analyzerConfidence;
    bool degradedMode = false;
    std::optional<double> analyzedMessageCount;
    std::optional<double> countedMessageCount;
};

struct TaxonomyModel
{
    TaxonomyWindows windows;
    // As the source listed them: not sorted, repeated ids kept.
    std::vector<TaxonomyLabel> labels;
    // One per family with at least one label, in family declaration order.
    std::vector<TaxonomyFamilyModel> families;
    // The later label wins when an id repeats.
    QHash<QString, TaxonomyLabel> labelsById;
    QHash<TaxonomyFamily, TaxonomyFamilyModel> familiesById;
    TaxonomyProvenance provenance;
    // Labels were read and there is at least one window. Check before drawing or claiming anything.
    bool usable = false;

    static TaxonomyModel empty() { return {}; }

    // Reads the taxonomy analyzer entry of a job's results; the empty model when there is none.
    static TaxonomyModel build(const JSONValue& results);
    // The raw label progression as generic JSON for the signal lab, or absent.
    static std::optional<QJsonObject> rawProgression(const JSONValue& results);

    // Support 0 gives a factor of 0.45 rising to 1 at 40; times the analyzer's confidence (0.55
    // when it gave none); times 0.7 in degraded mode.
    static double labelConfidence(double support, std::optional<double> analyzer, bool degraded);
    // "harm.blame_shift" gives "Blame Shift".
    static QString humanize(QStringView labelId);
};

} // namespace qv
