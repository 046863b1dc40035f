#pragma once

// Loads one finished job as a JobReport: the built-in sample for the job id "sample", otherwise
// the job with its results from the service. When the service says results exist but its reply
// carries no narrated report, one more request asks for the full reply, which replaces the first.
// Failures are the client's QuorvelAPIError, passed through unchanged; a reply or sample that
// cannot be decoded is QuorvelAPIError::decoding. Holds no state of its own; the decode of a
// large report runs on a worker thread so the GUI thread never waits on it.
//
//     ReportAPI reports;
//     JobReport job = co_await reports.report(jobId);

#include "core/api/QuorvelAPI.h"
#include "core/report/JobReport.h"
#include "core/util/Cancellation.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace qv {

class ReportAPI
{
public:
    // The job id that stands for the built-in sample report.
    static const QString sampleJobId;

    // Uses the application's shared client.
    ReportAPI();
    explicit ReportAPI(QuorvelAPI& api);

    QuorvelAPI& api() const { return *m_api; }

    // The job's report. A job id other than exactly "sample" is sent as one encoded path segment;
    // "", "." and ".." are refused before anything is sent.
    QCoro::Task<JobReport> report(QString jobId, CancellationToken cancel = {}) const;

    // A job reply decoded and completed; throws QuorvelAPIError::decoding.
    static JobReport parse(const QByteArray& bytes);
    // The built-in sample report; throws QuorvelAPIError::decoding when it cannot be read.
    static JobReport sample();

private:
    QCoro::Task<JobReport> fetch(QString jobId, bool forceFull, CancellationToken cancel) const;

    QuorvelAPI* m_api;
};

} // namespace qv
