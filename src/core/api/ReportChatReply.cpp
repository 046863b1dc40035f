#include "core/api/ReportChatReply.h"

#include "core/api/JsonRead.h"

#include <QJsonArray>

namespace qv {

namespace {

std::optional<QStringList> textListOrAbsent(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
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
    if (!reply.conversationId)
        if (const std::optional<qint64> number = JsonRead::wholeNumber(conversation))
            reply.conversationId = QString::number(*number);
    reply.response = JsonRead::textOrAbsent(o.value(QStringLiteral("response"))).value_or(QString());
    reply.limitations = textListOrAbsent(o.value(QStringLiteral("limitations")));
    reply.suggestedQuestions = textListOrAbsent(o.value(QStringLiteral("suggestedQuestions")));
    return reply;
}

} // namespace qv
