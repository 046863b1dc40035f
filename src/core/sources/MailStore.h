#pragma once

// Reads the user's e-mail from Mail's local store: every message is an ".emlx" file below the
// newest versioned folder (~/Library/Mail/V<n>). A message's From, To and Date come from its
// decoded headers and its text from its decoded body (MimeMessage), cut at a signature or a
// quoted reply. Nothing here fails: what cannot be read gives nothing or an empty list. Calls
// block on the file system: run them in a background task.

#include <optional>

#include <QByteArrayView>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qv::MailStore {

struct MailMessage
{
    QString text; // the body's own words on one line, 2 to 4000 characters
    QDateTime date;
    bool isFromMe = false;
    QString counterpart; // the other party's address, lower-cased, never empty
};

struct Correspondent
{
    QString id; // the address, lower-cased
    QString displayName;
    qint64 messageCount = 0;
    std::optional<QDateTime> firstMessage;
    std::optional<QDateTime> lastMessage;

    bool operator==(const Correspondent&) const = default;
};

inline constexpr int defaultFileLimit = 40000;
inline constexpr int maxTextCharacters = 4000;

// The versioned folder with the highest number below ~/Library/Mail, or nothing.
std::optional<QString> mailRoot();
bool isAvailable();

// Paths of the ".emlx" files below mailRoot(), in enumeration order, at most `limit` of them.
QStringList messageFiles(int limit = defaultFileLimit);

// One message file; `myAddresses` holds the user's own addresses in lower case.
std::optional<MailMessage> parse(const QString& path, const QSet<QString>& myAddresses);

// The same for the file's bytes.
std::optional<MailMessage> parseData(QByteArrayView bytes, const QSet<QString>& myAddresses);

// Every message exchanged with `address` (any letter case), oldest first.
QList<MailMessage> messages(const QString& address, const QSet<QString>& myAddresses);

// A "Date" header value in one of the three accepted forms, or nothing.
std::optional<QDateTime> rfc822Date(const QString& value);

// The address in an address header ("Name <a@b>" or "a@b"), lower-cased.
QString address(const QString& value);

} // namespace qv::MailStore

namespace qv {
size_t qHash(const MailStore::Correspondent& correspondent, size_t seed = 0);
} // namespace qv
