/*
 * Turns loosely shaped JSON about two reads into typed records. RerunTimeline::build() is the
 * entry: it passes its run members to TimelineRun::build() and its points to
 * TimelinePoint::build(), and a part that yields nothing is left out without failing the rest. A
 * builder returns none for a value that is not an object, or when the fields it tests at its end
 * are all absent or empty.
 */
#include "core/report/RerunTimeline.h"

#include "core/report/JSONReaders.h"

namespace qv {

namespace {

std::optional<QDateTime> dateOf(const std::optional<QString>& text)
{
    return text ? flexibleDate(*text) : std::nullopt;
}

} // namespace

std::optional<TimelineRun> TimelineRun::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    TimelineRun run;
    run.jobId = value->string({ u"jobId" });
    run.createdAt = dateOf(value->string({ u"createdAt" }));
    run.messageCount = value->integer({ u"messageCount" });
    run.episodeCount = value->integer({ u"episodeCount" });
    run.identitySummary = value->string({ u"identitySummary" });
    // The counts stay optional here, so a messageCount of 0 is enough to keep a run.
    if (!run.jobId && !run.createdAt && !run.messageCount && !run.episodeCount && !run.identitySummary)
        return std::nullopt;
    return run;
}

std::optional<TimelinePoint> TimelinePoint::build(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    TimelinePoint point;
    point.label = value.string({ u"label", u"title", u"state", u"stateLabel", u"loopType" });
    point.confidence = value.number({ u"confidence" }).value_or(0.0);
    point.recurrenceStrength = value.number({ u"recurrenceStrength" }).value_or(0.0);
    point.messageCount = value.integer({ u"messageCount" }).value_or(0);
    point.at = dateOf(value.string({ u"at", u"createdAt", u"timestamp" }));
    // A missing number and an explicit 0 look the same by now. The time is not tested, so a point
    // with only a time is dropped.
    if (!point.label && point.confidence == 0 && point.recurrenceStrength == 0 && point.messageCount == 0)
        return std::nullopt;
    // Equality compares the id too, so two builds of the same JSON give points that compare
    // unequal.
    point.id = QUuid::createUuid();
    return point;
}

std::optional<RerunTimeline> RerunTimeline::build(const std::optional<JSONValue>& value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONValue& v = *value;
    RerunTimeline timeline;
    timeline.direction = v.string({ u"direction" });
    // Cleared before the test at the end, so an object holding only this direction gives none.
    if (timeline.direction == QStringLiteral("unknown"))
        timeline.direction.reset();
    timeline.changeSummary = v.string({ u"changeSummary" });
    timeline.highlights = v.strings({ u"highlights" });
    timeline.currentRun = TimelineRun::build(v[u"currentRun"]);
    timeline.previousRun = TimelineRun::build(v[u"previousRun"]);
    if (const std::optional<JSONValue> deltas = v[u"deltas"]; deltas && deltas->isObject()) {
        // A delta without a number is skipped alone; the map orders the others by key.
        for (const auto& [key, delta] : deltas->members()) {
            if (const std::optional<double> number = delta.doubleValue())
                timeline.deltas.insert(key, *number);
        }
    }
    for (const JSONValue& element : v.array({ u"points" })) {
        if (std::optional<TimelinePoint> point = TimelinePoint::build(element))
            timeline.points.append(std::move(*point));
    }
    if (!timeline.direction && !timeline.changeSummary && !timeline.currentRun && !timeline.previousRun
        && timeline.highlights.isEmpty() && timeline.deltas.isEmpty() && timeline.points.isEmpty())
        return std::nullopt;
    return timeline;
}

} // namespace qv
