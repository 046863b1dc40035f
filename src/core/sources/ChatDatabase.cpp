/*
 * Lists the chats and messages of a Messages database through SQLite. Both conversations() and
 * messages() follow the same path: open the file, prepare one statement, step through its rows and
 * convert each into a value. Failures in opening, preparing, binding or stepping are thrown as
 * ReadError, so a caller gets a complete list or an exception. Raw dates go through dateFromRaw(),
 * and message bodies without plain text go through MessageBody.
 */
#include "core/sources/ChatDatabase.h"

#include "core/sources/FullDiskAccess.h"
#include "core/sources/MessageBody.h"
#include "core/sources/ReadOnlyDatabase.h"
#include "core/sources/SourceText.h"

#include <cmath>

#include <sqlite3.h>

namespace qv {

namespace {

// Counts and dates are gathered per chat in one pass over the join table's (chat_id, message_id)
// key, which holds each message of a chat once, so a plain count equals a distinct one; the handle
// list is gathered per chat on its own, so handles never multiply the message rows.
constexpr char conversationsSql[] = "SELECT c.ROWID,\n"
                                    "       COALESCE(NULLIF(c.display_name, ''), c.chat_identifier),\n"
                                    "       t.messageCount,\n"
                                    "       t.firstDate,\n"
                                    "       t.lastDate,\n"
                                    "       (SELECT GROUP_CONCAT(DISTINCT h.id)\n"
                                    "          FROM chat_handle_join chj\n"
                                    "          JOIN handle h ON h.ROWID = chj.handle_id\n"
                                    "         WHERE chj.chat_id = c.ROWID)\n"
                                    "  FROM (SELECT cmj.chat_id AS chatId, COUNT(*) AS messageCount,\n"
                                    "               MIN(m.date) AS firstDate, MAX(m.date) AS lastDate\n"
                                    "          FROM chat_message_join cmj\n"
                                    "          JOIN message m ON m.ROWID = cmj.message_id\n"
                                    "         GROUP BY cmj.chat_id) t\n"
                                    "  JOIN chat c ON c.ROWID = t.chatId\n"
                                    " ORDER BY t.lastDate DESC";

// The left join keeps messages whose handle_id matches no handle; an inner join would drop them.
// The conversion in messages() relies on the column order here.
constexpr char messagesSql[] = "SELECT m.text, m.attributedBody, m.date, m.is_from_me, COALESCE(h.id, '')\n"
                               "  FROM message m\n"
                               "  JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
                               "LEFT JOIN handle h              ON h.ROWID = m.handle_id\n"
                               " WHERE cmj.chat_id = ?\n"
                               " ORDER BY m.date ASC";

// Raw dates above this are taken as nanoseconds, the rest as seconds. Read as seconds, the
// threshold would lie more than 31,000 years after 2001, so no real date in seconds reaches it.
constexpr qint64 nanosecondThreshold = 1000000000000LL;
constexpr double referenceDateOffset = 978307200.0; // 2001-01-01 00:00:00 UTC in Unix seconds

// The system refuses a protected file with one of these; anything else is a broken database.
ChatDatabase::ReadError openFailure(const QString& message)
{
    // SQLite's message text is all there is to go by here, so the match ignores case and looks for
    // a fragment. The caller sees the difference as the kind of ReadError and as another sentence
    // for the user.
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("authorization denied")) || lower.contains(QLatin1String("unable to open")))
        return ChatDatabase::ReadError::notPermitted();
    return ChatDatabase::ReadError::cannotOpen(message);
}

ReadOnlyDatabase open(const QString& path)
{
    auto opened = ReadOnlyDatabase::open(path);
    if (auto* failure = std::get_if<ReadOnlyDatabase::Failure>(&opened))
        throw openFailure(failure->message);
    // The explicit move is needed because std::get yields a reference into the variant, which a
    // return statement would not move from by itself.
    return std::move(std::get<ReadOnlyDatabase>(opened));
}

ReadOnlyDatabase::Statement prepare(const ReadOnlyDatabase& db, const char* sql)
{
    std::optional<ReadOnlyDatabase::Statement> statement = db.prepare(sql);
    if (!statement)
        throw ChatDatabase::ReadError::cannotOpen(db.errorMessage());
    return std::move(*statement);
}

QString columnText(sqlite3_stmt* statement, int column)
{
    // The text must be fetched before its byte count: sqlite3_column_text may convert the value to
    // UTF-8, and the count then refers to the converted form. The pointer lasts only until the
    // next step, so the characters are copied into a QString at once.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// Empty text counts as blank too, since the loop then finds nothing to object to.
bool isBlank(QStringView text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// Takes apart the list that GROUP_CONCAT joins with commas, its default separator. For example,
// "a,b" gives two handles, which makes the conversation a group.
QStringList splitHandles(QStringView text)
{
    QStringList handles;
    for (QStringView piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        handles.append(SourceText::trimmedSpacesAndTabs(piece));
    return handles;
}

} // namespace

// The message for what() is built here because what() is noexcept and must return a pointer that
// stays valid as long as the exception. errorDescription() reads m_kind and m_detail, so m_what
// has to stay declared after both: members are initialised in declaration order.
ChatDatabase::ReadError::ReadError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(errorDescription().toUtf8())
{ }

ChatDatabase::ReadError ChatDatabase::ReadError::cannotOpen(QString message)
{
    return ReadError(Kind::cannotOpen, std::move(message));
}

ChatDatabase::ReadError ChatDatabase::ReadError::notPermitted()
{
    return ReadError(Kind::notPermitted, QString());
}

QString ChatDatabase::ReadError::errorDescription() const
{
    if (m_kind == Kind::notPermitted)
        return QStringLiteral(
            "Quorvel can't read Messages yet. Make ~/Library/Messages/chat.db readable by you to continue.");
    return QStringLiteral("Couldn't open your Messages history. ") + m_detail;
}

const char* ChatDatabase::ReadError::what() const noexcept
{
    return m_what.constData();
}

ChatDatabase::ChatDatabase()
    : ChatDatabase(FullDiskAccess::chatDatabaseUrl())
{ }

// A URL without the file scheme, such as a bare "/tmp/chat.db", gives its path component instead.
ChatDatabase::ChatDatabase(const QUrl& url)
    : m_path(url.isLocalFile() ? url.toLocalFile() : url.path())
{ }

// Both units lead to the same moment: 700000000 and 700000000000000000 each become 700000000
// seconds, which is 1678307200 in Unix time. Zero and negative values return nothing, so a missing
// date never shows up as 2001.
std::optional<QDateTime> ChatDatabase::dateFromRaw(qint64 raw)
{
    if (raw < 1)
        return std::nullopt;
    const double seconds = raw > nanosecondThreshold ? double(raw) / 1e9 : double(raw);
    // Whole milliseconds, rounded down, so a time never moves into the next second.
    const double ms = std::floor((seconds + referenceDateOffset) * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

std::optional<QString> ChatDatabase::textFromAttributedBody(QByteArrayView bytes)
{
    return MessageBody::textFromAttributedBody(bytes);
}

std::optional<QString> ChatDatabase::typedStreamString(QByteArrayView bytes)
{
    return MessageBody::typedStreamString(bytes);
}

QList<ChatDatabase::Conversation> ChatDatabase::conversations() const
{
    // The connection is declared before the statement, so the statement is destroyed first. SQLite
    // expects statements to be finalised before their connection closes, and this order holds when
    // an exception is thrown as well.
    const ReadOnlyDatabase db = open(m_path);
    const ReadOnlyDatabase::Statement statement = prepare(db, conversationsSql);
    sqlite3_stmt* s = statement.get();
    QList<Conversation> list;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        Conversation conversation;
        conversation.id = sqlite3_column_int64(s, 0);
        // The query already falls back from an empty display name to the chat identifier, so
        // "Unknown" appears only when that fallback is NULL as well.
        conversation.displayName
            = sqlite3_column_type(s, 1) == SQLITE_NULL ? QStringLiteral("Unknown") : columnText(s, 1);
        // This counts all joined rows, including those messages() skips for lacking text or a
        // date, so it can exceed the length of that list.
        conversation.messageCount = sqlite3_column_int64(s, 2);
        conversation.firstMessage = dateFromRaw(sqlite3_column_int64(s, 3));
        conversation.lastMessage = dateFromRaw(sqlite3_column_int64(s, 4));
        if (sqlite3_column_type(s, 5) != SQLITE_NULL)
            conversation.handles = splitHandles(columnText(s, 5));
        list.append(std::move(conversation));
    }
    // Stepping also stops on an error, such as a locked or damaged file. Without this check a list
    // cut short would look complete.
    if (rc != SQLITE_DONE)
        throw ReadError::cannotOpen(db.errorMessage());
    return list;
}

// An unknown chat id matches no rows and gives an empty list, not an error.
QList<ChatDatabase::Message> ChatDatabase::messages(qint64 chatId) const
{
    const ReadOnlyDatabase db = open(m_path);
    const ReadOnlyDatabase::Statement statement = prepare(db, messagesSql);
    sqlite3_stmt* s = statement.get();
    if (sqlite3_bind_int64(s, 1, chatId) != SQLITE_OK)
        throw ReadError::cannotOpen(db.errorMessage());
    QList<Message> list;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QString text;
        // The attributed body is decoded only when the text column is NULL. A text that is present
        // but blank is not replaced by it; the row is dropped below.
        if (sqlite3_column_type(s, 0) != SQLITE_NULL) {
            text = columnText(s, 0);
        } else {
            const void* blob = sqlite3_column_blob(s, 1);
            const int size = sqlite3_column_bytes(s, 1);
            std::optional<QString> decoded = blob && size > 0
                ? MessageBody::textFromAttributedBody(QByteArrayView(static_cast<const char*>(blob), size))
                : std::nullopt;
            if (!decoded)
                continue;
            text = std::move(*decoded);
        }
        if (isBlank(text))
            continue;
        // A message without a date is left out, because Message::date is not optional.
        const std::optional<QDateTime> date = dateFromRaw(sqlite3_column_int64(s, 2));
        if (!date)
            continue;
        Message message;
        message.text = std::move(text);
        message.date = *date;
        message.isFromMe = sqlite3_column_int64(s, 3) == 1;
        if (message.isFromMe)
            message.sender = QStringLiteral("Me");
        else
            message.sender = sqlite3_column_type(s, 4) == SQLITE_NULL ? QStringLiteral("Them") : columnText(s, 4);
        list.append(std::move(message));
    }
    if (rc != SQLITE_DONE)
        throw ReadError::cannotOpen(db.errorMessage());
    return list;
}

// The presence flags are hashed beside the dates because value_or() turns a missing date into an
// invalid QDateTime, which would otherwise hash like a stored invalid one.
size_t qHash(const ChatDatabase::Conversation& c, size_t seed)
{
    return qHashMulti(seed, c.id, c.displayName, c.handles, c.messageCount, c.firstMessage.value_or(QDateTime()),
        c.lastMessage.has_value(), c.lastMessage.value_or(QDateTime()), c.firstMessage.has_value());
}

} // namespace qv
