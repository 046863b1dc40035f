// Finding the taxonomy analyzer entry in a job's results and choosing which of its source shapes to
// read. The service has stored this entry in several layouts over time; every key is looked up
// exactly and each layout's spellings are listed here.

#include "core/exhibits/ExhibitReaders.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/exhibits/TaxonomyReading.h"

#include <QJsonValue>
#include <QSet>

namespace qv {

using namespace ExhibitReaders;
using TaxonomyReading::AnalyzerReading;
using TaxonomyReading::EvidenceByLabel;

namespace {

using Path = std::initializer_list<QStringView>;

// Stands in for an absent value, so that the lookups in entryIn can go on from an object and build
// can tell "nothing there" by its size of 0.
JSONValue emptyObject()
{
    return JSONValue::fromObject({});
}

// The value at the end of a path of exact keys; an empty path gives the start value.
std::optional<JSONValue> valueAt(const JSONValue& start, Path path)
{
    // Each step replaces the current value by its child, and the first missing key ends the walk
    // with nothing. The start is copied in first, which is why an empty path gives it back.
    std::optional<JSONValue> current = start;
    for (const QStringView key : path) {
        current = exact(*current, key);
        if (!current)
            return std::nullopt;
    }
    return current;
}

// The first path that leads to a list with at least one element.
QList<JSONValue> firstArray(const JSONValue& start, std::initializer_list<Path> paths)
{
    // The order of the paths is their rank. An empty list does not end the search: with an empty
    // "canonical_timeline" and a filled "timeline", the second is returned. A caller therefore
    // sees the same empty result for "missing" and "present but empty".
    for (const Path& path : paths) {
        const auto found = valueAt(start, path);
        if (found && found->isArray() && found->size() > 0)
            return *found->arrayValue();
    }
    return {};
}

// Steps down from the whole results to the object that all the readers below search. It gives an
// object in every case, an empty one when nothing fits.
JSONValue entryIn(const JSONValue& results)
{
    // The first truthy spelling wins, so a present but empty "metrics" hides "fullMetrics".
    const JSONValue metrics = either(results, { u"metrics", u"fullMetrics" }).value_or(emptyObject());
    const JSONValue taxonomy = either(metrics, { u"taxonomy_142", u"taxonomy142" }).value_or(emptyObject());
    // A "data" object replaces its parent as the entry, so keys standing beside "data" are not
    // seen by the later lookups.
    if (auto data = exact(taxonomy, u"data"); data && data->isObject())
        return *data;
    // A taxonomy value that is not an object, such as a text, counts as none.
    return taxonomy.isObject() ? taxonomy : emptyObject();
}

// Both build and rawProgression choose through here, so the model and the raw JSON of one report
// come from the same progression.
std::optional<JSONValue> labelProgression(const JSONValue& results, const JSONValue& entry)
{
    // In order of rank: the entry's own spellings, its nested contract and pipeline, and last the
    // top level of the results.
    const std::optional<JSONValue> candidates[] = {
        exact(entry, u"label_progression_v1"),
        exact(entry, u"labelProgressionV1"),
        valueAt(entry, { u"contract_v1", u"pipeline", u"label_progression_v1" }),
        valueAt(entry, { u"pipeline_v1", u"label_progression_v1" }),
        exact(results, u"label_progression_v1"),
        exact(results, u"labelProgressionV1"),
    };
    for (const auto& candidate : candidates) {
        if (!candidate || !candidate->isObject())
            continue;
        // A candidate needs a non-empty "x", a non-empty "labels" and an object "series". One that
        // lacks any of these is passed over rather than ending the search, so a half-filled copy
        // does not hide a complete one further down.
        const auto x = exact(*candidate, u"x");
        const auto labels = exact(*candidate, u"labels");
        const auto series = exact(*candidate, u"series");
        if (x && x->isArray() && x->size() > 0 && labels && labels->isArray() && labels->size() > 0 && series
            && series->isObject())
            return candidate;
    }
    return std::nullopt;
}

// The match is case-sensitive, so the caller lower-cases first. "none" gives a real 0.0, while an
// unknown word gives no value; labelConfidence treats the two differently, as only the absent one
// is replaced by 0.55.
std::optional<double> confidenceWord(const QString& word)
{
    static const QHash<QString, double> words { { QStringLiteral("high"), 0.85 }, { QStringLiteral("medium"), 0.62 },
        { QStringLiteral("moderate"), 0.62 }, { QStringLiteral("low"), 0.38 }, { QStringLiteral("none"), 0.0 } };
    const auto found = words.constFind(word);
    return found == words.cend() ? std::nullopt : std::optional<double>(found.value());
}

AnalyzerReading analyzerReading(const JSONValue& entry)
{
    std::optional<JSONValue> chosen;
    // Only an object is accepted: when the entry's own "confidence" is a bare number or word, the
    // one under "contract_v1" is tried instead.
    for (const auto& candidate : { exact(entry, u"confidence"), valueAt(entry, { u"contract_v1", u"confidence" }) }) {
        if (candidate && candidate->isObject()) {
            chosen = candidate;
            break;
        }
    }
    AnalyzerReading reading;
    if (!chosen)
        return reading;
    const auto degradedMode = exact(*chosen, u"degraded_mode");
    const auto fallbackMode = exact(*chosen, u"fallback_mode");
    // Set before the value is looked for, so that a report with a mode flag but no usable
    // confidence still counts as degraded. Either flag is enough.
    reading.degraded = (degradedMode && isTruthy(*degradedMode)) || (fallbackMode && isTruthy(*fallbackMode));

    const auto v = coalesce(*chosen, { u"label", u"score", u"value" });
    if (!v)
        return reading;
    // Exactly 1 is kept as full confidence, not read as one percent; 62 becomes 0.62.
    if (const auto number = finite(*v)) {
        // A percentage (85) and a fraction (0.85) both mean 0.85.
        reading.confidence = *number > 1 ? *number / 100 : *number;
        return reading;
    }
    reading.confidence = confidenceWord(jsString(*v).toLower());
    return reading;
}

// Turns the evidence items, each naming its labels, into a list of references for each label.
// Items e1 [a, b], e2 [a] and e1 [a] give a: e1, e2 and b: e1.
EvidenceByLabel evidenceByLabel(const JSONValue& entry)
{
    // The sources are added up, not chosen between. Their order here decides the first-seen order
    // of the references.
    QList<JSONValue> items;
    if (const auto evidence = exact(entry, u"evidence"); evidence && evidence->isArray())
        items += *evidence->arrayValue();
    if (const auto evidence = valueAt(entry, { u"contract_v1", u"evidence" }); evidence && evidence->isArray())
        items += *evidence->arrayValue();
    // The second spelling is tried only when the first path leads nowhere; a first one that holds
    // something other than a list is not replaced.
    auto manifest = valueAt(entry, { u"evidence_manifest", u"items" });
    if (!manifest)
        manifest = valueAt(entry, { u"evidenceManifest", u"items" });
    if (manifest && manifest->isArray())
        items += *manifest->arrayValue();

    EvidenceByLabel result;
    // What each label already holds, so that a reference named again is found at once.
    QHash<QString, QSet<QString>> held;
    for (const JSONValue& item : items) {
        const QString ref = jsString(coalesce(item, { u"id", u"evidence_id", u"ref", u"message_id" }));
        if (ref.isEmpty())
            continue;
        const auto labels = exact(item, u"labels");
        if (!labels || !labels->isArray())
            continue;
        // An element is either an object with a "label" or the label itself. A null "label" falls
        // back to the element.
        for (qsizetype i = 0; i < labels->size(); ++i) {
            const JSONValue element = labels->at(i);
            const auto named = exact(element, u"label");
            const QString label = jsString(named && !named->isNull() ? *named : element);
            if (label.isEmpty())
                continue;
            // This reference into the hash stays valid because nothing else is inserted into held
            // before the next element.
            QSet<QString>& known = held[label];
            if (!known.contains(ref)) {
                known.insert(ref);
                result[label].append(ref);
            }
        }
    }
    return result;
}

} // namespace

TaxonomyModel TaxonomyModel::build(const JSONValue& results)
{
    if (!results.isObject())
        return empty();
    const JSONValue entry = entryIn(results);
    if (!entry.isObject() || entry.size() == 0)
        return empty();

    // Read before the shape is chosen, since both shapes take the same confidence and evidence.
    const AnalyzerReading analyzer = analyzerReading(entry);
    const EvidenceByLabel evidence = evidenceByLabel(entry);
    // The progression comes first because it alone carries series for each label; the timeline
    // gives totals only.
    if (const auto progression = labelProgression(results, entry))
        return TaxonomyReading::fromProgression(*progression, analyzer, evidence, entry);

    const QList<JSONValue> timeline = firstArray(entry,
        { { u"canonical_timeline" }, { u"canonicalTimeline" }, { u"data", u"canonical_timeline" }, { u"timeline" },
            { u"data", u"timeline" }, { u"contract_v1", u"timeline" } });
    const QList<JSONValue> topLabels
        = firstArray(entry, { { u"top_labels" }, { u"topLabels" }, { u"contract_v1", u"top_labels" } });
    // The timeline shape needs both lists: buckets without labels, or labels without buckets, give
    // the empty model.
    if (timeline.isEmpty() || topLabels.isEmpty())
        return empty();
    return TaxonomyReading::fromFamilyTimeline(timeline, topLabels, analyzer, evidence, entry);
}

std::optional<QJsonObject> TaxonomyModel::rawProgression(const JSONValue& results)
{
    if (!results.isObject())
        return std::nullopt;
    // There is no fall back to the timeline here: a report with only dated buckets gives a usable
    // source to build but nothing to this method.
    const auto progression = labelProgression(results, entryIn(results));
    if (!progression || !progression->anyValue().isObject())
        return std::nullopt;
    return progression->anyValue().toObject();
}

} // namespace qv
