#pragma once

// The job protocol's requests, built in one place: paths (with the job id made into one path
// segment), methods, time-outs and the strict reading of each reply. A reply that does not read
// becomes QuorvelAPIError::decoding, as the client reports any unreadable reply.

#include "core/api/QuorvelAPI.h"
#include "core/jobs/JobSnapshot.h"
#include "core/jobs/ParticipantConfirmation.h"
#include "core/jobs/UploadContract.h"
#include "core/util/Cancellation.h"

#include <chrono>
#include <exception>
#include <optional>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv::JobRequests {

QCoro::Task<UploadContract::InitResponse> init(
    QuorvelAPI& api, const UploadContract::InitRequest& request, CancellationToken cancel = {});
// None when the service answers JSON null.
QCoro::Task<std::optional<UploadContract::UploadProgress>> progress(QuorvelAPI& api, const QString& jobId);
QCoro::Task<void> putChunk(QuorvelAPI& api, const QString& jobId, qint64 fileIndex, qint64 chunkIndex,
    const QByteArray& data, const QString& sha256, CancellationToken cancel = {});
QCoro::Task<void> complete(QuorvelAPI& api, const QString& jobId, CancellationToken cancel = {});
QCoro::Task<JobSnapshot> snapshot(QuorvelAPI& api, const QString& jobId, CancellationToken cancel = {});
QCoro::Task<void> participants(QuorvelAPI& api, const QString& jobId, const ParticipantConfirmation& confirmation);
Endpoint streamEndpoint(const QString& jobId, std::chrono::milliseconds idleTimeout);

// Reads a reply body with a strict reader; throws QuorvelAPIError::decoding when it does not read.
template <typename T, typename Read> T read(const QByteArray& body, Read reader, const char* what)
{
    std::optional<T> value = reader(QuorvelAPI::parseJson(body));
    if (!value)
        throw QuorvelAPIError::decoding(QString::fromLatin1(what));
    return std::move(*value);
}

// Facts about a caught failure.
bool isServiceError(const std::exception_ptr& error);
bool isRetryable(const std::exception_ptr& error);
bool isNotFound(const std::exception_ptr& error);
bool isDecodingFailure(const std::exception_ptr& error);
// The wait a rate-limited reply asks for.
std::optional<std::chrono::milliseconds> rateLimitRetryAfter(const std::exception_ptr& error);

} // namespace qv::JobRequests
