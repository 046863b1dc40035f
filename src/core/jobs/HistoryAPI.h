#pragma once

// The user's jobs as a whole: the recent jobs, the jobs still running, and the deletion of one job.
// Rows come back in the service's order; combining the two lists is the caller's business.

#include "core/jobs/JobSummary.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class QuorvelAPI;

class HistoryAPI
{
public:
    static constexpr int defaultLimit = 50;

    // The shared client unless another is given.
    explicit HistoryAPI(QuorvelAPI* api = nullptr);

    // GET "quorvel/jobs" with "limit" clamped to 1 to 100. Throws QuorvelAPIError, the decoding
    // failure when the reply has no "jobs" list or a row that is not an object.
    QCoro::Task<QList<JobSummary>> jobs(int limit = defaultLimit);
    // The running jobs; an empty list whenever anything fails. Never throws.
    QCoro::Task<QList<JobSummary>> activeJobs();
    // Any 2xx reply counts as done. Throws QuorvelAPIError; an id that cannot stand as one path
    // segment ("", ".", "..") is refused before anything is sent.
    QCoro::Task<void> deleteJob(QString jobId);

    // The "jobs" list of a reply; none when the reply breaks the envelope's rules.
    static std::optional<QList<JobSummary>> readEnvelope(const QByteArray& body);

private:
    QuorvelAPI& m_api;
};

} // namespace qv
