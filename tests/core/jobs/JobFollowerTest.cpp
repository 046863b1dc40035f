#include "FakeTime.h"
#include "JobsFixtures.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/jobs/JobFollower.h"
#include "core/jobs/UploadError.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using ms = std::chrono::milliseconds;

// The same id is written out in both paths below, so the three have to change together.
const QString jobId = QStringLiteral("job-7");
const QString streamPath = QStringLiteral("/quorvel/job/job-7/stream");
const QString jobPath = QStringLiteral("/quorvel/job/job-7");

const QByteArray processing = R"({"status":"processing","progress":42,"progressMessage":"Reading replies"})";
const QByteArray completed = R"({"status":"completed"})";

// The follower works on this rig's `api`, `clock` and `sleeper`, so they are declared before it.
// The sleeper is tied to the same clock that deadlines are measured on: tests with many seconds of
// waiting finish at once, yet a time-out can still pass.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    ManualClock clock;
    FakeSleeper sleeper {&clock};
    JobFollower follower {api, clock, sleeper};
    PhaseLog log;

    // The task uses this rig's follower and log, so the rig must outlive it. The tests ensure this
    // by running the task to its end while the rig is in scope.
    QCoro::Task<void> follow(ms timeout = JobFollower::defaultTimeout, CancellationToken token = {})
    {
        return follower.follow(jobId, timeout, log.callback(), token);
    }

    // Copied into a `QList` so that `QCOMPARE` can match the whole run of waits, order included.
    QList<ms> sleeps() const { return QList<ms>(sleeper.sleeps().begin(), sleeper.sleeps().end()); }
    // The stream fails with 404, so following goes straight to polling.
    void pollOnly() { service.on("GET", streamPath, StandInReply::json(404, "{}")); }
};

StandInReply snapshotReply(const QByteArray& json)
{
    return StandInReply::json(200, json);
}

} // namespace

class JobFollowerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The happy path over the stream alone. The ping and error frames carry a failed status on
    // purpose: if either were read, following would end with an exception instead of the four
    // phases.
    void streamReportsProgressThenCompletion()
    {
        Rig rig;
        // Split and merged frames, a comment, ping and error events, CRLF and LF, an id field.
        rig.service.on("GET", streamPath,
            sseReply({": connected\n\n", "event: ping\ndata: {\"status\":\"failed\"}\n\n",
                "data: {\"status\":\"uploading_chunks\"}\r\n\r\ndata: " + processing.left(20),
                processing.mid(20) + "\n", "\nevent: error\ndata: {\"status\":\"failed\"}\n\n",
                "id: 4\nevent: status\ndata: {\"status\":\"pending\",\"messageCount\":5}\n\n",
                "data: " + completed + "\n\n"}));
        // The processing frame arrives in three parts: its first 20 bytes behind the CRLF frame,
        // the rest with one LF, and the closing LF at the head of the next chunk.
        runTask(rig.follow());

        QCOMPARE(rig.log.kinds(), (QStringList {"finalizing", "analyzing", "analyzing", "completed"}));
        // The message count and the last field were not in the frame, so they stay empty rather
        // than becoming 0.
        QCOMPARE(rig.log.phases().at(1),
            UploadPhase::makeAnalyzing(42, QStringLiteral("Reading replies"), std::nullopt, std::nullopt));
        // A pending job is also shown as analyzing. Without a progress value it starts at 0, and
        // nothing is carried over from the 42 reported before it.
        QCOMPARE(rig.log.phases().at(2), UploadPhase::makeAnalyzing(0, std::nullopt, 5, std::nullopt));
        QCOMPARE(rig.log.phases().last(), UploadPhase::makeCompleted(jobId));
        const auto streams = rig.service.requests("GET", streamPath);
        QCOMPARE(streams.size(), size_t(1));
        QCOMPARE(streams.front().header("accept"), QByteArray("text/event-stream"));
        // "completed" on the stream settles the job by itself; no fetch of the job is needed to
        // confirm it.
        QCOMPARE(rig.service.count("GET", jobPath), 0);
        QVERIFY(rig.sleeps().isEmpty());
    }

    void streamLeftOpenAfterTheFinalWordIsLetGo()
    {
        Rig rig;
        rig.service.on(
            "GET", streamPath, StandInReply::stream({"data: " + completed + "\n\n", ": still here\n\n"}, 600s));
        // Following ends with the final word and lets the open stream go; waiting for its end would
        // outlast runTask's limit.
        runTask(rig.follow());
        QCOMPARE(rig.log.kinds(), QStringList {"completed"});
    }

    // The last frame lacks its blank line, so it is read only once the body has ended. If it were
    // lost, the stream would count as broken off and be reopened.
    void unterminatedLastFrameStillCounts()
    {
        Rig rig;
        rig.service.on("GET", streamPath, sseReply({"data: " + processing + "\n\n", "data: " + completed}));
        runTask(rig.follow());
        QCOMPARE(rig.log.kinds(), (QStringList {"analyzing", "completed"}));
    }

    // The body ends while the job is still processing, so the stream is opened three times with 3
    // s between the tries. Polling then starts without a further wait.
    void streamThatEndsWithoutAFinalWordIsReopenedThenPolled()
    {
        Rig rig;
        rig.service.on("GET", streamPath, sseReply({"data: " + processing + "\n\n"}));
        rig.service.on("GET", jobPath, snapshotReply(completed));
        runTask(rig.follow());
        QCOMPARE(rig.service.count("GET", streamPath), 3);
        QCOMPARE(rig.sleeps(), (QList<ms> {3s, 3s}));
        QCOMPARE(rig.service.count("GET", jobPath), 1);
        // Each opening reports its processing frame again, so the same phase can reach the
        // callback more than once.
        QCOMPARE(rig.log.kinds(), (QStringList {"analyzing", "analyzing", "analyzing", "completed"}));
    }

    // What the status of the stream's reply leads to. 404 means going to polling without a second
    // try, 500 is tried three times first, and 401 and 403 end following with no poll at all.
    void streamHead_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("streams");
        QTest::addColumn<QList<ms>>("sleeps");
        QTest::addColumn<bool>("polls");
        QTest::newRow("404 polls at once") << 404 << 1 << QList<ms> {} << true;
        QTest::newRow("500 is tried three times") << 500 << 3 << QList<ms> {3s, 3s} << true;
        QTest::newRow("401 ends following") << 401 << 1 << QList<ms> {} << false;
        QTest::newRow("403 ends following") << 403 << 1 << QList<ms> {} << false;
    }

    void streamHead()
    {
        QFETCH(int, status);
        QFETCH(int, streams);
        QFETCH(QList<ms>, sleeps);
        QFETCH(bool, polls);
        Rig rig;
        rig.service.on("GET", streamPath, StandInReply::json(status, "{}"));
        rig.service.on("GET", jobPath, snapshotReply(completed));
        if (polls) {
            runTask(rig.follow());
            QCOMPARE(rig.log.kinds(), QStringList {"completed"});
        } else {
            const auto error = runTaskExpecting<QuorvelAPIError>(rig.follow());
            // The error for a 401 or 403 carries no HTTP status and is not retryable, so callers
            // can't tell the two apart by `httpStatus`.
            QCOMPARE(error.httpStatus(), 0);
            QVERIFY(!error.isRetryable());
        }
        QCOMPARE(rig.service.count("GET", streamPath), streams);
        QCOMPARE(rig.sleeps(), sleeps);
        QCOMPARE(rig.service.count("GET", jobPath), polls ? 1 : 0);
    }

    void silencePastTheIdleTimeOutReopensTheStream()
    {
        Rig rig;
        // The first frame, then silence for as long as the test runs. The time-out is long enough for
        // the first frame to come first on a busy machine.
        rig.follower.setStreamIdleTimeout(5s);
        // The first reply holds its second frame back for an hour; the second reply completes the
        // job. Only giving up on the silent stream can get there.
        rig.service.onSequence("GET", streamPath,
            {StandInReply::stream(
                 {"data: " + processing + "\n\n", "data: " + completed + "\n\n"}, std::chrono::hours(1)),
                sseReply({"data: " + completed + "\n\n"})});
        runTask(rig.follow());
        QCOMPARE(rig.log.kinds(), (QStringList {"analyzing", "completed"}));
        // One reopening, so one pause. The idle time-out itself is not among the recorded sleeps.
        QCOMPARE(rig.sleeps(), QList<ms> {3s});
    }

    void frameThatNeverEndsReopensTheStream()
    {
        Rig rig;
        QList<QByteArray> endless {"data: {\"status\":\"processing\",\"message\":\""};
        // Twenty pieces of 100,001 bytes make about 2 MB with single LFs and no blank line, so the
        // frame outgrows the reader's 1 MiB cap. The follower treats this like a broken stream: it
        // reports nothing from it, waits 3 s and opens a new one.
        for (int i = 0; i < 20; ++i)
            endless.append(QByteArray(100000, 'x') + "\n");
        rig.service.onSequence("GET", streamPath, {sseReply(endless), sseReply({"data: " + completed + "\n\n"})});
        runTask(rig.follow());
        QCOMPARE(rig.log.kinds(), QStringList {"completed"});
        QCOMPARE(rig.sleeps(), QList<ms> {3s});
    }

    void anEndlessLineIsCutAtTheFrameCap()
    {
        Rig rig;
        // Counts the bytes sent. It is shared because the endless reply goes on updating it while
        // the test reads it, and atomic for the same reason.
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        rig.service.on("GET", streamPath,
            StandInReply::endless(200, "data: " + QByteArray(16384, 'x'), sent, "text/event-stream"));
        // Calls `watchStream` directly, since `follow` would answer this error by reopening the
        // stream instead of letting it out.
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(rig.follower.watchStream(jobId, rig.log.callback()));
        QCOMPARE(error.errorDescription(), QStringLiteral("The server sent something this version can't read."));
        // The cap is 1 MiB of text; the rest is what loopback buffers still carried.
        QVERIFY2(*sent < 64 * 1024 * 1024, QByteArray::number(qint64(*sent)).constData());
    }

    // Three large bodies that differ in what is repeated: frames that each give a phase, data
    // lines joined into one frame, and frames with nothing in them. Work that nested one call
    // deeper per frame or line would exhaust the stack here.
    void burstsAreReadInALoop_data()
    {
        QTest::addColumn<QByteArray>("burst");
        QTest::addColumn<int>("analyzing");
        QByteArray frames;
        for (int i = 0; i < 100000; ++i)
            frames += "data: {\"status\":\"processing\"}\n\n";
        QTest::newRow("100,000 frames") << frames << 100000;
        QByteArray lines;
        // Each block is 1000 lines of 8 bytes and a blank line, 8001 bytes, so the loop stops
        // after 1250 blocks at 10,001,250 bytes. The joined ones do not form a JSON object, so no
        // block gives a phase.
        while (lines.size() < 10 * 1000 * 1000)
            lines += QByteArray("data: 1\n").repeated(1000) + "\n";
        QTest::newRow("10 MB of short data lines") << lines << 0;
        QTest::newRow("2 MB of comment frames") << QByteArray(": c\n\n").repeated(400000) << 0;
    }

    void burstsAreReadInALoop()
    {
        QFETCH(QByteArray, burst);
        QFETCH(int, analyzing);
        Rig rig;
        // The completing frame comes last, so it is reached only if the whole burst before it was
        // read.
        rig.service.on(
            "GET", streamPath, StandInReply::text(200, burst + "data: " + completed + "\n\n", "text/event-stream"));
        runTask(rig.follow());
        const QStringList kinds = rig.log.kinds();
        // One phase for each processing frame and one for the end: frames are neither merged nor
        // dropped, even when 100,000 come at once.
        QCOMPARE(kinds.size(), analyzing + 1);
        QCOMPARE(kinds.count(QStringLiteral("analyzing")), analyzing);
        QCOMPARE(kinds.last(), QStringLiteral("completed"));
        // A single opening shows that the burst was not mistaken for a broken stream.
        QCOMPARE(rig.service.count("GET", streamPath), 1);
    }

    // The sentence shown when the stream says the job failed. It comes from a fresh fetch of the
    // job, and a general sentence takes its place when that fetch fails or its text is blank.
    void failedJob_data()
    {
        QTest::addColumn<StandInReply>("fetched");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("the service's text") << snapshotReply(R"({"status":"failed","error":"No messages found."})")
                                            << QStringLiteral("No messages found.");
        QTest::newRow("fetch fails") << StandInReply::json(500, "{}")
                                     << QStringLiteral("The analysis failed. Please try again.");
        QTest::newRow("blank text") << snapshotReply(R"({"status":"failed","error":" "})")
                                    << QStringLiteral("The analysis failed. Please try again.");
    }

    void failedJob()
    {
        QFETCH(StandInReply, fetched);
        QFETCH(QString, sentence);
        Rig rig;
        // The frame's own text, "stale", must not appear in any row, not even when the fetch
        // fails.
        rig.service.on("GET", streamPath, sseReply({"data: {\"status\":\"failed\",\"error\":\"stale\"}\n\n"}));
        rig.service.on("GET", jobPath, fetched);
        const UploadError error = runTaskExpecting<UploadError>(rig.follow());
        QCOMPARE(error.kind(), UploadError::Kind::analysisFailed);
        QCOMPARE(error.errorDescription(), sentence);
        // The fetch is tried once. Its 500 is neither retried nor passed on, as the job's failure
        // is what the caller has to learn.
        QCOMPARE(rig.service.count("GET", jobPath), 1);
        QVERIFY(rig.sleeps().isEmpty());
    }

    // The stream only says that the job waits on the user. What to ask is read from a fetched
    // snapshot, where `awaitingAction` decides between choosing a conversation and naming the
    // participants.
    void waitingOnTheUser_data()
    {
        QTest::addColumn<QByteArray>("fresh");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("items");
        QTest::newRow("choose one of two conversations")
            << QByteArray(R"({"status":"awaiting_participants","awaitingAction":"choose_conversation",
                "conversationThreads":[{"threadId":"a","messageCount":3},{"threadId":"b","messageCount":9}]})")
            << "chooseConversation" << 2;
        QTest::newRow("who is who with candidates")
            << QByteArray(R"({"status":"awaiting_participants","participantCandidates":[{"name":"Ana"},{"name":"Bo"}],
                "extractionNotice":{"message":"Only part of the file was read."}})")
            << "awaitingParticipants" << 2;
        // With no candidates the phase is still reported, with an empty list, so whoever shows it
        // must cope with nothing to choose from.
        QTest::newRow("who is who without candidates")
            << QByteArray(R"({"status":"awaiting_participants"})") << "awaitingParticipants" << 0;
    }

    void waitingOnTheUser()
    {
        QFETCH(QByteArray, fresh);
        QFETCH(QString, kind);
        QFETCH(int, items);
        Rig rig;
        rig.service.on("GET", streamPath, sseReply({"data: {\"status\":\"awaiting_participants\"}\n\n"}));
        rig.service.on("GET", jobPath, snapshotReply(fresh));
        runTask(rig.follow());
        QCOMPARE(rig.log.kinds(), QStringList {kind});
        const UploadPhase& phase = rig.log.phases().last();
        QCOMPARE(phase.jobId, jobId);
        // Each row fills at most one of the two lists, so their sum checks the count for both
        // kinds of question.
        QCOMPARE(int(phase.threads.size() + phase.candidates.size()), items);
        if (fresh.contains("extractionNotice"))
            QCOMPARE(phase.extraction->message, QStringLiteral("Only part of the file was read."));
    }

    // The deadline is checked before the stream is opened, so with no time at all nothing is sent.
    void zeroTimeOutFailsWithoutARequest()
    {
        Rig rig;
        QCOMPARE(runTaskExpecting<UploadError>(rig.follow(0ms)).kind(), UploadError::Kind::timedOutWaiting);
        QVERIFY(rig.service.requests().empty());
    }

    void pollingSlowsDownToSixSeconds()
    {
        Rig rig;
        rig.pollOnly();
        // Ten polls with nine waits between them; the tenth reply completes the job, so no wait
        // follows it.
        QList<StandInReply> replies(9, snapshotReply(R"({"status":"processing"})"));
        replies.append(snapshotReply(completed));
        rig.service.onSequence("GET", jobPath, replies);
        runTask(rig.follow());
        // Each wait is 1500 ms times a growing power of 1.25, rounded to whole milliseconds: 1875,
        // then 2343.75 as 2344, and so on up to 5722. The next would be about 7153 and is held at
        // 6000.
        QCOMPARE(rig.sleeps(), (QList<ms> {1500ms, 1875ms, 2344ms, 2930ms, 3662ms, 4578ms, 5722ms, 6000ms, 6000ms}));
        QCOMPARE(rig.log.ofKind(UploadPhase::Kind::analyzing).size(), 9);
    }

    // Here the final snapshot comes from polling rather than from the stream. An empty `failure`
    // marks the rows in which following ends normally.
    void pollingSettlesOnTheSnapshotItRead_data()
    {
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("completed") << QByteArray(completed) << "completed" << QString();
        QTest::newRow("waiting on who is who")
            << QByteArray(R"({"status":"awaiting_participants","participantCandidates":[{"name":"Ana"}]})")
            << "awaitingParticipants" << QString();
        QTest::newRow("choosing a conversation")
            << QByteArray(R"({"status":"awaiting_participants","awaitingAction":"choose_conversation",
                "conversationThreads":[{"threadId":"a","messageCount":3}]})")
            << "chooseConversation" << QString();
        QTest::newRow("failed with the service's text")
            << QByteArray(R"({"status":"failed","error":"The export was empty."})") << QString()
            << QStringLiteral("The export was empty.");
        QTest::newRow("failed without a text") << QByteArray(R"({"status":"failed"})") << QString()
                                               << QStringLiteral("The analysis failed. Please try again.");
    }

    void pollingSettlesOnTheSnapshotItRead()
    {
        QFETCH(QByteArray, last);
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        Rig rig;
        rig.pollOnly();
        // The first poll finds the job unfinished, which gives one finalizing phase and one wait;
        // the second brings the snapshot under test.
        rig.service.onSequence(
            "GET", jobPath, {snapshotReply(R"({"status":"upload_finalizing"})"), snapshotReply(last)});
        if (failure.isEmpty()) {
            runTask(rig.follow());
            QCOMPARE(rig.log.kinds(), (QStringList {"finalizing", kind}));
        } else {
            QCOMPARE(runTaskExpecting<UploadError>(rig.follow()).errorDescription(), failure);
        }
        // No second fetch: the polled snapshot itself settles the job.
        QCOMPARE(rig.service.count("GET", jobPath), 2);
        QCOMPARE(rig.sleeps(), QList<ms> {1500ms});
    }

    // The limit counts failures in a row: after eight the next poll may still succeed, while a
    // ninth ends following with that last error.
    void pollFailuresBackOff_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("eight 503s in a row are waited out") << 8 << true;
        QTest::newRow("a ninth 503 ends polling") << 9 << false;
    }

    void pollFailuresBackOff()
    {
        QFETCH(int, failures);
        QFETCH(bool, succeeds);
        Rig rig;
        rig.pollOnly();
        QList<StandInReply> replies(failures, StandInReply::json(503, "{}"));
        replies.append(snapshotReply(completed));
        rig.service.onSequence("GET", jobPath, replies);
        if (succeeds) {
            runTask(rig.follow());
            QCOMPARE(rig.log.kinds(), QStringList {"completed"});
        } else {
            QCOMPARE(runTaskExpecting<QuorvelAPIError>(rig.follow()).httpStatus(), 503);
        }
        // The waits double from 2 s and are held at 30 s, where the fifth would be 32 s. Both rows
        // expect the same eight, as the ninth failure ends polling without another wait.
        QCOMPARE(rig.sleeps(), (QList<ms> {2s, 4s, 8s, 16s, 30s, 30s, 30s, 30s}));
    }

    // Two separate counters are at work. The 503 waits 2 s and the processing reply 1500 ms. The
    // 502 starts again at 2 s because that success cleared the failures, and the 504 makes it 4 s.
    // The preparing reply then waits 1875 ms, the next step after 1500, so failures do not set the
    // polling interval back.
    void successClearsTheFailuresAndKeepsTheInterval()
    {
        Rig rig;
        rig.pollOnly();
        rig.service.onSequence("GET", jobPath,
            {StandInReply::json(503, "{}"), snapshotReply(R"({"status":"processing"})"), StandInReply::json(502, "{}"),
                StandInReply::json(504, "{}"), snapshotReply(R"({"status":"preparing"})"), snapshotReply(completed)});
        runTask(rig.follow());
        QCOMPARE(rig.sleeps(), (QList<ms> {2s, 1500ms, 2s, 4s, 1875ms}));
    }

    // Only retryable errors are waited out. A 400 would come back the same, so it ends following
    // at the first poll.
    void pollThatIsNotRetryableEnds()
    {
        Rig rig;
        rig.pollOnly();
        rig.service.on("GET", jobPath, StandInReply::json(400, R"({"error":"Unknown job."})"));
        const auto error = runTaskExpecting<QuorvelAPIError>(rig.follow());
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::badRequest);
        QVERIFY(rig.sleeps().isEmpty());
    }

    void deadlinePassesWhilePolling()
    {
        Rig rig;
        rig.pollOnly();
        rig.service.on("GET", jobPath, snapshotReply(R"({"status":"processing"})"));
        const UploadError error = runTaskExpecting<UploadError>(rig.follow(10s));
        QCOMPARE(error.kind(), UploadError::Kind::timedOutWaiting);
        // 1.5 + 1.875 + 2.344 + 2.93 s stay within the 10 s; the next poll is past it.
        QCOMPARE(rig.sleeps().size(), 5);
        QCOMPARE(rig.service.count("GET", jobPath), 5);
    }

    void cancelDuringAPollWaitEndsQuietly()
    {
        Rig rig;
        rig.pollOnly();
        CancellationSource source;
        // The cancel is posted to the application's event loop instead of being called inside the
        // handler, so the reply is returned first. The lambdas hold `source` by reference, which
        // works because the test does not return before the task has ended.
        rig.service.on("GET", jobPath, [&](const StandInRequest&) {
            QMetaObject::invokeMethod(
                qApp, [&] { source.cancel(); }, Qt::QueuedConnection);
            return snapshotReply(R"({"status":"processing"})");
        });
        // Cancelling surfaces as `Cancelled`, not as a time-out or an API error, so callers can
        // tell it from a failure.
        runTaskExpecting<Cancelled>(rig.follow(JobFollower::defaultTimeout, source.token()));
    }

    void confirmationBody_data()
    {
        QTest::addColumn<bool>("acknowledge");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("plain") << false << QByteArray(R"({"mapping":{"Ana":"YOU","Bo":"THEM"}})");
        QTest::newRow("acknowledging the extraction")
            << true
            << QByteArray(
                   R"({"mapping":{"Ana":"YOU","Bo":"THEM"},"resolverDecisions":{"acknowledge_extraction_yield":true}})");
    }

    // The first name is sent as YOU and the second as THEM; swapping the arguments would swap the
    // two people. `resolverDecisions` is left out altogether unless the extraction is
    // acknowledged.
    void confirmationBody()
    {
        QFETCH(bool, acknowledge);
        QFETCH(QByteArray, body);
        Rig rig;
        rig.service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        rig.service.on("POST", jobPath + "/participants", StandInReply::json(200, "{}"));
        runTask(rig.follower.confirmParticipants(jobId, "Ana", "Bo", std::nullopt, acknowledge));
        const auto sent = rig.service.requests("POST", jobPath + "/participants");
        QCOMPARE(sent.size(), size_t(1));
        // Both sides are parsed first, so spacing and the order of keys do not matter.
        QCOMPARE(QJsonDocument::fromJson(sent.front().body), QJsonDocument::fromJson(body));
        QVERIFY(rig.log.phases().isEmpty());
    }

    void confirmationRefusals()
    {
        Rig rig;
        // One person can't be both sides of the conversation. This is thrown before anything is
        // posted, which the count of 1 at the end confirms: only the second call reached the
        // service.
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument, runTask(rig.follower.confirmParticipants(jobId, "Ana", "Ana", std::nullopt, false)));
        rig.service.on("POST", jobPath + "/participants",
            StandInReply::json(400, R"({"code":"QUORVEL_EXTRACTION_REVIEW_REQUIRED","message":"Review."})"));
        const auto error = runTaskExpecting<QuorvelAPIError>(
            rig.follower.confirmParticipants(jobId, "Ana", "Bo", std::nullopt, false));
        // The code from the reply body must get through unchanged, as a caller can use it to tell
        // a needed review from other refusals and confirm again with the acknowledgement.
        QCOMPARE(error.code(), ExtractionNotice::reviewRequiredCode);
        QCOMPARE(rig.service.count("POST", jobPath + "/participants"), 1);
    }

    void jobIdIsOneEncodedSegment()
    {
        Rig rig;
        // Every GET is answered, so a wrongly built path would not fail by itself; the check on
        // the raw target has to catch it.
        rig.service.onMatch("GET", QRegularExpression(".*"),
            [](const StandInRequest&) { return StandInReply::json(200, R"({"status":"completed"})"); });
        runTask(rig.follower.snapshot(QStringLiteral("a/../b?c")));
        // The slashes and the question mark are escaped. Sent as they are, the path would climb
        // out of the job and "c" would become a query.
        QCOMPARE(rig.service.requests().front().target, QByteArray("/quorvel/job/a%2F..%2Fb%3Fc"));
        // ".." has no character that escaping would change, so it is refused instead. The request
        // count stays at 1, the one from the snapshot above.
        const auto refused = runTaskExpecting<QuorvelAPIError>(rig.follower.follow("..", 10s, rig.log.callback()));
        QCOMPARE(refused.kind(), QuorvelAPIError::Kind::badRequest);
        QCOMPARE(rig.service.requests().size(), size_t(1));
    }
};

QV_TEST_CLASS(JobFollowerTest)
#include "JobFollowerTest.moc"
