#pragma once

// A file-system failure with one sentence for the user and the path it concerns.

#include <stdexcept>

#include <QString>

namespace qv {

class FileError : public std::runtime_error
{
public:
    FileError(QString message, QString path);

    const QString& message() const { return m_message; }
    const QString& path() const { return m_path; }

private:
    QString m_message;
    QString m_path;
};

} // namespace qv
