#include "core/jobs/JobStatusStream.h"

#include "core/api/QuorvelAPI.h"
#include "core/jobs/EventStreamFrameReader.h"
#include "core/jobs/JobRequests.h"

namespace qv::JobStatusStream {

namespace {

QuorvelAPIError overflow()
{
    return QuorvelAPIError::decoding(QStringLiteral("An event of the job's stream did not end within 1 MiB."));
}

} // namespace

QCoro::AsyncGenerator<QList<JobSnapshot>> frames(
    QString jobId, QuorvelAPI& api, CancellationToken cancel, std::chrono::milliseconds idle)
{
    EventStreamFrameReader reader;
    // Chunks end at each line feed, so a frame is read as soon as its closing blank line is in.
    const Endpoint endpoint = JobRequests::streamEndpoint(jobId, idle);
    auto text = api.streamText(endpoint, QByteArray("\n"), cancel);
    for (auto it = co_await text.begin(); it != text.end(); co_await ++it) {
        // The batch is read as one text: a burst of short lines is cut into frames in one pass.
        QList<JobSnapshot> snapshots = reader.append((*it).join(QString()));
        if (!snapshots.isEmpty())
            co_yield snapshots;
        if (reader.hasOverflowed())
            throw overflow();
    }
    QList<JobSnapshot> last = reader.finish();
    if (!last.isEmpty())
        co_yield last;
}

} // namespace qv::JobStatusStream
