#pragma once

// The two text formats of a conversation's dates: the month range a list row shows and the compact
// length the detail pane shows. Pure functions of their arguments and the user's locale.

#include "core/sources/ChatDatabase.h"

#include <optional>

#include <QDateTime>
#include <QString>

namespace qv::ConversationFormat {

// "Mar 2021 – Jan 2024"; "—" when a date is missing.
QString span(const std::optional<QDateTime>& first, const std::optional<QDateTime>& last);
QString span(const ChatDatabase::Conversation& conversation);

// "1d", "29d", "1mo", "12mo", "1.0y", "2.5y"; "—" when a date is missing.
QString duration(const std::optional<QDateTime>& first, const std::optional<QDateTime>& last);
QString duration(const ChatDatabase::Conversation& conversation);

// Whole days from `first` to `last` in local time, as a calendar counts them: a day is only
// counted once its time of day has come round again.
qint64 wholeDays(const QDateTime& first, const QDateTime& last);

} // namespace qv::ConversationFormat
