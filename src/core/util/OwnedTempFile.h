#pragma once

// A temporary file that only its owner can read or write, removed when the owner goes away (or
// earlier with remove()). Transcripts written for upload live in one of these.

#include <QString>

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

private:
    explicit OwnedTempFile(QString path);
    QString m_path;
};

} // namespace qv
