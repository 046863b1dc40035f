#pragma once

// The service's free-text reply in a conversation with a report. Read leniently: apart from the top
// level, which must be an object, a member that cannot be read takes its default.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv {

struct ReportChatReply
{
    std::optional<bool> success;
    std::optional<QString> jobId;
    // Text as sent; a whole number is taken as its decimal text.
    std::optional<QString> conversationId;
    QString response;
    std::optional<QStringList> limitations;
    std::optional<QStringList> suggestedQuestions;

    // Throws JsonDecodeError only when the value is not a JSON object.
    static ReportChatReply fromJson(const QJsonValue& value);

    friend bool operator==(const ReportChatReply&, const ReportChatReply&) = default;
};

} // namespace qv
