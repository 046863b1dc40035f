#pragma once

// Reads one job's server-sent-event stream as job snapshots, in arrival order, handed over in
// batches: each batch holds the snapshots of the frames that one arrival of text completed, and is
// never empty, so a burst of thousands of frames is one hand-over rather than thousands of nested
// resumptions. Reads exactly one stream: reconnecting or falling back to polling is the follower's
// business. The sequence ends normally with the body (the text after the last blank line is read as
// a last frame), or with the stream's error; a frame that never closes within 1 MiB ends it with a
// decoding failure. Long frames are read on the pool (see readInPlaceLength), in order, and a read
// that finishes after `cancel` fired is dropped. Letting go of the sequence cancels the request.

#include "core/jobs/JobSnapshot.h"
#include "core/util/Cancellation.h"

#include <chrono>

#include <QList>
#include <QString>
#include <qcoro/qcoroasyncgenerator.h>

namespace qv {

class QuorvelAPI;

namespace JobStatusStream {

// Text up to this long (in UTF-16 code units: a few short frames) is read on the calling thread;
// longer text is read on the pool, so a frame near the reader's 1 MiB bound never holds the
// window's thread.
inline constexpr qsizetype readInPlaceLength = 4096;

// How long the follower waits before opening the stream again.
inline constexpr std::chrono::seconds reconnectDelay {3};
// The longest silence the stream request tolerates.
inline constexpr std::chrono::seconds idleTimeout {90};

// Opens the job's stream when iteration begins. The iteration throws QuorvelAPIError for a failed
// request or a broken body, or Cancelled when `cancel` fires.
QCoro::AsyncGenerator<QList<JobSnapshot>> frames(
    QString jobId, QuorvelAPI& api, CancellationToken cancel = {}, std::chrono::milliseconds idle = idleTimeout);

} // namespace JobStatusStream

} // namespace qv
