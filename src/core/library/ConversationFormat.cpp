/*
 * Turns a conversation's first and last message dates into short texts for display. Both formats
 * give a dash when a date is missing or invalid, and both work in local time.
 */
#include "core/library/ConversationFormat.h"

#include <QLocale>

namespace qv::ConversationFormat {

namespace {

const QString dash = QStringLiteral("\u2014");

// Converts to local time first, as a message near midnight at a month's end can fall in another
// month in UTC.
QString monthYear(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("MMM yyyy"));
}

} // namespace

QString span(const std::optional<QDateTime>& first, const std::optional<QDateTime>& last)
{
    if (!first || !last || !first->isValid() || !last->isValid())
        return dash;
    return monthYear(*first) + QStringLiteral(" \u2013 ") + monthYear(*last);
}

QString span(const ChatDatabase::Conversation& conversation)
{
    return span(conversation.firstMessage, conversation.lastMessage);
}

// From the 1st at 18:00 to the 3rd at 09:00 the dates differ by 2, but 09:00 is before 18:00, so 1
// is returned; swapped, -2 becomes -1.
qint64 wholeDays(const QDateTime& first, const QDateTime& last)
{
    const QDateTime a = first.toLocalTime();
    const QDateTime b = last.toLocalTime();
    qint64 days = a.date().daysTo(b.date());
    if (days > 0 && b.time() < a.time())
        --days;
    else if (days < 0 && b.time() > a.time())
        ++days;
    return days;
}

QString duration(const std::optional<QDateTime>& first, const std::optional<QDateTime>& last)
{
    if (!first || !last || !first->isValid() || !last->isValid())
        return dash;
    const qint64 days = wholeDays(*first, *last);
    // 364 days give 364 / 30 = "12mo", 365 give "1.0y".
    if (days >= 365)
        return QString::asprintf("%.1fy", double(days) / 365.0);
    if (days >= 30)
        return QString::number(days / 30) + QStringLiteral("mo");
    // Zero and negative counts also show as "1d".
    return QString::number(std::max<qint64>(days, 1)) + QStringLiteral("d");
}

QString duration(const ChatDatabase::Conversation& conversation)
{
    return duration(conversation.firstMessage, conversation.lastMessage);
}

} // namespace qv::ConversationFormat
