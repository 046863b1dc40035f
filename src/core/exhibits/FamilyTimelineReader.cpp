// The older taxonomy shape: dated buckets with message counts, and a list of top labels with totals.
// No label has a per-window series here, so the families have no rate lines either and the
// provenance always says why.

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/TaxonomyReading.h"

namespace qv {

using namespace ExhibitReaders;

namespace {

const QString kSampledNote = QStringLiteral("This historical timeline was sampled; family-level trends are shown.");
const QString kNoTrendsNote
    = QStringLiteral("Per-label trend lines are not stored on this report; family-level trends are shown instead.");

} // namespace

TaxonomyModel TaxonomyReading::fromFamilyTimeline(const QList<JSONValue>& timeline, const QList<JSONValue>& topLabels,
    const AnalyzerReading& analyzer, const EvidenceByLabel& evidence, const JSONValue& taxonomy)
{
    TaxonomyWindows windows;
    // A reply with more buckets than can be drawn is read over its most recent ones.
    const qsizetype first = std::max<qsizetype>(0, timeline.size() - ExhibitConfig::Budget::taxonomyWindows);
    for (qsizetype i = first; i < timeline.size(); ++i) {
        const JSONValue& bucket = timeline[i];
        // The first spelling that is present and not null decides, even when it cannot be read.
        const auto start = finite(coalesce(bucket, {u"start_ts_ms", u"startTsMs"}));
        windows.timestamps.push_back(start);
        windows.labels << (start && *start > 0 ? ExhibitDates::isoDay(*start)
                                               : QStringLiteral("window_") + QString::number(i + 1));
        windows.messageCounts.push_back(finite(coalesce(bucket, {u"message_count", u"messageCount"})));
        const auto participants = exact(bucket, u"participant_message_count");
        // The user's messages are the sent ones, the partner's the received ones.
        windows.senderCounts.you.push_back(finite(exact(participants, u"sent")));
        windows.senderCounts.partner.push_back(finite(exact(participants, u"received")));
    }
    // No label has a series here: every one holds the same n missing slots, so a long timeline
    // costs one series however many labels there are.
    const SparseSeries gaps = sparse(windows.count());

    std::vector<TaxonomyLabel> labels;
    for (const JSONValue& item : topLabels) {
        const auto labelMember = exact(item, u"label");
        if (!labelMember)
            continue;
        const QString id = jsString(*labelMember);
        const auto family = TaxonomyVocabulary::familyByLabel().constFind(id);
        if (id.isEmpty() || family == TaxonomyVocabulary::familyByLabel().cend())
            continue;
        const auto score = finite(exact(item, u"score"));
        const auto total = finite(coalesce(item, {u"count", u"support", u"messages"}));
        if (!total && !score)
            continue;
        // The label's own score stands in for the analyzer's confidence when it has one; both are
        // limited to [0, 1] by the confidence formula.
        const std::optional<double> second = score ? score : analyzer.confidence;
        labels.push_back({.id = id,
            .displayLabel = TaxonomyModel::humanize(id),
            .family = family.value(),
            .count = total.value_or(0),
            .countByParticipant = {},
            .rateSeries = gaps,
            .countSeries = gaps,
            .participantRates = {gaps, gaps},
            .participantCounts = {gaps, gaps},
            .participantShare = {},
            .trajectory = Trajectory::empty(),
            .presentWindows = 0,
            .windowCoverage = 0,
            .evidenceRefs = evidence.value(id),
            .confidence = TaxonomyModel::labelConfidence(total.value_or(0), second, analyzer.degraded)});
    }

    TaxonomyProvenance provenance;
    const auto downsampled = exact(taxonomy, u"downsampled");
    const bool flagged = downsampled
        && ((downsampled->isBool() && downsampled->rawBool())
            || (downsampled->isNumber() && downsampled->rawNumber() == 1));
    const QString modeText = jsString(coalesce(taxonomy, {u"sampling_mode", u"samplingMode"})).toLower();
    if (!flagged && isFullFidelityMode(modeText)) {
        provenance.sampled = false;
        provenance.samplingNote = kNoTrendsNote;
    } else {
        provenance.sampled = true;
        provenance.samplingNote = kSampledNote;
    }
    provenance.source = TaxonomyProvenance::Source::familyTimeline;
    provenance.scale = TaxonomyProvenance::Scale::familyMeanScore;
    fillCommonProvenance(provenance, labels.size(), analyzer, taxonomy, windows.messageCounts);
    return finalize(std::move(windows), std::move(labels), std::move(provenance));
}

} // namespace qv
