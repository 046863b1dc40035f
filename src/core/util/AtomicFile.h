#pragma once

// Whole-file writes that either replace the target completely or leave it as it was: the data goes
// to a temporary file beside the target, is flushed, and is renamed over it.

#include <functional>
#include <optional>

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QIODevice;

namespace qv {

// Writes `data` to `path`. `permissions` applies to the new file (e.g. owner-only for secrets);
// without it a new file gets the default mode and an existing file keeps its own. Throws FileError.
void writeFileAtomically(
    const QString& path, const QByteArray& data, std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Streams into `path` through `writer`, which returns false when it could not write everything.
// Nothing reaches `path` unless the writer and the commit both succeed. Throws FileError.
void writeFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& writer,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace qv
