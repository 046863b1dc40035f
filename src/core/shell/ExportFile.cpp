/*
 * Writes a byte array to a file in pieces on a pool thread. save passes write to
 * writeFileAtomically as the step that fills the file, and the outcome returns to the awaiting
 * coroutine inside an Offloaded.
 */
#include "core/shell/ExportFile.h"

#include "core/util/AtomicFile.h"
#include "core/util/Offloaded.h"

#include <algorithm>

#include <QIODevice>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

bool ExportFile::write(QIODevice& device, const QByteArray& bytes, const CancellationToken& cancel)
{
    for (qsizetype at = 0; at < bytes.size(); at += pieceBytes) {
        cancel.throwIfCancelled();
        // The last piece takes what is left: 9 MiB is written as 4, 4 and 1. Empty input skips the
        // loop and counts as success.
        const qsizetype length = std::min(pieceBytes, bytes.size() - at);
        if (device.write(bytes.constData() + at, length) != length)
            return false;
    }
    // Catches a cancellation that came during the last piece, which the check inside the loop can
    // no longer see.
    cancel.throwIfCancelled();
    return true;
}

QCoro::Task<void> ExportFile::save(QString path, QByteArray bytes, CancellationToken cancel)
{
    // The job holds its own copies of the arguments; copying a QByteArray shares its data, so a
    // large body is not duplicated.
    QFuture<Offloaded<bool>> writing = QtConcurrent::run([path, bytes, cancel] {
        return offload<bool>([&] {
            writeFileAtomically(
                path, [&](QIODevice& device) { return write(device, bytes, cancel); },
                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return true;
        });
    });
    Offloaded<bool> done = co_await writing;
    done.take();
}

} // namespace qv
