#include "StandInReads.h"
#include "FakeTime.h"
#include "JobsFixtures.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/PreReport.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReportInsightsAPI.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/HistoryAPI.h"
#include "core/report/ReportAPI.h"
#include "core/report/ReportPayload.h"

#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using standin::StandInReads;

namespace {

// A transcript as the application writes one: Ana writes two lines in three, Bo the rest, so that
// the file spans three chunks of 1 MiB.
QByteArray twoPersonTranscript()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 2 * 1048576 + 4096; ++i) {
        const char* who = i % 3 == 2 ? "Bo" : "Ana";
        bytes += QStringLiteral("[3/%1/24, 9:%2:03 PM] %3: line %4 of our long talk\n")
                     .arg(1 + i / 20000)
                     .arg(10 + i % 50)
                     .arg(QLatin1String(who))
                     .arg(i)
                     .toUtf8();
    }
    return bytes;
}

QByteArray sampleReport()
{
    const std::optional<QByteArray> bytes = ReportPayload::readSample();
    if (!bytes)
        qFatal("The sample report is not among the resources.");
    return *bytes;
}

} // namespace

// The stand-in's reads as the application's own job protocol sees them: a real upload of hashed
// chunks, the job followed to its question of who is who, the answer, the finished read and its
// report, the lists and the deletion; and the faults tests switch on.
class StandInReadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reads = std::make_unique<StandInReads>(sampleReport(), StandInReads::Timings::fast());
        m_service = std::make_unique<StandInService>();
        m_reads->install(*m_service);
        m_service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t"})"));
        m_api = std::make_unique<QuorvelAPI>(m_service->baseUrl());
        writeFile(m_dir.filePath(QStringLiteral("Ana and Bo.txt")), twoPersonTranscript());
    }

    void cleanup()
    {
        m_api.reset();
        m_service.reset(); // before the reads its streams look at
        m_reads.reset();
    }

    void uploadAskWhoIsWhoThenFinish()
    {
        m_reads->failChunkOnce(1);
        ChunkedUploader uploader(*m_api, Clock::system(), m_sleeper);
        PhaseLog log;
        const auto handle = runTask(uploader.upload(path(), RelationshipContext(), std::nullopt, log.callback()));

        // The refused chunk was sent again and the service rebuilt the file whole.
        QCOMPARE(m_service->count("PUT", "/quorvel/upload-chunks/" + handle.jobId + "/file/0/chunk/1"), 2);
        QCOMPARE(m_reads->hashMismatches(), 0);
        QVERIFY(log.kinds().contains("analyzing"));
        const UploadPhase asked = log.phases().constLast();
        QCOMPARE(asked.kind, UploadPhase::Kind::awaitingParticipants);
        QCOMPARE(asked.candidates.size(), 2);
        QCOMPARE(asked.candidates.at(0).name, QStringLiteral("Ana"));
        QCOMPARE(asked.candidates.at(1).name, QStringLiteral("Bo"));
        const qint64 ana = *asked.candidates.at(0).messageCount;
        const qint64 bo = *asked.candidates.at(1).messageCount;
        // Two lines in three are Ana's.
        QVERIFY(bo > 0 && ana >= 2 * bo && ana <= 2 * bo + 2);
        QVERIFY(!asked.candidates.at(0).samples.isEmpty());

        // Before the answer the figures name nobody as the user, so there is nothing to draw.
        ReportInsightsAPI insights(*m_api);
        const std::optional<PreReport> unanswered = runTask(insights.preReport(handle.jobId));
        QVERIFY(unanswered && !unanswered->isRenderable());
        QCOMPARE(*unanswered->messageCount, ana + bo);

        QCOMPARE(m_reads->activeJobIds(), QStringList {handle.jobId});
        runTask(uploader.confirmParticipants(handle.jobId, "Bo", "Ana", std::nullopt, false));
        QCOMPARE(m_reads->participantsAnswer(handle.jobId).value("Bo").toString(), QStringLiteral("YOU"));
        // The user is the sender answered as the user, though the other one wrote more.
        const std::optional<PreReport> answered = runTask(insights.preReport(handle.jobId));
        QVERIFY(answered && answered->isRenderable());
        QCOMPARE(answered->owner()->messages, std::optional<qint64>(bo));
        PhaseLog after;
        runTask(uploader.follow(handle.jobId, 60s, after.callback()));
        QCOMPARE(after.kinds().constLast(), QStringLiteral("completed"));

        HistoryAPI history(m_api.get());
        const QList<JobSummary> jobs = runTask(history.jobs(20));
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().jobId, handle.jobId);
        QCOMPARE(jobs.first().status, JobStatus::completed);
        QCOMPARE(jobs.first().fileName, QStringLiteral("Ana and Bo.txt"));
        QVERIFY(runTask(history.activeJobs()).isEmpty());

        ReportAPI reports(*m_api);
        const JobReport report = runTask(reports.report(handle.jobId));
        QCOMPARE(report.jobId, handle.jobId);
        QCOMPARE(report.status, JobStatus::completed);

        runTask(history.deleteJob(handle.jobId));
        QVERIFY(runTask(history.jobs(20)).isEmpty());
    }

    void droppedStreamFallsBackToPolling()
    {
        m_reads->dropNextStream();
        ChunkedUploader uploader(*m_api, Clock::system(), m_sleeper);
        PhaseLog log;
        const auto handle = runTask(uploader.upload(path(), RelationshipContext(), std::nullopt, log.callback()));

        QCOMPARE(log.phases().constLast().kind, UploadPhase::Kind::awaitingParticipants);
        const QString stream = "/quorvel/job/" + handle.jobId + "/stream";
        // Dropped, then gone; a slow run may look at the stream once more while it polls.
        QVERIFY(m_service->count("GET", stream) >= 2);
        // At least one poll; how many depends on how far the read moved on before the stream broke
        // (on a busy machine it may already be waiting for its answer).
        QVERIFY(m_service->count("GET", "/quorvel/job/" + handle.jobId) >= 1);
    }

    void heldJobStaysActiveUntilReleased()
    {
        m_reads->holdAt(StandInReads::Stage::analyzing);
        ChunkedUploader uploader(*m_api, Clock::system(), m_sleeper);
        PhaseLog log;
        CancellationSource cancel;
        QString jobId;
        // Following a held job never settles: stop it once the job has been seen analyzing (the
        // only stage before the question that counts the messages).
        auto watch = [&](const UploadPhase& phase) {
            log.callback()(phase);
            if (phase.kind == UploadPhase::Kind::jobCreated)
                jobId = phase.jobId;
            if (phase.kind == UploadPhase::Kind::analyzing && phase.parsed)
                cancel.cancel();
        };
        runTaskExpecting<Cancelled>(
            uploader.upload(path(), RelationshipContext(), std::nullopt, watch, cancel.token()));

        QCOMPARE(m_reads->status(jobId), QStringLiteral("processing"));
        QCOMPARE(m_reads->activeJobIds(), QStringList {jobId});
        m_reads->release();
        PhaseLog after;
        runTask(uploader.follow(jobId, 60s, after.callback()));
        QCOMPARE(after.phases().constLast().kind, UploadPhase::Kind::awaitingParticipants);
    }

    void aFinishedReadCanWithholdItsInsights()
    {
        m_reads->seed(StandInReads::guest());
        const QString jobId = QStringLiteral("standin-ready-guest");
        m_reads->withholdInsights(2);
        ReportAPI reports(*m_api);
        for (int fetch = 0; fetch < 2; ++fetch) {
            const JobReport waiting = runTask(reports.report(jobId));
            QCOMPARE(waiting.status, std::optional(JobStatus::completed));
            QVERIFY(!waiting.report);
        }
        // One request per fetch: the reply says no results yet, so nothing asks for the full one.
        QCOMPARE(m_service->count("GET", "/quorvel/job/" + jobId), 2);
        QVERIFY(!runTask(reports.report(jobId)).report->scenes.isEmpty());
    }

    void heavyAnalysesRunOnRequest()
    {
        m_reads->seed(StandInReads::guest());
        const QString jobId = QStringLiteral("standin-ready-guest");
        ReportAPI reports(*m_api);
        const JobReport before = runTask(reports.report(jobId));
        QCOMPARE(ReportInsightsAPI::pendingHeavyMetrics(before.metrics.raw(), {}),
            QStringList {QStringLiteral("love_language")});

        ReportInsightsAPI insights(*m_api);
        m_reads->failHeavyOnce();
        QVERIFY(!runTask(insights.runHeavy(jobId, {QStringLiteral("love_language")})));
        QVERIFY(runTask(insights.runHeavy(jobId, {QStringLiteral("love_language")})));
        QCOMPARE(m_reads->heavyRequests(jobId), QList<QStringList> {{QStringLiteral("love_language")}});

        const JobReport after = runTask(reports.report(jobId));
        QVERIFY(after.metrics.names().contains(QStringLiteral("love_language")));
        QCOMPARE(after.results[u"heavyStatus"]->string({u"love_language"}), QStringLiteral("completed"));
        QVERIFY(!runTask(insights.runHeavy(QStringLiteral("no-such-read"), {QStringLiteral("love_language")})));
    }

    void signedOutRequestsAreRefused()
    {
        StandInService service;
        m_reads->install(service, [](const StandInRequest&) { return QString(); });
        QuorvelAPI api(service.baseUrl());
        HistoryAPI history(&api);
        const auto error = runTaskExpecting<QuorvelAPIError>(history.jobs(20));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::unauthorized);
    }

private:
    QString path() const { return m_dir.filePath(QStringLiteral("Ana and Bo.txt")); }

    QTemporaryDir m_dir;
    ScaledSleeper m_sleeper;
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<QuorvelAPI> m_api;
};

QV_TEST_CLASS(StandInReadsTest)
#include "StandInReadsTest.moc"
