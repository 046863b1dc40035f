#pragma once

// Reads the Messages history from its SQLite database ("chat.db"), never writing to it. Each call
// opens its own read-only connection and closes it before returning, so the value can be copied and
// used from any thread. Calls block on the file: run them in a background task.

#include <exception>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv {

class ChatDatabase
{
public:
    struct Conversation
    {
        qint64 id = 0;
        QString displayName;
        QStringList handles;
        qint64 messageCount = 0;
        std::optional<QDateTime> firstMessage;
        std::optional<QDateTime> lastMessage;

        bool isGroup() const { return handles.size() > 1; }
        bool operator==(const Conversation&) const = default;
    };

    struct Message
    {
        QString text;
        QDateTime date;
        bool isFromMe = false;
        QString sender;
    };

    // A failed read, with the sentence to show where the read was asked for.
    class ReadError : public std::exception
    {
    public:
        enum class Kind { cannotOpen, notPermitted };

        static ReadError cannotOpen(QString message);
        static ReadError notPermitted();

        Kind kind() const { return m_kind; }
        // SQLite's own message for cannotOpen; empty for notPermitted.
        const QString& detail() const { return m_detail; }
        QString errorDescription() const;
        const char* what() const noexcept override;

    private:
        ReadError(Kind kind, QString detail);
        Kind m_kind;
        QString m_detail;
        QByteArray m_what;
    };

    // The user's database (FullDiskAccess::chatDatabaseUrl()).
    ChatDatabase();
    explicit ChatDatabase(const QUrl& url);

    const QString& path() const { return m_path; }

    // Every chat holding at least one message, most recently active first. Throws ReadError.
    QList<Conversation> conversations() const;

    // One chat's messages in ascending date order; rows without text or date are skipped.
    // Throws ReadError.
    QList<Message> messages(qint64 chatId) const;

    // Database dates count seconds or nanoseconds from 2001-01-01 UTC; below 1 means no date.
    static std::optional<QDateTime> dateFromRaw(qint64 raw);

    static std::optional<QString> textFromAttributedBody(QByteArrayView bytes);
    static std::optional<QString> typedStreamString(QByteArrayView bytes);

private:
    QString m_path;
};

size_t qHash(const ChatDatabase::Conversation& conversation, size_t seed = 0);

} // namespace qv
