/*
 * Fetches the job list and the running jobs, deletes a job, and reads the list replies. Each list
 * call awaits the raw body, then moves it into a closure that is read through offThread. Both
 * lists end in readEnvelope and differ in what they make of a bad reply: jobs() throws a decoding
 * error, activeJobs() returns an empty list.
 */
#include "core/jobs/HistoryAPI.h"

#include "core/api/JobIdPath.h"
#include "core/api/QuorvelAPI.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

namespace qv {

namespace {

// Serves both the query and the reading bound, so what is asked for and what is kept agree: 0
// becomes 1 and 500 becomes 100.
int clampedLimit(int limit)
{
    return std::clamp(limit, 1, HistoryAPI::maximumLimit);
}

// Built outside the coroutines: GCC 12 mishandles QStringLiteral inside a coroutine.
Endpoint jobsEndpoint(int limit)
{
    return Endpoint {.path = QStringLiteral("quorvel/jobs"),
        .query = {{QStringLiteral("limit"), QString::number(clampedLimit(limit))}}};
}

Endpoint activeJobsEndpoint()
{
    return Endpoint {.path = QStringLiteral("quorvel/active-jobs"), .timeout = 15};
}

Endpoint deleteEndpoint(const QString& jobId)
{
    return Endpoint {
        .path = QStringLiteral("quorvel/job/") + jobIdPathSegment(jobId), .method = "DELETE", .timeout = 60};
}

QList<JobSummary> readJobs(const QByteArray& body, int limit)
{
    const std::optional<QList<JobSummary>> rows = HistoryAPI::readEnvelope(body, clampedLimit(limit));
    if (!rows)
        throw QuorvelAPIError::decoding(QStringLiteral("The job list is not one this version reads."));
    return *rows;
}

} // namespace

HistoryAPI::HistoryAPI(QuorvelAPI* api)
    : m_api(api ? *api : QuorvelAPI::shared())
{
}

std::optional<QList<JobSummary>> HistoryAPI::readEnvelope(const QByteArray& body, int maximum)
{
    const QJsonValue value = QuorvelAPI::parseJson(body);
    const QJsonValue jobs = value.toObject().value(QStringLiteral("jobs"));
    // An empty "jobs" array passes and yields an empty list, which callers can tell from the
    // nullopt of a broken envelope.
    if (!value.isObject() || !jobs.isArray())
        return std::nullopt;
    // A list asked for with a limit keeps at most that many rows, however many the service sends.
    const QJsonArray elements = jobs.toArray();
    QList<JobSummary> rows;
    // A negative maximum must not reach reserve(); it keeps no rows, yet the elements are still
    // checked.
    rows.reserve(std::min(elements.size(), qsizetype(std::max(maximum, 0))));
    for (const QJsonValue& element : elements) {
        if (rows.size() >= maximum) {
            // With a maximum of 2, the elements {}, {}, 7 still refuse the whole reply.
            if (!element.isObject())
                return std::nullopt;
            continue;
        }
        std::optional<JobSummary> row = JobSummary::fromJson(element);
        if (!row)
            return std::nullopt;
        rows.append(std::move(*row));
    }
    return rows;
}

QCoro::Task<QList<JobSummary>> HistoryAPI::jobs(int limit, CancellationToken cancel)
{
    // The token is copied here because the reading step below needs it again.
    QByteArray body = co_await m_api.sendRaw(jobsEndpoint(limit), cancel);
    auto reading = [body = std::move(body), limit] { return readJobs(body, limit); };
    co_return co_await QuorvelAPI::offThread<QList<JobSummary>>(std::move(reading), std::move(cancel));
}

QCoro::Task<QList<JobSummary>> HistoryAPI::activeJobs(CancellationToken cancel)
{
    try {
        QByteArray body = co_await m_api.sendRaw(activeJobsEndpoint(), cancel);
        auto reading = [body = std::move(body)] { return readEnvelope(body).value_or(QList<JobSummary>()); };
        co_return co_await QuorvelAPI::offThread<QList<JobSummary>>(std::move(reading), std::move(cancel));
    } catch (const std::exception&) {
        // The running jobs are a hint for the history; a failure only leaves them out.
        co_return QList<JobSummary>();
    }
}

QCoro::Task<void> HistoryAPI::deleteJob(QString jobId, CancellationToken cancel)
{
    co_await m_api.sendRaw(deleteEndpoint(jobId), std::move(cancel));
}

} // namespace qv
