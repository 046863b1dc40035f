#pragma once

// The service's free-text reply in a conversation with a report. Read leniently: apart from the top
// level, which must be an object, a member that cannot be read takes its default. Texts and lists
// are kept only as far as the chat can show them, so a reply of many megabytes costs what a long one
// does.

#include <optional>

#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace qv {

struct ReportChatReply
{
    // The longest reply text kept, in UTF-16 units, "…" included: thousands of words, far beyond any
    // answer in a chat, and still laid out at once.
    static constexpr qsizetype responseLimit = 40'000;
    // The most limitations and suggested questions kept, in the order sent; the chat shows a few.
    static constexpr qsizetype limitationLimit = 20;
    static constexpr qsizetype suggestedQuestionLimit = 100;
    // The longest limitation or suggested question kept.
    static constexpr qsizetype entryTextLimit = 2'000;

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
