#pragma once

// Where one read stands for the user, from its status and its age: ready, waiting on the user,
// failed, still running, or interrupted (a run that has been quiet for too long to still be alive).

#include "core/jobs/JobSummary.h"

#include <QDateTime>
#include <QList>

namespace qv {

enum class ReadSituation { ready, needsParticipants, failed, running, interrupted };

ReadSituation readSituation(const JobSummary& job, const QDateTime& now);

// Reads still running; they keep the history reload going.
int runningCount(const QList<JobSummary>& jobs, const QDateTime& now);
// Reads waiting on the user (needs participants or interrupted); the launcher count.
int waitingCount(const QList<JobSummary>& jobs, const QDateTime& now);

} // namespace qv
