#pragma once

// Saving the account's data export to the file the user chose: the reply's bytes exactly as they
// came, written whole or not at all (QSaveFile) and readable by the owner alone, since they hold the
// account's personal data. A body can be hundreds of megabytes, so it is written on a pool thread, a
// piece at a time: a cancellation (the application quitting) is noticed between pieces, and the
// temporary file then goes and the chosen file stays as it was.

#include "core/util/Cancellation.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class QIODevice;

namespace qv {

class ExportFile
{
public:
    static constexpr qsizetype pieceBytes = 4 * 1024 * 1024;

    // Writes `bytes` to `device` a piece at a time; false when the device took less than it was given
    // (a full disk). Throws Cancelled when `cancel` fires between two pieces.
    static bool write(QIODevice& device, const QByteArray& bytes, const CancellationToken& cancel = {});

    // Saves `bytes` to `path` on a pool thread and resumes on the caller's thread. Throws FileError
    // or Cancelled; either way nothing reaches `path`.
    static QCoro::Task<void> save(QString path, QByteArray bytes, CancellationToken cancel = {});
};

} // namespace qv
