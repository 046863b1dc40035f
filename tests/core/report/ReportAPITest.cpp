#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/report/ReportAPI.h"

#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

// One scene makes this count as a report. The two timeline entries sit deep inside a metric, so a
// timeline in the decoded job must have been derived from there.
const QByteArray withReport = R"({"jobId": "j1", "status": "completed", "resultsAvailable": true,
    "results": {"cinematic": {"scenes": [{"id": "hook", "headline": "H"}]}, "healthScore": 70,
                "metrics": {"taxonomy_142": {"data": {"timeline": [{"index": 0}, {"index": 1}]}}}}})";
// It says that results are available but carries no scenes, the combination that leads to a second
// request.
const QByteArray lightReply = R"({"jobId": "j1", "status": "completed", "resultsAvailable": true,
    "results": {"healthScore": 70}})";

} // namespace

class ReportAPITest : public QObject
{
    Q_OBJECT

private:
    // The client is built from the service's address, so it is declared second and therefore
    // destroyed first.
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<QuorvelAPI> m_api;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so request counts start at
    // zero every time.
    void init()
    {
        m_service = std::make_unique<StandInService>();
        m_api = std::make_unique<QuorvelAPI>(m_service->baseUrl());
    }

    void cleanup()
    {
        // The client goes first, while the service it talks to still exists.
        m_api.reset();
        m_service.reset();
    }

    void oneRequestWhenTheReportIsThere()
    {
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::json(200, withReport));
        const JobReport job = runTask(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QCOMPARE(job.report->scenes.size(), 1);
        QCOMPARE(job.timeline->buckets.size(), 2); // derived from the metrics
        QCOMPARE(job.dossier.healthScore, 70.0);
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), size_t(1));
        // The first request does not mention light; only the repeat adds it.
        QCOMPARE(requests[0].query.toString(), QStringLiteral("includeResults=1"));
        // A plain read carries no CSRF token.
        QVERIFY(!requests[0].hasHeader("X-CSRF-Token"));
    }

    void theReportHasTheLargeReplyBounds()
    {
        // The ordinary bound is set to 1024 bytes and the large one to 65536. A reply with 4096
        // bytes of padding can pass only if the report is read under the large bound.
        ReplyLimits limits;
        limits.replyBytes = 1024;
        limits.largeReplyBytes = 64 * 1024;
        m_api->setLimits(limits);
        // Past the bound of an ordinary reply, within that of the report.
        const QByteArray padded
            = QByteArray(withReport).replace("\"jobId\"", "\"padding\": \"" + QByteArray(4096, 'p') + "\", \"jobId\"");
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::json(200, padded));
        QVERIFY(runTask(ReportAPI(*m_api).report(QStringLiteral("j1"))).report);

        // This takes the place of the reply set above. An endless body can only be stopped by the
        // large bound, which ends the load with the message for unreadable data.
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::endless(200, QByteArray(8192, ' ')));
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QCOMPARE(error.errorDescription(), QStringLiteral("The server sent something this version can't read."));
    }

    void secondRequestWhenResultsExistButNoReport()
    {
        // The replies are handed out in order, so the light one answers the first request and the
        // full one the second.
        m_service->onSequence("GET", QStringLiteral("/quorvel/job/j1"),
            {StandInReply::json(200, lightReply), StandInReply::json(200, withReport)});
        const JobReport job = runTask(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QVERIFY(job.report);
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].query.toString(), QStringLiteral("includeResults=1"));
        QCOMPARE(requests[1].query.toString(), QStringLiteral("includeResults=1&light=0"));
    }

    void noSecondRequestWithoutResults()
    {
        // Without available results a repeat could bring nothing, so the job is returned after one
        // request with its report absent.
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"),
            StandInReply::json(200, R"({"jobId": "j1", "resultsAvailable": false})"));
        const JobReport job = runTask(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QVERIFY(!job.report);
        QCOMPARE(m_service->requests().size(), size_t(1));
    }

    void failedSecondRequestFailsTheLoad()
    {
        // The first reply was usable, yet the load fails with the 503 of the second and does not
        // fall back to the light job.
        m_service->onSequence("GET", QStringLiteral("/quorvel/job/j1"),
            {StandInReply::json(200, lightReply), StandInReply::json(503, R"({"error": "busy"})")});
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::server);
        QCOMPARE(error.httpStatus(), 503);
    }

    void undecodableReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        // This is valid JSON but not an object, so it fails in the same way as text that is no
        // JSON at all.
        QTest::newRow("array") << QByteArray("[1]");
        QTest::newRow("not json") << QByteArray("<html>busy</html>");
    }

    void undecodableReplies()
    {
        QFETCH(QByteArray, body);
        // The body goes out with status 200, so the error has to come from decoding and not from
        // the status.
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::text(200, body));
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("j1")));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
    }

    void serviceErrorsPassThrough()
    {
        m_service->on(
            "GET", QStringLiteral("/quorvel/job/gone"), StandInReply::json(404, R"({"message": "No such read."})"));
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("gone")));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::notFound);
    }

    void jobIdIsOneEncodedSegment()
    {
        // Any path is answered, because the case is about the target the client forms and not
        // about a route.
        m_service->onMatch("GET", QRegularExpression(QStringLiteral(".*")),
            [](const StandInRequest&) { return StandInReply::json(200, withReport); });
        runTask(ReportAPI(*m_api).report(QStringLiteral("a/../b?x=1")));
        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), size_t(1));
        // Slashes, the question mark and the equals sign are percent-encoded, so the id stays one
        // path segment and cannot add to the query. The closing "?" in the expected text shows
        // that the real query begins right after it.
        QVERIFY2(requests[0].target.startsWith("/quorvel/job/a%2F..%2Fb%3Fx%3D1?"), requests[0].target.constData());
    }

    void refusedIdsSendNothing_data()
    {
        QTest::addColumn<QString>("jobId");
        QTest::newRow("empty") << QString();
        // Percent-encoding leaves dots as they are, so "." and ".." would act as path steps. Such
        // ids are refused before anything is sent, as is an empty one, which would leave no
        // segment.
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void refusedIdsSendNothing()
    {
        QFETCH(QString, jobId);
        runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(jobId));
        QCOMPARE(m_service->requests().size(), size_t(0));
    }

    void cancelledLoadsEndAsCancelledRequests()
    {
        StandInReply slow = StandInReply::json(200, withReport);
        // Longer than a test may take, so only the cancel can end the wait.
        slow.delay = std::chrono::hours(1);
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), slow);
        CancellationSource source;
        // The cancel comes 50 ms into the wait, which works only because the event loop keeps
        // running while the load is pending.
        QTimer::singleShot(50, [&] { source.cancel(); });
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("j1"), source.token()));
        // A cancelled load has the same kind as a lost connection. Callers that need to tell them
        // apart must look at the transport error.
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QCOMPARE(error.transport().error, QNetworkReply::OperationCanceledError);

        // This source is cancelled before the load begins. The sample has no request to abort, yet
        // it must end with the same error as a fetched job.
        CancellationSource sampleSource;
        sampleSource.cancel();
        const QuorvelAPIError sampleError
            = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(ReportAPI::sampleJobId, sampleSource.token()));
        QCOMPARE(sampleError.transport().error, QNetworkReply::OperationCanceledError);
    }

    void sampleReadsTheResource()
    {
        // No reply is set up, so the job can only come from data that ships with the program.
        const JobReport job = runTask(ReportAPI(*m_api).report(ReportAPI::sampleJobId));
        QCOMPARE(job.jobId, QStringLiteral("sample"));
        QVERIFY(job.report && job.timeline && job.dossier.intelligence);
        QCOMPARE(m_service->requests().size(), size_t(0));
    }

    // The sample id is matched exactly, without folding case or trimming blanks, so near misses
    // are fetched like other ids.
    void lookalikesOfSampleAreFetched_data()
    {
        QTest::addColumn<QString>("jobId");
        QTest::newRow("capital") << QStringLiteral("Sample");
        QTest::newRow("trailing blank") << QStringLiteral("sample ");
    }

    void lookalikesOfSampleAreFetched()
    {
        QFETCH(QString, jobId);
        m_service->onMatch("GET", QRegularExpression(QStringLiteral(".*")),
            [](const StandInRequest&) { return StandInReply::json(200, withReport); });
        runTask(ReportAPI(*m_api).report(jobId));
        QCOMPARE(m_service->requests().size(), size_t(1));
    }
};

QV_TEST_CLASS(ReportAPITest)
#include "ReportAPITest.moc"
