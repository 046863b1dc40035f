#pragma once

// The pure rules behind the list of reads: where a read stands (from its status and its age), the
// order the list shows them in, the counts of reads that run and that wait on the user, a row's
// status label and note, the age text of a date and the address of a read's page on the web site.
// Everything is a function of its inputs; the caller passes one `now` for a whole drawing so that
// every row, count and label of it agrees.

#include "core/jobs/JobSummary.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

namespace qv::HistoryRules {

// Declaration order is not the display order; see rank().
enum class Situation { ready, needsParticipants, running, interrupted, failed };

// How long an in-flight status may last, from the job's creation, before the read counts as stopped.
std::optional<qint64> ageLimitSeconds(JobStatus status);

Situation situation(const JobSummary& job, const QDateTime& now);

// 0 (needs the user) to 4 (failed): needs participants, interrupted, ready, running, failed.
int rank(Situation situation);
// Stable by rank: reads of one situation keep their order in `jobs`.
QList<JobSummary> ordered(const QList<JobSummary>& jobs, const QDateTime& now);

// Reads waiting on the user: needing participants or interrupted.
int attentionCount(const QList<JobSummary>& jobs, const QDateTime& now);
int runningCount(const QList<JobSummary>& jobs, const QDateTime& now);

// "Full report", "Needs you", "Uploading" / "Finalizing" / "Queued" / "Analyzing", "Stopped", "Failed".
QString label(Situation situation, const JobSummary& job);
// The server's error (else its message), trimmed, or the situation's own explanation; none for a
// ready read and for a running one the server said nothing about.
std::optional<QString> note(Situation situation, const JobSummary& job);

// "just now" under 90 seconds (a date in the future included), else "2 hours ago", "3 days ago".
QString age(const QDateTime& date, const QDateTime& now);

// The web site's page of the read: https://<site>/quorvel?job=<id>.
std::optional<QUrl> webURL(const JobSummary& job);
// The site's domain name, as "Open on …" names it.
QString webDomain();

// The score out of 100 that a fraction from 0 to 1 stands for, rounded half away from zero; none when
// it is not a finite number or too large for an int.
std::optional<int> healthOutOf100(double fraction);

} // namespace qv::HistoryRules
