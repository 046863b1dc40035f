#include "core/report/ReportAPI.h"

#include "core/api/JobIdPath.h"
#include "core/report/ReportPayload.h"

#include <utility>

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

namespace {

struct Decoded
{
    std::optional<JobReport> job;
    QString failure;
};

// A reply's bytes, or the sample when there are none.
Decoded decode(std::optional<QByteArray> bytes)
{
    Decoded result;
    if (!bytes) {
        bytes = ReportPayload::readSample();
        if (!bytes) {
            result.failure = QStringLiteral("%1: file not found").arg(ReportPayload::sampleResourcePath);
            return result;
        }
    }
    result.job = ReportPayload::parse(std::move(*bytes), &result.failure);
    return result;
}

// Decodes on a worker thread. Exceptions do not cross QtConcurrent as themselves, so the outcome
// comes back as a value and is thrown here. The future is made before the await: temporaries
// inside a co_await expression are not safe with this compiler. The bytes ride in the task and are
// moved out of it, so no copy of them outlives their parse (QtConcurrent would pass a stored argument
// on as a second reference).
QCoro::Task<JobReport> decodeInBackground(std::optional<QByteArray> bytes)
{
    QFuture<Decoded> work
        = QtConcurrent::run([bytes = std::move(bytes)]() mutable { return decode(std::move(bytes)); });
    Decoded decoded = co_await work;
    if (!decoded.job)
        throw QuorvelAPIError::decoding(decoded.failure);
    co_return std::move(*decoded.job);
}

// A load cancelled while its reply was being decoded ends the way the client ends a cancelled
// request, so callers have one failure to recognise.
void throwIfCancelled(const CancellationToken& cancel)
{
    if (cancel.isCancelled())
        throw QuorvelAPIError::network({QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")});
}

} // namespace

const QString ReportAPI::sampleJobId = QStringLiteral("sample");

ReportAPI::ReportAPI()
    : m_api(&QuorvelAPI::shared())
{
}

ReportAPI::ReportAPI(QuorvelAPI& api)
    : m_api(&api)
{
}

JobReport ReportAPI::parse(const QByteArray& bytes)
{
    QString reason;
    std::optional<JobReport> job = ReportPayload::parse(bytes, &reason);
    if (!job)
        throw QuorvelAPIError::decoding(reason);
    return std::move(*job);
}

JobReport ReportAPI::sample()
{
    std::optional<QByteArray> bytes = ReportPayload::readSample();
    if (!bytes)
        throw QuorvelAPIError::decoding(QStringLiteral("%1: file not found").arg(ReportPayload::sampleResourcePath));
    return parse(*bytes);
}

QCoro::Task<JobReport> ReportAPI::report(QString jobId, CancellationToken cancel) const
{
    if (jobId == sampleJobId) {
        JobReport job = co_await decodeInBackground(std::nullopt);
        throwIfCancelled(cancel);
        co_return job;
    }
    JobReport job = co_await fetch(jobId, false, cancel);
    if (job.needsFullFetch())
        job = co_await fetch(jobId, true, cancel);
    co_return job;
}

QCoro::Task<JobReport> ReportAPI::fetch(QString jobId, bool forceFull, CancellationToken cancel) const
{
    Endpoint endpoint;
    endpoint.path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId);
    endpoint.query = {{QStringLiteral("includeResults"), QStringLiteral("1")}};
    if (forceFull)
        endpoint.query.append({QStringLiteral("light"), QStringLiteral("0")});
    endpoint.timeout = 120;
    endpoint.replySize = Endpoint::ReplySize::large;
    // The body is handed on: the decode lets it go once it is parsed, before the report is built.
    QByteArray body = co_await m_api->sendRaw(std::move(endpoint), cancel);
    JobReport job = co_await decodeInBackground(std::move(body));
    throwIfCancelled(cancel);
    co_return job;
}

} // namespace qv
