/*
 * Assembles the pattern-layer record from the whole results object. RelationshipOS::build finds
 * the raw value of each part and passes it to that part's own builder, which decides whether
 * anything usable is there. Five parts are looked for in the layer object first and at the top
 * level second, while the gap insights and the pattern memory are read from the results directly.
 * The identity also keeps the entries it does not recognise, as extras.
 */
#include "core/report/RelationshipOS.h"

#include <QSet>

namespace qv {

namespace {

// Keys the identity claims; their entries never reach its extras.
const QSet<QString>& identityKnown()
{
    // The check against this set compares the exact key, so both the camel-case and the snake-case
    // spelling are listed. A field newly read by RelationshipIdentity::build must be added here
    // too, or its entry would also turn up among the extras.
    static const QSet<QString> keys {
        QStringLiteral("attachmentDynamics"),
        QStringLiteral("attachment_dynamics"),
        QStringLiteral("repairStyle"),
        QStringLiteral("repair_style"),
        QStringLiteral("conflictProfile"),
        QStringLiteral("conflict_profile"),
        QStringLiteral("confidence"),
        QStringLiteral("stabilityScore"),
        QStringLiteral("stability_score"),
        QStringLiteral("recurrenceScore"),
        QStringLiteral("recurrence_score"),
        QStringLiteral("identitySummary"),
        QStringLiteral("identity_summary"),
        QStringLiteral("summary"),
        QStringLiteral("evidenceRefs"),
        QStringLiteral("evidence_refs"),
        QStringLiteral("evidenceBackedClaims"),
        QStringLiteral("evidence_backed_claims"),
        QStringLiteral("generatedFrom"),
        QStringLiteral("generated_from"),
        QStringLiteral("relationshipFingerprintId"),
        QStringLiteral("relationship_fingerprint_id"),
        QStringLiteral("v"),
    };
    return keys;
}

// Works for a row type with a static build() that takes a JSONValue and returns an optional row. A
// missing or non-array value gives an empty list, and elements that build() refuses are skipped
// while the rest keep their order.
template <typename Row> QList<Row> rowsOf(const std::optional<JSONValue>& value)
{
    QList<Row> rows;
    if (!value || !value->isArray())
        return rows;
    const QList<JSONValue> elements = *value->arrayValue();
    for (const JSONValue& element : elements) {
        if (std::optional<Row> row = Row::build(element))
            rows.append(std::move(*row));
    }
    return rows;
}

} // namespace

QList<std::pair<QString, QString>> RelationshipIdentity::traits() const
{
    QList<std::pair<QString, QString>> pairs;
    // The table points at the members instead of copying them; it lives only for this call.
    const std::pair<QString, const std::optional<QString>*> rows[] = {
        { QStringLiteral("Attachment"), &attachmentDynamics },
        { QStringLiteral("Repair"), &repairStyle },
        { QStringLiteral("Conflict"), &conflictProfile },
    };
    for (const auto& [label, value] : rows) {
        // A trait the service calls "unknown", in any case, is treated like a missing one. With
        // attachment "Unknown", repair "direct" and no conflict profile, the result is the single
        // pair Repair and "direct".
        if (*value && (*value)->toLower() != u"unknown")
            pairs.append({ label, **value });
    }
    return pairs;
}

std::optional<RelationshipIdentity> RelationshipIdentity::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject() || value->size() == 0)
        return std::nullopt;
    const JSONValue& v = *value;
    RelationshipIdentity identity;
    identity.attachmentDynamics = v.string({ u"attachmentDynamics" });
    identity.repairStyle = v.string({ u"repairStyle" });
    identity.conflictProfile = v.string({ u"conflictProfile" });
    identity.confidence = v.number({ u"confidence" });
    identity.stabilityScore = v.number({ u"stabilityScore" });
    identity.recurrenceScore = v.number({ u"recurrenceScore" });
    identity.summary = v.string({ u"identitySummary", u"summary" });
    for (const auto& [key, entry] : v.members()) {
        // Empty entries are left out, so an unrecognised key with nothing in it cannot keep the
        // record alive in the test below.
        if (!identityKnown().contains(key) && !entry.isEmpty())
            identity.extras.insert(key, entry);
    }
    // The confidence is not part of this test: an object that holds only a confidence describes no
    // trait and gives no identity.
    if (!identity.attachmentDynamics && !identity.repairStyle && !identity.conflictProfile && !identity.stabilityScore
        && !identity.recurrenceScore && !identity.summary && identity.extras.isEmpty())
        return std::nullopt;
    return identity;
}

std::optional<LoopAlert> LoopAlert::build(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    LoopAlert alert;
    alert.loopType = value.string({ u"loopType" });
    // An alert needs a title, its own or one made from the loop type. With neither it is dropped,
    // even if it carries a summary.
    if (std::optional<QString> title = value.string({ u"title" }))
        alert.title = *title;
    else if (alert.loopType)
        alert.title = JSONValue::humanize(*alert.loopType) + QStringLiteral(" keeps returning");
    else
        return std::nullopt;
    alert.summary = value.string({ u"summary", u"description", u"body", u"claim" });
    alert.severity = value.string({ u"severity", u"band" });
    alert.confidence = value.number({ u"confidence" });
    alert.recurrenceStrength = value.number({ u"recurrenceStrength", u"recurrence_strength" });
    alert.evidenceRefs = value.strings({ u"evidenceRefs" });
    alert.id = QUuid::createUuid();
    return alert;
}

std::optional<TriggerPattern> TriggerPattern::build(const JSONValue& value)
{
    // The trigger is the one required field; the response, confidence and occurrences may all be
    // missing.
    std::optional<QString> trigger = value.string({ u"trigger", u"label", u"title", u"pattern" });
    if (!trigger)
        return std::nullopt;
    TriggerPattern pattern;
    pattern.trigger = std::move(*trigger);
    pattern.response = value.string({ u"response", u"outcome", u"summary", u"effect" });
    pattern.confidence = value.number({ u"confidence" });
    pattern.occurrences = value.integer({ u"occurrences", u"count", u"frequency" });
    pattern.id = QUuid::createUuid();
    return pattern;
}

bool RelationshipOS::isEmpty() const
{
    // The lists count as empty by length, the other parts by absence. That works because an
    // optional part is set only when its builder returned a record.
    return !identity && !timeline && !forecast && !gapInsights && !patternMemory && loopAlerts.isEmpty()
        && triggerPatterns.isEmpty();
}

RelationshipOS RelationshipOS::build(const JSONValue& results)
{
    // Without a layer object this is a default value, so the lookups below can run
    // unconditionally.
    const JSONValue layer = results[u"relationshipIntelligenceOS"].value_or(JSONValue());
    // The pattern-layer object wins whenever it holds anything for the part, even something unusable.
    const auto either = [&](QStringView key) {
        std::optional<JSONValue> found = layer[key];
        return found ? found : results[key];
    };

    RelationshipOS os;
    os.identity = RelationshipIdentity::build(either(u"relationshipIdentity"));
    os.timeline = RerunTimeline::build(either(u"relationshipTimeline"));
    os.loopAlerts = rowsOf<LoopAlert>(either(u"loopAlerts"));
    os.triggerPatterns = rowsOf<TriggerPattern>(either(u"triggerPatterns"));
    os.forecast = ForecastCalibration::build(either(u"forecastCalibration"));
    // The dedicated entry wins; only when it is absent are the gap statistics inside the message
    // sequence used. If both are missing, the builder receives an empty optional.
    std::optional<JSONValue> gaps = results[u"messageGapInsights"];
    if (!gaps) {
        if (const std::optional<JSONValue> sequence = results[u"messageSequence"])
            gaps = (*sequence)[u"gapStats"];
    }
    os.gapInsights = GapInsights::build(gaps);
    os.patternMemory = PatternMemory::build(results[u"patternMemory"]);
    return os;
}

} // namespace qv
