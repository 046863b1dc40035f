/*
 * Rebuilds a relationship choice from the results of a finished job and words it for display. The
 * reader gathers up to three nested objects and takes each field from the first one that holds it
 * as non-empty text. A track is required, while the other fields may stay unset. The free
 * functions at the end build their texts from the track's noun.
 */
#include "core/jobs/ReportRoute.h"

#include <initializer_list>

#include <QJsonValue>
#include <QStringList>

namespace qv {

namespace {

// The first non-empty string under one of `keys`, trimmed and lower-cased, searching the sources in
// order and each source's keys in order.
QString firstValue(const QList<QJsonObject>& sources, std::initializer_list<const char*> keys)
{
    // The source loop is the outer one, so either spelling in an earlier source wins over both in
    // a later one. The first non-empty text ends the search even if it names no known value.
    for (const QJsonObject& source : sources) {
        for (const char* key : keys) {
            const QJsonValue value = source.value(QLatin1String(key));
            if (!value.isString())
                continue;
            const QString text = value.toString().trimmed().toLower();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

} // namespace

std::optional<ReportRoute> ReportRoute::fromResults(const QJsonObject& results)
{
    QList<QJsonObject> sources;
    for (const char* key : { "personalization", "conversation", "relationshipNarrative" }) {
        const QJsonValue value = results.value(QLatin1String(key));
        if (value.isObject())
            sources.append(value.toObject());
    }
    if (sources.isEmpty())
        return std::nullopt;

    const auto track
        = relationshipTrackFromRawValue(firstValue(sources, { "relationshipTrack", "relationship_track" }));
    if (!track)
        return std::nullopt;

    ReportRoute route;
    route.track = *track;
    const auto state
        = relationshipStateFromRawValue(firstValue(sources, { "relationshipState", "relationship_state" }));
    // A state that belongs to another track is dropped, and the route is kept without it.
    if (state && states(*track).contains(*state))
        route.state = state;
    route.intent = analysisIntentFromRawValue(firstValue(sources, { "analysisIntent", "analysis_intent" }));
    // The role is read for the familial track alone, so summaryLine can test the role without
    // looking at the track.
    if (*track == RelationshipTrack::familial)
        route.familyRole = familyRoleFromRawValue(firstValue(sources, { "familyRole", "family_role" }));
    return route;
}

QString ReportRoute::summaryLine() const
{
    QStringList parts { label(track) };
    if (familyRole)
        parts.append(label(*familyRole));
    if (state)
        parts.append(label(*state, track));
    // The state can change the wording of an intent; without one the general label is used.
    if (intent)
        parts.append(state ? label(*intent, *state) : label(*intent));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString bondNoun(const std::optional<ReportRoute>& route)
{
    return bondNoun(route ? route->track : RelationshipTrack::romantic);
}

QString healthLabel(const std::optional<ReportRoute>& route)
{
    QString noun = bondNoun(route);
    // An empty string has no first character to index.
    if (!noun.isEmpty())
        noun[0] = noun[0].toUpper();
    return noun + QStringLiteral(" health");
}

QString changeTitle(const std::optional<ReportRoute>& route)
{
    return QStringLiteral("Watch your ") + bondNoun(route) + QStringLiteral(" change.");
}

} // namespace qv
