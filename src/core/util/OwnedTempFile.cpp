#include "core/util/OwnedTempFile.h"

#include "core/util/FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <QDir>
#include <QFile>

namespace qv {

namespace {

// True when `path` still names the file open as `fd`: a sweep may have removed it between its
// creation and its lock.
bool stillNamed(int fd, const QString& path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

OwnedTempFile OwnedTempFile::create(const QString& fileName, const QString& directory)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        throw FileError(QStringLiteral("The temporary file name is not valid."), fileName);

    const QString dir = directory.isEmpty() ? QDir::tempPath() : directory;
    const QString path = QDir(dir).filePath(fileName);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_EXCL refuses an existing file or a planted link; the mode is set at creation, so there
        // is no moment in which others could open the file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw FileError(QStringLiteral("Could not create a temporary file: %1.")
                                .arg(QString::fromLocal8Bit(std::strerror(errno))),
                path);
        if (::flock(fd, LOCK_SH) == 0 && stillNamed(fd, path))
            return OwnedTempFile(path, fd);
        if (stillNamed(fd, path))
            ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
    }
    throw FileError(QStringLiteral("Could not keep a temporary file."), path);
}

int OwnedTempFile::removeAbandoned(const QString& directory, const QStringList& nameFilters)
{
    int removed = 0;
    const QStringList names = QDir(directory).entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = QDir(directory).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // A live owner holds its shared lock, so the exclusive one is refused at once.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && stillNamed(fd, path) && ::unlink(QFile::encodeName(path).constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

OwnedTempFile::OwnedTempFile(QString path, int lock)
    : m_path(std::move(path))
    , m_lock(lock)
{
}

OwnedTempFile::OwnedTempFile(OwnedTempFile&& other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
    , m_lock(std::exchange(other.m_lock, -1))
{
}

OwnedTempFile& OwnedTempFile::operator=(OwnedTempFile&& other) noexcept
{
    if (this != &other) {
        remove();
        m_path = std::exchange(other.m_path, QString());
        m_lock = std::exchange(other.m_lock, -1);
    }
    return *this;
}

OwnedTempFile::~OwnedTempFile()
{
    remove();
}

void OwnedTempFile::remove()
{
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
        m_path.clear();
    }
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
}

} // namespace qv
