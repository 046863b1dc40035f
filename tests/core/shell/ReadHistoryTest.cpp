#include "TestRegistry.h"

#include "RunTask.h"
#include "StandInService.h"
#include "core/api/QuorvelAPI.h"
#include "core/shell/ReadHistory.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Fills only the id and the status, the two fields that ids() compares.
JobSummary row(const QString& id, JobStatus status)
{
    JobSummary job;
    job.jobId = id;
    job.status = status;
    return job;
}

// Flattens each job to "id:label", so a single list comparison checks both order and status.
QStringList ids(const QList<JobSummary>& jobs)
{
    QStringList out;
    for (const JobSummary& job : jobs)
        out << job.jobId + QLatin1Char(':') + statusLabel(job.status);
    return out;
}

} // namespace

class ReadHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mergePutsNewActiveJobsFirstAndRefreshesUnfinishedOnes()
    {
        const QList<JobSummary> active {row(QStringLiteral("new"), JobStatus::uploadingChunks),
            row(QStringLiteral("b"), JobStatus::processing), row(QStringLiteral("done"), JobStatus::processing)};
        const QList<JobSummary> recent {row(QStringLiteral("a"), JobStatus::completed),
            row(QStringLiteral("b"), JobStatus::pending), row(QStringLiteral("done"), JobStatus::completed)};
        // "new" is missing from the recent list and goes to the front. "b" keeps its place but
        // takes processing from the active list, since pending is not final. "done" stays
        // completed.
        const QList<JobSummary> merged = ReadHistory::merge(active, recent);
        QCOMPARE(ids(merged),
            (QStringList {QStringLiteral("new:") + statusLabel(JobStatus::uploadingChunks),
                QStringLiteral("a:") + statusLabel(JobStatus::completed),
                QStringLiteral("b:") + statusLabel(JobStatus::processing),
                // A final entry is the truth; a stale active row does not replace it.
                QStringLiteral("done:") + statusLabel(JobStatus::completed)}));
    }

    void aFailedLoadKeepsTheListAndSaysWhy()
    {
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        // load() draws on both routes, so both need an answer before the first call.
        service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
        service.on("GET", QStringLiteral("/quorvel/jobs"),
            StandInReply::json(200, R"({"jobs":[{"jobId":"a","status":"completed"}]})"));
        ReadHistory history(&api);
        runTask(history.load());
        QCOMPARE(history.jobs().size(), 1);
        QVERIFY(history.loadedAt().has_value());
        // Replaces the earlier answer for this route; the active list still succeeds, so one
        // failing half is enough to fail the load.
        service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(500, R"({"message":"down"})"));
        runTask(history.load());
        // The row from the first load survives the failed one.
        QCOMPARE(history.jobs().size(), 1);
        QVERIFY(history.failure().has_value());
        QVERIFY(!history.isLoading());
    }

    void deletingRemovesTheRowOnlyWhenTheServiceAgrees()
    {
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        // Deleting needs a CSRF token, which is fetched from the service.
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        ReadHistory history(&api);
        // Puts the rows in directly, so no load is needed first.
        history.setJobs({row(QStringLiteral("a"), JobStatus::completed), row(QStringLiteral("b"), JobStatus::failed)});
        service.on("DELETE", QStringLiteral("/quorvel/job/a"), StandInReply::json(500, R"({"message":"no"})"));
        runTask(history.remove(QStringLiteral("a")));
        QCOMPARE(history.jobs().size(), 2);
        QVERIFY(history.failure().has_value());
        service.on("DELETE", QStringLiteral("/quorvel/job/a"), StandInReply::json(200, "{}"));
        runTask(history.remove(QStringLiteral("a")));
        QCOMPARE(history.jobs().size(), 1);
        // A successful delete also clears the failure left by the refused one.
        QCOMPARE(history.failure(), std::nullopt);
    }
};

QV_TEST_CLASS(ReadHistoryTest)
#include "ReadHistoryTest.moc"
