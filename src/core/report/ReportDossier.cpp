/*
 * Turns a job's results tree into the values a report shows, tolerating keys that are absent or of
 * the wrong kind. The dossier build reads the summary and top-level fields, then passes each
 * member of the metrics object to the analyzer build, which searches it for a score, a two-person
 * split and a headline. The analyzers that carry something are sorted by label. A last pass over
 * the top-level keys keeps those that are neither claimed nor empty for the raw view.
 */
#include "core/report/ReportDossier.h"

#include "core/report/JSONReaders.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <QCollator>
#include <QLocale>

namespace qv {

namespace {

// Order is priority in these lists: the first key that reads as a number wins, so moving an entry
// can change which figure a report shows.
constexpr QStringView scoreKeys[] = { u"score", u"value", u"ratio", u"overall", u"balance", u"index" };
constexpr QStringView nestedScoreKeys[] = { u"score", u"value", u"ratio" };
constexpr QStringView splitContainers[] = { u"counts", u"balance", u"power_scores", u"comparison", u"per_person" };
// Counts stand before percentages, so an object with "sent": 120 and "user_percentage": 60 gives
// 120.
constexpr QStringView userSideKeys[]
    = { u"sent", u"user", u"me", u"you", u"self", u"owner", u"user_percentage", u"you_percentage", u"sent_percentage" };
constexpr QStringView otherSideKeys[] = { u"received", u"contact", u"them", u"partner", u"other", u"contact_percentage",
    u"them_percentage", u"received_percentage" };

// A key that is present but does not read as a number is passed over like an absent one, and the
// search goes on to the next key.
template <size_t N> std::optional<double> firstReading(const JSONValue& object, const QStringView (&keys)[N])
{
    for (QStringView key : keys) {
        const std::optional<JSONValue> found = object[key];
        if (const std::optional<double> number = found ? found->doubleValue() : std::nullopt)
            return number;
    }
    return std::nullopt;
}

// Each key is tried as a plain number, then as an object holding one, before the next key gets a
// turn. {"score": {"value": 0.4}, "ratio": 0.3} gives 0.4, while {"score": {"label": "high"},
// "ratio": 0.3} falls through to 0.3.
std::optional<double> scoreIn(const JSONValue& d)
{
    for (QStringView key : scoreKeys) {
        const std::optional<JSONValue> found = d[key];
        if (!found)
            continue;
        if (const std::optional<double> number = found->doubleValue())
            return number;
        if (found->isObject()) {
            if (const std::optional<double> number = firstReading(*found, nestedScoreKeys))
                return number;
        }
    }
    return std::nullopt;
}

// Both sides must come from the same object, so unrelated figures are not paired. With {"sent":
// 120, "counts": {"user": 5, "contact": 7}} the outer object lacks the other side, and the result
// is 5 and 7 from "counts".
std::optional<AnalyzerResult::Pair> pairIn(const JSONValue& d)
{
    QList<JSONValue> candidates { d };
    for (QStringView container : splitContainers) {
        if (const std::optional<JSONValue> found = d[container])
            candidates.append(*found);
    }
    for (const JSONValue& candidate : candidates) {
        if (!candidate.isObject())
            continue;
        const std::optional<double> you = firstReading(candidate, userSideKeys);
        const std::optional<double> them = firstReading(candidate, otherSideKeys);
        if (you && them)
            return AnalyzerResult::Pair { *you, *them };
    }
    return std::nullopt;
}

// A success flag sent as text: only an explicit no reads as failure.
bool textSaysSuccess(const QString& text)
{
    // " No " becomes "no" and reads as failure; an empty text counts as success.
    const QString word = text.trimmed().toLower();
    return word != u"false" && word != u"no" && word != u"0";
}

// The analyzers in the order of their labels under the locale's collation, case ignored, equal
// labels keeping their order. A label may run to thousands of letters and many share a long start:
// each label's sort key is made once, so a comparison reads bytes rather than the collation rules
// over the shared start again for every pair.
QList<AnalyzerResult> sortedByLabel(QList<AnalyzerResult> analyzers)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // keys[i] belongs to analyzers[i], so the list must stay in place until the sort is done.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(analyzers.size()));
    for (const AnalyzerResult& analyzer : std::as_const(analyzers))
        keys.push_back(collator.sortKey(analyzer.label));
    // Positions are sorted instead of the analyzers, which keeps the keys aligned and moves each
    // analyzer just once, at the end.
    std::vector<qsizetype> order(size_t(analyzers.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    QList<AnalyzerResult> sorted;
    sorted.reserve(analyzers.size());
    for (const qsizetype at : order)
        sorted.append(std::move(analyzers[at]));
    return sorted;
}

} // namespace

std::optional<QString> AnalyzerResult::displayValue() const
{
    if (!score)
        return std::nullopt;
    // Only scores above 0 and up to 1 count as fractions: 0.42 shows as 42% and 1 as 100%, while
    // 0, negative scores and 1.5 are printed as plain numbers.
    if (*score > 0 && *score <= 1) {
        const QLocale locale;
        return locale.toString(*score * 100, 'f', 0) + locale.percent();
    }
    return JSONValue::formatted(*score);
}

std::optional<JSONValue> AnalyzerResult::wholeData() const
{
    // The analyzer build leaves setAside unset; ReportPayload::parse fills it in afterwards, and
    // only for taxonomy_142.
    if (!setAside)
        return data;
    return setAside->restoredInto(data);
}

std::optional<AnalyzerResult> AnalyzerResult::build(const QString& key, const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    AnalyzerResult result;
    result.key = key;
    result.label = JSONValue::humanize(key);
    // A flag that is absent, or neither number, bool nor text, leaves the default of true.
    if (const std::optional<JSONValue> success = value[u"success"]) {
        if (success->isNumber() || success->isBool())
            result.success = *success->boolValue();
        else if (success->isString())
            result.success = textSaysSuccess(success->rawString());
    }
    result.confidence = value.number({ u"confidence" });
    result.error = value.string({ u"error" });
    result.warnings = value.strings({ u"warnings" });
    // An entry without "data" serves as its own data, so the score, pair and headline are then
    // looked for beside "success" and "confidence".
    result.data = value[u"data"].value_or(value);
    result.score = scoreIn(result.data);
    result.pair = pairIn(result.data);
    result.headline = result.data.string({ u"summary", u"insight", u"verdict", u"interpretation", u"label" });
    if (!result.headline)
        result.headline = value.string({ u"summary" });
    // The success flag and confidence do not keep an entry alive: {"success": false, "confidence":
    // 0.9, "data": {}} is dropped.
    if (!result.score && !result.pair && !result.headline && !result.error && result.warnings.isEmpty()
        && result.data.isEmpty())
        return std::nullopt;
    return result;
}

const QSet<QString>& ReportDossier::claimed()
{
    // Built once, on first use; C++ makes that initialization thread-safe, which matters because
    // reports are decoded on worker threads. Lookup is by exact spelling, hence the paired
    // camel-case and underscore forms.
    static const QSet<QString> keys {
        QStringLiteral("jobId"),
        QStringLiteral("job_id"),
        QStringLiteral("messageCount"),
        QStringLiteral("message_count"),
        QStringLiteral("date"),
        QStringLiteral("completedAt"),
        QStringLiteral("createdAt"),
        QStringLiteral("timestamp"),
        QStringLiteral("llmSummary"),
        QStringLiteral("llm_summary"),
        QStringLiteral("metrics"),
        QStringLiteral("timeline"),
        QStringLiteral("healthScore"),
        QStringLiteral("health_score"),
        QStringLiteral("verdictLabel"),
        QStringLiteral("verdict_label"),
        QStringLiteral("relationshipIntelligenceOS"),
        QStringLiteral("relationship_intelligence_os"),
        QStringLiteral("relationshipIdentity"),
        QStringLiteral("relationship_identity"),
        QStringLiteral("relationshipTimeline"),
        QStringLiteral("relationship_timeline"),
        QStringLiteral("loopAlerts"),
        QStringLiteral("loop_alerts"),
        QStringLiteral("triggerPatterns"),
        QStringLiteral("trigger_patterns"),
        QStringLiteral("forecastCalibration"),
        QStringLiteral("forecast_calibration"),
        QStringLiteral("patternMemory"),
        QStringLiteral("pattern_memory"),
        QStringLiteral("messageSequence"),
        QStringLiteral("message_sequence"),
        QStringLiteral("messageGapInsights"),
        QStringLiteral("message_gap_insights"),
        QStringLiteral("messageExcerpts"),
        QStringLiteral("message_excerpts"),
        QStringLiteral("personalization"),
        QStringLiteral("stats"),
        QStringLiteral("schemaVersion"),
        QStringLiteral("schema_version"),
    };
    return keys;
}

bool ReportDossier::isEmpty() const
{
    // The verdict label, summary source, message count and completion date do not count here: a
    // dossier holding only those is still empty.
    return !healthScore && !summaryText && takeaways.isEmpty() && !intelligence && os.isEmpty() && excerpts.isEmpty()
        && analyzers.isEmpty() && unmapped.isEmpty();
}

ReportDossier ReportDossier::build(const JSONValue& results)
{
    ReportDossier dossier;
    // Runs ahead of the object check because the pattern layer accepts results of any kind.
    dossier.os = RelationshipOS::build(results);
    if (!results.isObject())
        return dossier;
    const JSONValue& r = results;
    // A missing summary becomes a default JSONValue, so the reads below need no check for its
    // presence.
    const JSONValue summary = r[u"llmSummary"].value_or(JSONValue());

    dossier.healthScore = r.number({ u"healthScore" });
    dossier.verdictLabel = r.string({ u"verdictLabel" });
    // The verdict at the top level wins; the summary's own is only a fallback.
    if (!dossier.verdictLabel)
        dossier.verdictLabel = summary.string({ u"verdictLabel" });
    dossier.summaryText = summary.string({ u"summaryText", u"text" });
    dossier.takeaways = summary.strings({ u"takeaways", u"keyTakeaways" });
    dossier.summarySourceLabel = summary.string({ u"sourceLabel" });
    dossier.intelligence = RelationshipIntelligence::build(r[u"relationshipIntelligence"]);
    // An excerpt that cannot be built is skipped alone, and the others keep their order.
    for (const JSONValue& element : r.array({ u"messageExcerpts" })) {
        if (std::optional<EvidenceItem> item = EvidenceItem::build(element))
            dossier.excerpts.append(std::move(*item));
    }
    dossier.messageCount = r.integer({ u"messageCount" });
    // Only the first text found is parsed as a date; if that fails, the later keys are not tried.
    if (const std::optional<QString> when = r.string({ u"date", u"completedAt", u"createdAt" }))
        dossier.completedAt = flexibleDate(*when);

    // "metrics" is a claimed key, so an entry refused by the analyzer build does not turn up in
    // unmapped either.
    if (const std::optional<JSONValue> metrics = r[u"metrics"]; metrics && metrics->isObject()) {
        for (const auto& [key, entry] : metrics->members()) {
            if (std::optional<AnalyzerResult> analyzer = AnalyzerResult::build(key, entry))
                dossier.analyzers.append(std::move(*analyzer));
        }
        dossier.analyzers = sortedByLabel(std::move(dossier.analyzers));
    }

    for (const auto& [key, entry] : r.members()) {
        if (!claimed().contains(key) && !entry.isEmpty())
            dossier.unmapped.insert(key, entry);
    }
    return dossier;
}

} // namespace qv
