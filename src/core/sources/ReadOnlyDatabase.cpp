#include "core/sources/ReadOnlyDatabase.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qv {

namespace {

constexpr int busyTimeoutMs = 5000;

QString messageOf(sqlite3* db)
{
    if (!db)
        return QStringLiteral("unknown error");
    const char* message = sqlite3_errmsg(db);
    return message ? QString::fromUtf8(message) : QStringLiteral("unknown error");
}

// The file is outside input: its schema may hold views and triggers, so nothing in it may call
// functions with side effects or write through the connection.
void harden(sqlite3* db)
{
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

struct Attempt
{
    sqlite3* db = nullptr;
    int code = SQLITE_OK;
    QString message;
    bool opened = false; // the file itself was opened; the failure came from reading it
};

Attempt attempt(const QByteArray& name, int flags)
{
    Attempt result;
    result.code = sqlite3_open_v2(name.constData(), &result.db, flags, nullptr);
    if (result.code != SQLITE_OK || !result.db) {
        result.message = result.code == SQLITE_OK ? QStringLiteral("unknown error") : messageOf(result.db);
        if (result.code == SQLITE_OK)
            result.code = SQLITE_ERROR;
        sqlite3_close(result.db);
        result.db = nullptr;
        return result;
    }
    result.opened = true;
    harden(result.db);
    // Opening is lazy; reading the schema version touches the file, its lock and its WAL index.
    result.code = sqlite3_exec(result.db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (result.code != SQLITE_OK) {
        result.code = sqlite3_extended_errcode(result.db);
        result.message = messageOf(result.db);
        sqlite3_close(result.db);
        result.db = nullptr;
    }
    return result;
}

// A WAL database needs its "-shm" index; when that is missing and cannot be created, the file can
// still be read as immutable. Not when a non-empty "-wal" lies beside it: immutable reading would
// silently leave out the newest messages kept there.
bool worthImmutableRetry(const Attempt& failed, const QString& path)
{
    if (!failed.opened)
        return false;
    const int primary = failed.code & 0xFF;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY)
        return false;
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return !wal.exists() || wal.size() == 0;
}

QByteArray immutableUri(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return "file:" + QUrl::toPercentEncoding(absolute, "/") + "?mode=ro&immutable=1";
}

} // namespace

std::variant<ReadOnlyDatabase, ReadOnlyDatabase::Failure> ReadOnlyDatabase::open(const QString& path)
{
    const Attempt first = attempt(QFile::encodeName(path), SQLITE_OPEN_READONLY);
    if (first.db)
        return ReadOnlyDatabase(first.db);
    if (worthImmutableRetry(first, path)) {
        const Attempt second = attempt(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (second.db)
            return ReadOnlyDatabase(second.db);
    }
    return Failure { first.message };
}

ReadOnlyDatabase::ReadOnlyDatabase(ReadOnlyDatabase&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{ }

ReadOnlyDatabase& ReadOnlyDatabase::operator=(ReadOnlyDatabase&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

ReadOnlyDatabase::~ReadOnlyDatabase()
{
    sqlite3_close(m_db);
}

QString ReadOnlyDatabase::errorMessage() const
{
    return messageOf(m_db);
}

std::optional<ReadOnlyDatabase::Statement> ReadOnlyDatabase::prepare(const char* sql) const
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return Statement(statement);
}

ReadOnlyDatabase::Statement::Statement(Statement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
{ }

ReadOnlyDatabase::Statement& ReadOnlyDatabase::Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

ReadOnlyDatabase::Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

} // namespace qv
