/*
 * Turns a job's JSON into a JobSnapshot and works out which questions are still open for the user.
 * fromJson() reads each field separately through small typed readers, so one bad member does not
 * affect the others. The three pending functions then combine the fields into what
 * JobFollower::report() passes on while a job awaits participants; they change nothing in the
 * snapshot.
 */
#include "core/jobs/JobSnapshot.h"

#include "core/jobs/StrictJsonObject.h"
#include "core/util/TextBound.h"

#include <algorithm>
#include <initializer_list>

#include <QJsonObject>

namespace qv {

namespace {

// The first of `keys` that reads; a key that is missing, null or of the wrong type is passed over.
template <typename T, typename Read>
std::optional<T> firstOf(const QJsonObject& object, std::initializer_list<const char*> keys, Read read)
{
    // The order of the keys is their precedence, and a value of the wrong type does not end the
    // search: with progressPercentage "40" as text and progress 40 as a number, the result is 40.
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (std::optional<T> result = read(value))
            return result;
    }
    return std::nullopt;
}

std::optional<QString> readText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Nothing is converted: the text "12" is not a number here, just as readText() refuses the number
// 12.
std::optional<double> readNumber(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

std::optional<bool> readBoolean(const QJsonValue& value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// A nested strictly-read record: null is absent, a broken record is absent too.
template <typename T> std::optional<T> nested(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // A record that fails its own strict reading comes back empty, so it looks the same as one
    // that was not sent.
    return T::fromJson(value);
}

} // namespace

std::optional<JobSnapshot> JobSnapshot::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // Each field reads on its own; the reader's record-wide failure flag is of no interest here.
    StrictJsonObject fields(value);

    JobSnapshot snapshot;
    snapshot.jobId = firstOf<QString>(object, {"jobId"}, readText);
    // Unlike the other fields, the status is not optional, so the raw value is passed on even when
    // the member is missing.
    snapshot.status = jobStatusInSnapshot(object.value(QStringLiteral("status")));
    snapshot.stage = TextBound::bounded(firstOf<QString>(object, {"stage"}, readText), maximumTextLength);
    snapshot.progressPercentage
        = firstOf<double>(object, {"progressPercentage", "progress_percentage", "progress"}, readNumber);
    // The spellings are tried from left to right, and the text is bounded only after one of them
    // has been chosen.
    snapshot.progressMessage = TextBound::bounded(
        firstOf<QString>(object, {"progressMessage", "progress_message", "message"}, readText), maximumTextLength);
    snapshot.messageCount = firstOf<qint64>(object, {"messageCount"}, &StrictJsonObject::wholeNumber);
    snapshot.totalMessages = firstOf<qint64>(object, {"totalMessages"}, &StrictJsonObject::wholeNumber);
    snapshot.error = TextBound::bounded(firstOf<QString>(object, {"error"}, readText), maximumTextLength);
    snapshot.participantCandidates
        = fields.list<ParticipantCandidate>("participantCandidates", &ParticipantCandidate::fromJson);
    snapshot.participantDisplayNames = fields.textMap("participantDisplayNames");
    snapshot.resultsInline = firstOf<bool>(object, {"resultsInline"}, readBoolean);
    snapshot.resultsAvailable = firstOf<bool>(object, {"resultsAvailable"}, readBoolean);
    snapshot.timestampNotice = nested<TimestampNotice>(object, "timestampNotice");
    snapshot.qualityReport = nested<ParseQualityReport>(object, "qualityReport");
    snapshot.extractionNotice = nested<ExtractionNotice>(object, "extractionNotice");
    snapshot.conversationThreads
        = fields.list<ConversationThread>("conversationThreads", &ConversationThread::fromJson);
    snapshot.awaitingAction = firstOf<QString>(object, {"awaitingAction"}, readText);
    return snapshot;
}

std::optional<QList<ConversationThread>> JobSnapshot::pendingConversationThreads() const
{
    // An absent awaitingAction compares unequal and gives none. An empty thread list gives none
    // too, so report() asks about the participants instead of offering a choice with no entries.
    if (awaitingAction != chooseConversationAction || !conversationThreads || conversationThreads->isEmpty())
        return std::nullopt;
    return conversationThreads;
}

std::optional<ExtractionNotice> JobSnapshot::pendingExtractionNotice() const
{
    // A notice that is blocking or already acknowledged stays in the snapshot but is not returned
    // here.
    if (extractionNotice && extractionNotice->needsAcknowledgement())
        return extractionNotice;
    return std::nullopt;
}

std::optional<TimestampNotice> JobSnapshot::pendingTimestampNotice() const
{
    if (timestampNotice) {
        // An acknowledged notice ends the matter: going on to the quality report could raise the
        // same question again.
        if (timestampNotice->isAcknowledged())
            return std::nullopt;
        return timestampNotice;
    }
    // At least one parsed message is required, which also keeps the divisions below from dividing
    // by zero.
    if (!qualityReport || !qualityReport->parsedMessages || *qualityReport->parsedMessages < 1
        || !qualityReport->missingTimestamps)
        return std::nullopt;
    const qint64 parsed = *qualityReport->parsedMessages;
    const qint64 missing = *qualityReport->missingTimestamps;
    // Exactly half is not enough: 50 missing of 100 gives no notice, 51 of 100 gives one with a
    // coverage of 0.49.
    if (double(missing) / double(parsed) <= 0.5)
        return std::nullopt;
    TimestampNotice derived;
    derived.code = QStringLiteral("timestamps_missing");
    derived.missing = missing;
    derived.total = parsed;
    // The counts come from the service and may disagree: 12 missing of 10 parsed would give -0.2,
    // which becomes 0.
    derived.coverage = std::clamp((double(parsed) - double(missing)) / double(parsed), 0.0, 1.0);
    derived.unavailable = QStringList {QStringLiteral("reply_times"), QStringLiteral("silences"),
        QStringLiteral("timeline"), QStringLiteral("turning_points")};
    return derived;
}

} // namespace qv
