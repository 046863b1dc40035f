/*
 * Builds each request of the job protocol, sends it through the client and reads the reply. The
 * coroutines get their Endpoint from a plain function, await the raw body, and where a reply
 * matters parse it through offThread with a reader that throws on a shape it cannot read. The
 * error tests at the end let callers such as JobFollower sort a caught exception without knowing
 * the client's error type.
 */
#include "core/jobs/JobRequests.h"

#include "core/api/JobIdPath.h"

#include <cmath>

namespace qv::JobRequests {

namespace {

// The rest is appended as it stands, so it must bring its own leading slash.
QString uploadPath(const QString& jobId, const QString& rest)
{
    return QStringLiteral("quorvel/upload-chunks/") + jobIdPathSegment(jobId) + rest;
}

// Rethrows the stored exception to learn its type, then asks the test; an exception of another
// type answers false. The pointer must not be null, which std::rethrow_exception does not allow.
template <typename Test> bool serviceErrorThat(const std::exception_ptr& error, Test test)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelAPIError& apiError) {
        return test(apiError);
    } catch (...) {
        return false;
    }
}

// Endpoints are built outside the coroutines: GCC 12 mishandles QStringLiteral inside a coroutine.
Endpoint initEndpoint(const UploadContract::InitRequest& request)
{
    return Endpoint {.path = QStringLiteral("quorvel/upload-chunks/init"),
        .method = "POST",
        .body = Endpoint::Body::json(request.toJson()),
        .timeout = 30};
}

Endpoint progressEndpoint(const QString& jobId)
{
    return Endpoint {.path = uploadPath(jobId, QStringLiteral("/progress")), .timeout = 30};
}

// For job abc, file 1 and chunk 4 the path ends in "abc/file/1/chunk/4". The digest is sent as the
// caller gives it and is not computed or compared here.
Endpoint chunkEndpoint(
    const QString& jobId, qint64 fileIndex, qint64 chunkIndex, const QByteArray& data, const QString& sha256)
{
    return Endpoint {.path = uploadPath(jobId, QStringLiteral("/file/%1/chunk/%2").arg(fileIndex).arg(chunkIndex)),
        .method = "PUT",
        .headers = {{"x-chunk-sha256", sha256.toLatin1()}},
        .body = Endpoint::Body::binary(data),
        .timeout = 120};
}

Endpoint completeEndpoint(const QString& jobId)
{
    return Endpoint {.path = uploadPath(jobId, QStringLiteral("/complete")), .method = "POST", .timeout = 60};
}

Endpoint snapshotEndpoint(const QString& jobId)
{
    return Endpoint {.path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId), .timeout = 90};
}

Endpoint participantsEndpoint(const QString& jobId, const ParticipantConfirmation& confirmation)
{
    return Endpoint {.path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId) + QStringLiteral("/participants"),
        .method = "POST",
        .body = Endpoint::Body::json(confirmation.toJson()),
        .timeout = 30};
}

// The progress reply, parsed once: JSON null is no progress yet.
std::optional<UploadContract::UploadProgress> readProgress(const QByteArray& body)
{
    const QJsonValue value = QuorvelAPI::parseJson(body);
    // Null has to be told apart before fromJson(), whose empty result means a malformed reply.
    // Here nullopt means no progress yet, while a malformed reply throws.
    if (value.isNull())
        return std::nullopt;
    std::optional<UploadContract::UploadProgress> progress = UploadContract::UploadProgress::fromJson(value);
    if (!progress)
        throw QuorvelAPIError::decoding(QStringLiteral("The upload progress is not one this version reads."));
    return progress;
}

} // namespace

// The client and the request are held by reference, so both must outlive the awaited task.
QCoro::Task<UploadContract::InitResponse> init(
    QuorvelAPI& api, const UploadContract::InitRequest& request, CancellationToken cancel)
{
    QByteArray body = co_await api.sendRaw(initEndpoint(request), cancel);
    // The closure owns the body, so the reading does not depend on this coroutine's local
    // variable.
    auto reading = [body = std::move(body)] {
        return read<UploadContract::InitResponse>(
            body, &UploadContract::InitResponse::fromJson, "The upload plan is not one this version reads.");
    };
    co_return co_await QuorvelAPI::offThread<UploadContract::InitResponse>(std::move(reading), std::move(cancel));
}

// Takes no token, so neither the request nor the reading can be cancelled by the caller.
QCoro::Task<std::optional<UploadContract::UploadProgress>> progress(QuorvelAPI& api, const QString& jobId)
{
    QByteArray body = co_await api.sendRaw(progressEndpoint(jobId));
    auto reading = [body = std::move(body)] { return readProgress(body); };
    co_return co_await QuorvelAPI::offThread<std::optional<UploadContract::UploadProgress>>(std::move(reading));
}

QCoro::Task<void> putChunk(QuorvelAPI& api, const QString& jobId, qint64 fileIndex, qint64 chunkIndex,
    const QByteArray& data, const QString& sha256, CancellationToken cancel)
{
    // The reply's body is dropped: returning without an exception is the whole confirmation.
    co_await api.sendRaw(chunkEndpoint(jobId, fileIndex, chunkIndex, data, sha256), cancel);
}

QCoro::Task<void> complete(QuorvelAPI& api, const QString& jobId, CancellationToken cancel)
{
    co_await api.sendRaw(completeEndpoint(jobId), cancel);
}

QCoro::Task<JobSnapshot> snapshot(QuorvelAPI& api, const QString& jobId, CancellationToken cancel)
{
    // The token is copied for the request and moved only into the last step that uses it.
    QByteArray body = co_await api.sendRaw(snapshotEndpoint(jobId), cancel);
    auto reading = [body = std::move(body)] {
        return read<JobSnapshot>(body, &JobSnapshot::fromJson, "The job's reply is not a JSON object.");
    };
    co_return co_await QuorvelAPI::offThread<JobSnapshot>(std::move(reading), std::move(cancel));
}

QCoro::Task<void> participants(QuorvelAPI& api, const QString& jobId, const ParticipantConfirmation& confirmation)
{
    co_await api.sendRaw(participantsEndpoint(jobId, confirmation));
}

Endpoint streamEndpoint(const QString& jobId, std::chrono::milliseconds idleTimeout)
{
    return Endpoint {.path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId) + QStringLiteral("/stream"),
        .headers = {{"Accept", "text/event-stream"}},
        .timeout = double(idleTimeout.count()) / 1000.0};
}

bool isServiceError(const std::exception_ptr& error)
{
    return serviceErrorThat(error, [](const QuorvelAPIError&) { return true; });
}

// False also for errors that do not come from the client, so callers that mean to retry a broken
// stream have to ask isServiceError() as well.
bool isRetryable(const std::exception_ptr& error)
{
    return serviceErrorThat(error, [](const QuorvelAPIError& e) { return e.isRetryable(); });
}

bool isNotFound(const std::exception_ptr& error)
{
    return serviceErrorThat(
        error, [](const QuorvelAPIError& e) { return e.kind() == QuorvelAPIError::Kind::notFound; });
}

// Lets JobFollower try again after an unreadable reply, even where isRetryable() says no.
bool isDecodingFailure(const std::exception_ptr& error)
{
    return serviceErrorThat(
        error, [](const QuorvelAPIError& e) { return e.kind() == QuorvelAPIError::Kind::decoding; });
}

std::optional<std::chrono::milliseconds> rateLimitRetryAfter(const std::exception_ptr& error)
{
    // Stays empty unless the error is a rate limit with a usable wait.
    std::optional<std::chrono::milliseconds> wait;
    serviceErrorThat(error, [&](const QuorvelAPIError& e) {
        // An absent, infinite, NaN or negative wait is passed over; the finite check must come
        // before llround(), which has no defined result for such values. A wait of 2.5 s gives
        // 2500 ms, and 7200 s is cut to 3600000 ms.
        if (e.kind() == QuorvelAPIError::Kind::rateLimited && e.retryAfter() && std::isfinite(*e.retryAfter())
            && *e.retryAfter() >= 0) {
            // Kept below an hour here; the uploader caps the wait further.
            wait = std::chrono::milliseconds(std::llround(std::min(*e.retryAfter(), 3600.0) * 1000.0));
        }
        // The result is not used here; the lambda returns a value only because serviceErrorThat()
        // expects a test.
        return true;
    });
    return wait;
}

} // namespace qv::JobRequests
