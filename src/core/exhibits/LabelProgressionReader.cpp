// The richer taxonomy shape: per analysis window, the share of messages carrying each behaviour
// label, for the whole conversation and for each person, with counts and a support total per label.

#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/TaxonomyReading.h"

#include <QJsonArray>

namespace qv {

using namespace ExhibitReaders;

namespace {

// Exactly n slots: the first elements of a list read as finite numbers, padded with gaps; extra
// elements are ignored.
SparseSeries counts(const std::optional<JSONValue>& list, qsizetype n)
{
    SparseSeries series = sparse(n);
    if (!list || !list->isArray())
        return series;
    // One pass over the parsed list; indexing the tree element by element is far slower.
    const QJsonArray elements = list->anyValue().toArray();
    const qsizetype length = std::min(elements.size(), n);
    for (qsizetype j = 0; j < length; ++j)
        series[size_t(j)] = finite(JSONValue(elements.at(j)));
    return series;
}

// Keeps a slot only where `gate` says the window had messages (present and above 0).
SparseSeries gatedBySent(SparseSeries series, const SparseSeries& gate)
{
    for (qsizetype j = 0; j < series.size(); ++j) {
        if (!(j < gate.size() && gate[j] && *gate[j] > 0))
            series[j].reset();
    }
    return series;
}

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
    if (const auto x = exact(progression, u"x"); x && x->isArray()) {
        for (qsizetype i = 0; i < x->size(); ++i)
            windows.labels << jsString(x->at(i));
    }
    const qsizetype n = windows.count();
    windows.messageCounts = counts(exact(progression, u"window_message_counts"), n);
    const auto sent = firstObjectOf(progression, {u"sender_message_counts", u"senderMessageCounts"});
    windows.senderCounts = {counts(exact(sent, u"you"), n), counts(exact(sent, u"partner"), n)};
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

        SparseSeries rates = counts(exact(series, id), n);
        for (qsizetype j = 0; j < rates.size(); ++j) {
            // A window known to be empty has no rate; one whose count is unknown keeps it.
            if (windows.messageCounts[j] && !(*windows.messageCounts[j] > 0))
                rates[j].reset();
        }

        const JSONValue support = exact(item, u"support").value_or(empty);
        const auto sy = finite(exact(support, u"you"));
        const auto sp = finite(exact(support, u"partner"));
        const double total = finite(exact(support, u"total")).value_or(0);

        TaxonomyLabel label {.id = id,
            .displayLabel = {},
            .family = family.value(),
            .count = total,
            .countByParticipant = {sy, sp},
            .rateSeries = std::move(rates),
            .countSeries = counts(exact(countsObject, id), n),
            .participantRates = {gatedBySent(counts(exact(youRates, id), n), windows.senderCounts.you),
                gatedBySent(counts(exact(partnerRates, id), n), windows.senderCounts.partner)},
            .participantCounts = {gatedBySent(counts(exact(youCounts, id), n), windows.senderCounts.you),
                gatedBySent(counts(exact(partnerCounts, id), n), windows.senderCounts.partner)},
            .participantShare = {},
            .trajectory = {},
            .presentWindows = 0,
            .windowCoverage = 0,
            .evidenceRefs = evidence.value(id),
            .confidence = TaxonomyModel::labelConfidence(total, analyzer.confidence, analyzer.degraded)};

        const double a = sy.value_or(0);
        const double b = sp.value_or(0);
        if (a + b > 0)
            label.participantShare = {a / (a + b), b / (a + b)};
        for (const auto& rate : label.rateSeries)
            label.presentWindows += rate && *rate > 0 ? 1 : 0;
        label.windowCoverage = n > 0 ? double(label.presentWindows) / double(n) : 0;
        const QString display = jsString(either(item, {u"display_label", u"displayLabel"}));
        label.displayLabel = display.isEmpty() ? TaxonomyModel::humanize(id) : display;
        label.trajectory = SparseMath::trajectory(label.rateSeries);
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
