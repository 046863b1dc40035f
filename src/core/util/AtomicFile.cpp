/*
 * Both overloads end in the streaming one, which fills a QSaveFile and replaces the target only in
 * commit(). A writer that throws also leaves the target alone, because QSaveFile discards its
 * temporary file when destroyed uncommitted.
 */
#include "core/util/AtomicFile.h"

#include "core/util/FileError.h"

#include <QSaveFile>

namespace qv {

void writeFileAtomically(
    const QString& path, const QByteArray& data, std::optional<QFileDevice::Permissions> permissions)
{
    // A short write counts as a failure, not just an error result.
    writeFileAtomically(
        path, [&data](QIODevice& device) { return device.write(data) == data.size(); }, permissions);
}

void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer,
    std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Could not open the file for writing: %1.").arg(file.errorString()), path);
    // Permissions are set before any data is written, so the content never sits under a wider
    // mode.
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Could not protect the file: %1.").arg(file.errorString()), path);
    }
    const bool written = writer(file);
    // The device's error is checked too, in case the writer reports success regardless.
    if (!written || file.error() != QFileDevice::NoError) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("the data could not be written");
        file.cancelWriting();
        throw FileError(QStringLiteral("Could not write the file: %1.").arg(reason), path);
    }
    if (!file.commit())
        throw FileError(QStringLiteral("Could not save the file: %1.").arg(file.errorString()), path);
}

} // namespace qv
