#pragma once

// How one listed conversation of an export is named and dated in the conversation picker.

#include "core/jobs/ConversationThread.h"

#include <optional>

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace qv {

inline const QString unnamedConversation = QStringLiteral("Unnamed conversation");

// The counterpart's name, else the title, trimmed; "Unnamed conversation" when that leaves nothing.
// A counterpart name made of blanks is taken, and so gives "Unnamed conversation".
QString displayName(const ConversationThread& thread);

// "Mar 2024", or "Mar 2024 – Jun 2024" across months; none without two positive times.
std::optional<QString> span(const ConversationThread& thread, const QLocale& locale = QLocale(),
    const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace qv
