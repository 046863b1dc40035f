/*
 * Runs the real uploader and API client against a scripted HTTP service, with time replaced by a
 * manual clock and a fake sleeper. The replies must be registered before the upload starts, since
 * the client works through them in one call. Afterwards the test reads three records: the requests
 * the service saw, the sleeps the uploader asked for and the phases it reported.
 */
#include "FakeTime.h"
#include "JobsFixtures.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"
#include "UploadServiceScript.h"

#include "core/api/QuorvelAPI.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/Sha256.h"

#include <atomic>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

// One whole read on the wire: a transcript of a few MB goes through init, hashed chunks (one of
// which the service drops once), completion and the job's event stream, while the service side
// checks every chunk's hash and rebuilds the file.
class UploadEndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transcriptReachesTheServiceByteForByte()
    {
        StandInService service;
        UploadServiceScript script(service, QStringLiteral("job-e2e"));
        QTemporaryDir dir;
        // Three full chunks of 1 MiB and a rest of 123457 bytes make four chunks, numbered 0 to 3.
        // The short last one shows that the end of the file is neither padded nor lost.
        const QByteArray transcript = transcriptBytes(3 * 1048576 + 123457);
        const QString path = dir.filePath(QStringLiteral("Ana and Bo.txt"));
        writeFile(path, transcript);

        service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"token-1"})"));
        // Only one failing reply is queued for chunk 2, so its first attempt gets the 503 and the
        // next one goes through.
        script.failChunk(2, { StandInReply::json(503, R"({"error":"Try again."})") });

        // The completion is accepted only when the rebuilt file matches the hash sent at init.
        std::atomic<bool> completedWhole { false };
        service.on("POST", "/quorvel/upload-chunks/job-e2e/complete", [&](const StandInRequest&) {
            // The hash is taken from the init request as the service received it, so the check
            // covers what was really sent and not a value worked out by the test.
            const auto inits = service.requests("POST", "/quorvel/upload-chunks/init");
            const QString promised = QJsonDocument::fromJson(inits.front().body)
                                         .object()
                                         .value("files")
                                         .toArray()
                                         .at(0)
                                         .toObject()
                                         .value("sha256")
                                         .toString();
            completedWhole = sha256Hex(script.assembled()) == promised;
            return completedWhole ? StandInReply::json(200, R"({"jobId":"job-e2e","status":"pending"})")
                                  : StandInReply::json(409, R"({"error":"The file is incomplete."})");
        });
        // Mixes forms that an event stream may contain: a comment line, a blank line ending in
        // CRLF and a ping with an empty object. Only the three events with a status should lead to
        // phases.
        service.on("GET", "/quorvel/job/job-e2e/stream",
            sseReply({ ": hello\n\n", "data: {\"status\":\"preparing\",\"progress\":0.1}\n\n",
                "data: {\"status\":\"processing\",\"progress\":0.6,\"messageCount\":800,"
                "\"totalMessages\":1200}\r\n\r\n",
                "event: ping\ndata: {}\n\n", "data: {\"status\":\"completed\"}\n\n" }));

        QuorvelAPI api(service.baseUrl());
        ManualClock clock;
        // The sleeper records each requested pause, so the retry delay can be checked exactly.
        FakeSleeper sleeper(&clock);
        ChunkedUploader uploader(api, clock, sleeper);
        PhaseLog log;
        RelationshipContext context;
        context.userName = QStringLiteral(" Ana ");
        context.contactName = QStringLiteral("Bo");
        const auto handle = runTask(uploader.upload(path, context, std::nullopt, log.callback()));

        QCOMPARE(handle.jobId, QStringLiteral("job-e2e"));
        QVERIFY(completedWhole);
        QCOMPARE(script.assembled(), transcript);
        QCOMPARE(script.hashMismatches(), 0);
        // Chunk 2 appears twice because of the 503, and the others once: the uploader repeats just
        // the failed chunk and does not start over. That one retry also accounts for the single
        // pause of 1 s below.
        QCOMPARE(script.chunkAttempts(), (std::vector<int> { 0, 1, 2, 2, 3 }));
        QCOMPARE(QList<std::chrono::milliseconds>(sleeper.sleeps().begin(), sleeper.sleeps().end()),
            QList<std::chrono::milliseconds> { 1s });
        // Four uploading phases match the four chunks, so the retry adds none. The two analyzing
        // phases come from the "preparing" and "processing" events, and the ping leaves no trace.
        QCOMPARE(log.kinds(),
            (QStringList { "preparing", "jobCreated", "uploading", "uploading", "uploading", "uploading", "finalizing",
                "analyzing", "analyzing", "completed" }));
        // Counting from 0, phase 8 is the second analyzing one, which takes its progress and both
        // message counts from the "processing" event.
        QCOMPARE(log.phases().at(8), UploadPhase::makeAnalyzing(0.6, std::nullopt, 800, 1200));

        const auto init = QJsonDocument::fromJson(service.requests("POST", "/quorvel/upload-chunks/init").front().body);
        QCOMPARE(init.object().value("userName").toString(), QStringLiteral("Ana"));
        // The id in the returned handle must be the one the service was given, or the caller would
        // hold an id that the service does not know.
        QCOMPARE(init.object().value("uploadRequestId").toString(), handle.uploadRequestId);
        // State-changing requests carry the CSRF token; the stream went out after the completion.
        for (const auto& request : service.requests()) {
            if (request.method == "PUT" || request.method == "POST")
                QCOMPARE(request.header("x-csrf-token"), QByteArray("token-1"));
        }
        QCOMPARE(service.requests().back().path, QStringLiteral("/quorvel/job/job-e2e/stream"));
    }
};

QV_TEST_CLASS(UploadEndToEndTest)
#include "UploadEndToEndTest.moc"
