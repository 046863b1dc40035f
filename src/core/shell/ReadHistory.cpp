/*
 * Fetches the user's jobs in two requests, the active ones and then the recent ones, and merges
 * them into one list. load and remove are coroutines that change the members between suspensions
 * and announce the result through changed(). Their exceptions end up as a sentence in m_failure
 * instead of reaching the caller, and the next success clears it.
 */
#include "core/shell/ReadHistory.h"

#include "core/api/QuorvelAPIError.h"
#include "core/jobs/HistoryAPI.h"

#include <QSet>

namespace qv {

namespace {

QString sentenceFor(const std::exception& error, const char* fallback)
{
    // The API error's own sentence is preferred. An empty one, or another kind of exception, gives
    // the fallback, so the text of what() is not shown.
    if (const auto* apiError = dynamic_cast<const QuorvelAPIError*>(&error)) {
        if (const QString sentence = apiError->errorDescription(); !sentence.isEmpty())
            return sentence;
    }
    return QString::fromUtf8(fallback);
}

} // namespace

ReadHistory::ReadHistory(QuorvelAPI* api, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
}

void ReadHistory::setJobs(QList<JobSummary> jobs)
{
    m_jobs = std::move(jobs);
    Q_EMIT changed();
}

QList<JobSummary> ReadHistory::merge(const QList<JobSummary>& active, const QList<JobSummary>& recent)
{
    QHash<QString, JobSummary> activeById;
    for (const JobSummary& job : active)
        activeById.insert(job.jobId, job);
    QSet<QString> recentIds;
    QList<JobSummary> merged;
    for (const JobSummary& job : active) {
        const bool inRecent
            = std::any_of(recent.begin(), recent.end(), [&](const JobSummary& row) { return row.jobId == job.jobId; });
        if (!inRecent)
            merged.append(job);
    }
    for (const JobSummary& job : recent) {
        // A final status in the recent list wins over the active entry: load asks for the recent
        // list second, so a job may have finished in between. With active A and B, and recent B
        // (processing) and C (completed), the result is A, the active B, then C.
        const bool isFinal = job.status == JobStatus::completed || job.status == JobStatus::failed;
        if (!isFinal && activeById.contains(job.jobId))
            merged.append(activeById.value(job.jobId));
        else
            merged.append(job);
    }
    return merged;
}

QCoro::Task<void> ReadHistory::load()
{
    if (m_isLoading)
        co_return;
    // Set before the first suspension, so a second call made during the requests returns at once.
    m_isLoading = true;
    Q_EMIT changed();
    HistoryAPI api(m_api);
    try {
        QCoro::Task<QList<JobSummary>> activeRequest = api.activeJobs();
        const QList<JobSummary> active = co_await activeRequest;
        // On a first load the running jobs show while the second request is still out. A list
        // already on hand is left alone until the merge, or its finished reads would vanish for a
        // moment.
        if (m_jobs.isEmpty() && !active.isEmpty()) {
            m_jobs = active;
            Q_EMIT changed();
        }
        QCoro::Task<QList<JobSummary>> recentRequest = api.jobs(HistoryAPI::defaultLimit);
        const QList<JobSummary> recent = co_await recentRequest;
        m_jobs = merge(active, recent);
        m_failure.reset();
        m_loadedAt = m_clock.now();
    } catch (const std::exception& error) {
        // The jobs on hand and the time of the last good load stay as they are; active jobs shown
        // early remain too.
        m_failure = sentenceFor(error, "Your reads could not be loaded. Try again in a moment.");
    }
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> ReadHistory::remove(QString jobId)
{
    HistoryAPI api(m_api);
    try {
        QCoro::Task<void> request = api.deleteJob(jobId);
        co_await request;
        // The row goes only after the request has succeeded, without a reload; a failed delete
        // leaves it in the list.
        m_jobs.removeIf([&](const JobSummary& job) { return job.jobId == jobId; });
        m_failure.reset();
    } catch (const std::exception& error) {
        m_failure = sentenceFor(error, "The read could not be deleted. Try again in a moment.");
    }
    Q_EMIT changed();
}

} // namespace qv
