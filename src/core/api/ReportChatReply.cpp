/*
 * Reads a chat reply member by member from one JSON object, bounding texts and lists as it copies
 * them. Members of the wrong type fall back one by one, so a bad one does not cost the others.
 */
#include "core/api/ReportChatReply.h"

#include "core/api/JsonRead.h"
#include "core/util/TextBound.h"

#include <algorithm>

#include <QJsonArray>

namespace qv {

namespace {

// The first `limit` entries, each bounded; absent when one of them is not text.
std::optional<QStringList> textListOrAbsent(const QJsonValue& value, qsizetype limit)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray elements = value.toArray();
    QStringList list;
    // Entries past the limit are not looked at, so with a limit of 20 a number at index 22 does no
    // harm, while one at index 3 makes the whole list absent. An empty array gives an empty list,
    // not an absent one.
    for (qsizetype i = 0; i < std::min(elements.size(), limit); ++i) {
        const QJsonValue element = elements.at(i);
        if (!element.isString())
            return std::nullopt;
        list.append(TextBound::bounded(element.toString(), ReportChatReply::entryTextLimit));
    }
    return list;
}

} // namespace

ReportChatReply ReportChatReply::fromJson(const QJsonValue& value)
{
    const QJsonObject o = JsonRead::object(value, "The chat reply");
    ReportChatReply reply;
    if (const QJsonValue success = o.value(QStringLiteral("success")); success.isBool())
        reply.success = success.toBool();
    reply.jobId = JsonRead::textOrAbsent(o.value(QStringLiteral("jobId")));
    const QJsonValue conversation = o.value(QStringLiteral("conversationId"));
    reply.conversationId = JsonRead::textOrAbsent(conversation);
    // Tried only when the id is not text: 42 becomes "42".
    if (!reply.conversationId)
        if (const std::optional<qint64> number = JsonRead::wholeNumber(conversation))
            reply.conversationId = QString::number(*number);
    reply.response = TextBound::bounded(
        JsonRead::textOrAbsent(o.value(QStringLiteral("response"))).value_or(QString()), responseLimit);
    reply.limitations = textListOrAbsent(o.value(QStringLiteral("limitations")), limitationLimit);
    reply.suggestedQuestions = textListOrAbsent(o.value(QStringLiteral("suggestedQuestions")), suggestedQuestionLimit);
    return reply;
}

} // namespace qv
