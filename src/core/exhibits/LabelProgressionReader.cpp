// The richer taxonomy shape: per analysis window, the share of messages carrying each behaviour
// label, for the whole conversation and for each person, with counts and a support total per label.

#include "core/exhibits/ExhibitConfig.h"
#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/TaxonomyReading.h"

#include <utility>

#include <QJsonArray>

namespace qv {

using namespace ExhibitReaders;

namespace {

// The windows read: the reply's windows from `first` on, one slot each.
struct WindowRange
{
    qsizetype first = 0;
    // n missing slots, shared by every series that reads nothing, so a label without a list costs
    // no memory per window.
    SparseSeries gaps;
};

// Exactly n slots: the list's elements of the windows read, as finite numbers, padded with gaps;
// elements beyond the windows are ignored.
SparseSeries counts(const std::optional<JSONValue>& list, const WindowRange& range)
{
    SparseSeries series = range.gaps;
    if (!list || !list->isArray())
        return series;
    // One pass over the parsed list; indexing the tree element by element is far slower.
    const QJsonArray elements = list->anyValue().toArray();
    const qsizetype length = std::min(elements.size() - range.first, range.gaps.size());
    for (qsizetype j = 0; j < length; ++j) {
        if (const auto value = finite(JSONValue(elements.at(range.first + j))))
            series[j] = value;
    }
    return series;
}

// Removes the slots where `keep` is false, copying the series only when one goes.
template <typename Keep> SparseSeries keptWhere(SparseSeries series, Keep keep)
{
    for (qsizetype j = 0; j < series.size(); ++j) {
        if (series.at(j) && !keep(j))
            series[j].reset();
    }
    return series;
}

// Keeps a slot only where `gate` says the window had messages (present and above 0).
SparseSeries gatedBySent(SparseSeries series, const SparseSeries& gate)
{
    return keptWhere(std::move(series), [&](qsizetype j) { return j < gate.size() && gate[j] && *gate[j] > 0; });
}

// What the reply gives one label id per window, with what is derived from it alone. The service may
// name an id many times; its series are read once and every entry of it shares them.
struct LabelSeries
{
    SparseSeries rates;
    SparseSeries counts;
    ParticipantSeries participantRates;
    ParticipantSeries participantCounts;
    Trajectory trajectory;
    int presentWindows = 0;
};

bool isFlag(const std::optional<JSONValue>& value)
{
    if (!value)
        return false;
    return (value->isBool() && value->rawBool()) || (value->isNumber() && value->rawNumber() == 1);
}

double presentSum(const SparseSeries& series)
{
    double sum = 0;
    for (const auto& value : series)
        sum += value.value_or(0);
    return sum;
}

} // namespace

void TaxonomyReading::fillCommonProvenance(TaxonomyProvenance& provenance, qsizetype labelCount,
    const AnalyzerReading& analyzer, const JSONValue& taxonomy, const SparseSeries& messageCounts)
{
    provenance.observedLabelCount = int(labelCount);
    provenance.vocabularySize = TaxonomyVocabulary::count;
    provenance.analyzerConfidence = analyzer.confidence;
    provenance.degradedMode = analyzer.degraded;
    provenance.analyzedMessageCount = finite(coalesce(taxonomy, {u"analyzed_messages", u"analyzedMessages"}));
    provenance.countedMessageCount = finite(coalesce(taxonomy, {u"counted_messages", u"countedMessages"}));
    if (!provenance.countedMessageCount) {
        if (const double sum = presentSum(messageCounts); sum > 0)
            provenance.countedMessageCount = sum;
    }
}

bool TaxonomyReading::isFullFidelityMode(const QString& mode)
{
    return mode == u"full_fidelity" || mode == u"none_full_fidelity_aggregation" || mode == u"unsampled"
        || mode == u"none";
}

TaxonomyModel TaxonomyReading::fromProgression(const JSONValue& progression, const AnalyzerReading& analyzer,
    const EvidenceByLabel& evidence, const JSONValue& taxonomy)
{
    const JSONValue empty = JSONValue::fromObject({});

    TaxonomyWindows windows;
    WindowRange range;
    if (const auto x = exact(progression, u"x"); x && x->isArray()) {
        // A reply with more windows than can be drawn is read over its most recent ones.
        range.first = std::max<qsizetype>(0, x->size() - ExhibitConfig::Budget::taxonomyWindows);
        for (qsizetype i = range.first; i < x->size(); ++i)
            windows.labels << jsString(x->at(i));
    }
    const qsizetype n = windows.count();
    range.gaps = sparse(n);
    windows.messageCounts = counts(exact(progression, u"window_message_counts"), range);
    const auto sent = firstObjectOf(progression, {u"sender_message_counts", u"senderMessageCounts"});
    windows.senderCounts = {counts(exact(sent, u"you"), range), counts(exact(sent, u"partner"), range)};
    for (const QString& name : std::as_const(windows.labels))
        windows.timestamps.push_back(ExhibitDates::dayMs(name));

    const JSONValue series = exact(progression, u"series").value_or(empty);
    const JSONValue countsObject = firstObjectOf(progression, {u"counts"}).value_or(empty);
    const JSONValue bySender = firstObjectOf(progression, {u"by_sender", u"bySender"}).value_or(empty);
    const JSONValue bySenderCounts
        = firstObjectOf(progression, {u"by_sender_counts", u"bySenderCounts"}).value_or(empty);
    const auto youRates = exact(bySender, u"you");
    const auto partnerRates = exact(bySender, u"partner");
    const auto youCounts = exact(bySenderCounts, u"you");
    const auto partnerCounts = exact(bySenderCounts, u"partner");

    std::vector<TaxonomyLabel> labels;
    QHash<QString, LabelSeries> seriesById;
    const JSONValue items = exact(progression, u"labels").value_or(empty);
    for (qsizetype i = 0; i < (items.isArray() ? items.size() : 0); ++i) {
        const JSONValue item = items.at(i);
        const auto labelMember = exact(item, u"label");
        if (!labelMember)
            continue;
        const QString id = jsString(*labelMember);
        const auto family = TaxonomyVocabulary::familyByLabel().constFind(id);
        if (id.isEmpty() || family == TaxonomyVocabulary::familyByLabel().cend())
            continue;

        auto read = seriesById.find(id);
        if (read == seriesById.end()) {
            // A window known to be empty has no rate; one whose count is unknown keeps it.
            SparseSeries rates = keptWhere(counts(exact(series, id), range),
                [&](qsizetype j) { return !(windows.messageCounts.at(j) && !(*windows.messageCounts.at(j) > 0)); });
            LabelSeries one {.rates = std::move(rates),
                .counts = counts(exact(countsObject, id), range),
                .participantRates = {gatedBySent(counts(exact(youRates, id), range), windows.senderCounts.you),
                    gatedBySent(counts(exact(partnerRates, id), range), windows.senderCounts.partner)},
                .participantCounts = {gatedBySent(counts(exact(youCounts, id), range), windows.senderCounts.you),
                    gatedBySent(counts(exact(partnerCounts, id), range), windows.senderCounts.partner)},
                .trajectory = {},
                .presentWindows = 0};
            // Read through const access: a series still shared with the gaps must not be copied.
            for (const auto& rate : std::as_const(one.rates))
                one.presentWindows += rate && *rate > 0 ? 1 : 0;
            one.trajectory = SparseMath::trajectory(std::as_const(one.rates));
            read = seriesById.insert(id, std::move(one));
        }
        const LabelSeries& perWindow = *read;

        const JSONValue support = exact(item, u"support").value_or(empty);
        const auto sy = finite(exact(support, u"you"));
        const auto sp = finite(exact(support, u"partner"));
        const double total = finite(exact(support, u"total")).value_or(0);

        TaxonomyLabel label {.id = id,
            .displayLabel = {},
            .family = family.value(),
            .count = total,
            .countByParticipant = {sy, sp},
            .rateSeries = perWindow.rates,
            .countSeries = perWindow.counts,
            .participantRates = perWindow.participantRates,
            .participantCounts = perWindow.participantCounts,
            .participantShare = {},
            .trajectory = perWindow.trajectory,
            .presentWindows = perWindow.presentWindows,
            .windowCoverage = 0,
            .evidenceRefs = evidence.value(id),
            .confidence = TaxonomyModel::labelConfidence(total, analyzer.confidence, analyzer.degraded)};

        const double a = sy.value_or(0);
        const double b = sp.value_or(0);
        if (a + b > 0)
            label.participantShare = {a / (a + b), b / (a + b)};
        label.windowCoverage = n > 0 ? double(label.presentWindows) / double(n) : 0;
        const QString display = jsString(either(item, {u"display_label", u"displayLabel"}));
        label.displayLabel = display.isEmpty() ? TaxonomyModel::humanize(id) : display;
        labels.push_back(std::move(label));
    }

    TaxonomyProvenance provenance;
    auto mode = coalesce(progression, {u"sampling_mode", u"samplingMode"});
    if (!mode)
        mode = coalesce(taxonomy, {u"sampling_mode", u"samplingMode"});
    const QString modeText = jsString(mode).toLower();
    if (isFlag(exact(progression, u"downsampled")) || isFlag(exact(taxonomy, u"downsampled")))
        provenance.sampled = true;
    else
        provenance.sampled = !isFullFidelityMode(modeText);
    if (provenance.sampled)
        provenance.samplingNote = QStringLiteral("Counts are aggregated from a sampled subset of the thread.");
    provenance.source = TaxonomyProvenance::Source::labelProgression;
    provenance.scale = TaxonomyProvenance::Scale::fractionOfWindowMessages;
    fillCommonProvenance(provenance, labels.size(), analyzer, taxonomy, windows.messageCounts);
    return finalize(std::move(windows), std::move(labels), std::move(provenance));
}

} // namespace qv
