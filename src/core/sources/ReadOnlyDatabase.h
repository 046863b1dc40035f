#pragma once

// A read-only SQLite connection to a database file that comes from outside (a copy of another
// machine's history): opened defensively, with a busy time-out, and closed by its owner. A
// database whose WAL side files are missing and cannot be created (a read-only folder) is opened
// a second time as immutable.

#include <optional>
#include <variant>

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qv {

class ReadOnlyDatabase
{
public:
    struct Failure
    {
        QString message; // SQLite's message, or "unknown error"
    };

    // Opens `path` and reads its schema once, so that a file that cannot be read fails here.
    // Returns the failure instead of a connection.
    static std::variant<ReadOnlyDatabase, Failure> open(const QString& path);

    ReadOnlyDatabase(ReadOnlyDatabase&& other) noexcept;
    ReadOnlyDatabase& operator=(ReadOnlyDatabase&& other) noexcept;
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;
    ~ReadOnlyDatabase();

    sqlite3* handle() const { return m_db; }
    QString errorMessage() const;

    // A prepared statement, finalized by its owner.
    class Statement
    {
    public:
        Statement() = default;
        explicit Statement(sqlite3_stmt* statement)
            : m_statement(statement)
        { }
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement();
        sqlite3_stmt* get() const { return m_statement; }
        explicit operator bool() const { return m_statement != nullptr; }

    private:
        sqlite3_stmt* m_statement = nullptr;
    };

    // Nothing when the statement cannot be prepared; errorMessage() says why.
    std::optional<Statement> prepare(const char* sql) const;

private:
    explicit ReadOnlyDatabase(sqlite3* db)
        : m_db(db)
    { }
    sqlite3* m_db = nullptr;
};

} // namespace qv
