/*
 * Turns the service's narrated block into a RelationshipIntelligence record. The main build splits
 * the block into its parts, then fills the headline, the story beats, the signals and the
 * evidence, passing single entries to IntelligenceSignal::build and EvidenceItem::build. The
 * comparison part is read twice, once for beats and once for signals, and a signal whose label is
 * already listed is left out. Labels come from friendly(), which looks up a normalised key in a
 * fixed table and otherwise humanises the text.
 */
#include "core/report/RelationshipIntelligence.h"

#include <algorithm>

#include <QHash>

namespace qv {

namespace {

// The keys must stand in the form friendly() produces: lower case, single underscores between
// words and none at either end. An entry spelled any other way would never be found.
const QHash<QString, QString>& friendlyLabels()
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("trajectory"), QStringLiteral("Where this is heading") },
        { QStringLiteral("trajectory_summary"), QStringLiteral("Where this is heading") },
        { QStringLiteral("repairability"), QStringLiteral("Chance to repair") },
        { QStringLiteral("repairability_summary"), QStringLiteral("Chance to repair") },
        { QStringLiteral("boundary_pressure"), QStringLiteral("Limits getting tested") },
        { QStringLiteral("pursuit_withdraw"), QStringLiteral("Reach and pullback") },
        { QStringLiteral("strongest_asymmetry"), QStringLiteral("Effort split") },
        { QStringLiteral("most_actionable_tension"), QStringLiteral("Best place to start") },
        { QStringLiteral("emotional_safety"), QStringLiteral("Trust") },
        { QStringLiteral("taxonomy"), QStringLiteral("Pattern") },
        { QStringLiteral("classifier"), QStringLiteral("Pattern reader") },
    };
    return labels;
}

struct ComparisonSignal
{
    const char16_t* key;
    const char* fallbackLabel;
};

// Both passes over the comparison follow this order, so it sets the order of the beats and signals
// taken from there. The fallback labels repeat the wording of friendlyLabels() for the same
// subjects, and the duplicate check in RelationshipIntelligence::build relies on that match.
constexpr ComparisonSignal comparisonSignals[] = {
    { u"strongestAsymmetry", "Effort split" },
    { u"mostActionableTension", "Best place to start" },
    { u"trajectory", "Where this is heading" },
};

// Stands in a default value for a missing part, so the caller can query every part without
// checking each for presence first.
JSONValue lookupOrNull(const JSONValue& value, QStringView key)
{
    return value[key].value_or(JSONValue());
}

// Appends the trimmed text unless it is blank or already a beat.
void offerBeat(QStringList& beats, const std::optional<QString>& text)
{
    if (!text)
        return;
    // Trimming comes before the comparison, so texts that differ only in outer white space count
    // as one beat. Case still matters here, unlike in the comparison of signal labels.
    const QString trimmed = text->trimmed();
    if (!trimmed.isEmpty() && !beats.contains(trimmed))
        beats.append(trimmed);
}

std::optional<QString> humanized(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(JSONValue::humanize(*text)) : std::nullopt;
}

} // namespace

std::optional<QString> EvidenceItem::meta() const
{
    QStringList parts;
    if (speaker)
        parts.append(*speaker);
    if (kind)
        parts.append(*kind);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00b7 "));
}

std::optional<EvidenceItem> EvidenceItem::build(const JSONValue& value)
{
    std::optional<QString> text = value.string({ u"summary", u"quote", u"text", u"excerpt" });
    if (!text)
        return std::nullopt;
    EvidenceItem item;
    item.text = std::move(*text);
    item.ref = value.string({ u"id", u"messageId", u"ref" });
    item.speaker = value.string({ u"speaker", u"sender", u"author" });
    item.kind = humanized(value.string({ u"kind", u"source" }));
    item.id = QUuid::createUuid();
    return item;
}

std::optional<QString> IntelligenceSignal::directionSymbol() const
{
    if (!direction)
        return std::nullopt;
    // Only the case is folded; the whole word must match, so "rising fast" gives no symbol.
    const QString word = direction->toLower();
    if (word == u"up" || word == u"rising" || word == u"increasing")
        return QStringLiteral("arrow.up");
    if (word == u"down" || word == u"falling" || word == u"decreasing")
        return QStringLiteral("arrow.down");
    if (word == u"flat" || word == u"stable")
        return QStringLiteral("minus");
    return std::nullopt;
}

std::optional<IntelligenceSignal> IntelligenceSignal::build(
    const JSONValue& value, const std::optional<QString>& fallbackLabel)
{
    const std::optional<QString> labelText = value.string({ u"label", u"key" });
    std::optional<QString> summary = value.string({ u"summary", u"actionHint" });
    // The fallback label does not rescue an entry: with neither a label, a key nor a summary of
    // its own, it gives no signal.
    if (!labelText && !summary)
        return std::nullopt;
    IntelligenceSignal signal;
    // The key falls back from the entry's own key to its label, then to the caller's fallback
    // label, then to a fixed word.
    signal.key
        = value.string({ u"key" }).value_or(labelText.value_or(fallbackLabel.value_or(QStringLiteral("signal"))));
    // Only the entry's own text goes through friendly(); the fallback label is already worded for
    // people and is used as it stands.
    signal.label = labelText ? friendly(*labelText) : fallbackLabel.value_or(QStringLiteral("Signal"));
    signal.summary = std::move(summary);
    signal.confidenceBand = value.string({ u"confidenceBand" });
    signal.direction = value.string({ u"direction" });
    signal.score = value.number({ u"score" });
    signal.evidenceRefs = value.strings({ u"evidenceRefs" });
    signal.id = QUuid::createUuid();
    return signal;
}

QString IntelligenceSignal::friendly(const QString& text)
{
    const QString snake = JSONValue::snakeCased(text).toLower();
    QString key;
    key.reserve(snake.size());
    // Each run of other characters becomes one underscore. If the snake-cased text is "boundary -
    // pressure", the space adds "_", the dash and second space add nothing, and the key is
    // "boundary_pressure", which reads "Limits getting tested".
    for (QChar c : snake) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (plain)
            key.append(c);
        else if (!key.endsWith(u'_') || key.isEmpty())
            key.append(u'_');
    }
    // Leading and trailing marks would spoil the lookup: "_trajectory_" has to become
    // "trajectory". A text made only of marks ends as an empty key, misses the table and goes to
    // humanize() in its original form.
    while (key.startsWith(u'_'))
        key.remove(0, 1);
    while (key.endsWith(u'_'))
        key.chop(1);
    const auto found = friendlyLabels().constFind(key);
    if (found != friendlyLabels().constEnd())
        return *found;
    return JSONValue::humanize(text);
}

std::optional<RelationshipIntelligence> RelationshipIntelligence::build(const std::optional<JSONValue>& block)
{
    if (!block || !block->isObject())
        return std::nullopt;
    const JSONValue& b = *block;
    const JSONValue story = lookupOrNull(b, u"story");
    const JSONValue comparison = lookupOrNull(b, u"comparison");
    const JSONValue confidence = lookupOrNull(b, u"confidence");
    const JSONValue uncertainty = lookupOrNull(b, u"uncertainty");
    const JSONValue manifest = lookupOrNull(b, u"evidenceManifest");
    const JSONValue nextMove = lookupOrNull(b, u"nextMove");

    RelationshipIntelligence result;
    const std::optional<QString> punchline = story.string({ u"emotionalPunchline" });
    const std::optional<QString> thesis = comparison.string({ u"emotionalThesis" });
    // The story's punchline wins over the comparison's thesis, and the state texts are asked only
    // when both are missing.
    result.headline = punchline ? punchline : thesis;
    if (!result.headline)
        result.headline = story.string({ u"currentState", u"relationshipStateNarrative" });
    result.narrative = story.string({ u"hiddenCost", u"relationshipStateNarrative", u"progressionSummary" });

    // Both texts are offered even though one of them is also the headline, so the beats can repeat
    // the headline but not each other.
    offerBeat(result.storyBeats, punchline);
    offerBeat(result.storyBeats, thesis);
    // One key is asked at a time so that each text present becomes its own beat, in this order.
    for (QStringView key : { u"hiddenCost", u"progressionSummary", u"relationshipStateNarrative", u"trajectorySummary",
             u"repairabilitySummary", u"closingTakeaway" })
        offerBeat(result.storyBeats, story.string({ key }));
    for (const ComparisonSignal& row : comparisonSignals)
        offerBeat(result.storyBeats, lookupOrNull(comparison, row.key).string({ u"summary" }));

    // The listed signals go in first, so they win over comparison entries with the same label.
    // They are not checked against one another.
    for (const JSONValue& element : b.array({ u"signals" })) {
        if (std::optional<IntelligenceSignal> signal = IntelligenceSignal::build(element))
            result.signalList.append(std::move(*signal));
    }
    for (const ComparisonSignal& row : comparisonSignals) {
        const std::optional<JSONValue> entry = comparison[row.key];
        if (!entry)
            continue;
        std::optional<IntelligenceSignal> signal
            = IntelligenceSignal::build(*entry, QString::fromLatin1(row.fallbackLabel));
        if (!signal)
            continue;
        // Labels are compared, not keys. A listed "strongest_asymmetry" is labelled "Effort
        // split"; a comparison entry with only a summary takes the same words from its fallback
        // label and is dropped.
        const bool duplicate = std::any_of(result.signalList.begin(), result.signalList.end(),
            [&](const IntelligenceSignal& s) { return s.label.compare(signal->label, Qt::CaseInsensitive) == 0; });
        if (!duplicate)
            result.signalList.append(std::move(*signal));
    }

    for (const JSONValue& element : manifest.array({ u"items" })) {
        if (std::optional<EvidenceItem> item = EvidenceItem::build(element))
            result.evidence.append(std::move(*item));
    }
    result.evidenceDensityBand = manifest.string({ u"densityBand" });
    result.confidenceBand = confidence.string({ u"band" });
    result.confidenceSummary = confidence.string({ u"calibrationSummary" });
    result.forecastConfidence = confidence.number({ u"forecastConfidence" });
    result.nextMoveFocus = humanized(nextMove.string({ u"focus" }));
    result.nextMoveReasoning = nextMove.string({ u"reasoning" });
    result.nextMoveCaution = nextMove.string({ u"caution" });
    result.uncertaintyNotes = uncertainty.strings({ u"whatMightBeMissing" }) + uncertainty.strings({ u"notes" });

    // Bands, a focus, a caution or uncertainty notes do not keep a record by themselves.
    if (!result.headline && result.storyBeats.isEmpty() && result.signalList.isEmpty() && result.evidence.isEmpty()
        && !result.nextMoveReasoning)
        return std::nullopt;
    return result;
}

} // namespace qv
