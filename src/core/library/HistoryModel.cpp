#include "core/library/HistoryModel.h"

#include "core/api/QuorvelAPIError.h"
#include "core/jobs/HistoryAPI.h"
#include "core/library/ReadTitles.h"

#include <QHash>

namespace qv {

namespace {

QString sentenceFor(const std::exception& error)
{
    if (const auto* apiError = dynamic_cast<const QuorvelAPIError*>(&error)) {
        if (const QString sentence = apiError->errorDescription(); !sentence.isEmpty())
            return sentence;
    }
    return QStringLiteral("The operation couldn't be completed.");
}

} // namespace

HistoryModel::HistoryModel(QuorvelAPI* api, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
}

HistoryModel::~HistoryModel()
{
    // The lifetime first: a request cancelled here resumes its load at once, which must then see that
    // the model is going rather than start over.
    m_lifetime.cancel();
    m_accountRun.cancel();
}

void HistoryModel::setJobs(QList<JobSummary> jobs)
{
    assignJobs(std::move(jobs));
}

QList<JobSummary> HistoryModel::merge(const QList<JobSummary>& history, const QList<JobSummary>& active)
{
    if (active.isEmpty())
        return history;
    QHash<QString, qsizetype> activeById;
    for (qsizetype i = 0; i < active.size(); ++i) {
        if (!activeById.contains(active.at(i).jobId))
            activeById.insert(active.at(i).jobId, i);
    }
    QSet<QString> historyIds;
    QList<JobSummary> refreshed;
    refreshed.reserve(history.size());
    for (const JobSummary& entry : history) {
        historyIds.insert(entry.jobId);
        const auto found = activeById.constFind(entry.jobId);
        // A finished entry is the truth; an active row still listing the job is stale.
        if (found != activeById.cend() && !isTerminal(entry.status))
            refreshed.append(active.at(*found));
        else
            refreshed.append(entry);
    }
    QList<JobSummary> merged;
    merged.reserve(active.size() + refreshed.size());
    for (const JobSummary& entry : active) {
        if (!historyIds.contains(entry.jobId))
            merged.append(entry);
    }
    merged.append(refreshed);
    return merged;
}

bool HistoryModel::setAccount(const AccountIdentity& account)
{
    const bool first = !m_account;
    const bool same = m_account && m_account->isSameAs(account);
    m_account = account;
    m_runEnded = false;
    if (first || same)
        return false;
    m_deletedDuringLoad.clear();
    assignJobs({});
    assignFailure(std::nullopt);
    assignLoadedAt(std::nullopt);
    // Last, with the list already the new account's: a cancelled request resumes its load at once,
    // and that load starts over.
    m_accountRun.restart();
    return true;
}

void HistoryModel::endAccountRun()
{
    m_runEnded = true;
    m_accountRun.restart();
}

QCoro::Task<void> HistoryModel::load()
{
    if (m_isLoading || m_runEnded)
        co_return;
    const CancellationToken lifetime = m_lifetime.token();
    assignLoading(true);
    HistoryAPI api(m_api);
    for (;;) {
        // The account the list belongs to when this round starts; another one signing in meanwhile
        // cancels it, and the load starts over for that one.
        const CancellationToken run = m_accountRun.token();
        m_deletedDuringLoad.clear();
        QCoro::Task<QList<JobSummary>> activeRequest = api.activeJobs(run);
        const QList<JobSummary> reply = co_await activeRequest;
        if (lifetime.isCancelled())
            co_return;
        if (m_runEnded)
            break;
        if (run.isCancelled())
            continue;
        const QList<JobSummary> active = withoutDeleted(reply);
        if (m_jobs.isEmpty() && !active.isEmpty())
            assignJobs(active);
        std::optional<QList<JobSummary>> history;
        std::optional<QString> failure;
        try {
            QCoro::Task<QList<JobSummary>> historyRequest = api.jobs(historyLimit, run);
            history = co_await historyRequest;
        } catch (const std::exception& error) {
            failure = sentenceFor(error);
        }
        if (lifetime.isCancelled())
            co_return;
        if (m_runEnded)
            break;
        if (run.isCancelled())
            continue;
        if (history) {
            assignJobs(withoutDeleted(merge(*history, active)));
            assignFailure(std::nullopt);
            assignLoadedAt(m_clock.now());
        } else {
            assignFailure(std::move(failure));
        }
        break;
    }
    m_deletedDuringLoad.clear();
    assignLoading(false);
}

QCoro::Task<void> HistoryModel::deleteJob(QString jobId)
{
    const CancellationToken lifetime = m_lifetime.token();
    const CancellationToken run = m_accountRun.token();
    HistoryAPI api(m_api);
    std::optional<QString> failure;
    try {
        // An empty id is refused by the request itself, before anything is sent. The user asked for
        // the deletion: it goes to the service even when another account signs in meanwhile.
        QCoro::Task<void> request = api.deleteJob(jobId, lifetime);
        co_await request;
    } catch (const std::exception& error) {
        failure = sentenceFor(error);
    }
    if (lifetime.isCancelled())
        co_return;
    // The title remembered for the read goes with it, whoever is signed in now.
    if (!failure)
        ReadTitles::shared().forget(jobId);
    if (run.isCancelled())
        co_return;
    if (failure) {
        assignFailure(std::move(failure));
        co_return;
    }
    if (m_isLoading)
        m_deletedDuringLoad.insert(jobId);
    QList<JobSummary> remaining = m_jobs;
    remaining.removeIf([&](const JobSummary& job) { return job.jobId == jobId; });
    assignJobs(std::move(remaining));
    assignFailure(std::nullopt);
}

QList<JobSummary> HistoryModel::withoutDeleted(QList<JobSummary> jobs) const
{
    if (!m_deletedDuringLoad.isEmpty())
        jobs.removeIf([&](const JobSummary& job) { return m_deletedDuringLoad.contains(job.jobId); });
    return jobs;
}

void HistoryModel::assignJobs(QList<JobSummary> jobs)
{
    if (m_jobs == jobs)
        return;
    m_jobs = std::move(jobs);
    Q_EMIT jobsChanged();
    Q_EMIT changed();
}

void HistoryModel::assignLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT loadingChanged();
    Q_EMIT changed();
}

void HistoryModel::assignFailure(std::optional<QString> failure)
{
    if (m_failure == failure)
        return;
    m_failure = std::move(failure);
    Q_EMIT failureChanged();
    Q_EMIT changed();
}

void HistoryModel::assignLoadedAt(std::optional<QDateTime> loadedAt)
{
    if (m_loadedAt == loadedAt)
        return;
    m_loadedAt = std::move(loadedAt);
    Q_EMIT loadedAtChanged();
    Q_EMIT changed();
}

} // namespace qv
