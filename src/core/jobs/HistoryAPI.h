#pragma once

// The user's jobs as a whole: the recent jobs, the jobs still running, and the deletion of one job.
// Rows come back in the service's order; combining the two lists is the caller's business.
// A request whose token cancels ends as a cancelled request does (the running jobs: an empty list).

#include "core/jobs/JobSummary.h"
#include "core/util/Cancellation.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class HistoryAPI
{
public:
    static constexpr int defaultLimit = 50;
    // The most rows a list keeps, whatever the service sends: the most a request may ask for, and the
    // bound of the running jobs, which are asked for without one.
    static constexpr int maximumLimit = 100;

    // The shared client unless another is given.
    explicit HistoryAPI(QuorvelAPI* api = nullptr);

    // GET "quorvel/jobs" with "limit" clamped to 1 to 100; of the rows the service sends, the first
    // that many are kept. Throws QuorvelAPIError, the decoding failure when the reply has no "jobs"
    // list or a row that is not an object.
    QCoro::Task<QList<JobSummary>> jobs(int limit = defaultLimit, CancellationToken cancel = {});
    // The running jobs, at most `maximumLimit`; an empty list whenever anything fails. Never throws.
    QCoro::Task<QList<JobSummary>> activeJobs(CancellationToken cancel = {});
    // Any 2xx reply counts as done. Throws QuorvelAPIError; an id that cannot stand as one path
    // segment ("", ".", "..") is refused before anything is sent.
    QCoro::Task<void> deleteJob(QString jobId, CancellationToken cancel = {});

    // The first `maximum` rows of the "jobs" list of a reply; none when the reply breaks the
    // envelope's rules (the rows past `maximum` are checked to be objects, and not read further).
    static std::optional<QList<JobSummary>> readEnvelope(const QByteArray& body, int maximum = maximumLimit);

private:
    QuorvelAPI& m_api;
};

} // namespace qv
