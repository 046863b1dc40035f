#pragma once

// One conversation of a multi-conversation export as the service lists it. The job protocol only
// carries these to the conversation picker; read strictly, so one bad element fails the whole list
// that holds it.

#include <optional>

#include <QJsonValue>
#include <QString>

namespace qv {

struct ConversationThread
{
    // The longest title or counterpart name kept: a row shows it on one line, cut to its width.
    static constexpr qsizetype maximumNameLength = 1'000;

    QString threadId;
    qint64 messageCount = 0;
    std::optional<QString> title;
    std::optional<QString> counterpartName;
    std::optional<qint64> participantCount;
    std::optional<bool> isGroup;
    std::optional<bool> offerable;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::optional<double> firstMessageAt;
    std::optional<double> lastMessageAt;

    bool operator==(const ConversationThread&) const = default;

    // The identity of a thread.
    const QString& id() const { return threadId; }

    static std::optional<ConversationThread> fromJson(const QJsonValue& value);
};

} // namespace qv
