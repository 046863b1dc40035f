#pragma once

// The Messages library's search: a conversation matches when its display name, or else one of its
// handles, contains the text as typed (no trimming), ignoring case but not diacritics. An empty
// search matches everything.

#include "core/sources/ChatDatabase.h"

#include <QList>
#include <QString>

namespace qv::ConversationSearch {

bool matches(const ChatDatabase::Conversation& conversation, const QString& search);

// The matches of `search`, in the order given.
QList<ChatDatabase::Conversation> filter(const QList<ChatDatabase::Conversation>& conversations, const QString& search);

} // namespace qv::ConversationSearch
