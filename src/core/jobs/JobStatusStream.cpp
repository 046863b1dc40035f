#include "core/jobs/JobStatusStream.h"

#include "core/api/QuorvelAPI.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/jobs/JobRequests.h"

#include <memory>

namespace qv::JobStatusStream {

namespace {

QuorvelAPIError overflow()
{
    return QuorvelAPIError::decoding(QStringLiteral("An event of the job's stream did not end within 1 MiB."));
}

// The reader and what it read, handed to the pool and back whole: one thread holds the reader at a
// time.
struct Reading
{
    EventStreamFrameReader reader;
    QList<JobSnapshot> snapshots;
};

// Reads `text` (and, at `end`, the text after the last separator) with `reader`. Frames near the
// reader's 1 MiB bound take the better part of a second to parse and read, so text that could hold
// more than a short frame is read on the pool; a few short frames are read in place, where the
// hand-over would cost more than the reading. When `cancel` fires meanwhile, what was read is
// dropped and the stream ends as cancelled.
QCoro::Task<QList<JobSnapshot>> read(
    EventStreamFrameReader& reader, QString text, bool end, const CancellationToken& cancel)
{
    if (reader.pendingLength() + text.size() <= readInPlaceLength) {
        QList<JobSnapshot> snapshots = reader.append(text);
        if (end)
            snapshots.append(reader.finish());
        co_return snapshots;
    }
    auto work = [held = std::make_shared<Reading>(Reading {std::move(reader), {}}), text = std::move(text), end] {
        held->snapshots = held->reader.append(text);
        if (end)
            held->snapshots.append(held->reader.finish());
        return std::move(*held);
    };
    Reading done = co_await QuorvelAPI::offThread<Reading>(std::move(work));
    cancel.throwIfCancelled();
    reader = std::move(done.reader);
    co_return std::move(done.snapshots);
}

} // namespace

QCoro::AsyncGenerator<QList<JobSnapshot>> frames(
    QString jobId, QuorvelAPI& api, CancellationToken cancel, std::chrono::milliseconds idle)
{
    EventStreamFrameReader reader;
    // Chunks end at each line feed, so a frame is read as soon as its closing blank line is in.
    const Endpoint endpoint = JobRequests::streamEndpoint(jobId, idle);
    auto text = api.streamText(endpoint, QByteArray("\n"), cancel, QuorvelAPI::StreamBatch::joined);
    for (auto it = co_await text.begin(); it != text.end(); co_await ++it) {
        // The batch is read as one text: a burst of short lines is cut into frames in one pass.
        QList<JobSnapshot> snapshots = co_await read(reader, (*it).join(QString()), false, cancel);
        if (!snapshots.isEmpty())
            co_yield snapshots;
        if (reader.hasOverflowed())
            throw overflow();
    }
    QList<JobSnapshot> last = co_await read(reader, QString(), true, cancel);
    if (!last.isEmpty())
        co_yield last;
}

} // namespace qv::JobStatusStream
