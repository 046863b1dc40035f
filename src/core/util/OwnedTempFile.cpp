#include "core/util/OwnedTempFile.h"

#include "core/util/FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace qv {

OwnedTempFile OwnedTempFile::create(const QString& fileName, const QString& directory)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        throw FileError(QStringLiteral("The temporary file name is not valid."), fileName);

    const QString dir = directory.isEmpty() ? QDir::tempPath() : directory;
    const QString path = QDir(dir).filePath(fileName);
    // O_EXCL refuses an existing file or a planted link; the mode is set at creation, so there is no
    // moment in which others could open the file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw FileError(
            QStringLiteral("Could not create a temporary file: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))),
            path);
    ::close(fd);
    return OwnedTempFile(path);
}

OwnedTempFile::OwnedTempFile(QString path)
    : m_path(std::move(path))
{
}

OwnedTempFile::OwnedTempFile(OwnedTempFile&& other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
{
}

OwnedTempFile& OwnedTempFile::operator=(OwnedTempFile&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

OwnedTempFile::~OwnedTempFile()
{
    remove();
}

void OwnedTempFile::remove()
{
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    m_path.clear();
}

} // namespace qv
