/*
 * Finds the Messages database under the home folder and tests access by actually reading from it.
 * The path is worked out anew on each call and no result is cached, so a change on disk shows at
 * the next call.
 */
#include "core/sources/FullDiskAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::FullDiskAccess {

namespace {

bool readOneByte(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char byte;
    // An empty file reads 0 bytes and passes; only -1, a read error, fails.
    const bool readable = file.read(&byte, 1) >= 0;
    file.close();
    return readable;
}

} // namespace

QUrl chatDatabaseUrl()
{
    return QUrl::fromLocalFile(QDir(QDir::homePath()).filePath(QLatin1String(databasePathInHome)));
}

bool isGranted()
{
    const QString path = chatDatabaseUrl().toLocalFile();
    if (!QFileInfo::exists(path))
        return false;
    return readOneByte(path);
}

bool needsPermission()
{
    // isGranted() is also false for a missing file, so existence is tested separately.
    return QFileInfo::exists(chatDatabaseUrl().toLocalFile()) && !isGranted();
}

bool openSettings(const Opener& opener)
{
    const QString folder = QFileInfo(chatDatabaseUrl().toLocalFile()).absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Messages history is private: the folder made for it is the owner's alone.
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return opener && opener(QUrl::fromLocalFile(folder));
}

void primeAppearanceInSettingsList()
{
    readOneByte(chatDatabaseUrl().toLocalFile());
}

} // namespace qv::FullDiskAccess
