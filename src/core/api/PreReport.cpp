/*
 * Builds a pre-report from JSON and answers whether it has enough to be shown. fromJson() takes
 * plain members through the JsonRead readers and object members through nested(), so a
 * JsonDecodeError from any depth ends the whole read. The accessors then look up the two kept
 * participants by their fixed keys.
 */
#include "core/api/PreReport.h"

#include "core/api/JsonRead.h"
#include "core/util/TextBound.h"

namespace qv {

namespace {

using namespace JsonRead;

// A missing or null member gives nothing, while an empty object still reaches `read` and gives a
// record. `Record` is named by the caller; `Reader` is deduced.
template <typename Record, typename Reader>
std::optional<Record> nested(const QJsonObject& parent, const QString& key, Reader read)
{
    const QJsonValue value = parent.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return read(JsonRead::object(value, "a pre-report member"));
}

PreReport::Participant readParticipant(const QJsonObject& o)
{
    // The values fill Participant by position, so their order must match its fields; swapping two
    // of the same type would still compile.
    return {integer(o, "messages"), number(o, "shareOfMessages"), integer(o, "initiations"),
        number(o, "medianReplyMinutes"), integer(o, "questions"), number(o, "questionRate")};
}

} // namespace

PreReport PreReport::fromJson(const QJsonValue& value)
{
    const QJsonObject o = JsonRead::object(value, "The pre-report");
    PreReport report;
    report.messageCount = integer(o, "messageCount");
    report.dateRange = nested<DateRange>(o, "dateRange", [](const QJsonObject& r) {
        return DateRange {number(r, "firstTs"), number(r, "lastTs"), integer(r, "days")};
    });
    report.participants = nested<QMap<QString, Participant>>(o, "participants", [](const QJsonObject& map) {
        QMap<QString, Participant> participants;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Reading comes before the key test, so that a malformed entry throws even when it
            // would not be kept.
            const Participant participant = readParticipant(JsonRead::object(it.value(), "A participant"));
            if (it.key() == QLatin1String(ownerKey) || it.key() == QLatin1String(counterpartyKey))
                participants.insert(it.key(), participant);
        }
        return participants;
    });
    report.longestSilence = nested<Silence>(o, "longestSilence", [](const QJsonObject& s) {
        return Silence {number(s, "hours"), number(s, "startTs"), number(s, "endTs")};
    });
    report.note = TextBound::bounded(text(o, "note"), noteLimit);
    return report;
}

std::optional<PreReport::Participant> PreReport::owner() const
{
    // value() would return a default Participant for a missing key, hiding the absence, so
    // contains() is asked first.
    if (!participants || !participants->contains(QLatin1String(ownerKey)))
        return std::nullopt;
    return participants->value(QLatin1String(ownerKey));
}

std::optional<PreReport::Participant> PreReport::counterparty() const
{
    if (!participants || !participants->contains(QLatin1String(counterpartyKey)))
        return std::nullopt;
    return participants->value(QLatin1String(counterpartyKey));
}

bool PreReport::isRenderable() const
{
    // The order matters: the count and the map are each tested for presence before being
    // dereferenced. A missing counterparty does not prevent showing.
    return messageCount && *messageCount >= 1 && participants && participants->contains(QLatin1String(ownerKey));
}

} // namespace qv
