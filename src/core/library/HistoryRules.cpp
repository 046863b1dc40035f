/*
 * Places each read in one of five situations from its status and age, and derives the list order,
 * the counts and the row texts from that. situation() is the base: ordered() and both counts call
 * it for each job with the caller's now, while label() and note() take a situation already worked
 * out, which must belong to the same job. The age text, the web address and the score stand apart
 * from it. Nothing is kept between calls.
 */
#include "core/library/HistoryRules.h"

#include "core/util/BundleInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QUrlQuery>

namespace qv::HistoryRules {

// The limits run from the job's creation, not from its last change of status: 900 is 15 minutes,
// 2700 is 45 minutes and 14400 is 4 hours. A job that moves on to processing is measured against
// the longer limit from the same start.
std::optional<qint64> ageLimitSeconds(JobStatus status)
{
    switch (status) {
    case JobStatus::uploadingChunks:
    case JobStatus::uploadFinalizing:
        return 900;
    case JobStatus::pending:
    case JobStatus::preparing:
        return 2700;
    case JobStatus::processing:
        return 14400;
    case JobStatus::awaitingParticipants:
    case JobStatus::completed:
    case JobStatus::failed:
        break;
    }
    return std::nullopt;
}

Situation situation(const JobSummary& job, const QDateTime& now)
{
    // Settled statuses are answered before the age is looked at, so an old completed job, or one
    // without a creation date, is still ready.
    switch (job.status) {
    case JobStatus::completed:
        return Situation::ready;
    case JobStatus::awaitingParticipants:
        return Situation::needsParticipants;
    case JobStatus::failed:
        return Situation::failed;
    default:
        break;
    }
    // Without a creation date no age can be computed, and the read stays running for as long as
    // its status does.
    const std::optional<qint64> limit = ageLimitSeconds(job.status);
    if (!limit || !job.createdAt)
        return Situation::running;
    // Milliseconds, so that one second past the limit already counts; a future date is negative.
    const qint64 elapsedMs = job.createdAt->msecsTo(now);
    // The limit itself still counts as running: an upload is running at 900,000 ms and interrupted
    // at 900,001.
    return elapsedMs > *limit * 1000 ? Situation::interrupted : Situation::running;
}

int rank(Situation situation)
{
    switch (situation) {
    case Situation::needsParticipants:
        return 0;
    case Situation::interrupted:
        return 1;
    case Situation::ready:
        return 2;
    case Situation::running:
        return 3;
    case Situation::failed:
        return 4;
    }
    return 4;
}

QList<JobSummary> ordered(const QList<JobSummary>& jobs, const QDateTime& now)
{
    // Each key pairs a rank with the job's index, so the situation is worked out once per job and
    // not at every comparison. Ranks 2, 0, 2 give (2,0), (0,1), (2,2), which sort to the jobs at
    // 1, 0, 2.
    QList<std::pair<int, qsizetype>> keys;
    keys.reserve(jobs.size());
    for (qsizetype i = 0; i < jobs.size(); ++i)
        keys.append({rank(situation(jobs.at(i), now)), i});
    std::stable_sort(keys.begin(), keys.end());
    QList<JobSummary> out;
    out.reserve(jobs.size());
    for (const auto& key : keys)
        out.append(jobs.at(key.second));
    return out;
}

int attentionCount(const QList<JobSummary>& jobs, const QDateTime& now)
{
    // These are the two situations rank() puts first, so the count matches the rows at the top of
    // ordered() for the same now.
    return int(std::count_if(jobs.begin(), jobs.end(), [&](const JobSummary& job) {
        const Situation s = situation(job, now);
        return s == Situation::needsParticipants || s == Situation::interrupted;
    }));
}

int runningCount(const QList<JobSummary>& jobs, const QDateTime& now)
{
    // A job past its age limit is not counted here, even though its status still says it is in
    // flight.
    return int(std::count_if(
        jobs.begin(), jobs.end(), [&](const JobSummary& job) { return situation(job, now) == Situation::running; }));
}

QString label(Situation situation, const JobSummary& job)
{
    switch (situation) {
    case Situation::ready:
        return QStringLiteral("Full report");
    case Situation::needsParticipants:
        return QStringLiteral("Needs you");
    case Situation::interrupted:
        return QStringLiteral("Stopped");
    case Situation::failed:
        return QStringLiteral("Failed");
    case Situation::running:
        break;
    }
    // Only a running read gets this far; its status picks the wording, and processing falls to the
    // last line.
    switch (job.status) {
    case JobStatus::uploadingChunks:
        return QStringLiteral("Uploading");
    case JobStatus::uploadFinalizing:
        return QStringLiteral("Finalizing");
    case JobStatus::pending:
    case JobStatus::preparing:
        return QStringLiteral("Queued");
    default:
        break;
    }
    return QStringLiteral("Analyzing");
}

std::optional<QString> note(Situation situation, const JobSummary& job)
{
    // A present error wins even when blank: the server said the job failed, whatever its message.
    const std::optional<QString>& taken = job.error ? job.error : job.message;
    // Blank text leaves this empty, so the built-in sentences below apply. With an error of two
    // spaces and a message "Retrying", a failed read shows the built-in sentence, not the message.
    std::optional<QString> server;
    if (taken) {
        if (const QString trimmed = taken->trimmed(); !trimmed.isEmpty())
            server = trimmed;
    }
    switch (situation) {
    case Situation::ready:
        return std::nullopt;
    case Situation::needsParticipants:
        return server.value_or(QStringLiteral(
            "This export does not say which side is you. One tap settles it and the read starts on its own."));
    case Situation::running:
        return server;
    case Situation::interrupted:
        return server.value_or(
            QStringLiteral("This upload stopped before the server had the whole file \u2014 usually the app closing "
                           "or the network dropping. Starting over is the fix; nothing was analysed."));
    case Situation::failed:
        return server.value_or(QStringLiteral("The analysis stopped before it finished."));
    }
    return std::nullopt;
}

QString age(const QDateTime& date, const QDateTime& now)
{
    const qint64 elapsedMs = date.msecsTo(now);
    if (elapsedMs < 90'000)
        return QStringLiteral("just now");
    // Divisions drop the remainder: 90 to 119 seconds read "1 minute ago", 120 seconds "2 minutes
    // ago".
    const qint64 seconds = elapsedMs / 1000;
    const auto ago = [](qint64 n, const char* unit) {
        return QStringLiteral("%1 %2%3 ago").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
    };
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    if (seconds < hour)
        return ago(seconds / minute, "minute");
    if (seconds < day)
        return ago(seconds / hour, "hour");
    // Calendar units past a week, counted on the local calendar like the rest of the page.
    const QDate from = date.toLocalTime().date();
    const QDate to = now.toLocalTime().date();
    // A month counts only once its day is reached: 31 January to 1 March gives 2, less one, so "1
    // month ago".
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    if (months >= 12)
        return ago(months / 12, "year");
    if (months >= 1)
        return ago(months, "month");
    // Days and weeks apply only while no calendar month has passed. 28 days from 1 January read "4
    // weeks ago", but 28 days from 1 February in a common year read "1 month ago".
    if (seconds < 7 * day)
        return ago(seconds / day, "day");
    return ago(seconds / (7 * day), "week");
}

std::optional<QUrl> webURL(const JobSummary& job)
{
    QUrl url = BundleInfo::siteBaseUrl();
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Scheme, path, query and fragment are replaced; the host and any port stay those of the base
    // address.
    url.setScheme(QStringLiteral("https"));
    url.setPath(QStringLiteral("/quorvel"));
    // QUrlQuery leaves "&", "=", "+" and "#" to the caller; a job id is encoded whole.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(job.jobId));
    // Strict mode takes the text as already encoded: an id "a&b" arrives as "a%26b" and stays one
    // value.
    url.setQuery(QStringLiteral("job=") + encoded, QUrl::StrictMode);
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString webDomain()
{
    return BundleInfo::siteBaseUrl().host();
}

std::optional<int> healthOutOf100(double fraction)
{
    // The range is checked as a double because converting an out-of-range value to int is
    // undefined. NaN fails every comparison, hence the separate finite test. 0.125 gives 13, and
    // nothing clamps to 100: 1.2 gives 120.
    const double hundredfold = std::round(fraction * 100.0);
    if (!std::isfinite(hundredfold) || hundredfold > double(std::numeric_limits<int>::max())
        || hundredfold < double(std::numeric_limits<int>::min()))
        return std::nullopt;
    return int(std::lround(fraction * 100.0));
}

} // namespace qv::HistoryRules
