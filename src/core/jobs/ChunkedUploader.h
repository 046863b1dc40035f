#pragma once

// Sends one conversation file to the service as a new analysis job and stays with that job until it
// settles: hashes the file, asks for an upload plan and checks it, skips the chunks the service
// already holds when it recovered an earlier attempt, sends each chunk with its SHA-256 and retries,
// hashes the file again, completes the upload and follows the job. Every step is reported, in
// order, through one callback.
//
// The file is never read whole: hashing reads blocks of 1 MiB off the GUI thread, and the chunk loop
// holds one chunk at a time. Chunks go one after another. The uploader keeps no state between calls;
// retry waits go through the injected sleeper.

#include "core/jobs/JobFollower.h"
#include "core/jobs/RelationshipContext.h"
#include "core/jobs/UploadContract.h"
#include "core/jobs/UploadPhase.h"
#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class ChunkedUploader
{
public:
    using Phase = UploadPhase;
    using PhaseCallback = JobFollower::PhaseCallback;

    struct Handle
    {
        QString jobId;
        QString uploadRequestId;
        bool operator==(const Handle&) const = default;
    };

    // One chunk is sent at most this often.
    static constexpr int maxChunkSends = 5;
    // A service that asks for a longer pause before the next chunk gets this much.
    static constexpr std::chrono::seconds longestRetryAfter { 300 };

    ChunkedUploader(QuorvelAPI& api, Clock& clock = Clock::system(), Sleeper& sleeper = Sleeper::system());

    // Uploads the file at `filePath` and follows its job. `uploadRequestId` defaults to a fresh
    // upper-case UUID. Throws UploadError, QuorvelAPIError, FileError or Cancelled; a job the service
    // created stays there, its id having been reported in the jobCreated phase.
    QCoro::Task<Handle> upload(QString filePath, RelationshipContext context, std::optional<QString> uploadRequestId,
        PhaseCallback onPhase, CancellationToken token = {});

    // The chunk indices the service already holds for one file; empty when the query fails or
    // disagrees with the plan. Never throws.
    QCoro::Task<QSet<qint64>> uploadedChunks(QString jobId, qint64 fileIndex, qint64 expected);

    // Sends one chunk, retrying a retryable failure after 1, 2, 4 and 8 s (or the service's
    // retry-after when rate limited, at most 300 s); throws the last error.
    QCoro::Task<void> putChunk(
        QString jobId, qint64 fileIndex, qint64 chunkIndex, QByteArray data, CancellationToken token = {});

    // Job following, for a job uploaded earlier or after the user answered.
    QCoro::Task<void> follow(
        QString jobId, std::chrono::milliseconds timeout, PhaseCallback onPhase, CancellationToken token = {});
    QCoro::Task<void> confirmParticipants(QString jobId, QString meName, QString themName,
        std::optional<QMap<QString, QString>> displayNames, bool acknowledgeExtraction);
    JobFollower& follower() { return m_follower; }

    // Accepts the plan for a file of `fileSize` bytes or throws UploadError::malformedPlan.
    static void validate(const UploadContract::InitResponse& plan, qint64 fileSize);

    // The whole file's SHA-256, hashed off the calling thread. Throws FileError.
    static QCoro::Task<QString> sha256(QString filePath);

    // The content type sent for a file, by its extension; none for unknown ones.
    static std::optional<QString> contentType(const QString& fileName);

private:
    QuorvelAPI& m_api;
    Sleeper& m_sleeper;
    JobFollower m_follower;
};

} // namespace qv
