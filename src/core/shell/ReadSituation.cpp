/*
 * Derives what to tell the user about a job from its status and its age. An unfinished job that is
 * not waiting for participants turns from running to interrupted once it is older than the limit
 * for its status. Both counts go through readSituation, so they agree with it for the same time.
 */
#include "core/shell/ReadSituation.h"

namespace qv {

namespace {

ReadSituation runningUnless(const JobSummary& job, const QDateTime& now, qint64 quietSeconds)
{
    // Age runs from creation, not from the last progress, and the limit itself still counts as
    // running: with 900, a job 900 seconds old is running and one of 901 is interrupted. A job
    // without a creation time stays running.
    if (job.createdAt && job.createdAt->secsTo(now) > quietSeconds)
        return ReadSituation::interrupted;
    return ReadSituation::running;
}

} // namespace

ReadSituation readSituation(const JobSummary& job, const QDateTime& now)
{
    switch (job.status) {
    case JobStatus::completed:
        return ReadSituation::ready;
    case JobStatus::awaitingParticipants:
        return ReadSituation::needsParticipants;
    case JobStatus::failed:
        return ReadSituation::failed;
    case JobStatus::uploadingChunks:
    case JobStatus::uploadFinalizing:
        // The limits are in seconds: 15 minutes here, 45 minutes before processing and 4 hours
        // during it.
        return runningUnless(job, now, 900);
    case JobStatus::pending:
    case JobStatus::preparing:
        return runningUnless(job, now, 2700);
    case JobStatus::processing:
        return runningUnless(job, now, 14400);
    }
    return ReadSituation::running;
}

int runningCount(const QList<JobSummary>& jobs, const QDateTime& now)
{
    return int(std::count_if(jobs.begin(), jobs.end(),
        [&](const JobSummary& job) { return readSituation(job, now) == ReadSituation::running; }));
}

int waitingCount(const QList<JobSummary>& jobs, const QDateTime& now)
{
    return int(std::count_if(jobs.begin(), jobs.end(), [&](const JobSummary& job) {
        const ReadSituation situation = readSituation(job, now);
        // An interrupted job moves from the running count to this one; ready and failed jobs are
        // in neither.
        return situation == ReadSituation::needsParticipants || situation == ReadSituation::interrupted;
    }));
}

} // namespace qv
