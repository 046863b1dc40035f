#pragma once

// SHA-256 digests as the upload protocol writes them: 64 lower-case hexadecimal digits. Files are
// read in blocks of 1 MiB, never whole. Hashing a whole file is slow for large exports: call it off
// the GUI thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qv {

QString sha256Hex(QByteArrayView data);

// Throws FileError when the file cannot be opened or read.
QString sha256HexOfFile(const QString& path);

} // namespace qv
