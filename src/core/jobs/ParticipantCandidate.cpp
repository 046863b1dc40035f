/*
 * Builds a candidate member by member from a JSON object, leaving a member at its default when its
 * value has the wrong type.
 */
#include "core/jobs/ParticipantCandidate.h"

#include "core/jobs/StrictJsonObject.h"
#include "core/util/TextBound.h"

#include <QJsonArray>
#include <QJsonObject>

namespace qv {

std::optional<ParticipantCandidate> ParticipantCandidate::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ParticipantCandidate candidate;
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (name.isString())
        candidate.name = name.toString();
    candidate.messageCount = StrictJsonObject::wholeNumber(object.value(QStringLiteral("messageCount")));
    // The second spelling is tried only when the first gives no whole number, so "messageCount"
    // wins when both are readable.
    if (!candidate.messageCount)
        candidate.messageCount = StrictJsonObject::wholeNumber(object.value(QStringLiteral("message_count")));
    const QJsonValue samples = object.value(QStringLiteral("samples"));
    if (samples.isArray()) {
        QStringList lines;
        bool allText = true;
        for (const QJsonValue& line : samples.toArray()) {
            // One entry that is not text drops the whole list: ["hi", 3] leaves the samples empty,
            // not with "hi" alone.
            allText = allText && line.isString();
            lines.append(TextBound::bounded(line.toString(), maximumSampleLength));
        }
        if (allText)
            candidate.samples = lines;
    }
    return candidate;
}

} // namespace qv
