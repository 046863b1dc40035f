/*
 * Builds a thread from one JSON value through a strict reader that is asked once, after all fields
 * are read, whether everything was acceptable.
 */
#include "core/jobs/ConversationThread.h"

#include "core/jobs/StrictJsonObject.h"
#include "core/util/TextBound.h"

namespace qv {

std::optional<ConversationThread> ConversationThread::fromJson(const QJsonValue& value)
{
    StrictJsonObject json(value);
    ConversationThread thread;
    thread.threadId = json.requiredText("threadId");
    thread.messageCount = json.requiredInteger("messageCount");
    // Names pass through the length bound, while the thread id is kept as read because it
    // identifies the thread.
    thread.title = TextBound::bounded(json.text("title"), maximumNameLength);
    thread.counterpartName = TextBound::bounded(json.text("counterpartName"), maximumNameLength);
    thread.participantCount = json.integer("participantCount");
    thread.isGroup = json.boolean("isGroup");
    thread.offerable = json.boolean("offerable");
    thread.firstMessageAt = json.number("firstMessageAt");
    thread.lastMessageAt = json.number("lastMessageAt");
    // A partly filled thread never leaves this function.
    if (!json.ok())
        return std::nullopt;
    return thread;
}

} // namespace qv
