#pragma once

// A temporary file that only its owner can read or write, removed when the owner goes away (or
// earlier with remove()). Transcripts written for upload live in one of these.
//
// A process that dies (a crash, a kill) removes nothing, so the owner also holds a shared lock on
// the file for as long as it lives; the kernel drops the lock with the process. removeAbandoned()
// then tells a file that nobody holds from one that a live owner, in this process or another,
// still uses.

#include <QString>
#include <QStringList>

namespace qv {

class OwnedTempFile
{
public:
    // Creates the empty file `fileName` in `directory` (the system temporary folder when empty) with
    // mode 0600. Refuses a name with a path separator and an existing file. Throws FileError.
    static OwnedTempFile create(const QString& fileName, const QString& directory = {});

    OwnedTempFile() = default;
    OwnedTempFile(OwnedTempFile&& other) noexcept;
    OwnedTempFile& operator=(OwnedTempFile&& other) noexcept;
    OwnedTempFile(const OwnedTempFile&) = delete;
    OwnedTempFile& operator=(const OwnedTempFile&) = delete;
    ~OwnedTempFile();

    bool isNull() const { return m_path.isEmpty(); }
    const QString& path() const { return m_path; }

    // Removes the file now; does nothing when there is none.
    void remove();

    // Removes the regular files of `directory` whose names match `nameFilters` and that no owner
    // holds any more. Returns how many went; never throws.
    static int removeAbandoned(const QString& directory, const QStringList& nameFilters);

private:
    OwnedTempFile(QString path, int lock);
    QString m_path;
    // The descriptor that holds the owner's lock; -1 when there is none.
    int m_lock = -1;
};

} // namespace qv
