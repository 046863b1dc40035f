/*
 * Decides whether a conversation fits the search text. Both filter and ConversationFilterModel go
 * through matches, so a change to the rule reaches both.
 */
#include "core/library/ConversationSearch.h"

namespace qv::ConversationSearch {

bool matches(const ChatDatabase::Conversation& conversation, const QString& search)
{
    if (search.isEmpty())
        return true;
    if (conversation.displayName.contains(search, Qt::CaseInsensitive))
        return true;
    // Reached only when the name did not match; a conversation without handles then falls through
    // to false.
    for (const QString& handle : conversation.handles) {
        if (handle.contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QList<ChatDatabase::Conversation> filter(const QList<ChatDatabase::Conversation>& conversations, const QString& search)
{
    // The list's implicit sharing makes this copy cheap.
    if (search.isEmpty())
        return conversations;
    QList<ChatDatabase::Conversation> result;
    for (const ChatDatabase::Conversation& conversation : conversations) {
        if (matches(conversation, search))
            result.append(conversation);
    }
    return result;
}

} // namespace qv::ConversationSearch
