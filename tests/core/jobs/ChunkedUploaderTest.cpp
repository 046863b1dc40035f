/*
 * Runs the chunked uploader against a scripted HTTP service and checks the requests it sends, the
 * phases it reports and the errors it ends with. An upload hashes the file, asks the service for a
 * plan, checks that plan, sends the chunks that are still needed, hashes again, completes the
 * upload and follows the job's event stream. Each test builds its own Rig, changes the scripted
 * replies or the file on disk, and then runs the upload to its result or its exception. Clock and
 * sleeper are fakes, so retry waits are recorded and compared as values.
 */
#include "FakeTime.h"
#include "JobsFixtures.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"
#include "UploadServiceScript.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/jobs/Sha256.h"
#include "core/jobs/UploadError.h"
#include "core/util/FileError.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(qv::QuorvelAPIError::Kind)

namespace {

// The chunk size of the default plan, and so the unit in which most file sizes below are chosen.
constexpr qint64 MiB = 1048576;

// The one event a followed job needs in order to end successfully.
const QByteArray completedFrame = sseFrame(R"({"status":"completed"})");

// Copies into the list type of the "waits" column, since QCOMPARE needs the same type on both
// sides.
QList<std::chrono::milliseconds> sleepsOf(const FakeSleeper& sleeper)
{
    return QList<std::chrono::milliseconds>(sleeper.sleeps().begin(), sleeper.sleeps().end());
}

// One upload against a scripted service, with fake time.
struct Rig
{
    // Members are initialised in the order of declaration, and each relies on earlier ones: script
    // and api on service, sleeper on clock, uploader on api, clock and sleeper. Moving one up
    // would hand out something not yet constructed.
    StandInService service;
    UploadServiceScript script { service };
    QuorvelAPI api { service.baseUrl() };
    ManualClock clock;
    FakeSleeper sleeper { &clock };
    ChunkedUploader uploader { api, clock, sleeper };
    QTemporaryDir dir;
    PhaseLog log;

    // The job's stream reports completion at once, so an upload that gets as far as following the
    // job ends without further scripting.
    Rig() { service.on("GET", script.jobPath("/stream"), sseReply({ completedFrame })); }

    // Files with the same name share one path, so a test that needs two at once has to name them
    // apart.
    QString file(const QByteArray& bytes, const QString& name = QStringLiteral("chat.txt"))
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Goes through runTask when the upload should succeed, and through runTaskExpecting with the
    // exception type when it should fail. No request id is given here, so the uploader has to make
    // one.
    QCoro::Task<ChunkedUploader::Handle> upload(const QString& path, CancellationToken token = {})
    {
        return uploader.upload(path, RelationshipContext(), std::nullopt, log.callback(), token);
    }
};

} // namespace

class ChunkedUploaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadsHashedChunksAndFollowsTheJob()
    {
        Rig rig;
        // Two full chunks and a last one of 4321 bytes, which is why three uploading phases are
        // expected below.
        const QByteArray bytes = transcriptBytes(2 * MiB + 4321);
        const QString path = rig.file(bytes);
        const ChunkedUploader::Handle handle = runTask(rig.upload(path));

        QCOMPARE(handle.jobId, rig.script.jobId());
        // With no id given, the uploader generates one in the form of a UUID in capitals.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(handle.uploadRequestId)
                    .hasMatch());
        QCOMPARE(rig.log.kinds(),
            (QStringList {
                "preparing", "jobCreated", "uploading", "uploading", "uploading", "finalizing", "completed" }));
        const auto uploads = rig.log.ofKind(UploadPhase::Kind::uploading);
        // Progress counts the bytes up to the end of the chunk just dealt with: MiB after the
        // first, the whole size after the third.
        QCOMPARE(uploads.at(0), UploadPhase::makeUploading(MiB, bytes.size()));
        QCOMPARE(uploads.at(2), UploadPhase::makeUploading(bytes.size(), bytes.size()));
        QCOMPARE(rig.script.assembled(), bytes);
        QCOMPARE(rig.script.hashMismatches(), 0);

        const auto inits = rig.service.requests("POST", "/quorvel/upload-chunks/init");
        QCOMPARE(inits.size(), size_t(1));
        const QJsonObject init = QJsonDocument::fromJson(inits.front().body).object();
        const QJsonObject file = init.value("files").toArray().at(0).toObject();
        QCOMPARE(file.value("name").toString(), QStringLiteral("chat.txt"));
        QCOMPARE(file.value("size").toInteger(), bytes.size());
        QCOMPARE(file.value("type").toString(), QStringLiteral("text/plain"));
        // Two kinds of hash are sent: init carries that of the whole file, and each chunk request
        // that of its own bytes. The header checked further down belongs to chunk 1, the second
        // MiB.
        QCOMPARE(file.value("sha256").toString(), sha256Hex(bytes));
        QCOMPARE(init.value("uploadRequestId").toString(), handle.uploadRequestId);
        QCOMPARE(init.value("chunk_size").toInteger(), MiB);
        QCOMPARE(rig.service.count("POST", QStringLiteral("/quorvel/upload-chunks/%1/complete").arg(handle.jobId)), 1);
        const auto chunks = rig.service.requests("PUT", rig.script.chunkPath(0, 1));
        QCOMPARE(chunks.front().header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(chunks.front().header("x-chunk-sha256"), sha256Hex(bytes.mid(MiB, MiB)).toLatin1());
        QVERIFY(rig.sleeper.sleeps().empty());
    }

    // "R-7" is not in UUID form, so an id generated or reshaped by the uploader would show up
    // here.
    void givenRequestIdIsSentAndReturned()
    {
        Rig rig;
        const QString path = rig.file(transcriptBytes(1000));
        const auto handle = runTask(rig.uploader.upload(path, {}, QStringLiteral("R-7"), rig.log.callback()));
        QCOMPARE(handle.uploadRequestId, QStringLiteral("R-7"));
    }

    // Each row starts from a valid plan and overwrites some keys: "changes" at the top level,
    // "fileChanges" in its file entry. A chunksSent of -1 means that the plan must be refused. The
    // other values are kept consistent where possible, so that the refusal comes from the changed
    // key alone.
    void planCheck_data()
    {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QJsonObject>("fileChanges");
        QTest::addColumn<int>("chunksSent");
        const QJsonObject none;
        // One byte more than a MiB needs a second chunk, so a plan for one would leave that byte
        // out.
        QTest::newRow("chunk count too small") << MiB + 1 << none << QJsonObject { { "chunks", 1 } } << -1;
        // 262143 goes into 1048576 four times with 4 bytes over, so 5 chunks is the right count
        // and only the size, one below the least, is wrong.
        QTest::newRow("chunk size just below the least")
            << MiB << QJsonObject { { "chunkSize", 262143 } } << QJsonObject { { "chunks", 5 } } << -1;
        QTest::newRow("chunk size just above the most")
            << MiB << QJsonObject { { "chunkSize", 8388609 } } << QJsonObject { { "chunks", 1 } } << -1;
        QTest::newRow("file index 1") << MiB << none << QJsonObject { { "index", 1 } } << -1;
        // One byte less still makes one chunk, so only the comparison with the real file size can
        // catch this.
        QTest::newRow("another size") << MiB << none << QJsonObject { { "size", MiB - 1 } } << -1;
        QTest::newRow("contract version 3") << MiB << QJsonObject { { "contractVersion", 3 } } << none << -1;
        QTest::newRow("success false") << MiB << QJsonObject { { "success", false } } << none << -1;
        QTest::newRow("empty job id") << MiB << QJsonObject { { "jobId", "" } } << none << -1;
        QTest::newRow("two files") << MiB << QJsonObject { { "files", "twice" } } << none << -1;
        // Four chunks of 262144 bytes make up the MiB and the fifth holds the last 5 bytes. Both
        // limits are themselves allowed, as this row and the next show.
        QTest::newRow("least chunk size cuts there")
            << MiB + 5 << QJsonObject { { "chunkSize", 262144 } } << QJsonObject { { "chunks", 5 } } << 5;
        QTest::newRow("largest chunk size")
            << 9 * MiB << QJsonObject { { "chunkSize", 8388608 } } << QJsonObject { { "chunks", 2 } } << 2;
    }

    void planCheck()
    {
        QFETCH(qint64, fileSize);
        QFETCH(QJsonObject, changes);
        QFETCH(QJsonObject, fileChanges);
        QFETCH(int, chunksSent);
        Rig rig;
        const QByteArray bytes = transcriptBytes(fileSize);
        QJsonObject plan = UploadServiceScript::planFor(rig.script.jobId(), fileSize, MiB);
        QJsonObject file = plan.value("files").toArray().at(0).toObject();
        // The file entry is edited first because "twice" below copies it. QJsonObject hands out
        // values, not references, so the edited entry has to be put back into the plan.
        for (auto it = fileChanges.begin(); it != fileChanges.end(); ++it)
            file.insert(it.key(), it.value());
        plan.insert("files", QJsonArray { file });
        // "twice" is a marker of this test, not something the service sends: it becomes an array
        // with the same file entry two times.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            plan.insert(it.key(),
                it.value() == QJsonValue("twice") ? QJsonValue(QJsonArray { file, file }) : QJsonValue(it.value()));
        rig.script.setInitReply(plan);

        const QString path = rig.file(bytes);
        // The job is reported before the plan is checked, so a refused plan still logs jobCreated.
        // What must not happen is a chunk request.
        if (chunksSent < 0) {
            const UploadError error = runTaskExpecting<UploadError>(rig.upload(path));
            QCOMPARE(error.kind(), UploadError::Kind::malformedPlan);
            QCOMPARE(rig.log.kinds(), (QStringList { "preparing", "jobCreated" }));
            QVERIFY(rig.script.chunkAttempts().empty());
        } else {
            runTask(rig.upload(path));
            QCOMPARE(int(rig.script.chunks().size()), chunksSent);
            // Read back from the edited plan, so this shows that the uploader cuts at the size the
            // service chose and not at its own.
            const qint64 chunkSize = plan.value("chunkSize").toInteger();
            QCOMPARE(rig.script.chunks().at(0).size(), chunkSize);
            QCOMPARE(rig.script.assembled(), bytes);
        }
    }

    // The reply has a job id but no chunk size and no files, so it cannot be decoded at all.
    // Unlike a plan that decodes and is then refused, it does not get as far as jobCreated.
    void undecodableInitReplyEndsAfterPreparing()
    {
        Rig rig;
        rig.script.setInitReply(StandInReply::json(200, R"({"success":true,"jobId":"j"})"));
        const auto error = runTaskExpecting<QuorvelAPIError>(rig.upload(rig.file("hello")));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        QCOMPARE(rig.log.kinds(), QStringList { "preparing" });
    }

    // The file makes 5 chunks, numbered 0 to 4, and "sent" lists those that must still go out. The
    // service's list counts only if its entry fits the plan; otherwise the uploader sends
    // everything, which costs time but leaves no gap.
    void resumesFromTheServicesProgress_data()
    {
        QTest::addColumn<bool>("recovered");
        QTest::addColumn<StandInReply>("progress");
        QTest::addColumn<QList<int>>("sent");
        const QList<int> all { 0, 1, 2, 3, 4 };
        const auto progress = [](const QByteArray& file) {
            return StandInReply::json(200, R"({"success":true,"files":[)" + file + "]}");
        };
        // Chunks 0 and 1 are skipped. The 7 lies outside 0 to 4 and has no effect.
        QTest::newRow("stored chunks skipped, out of range ignored")
            << true << progress(R"({"index":0,"chunks":5,"uploaded":[0,1,7]})") << QList<int> { 2, 3, 4 };
        // The repeated 3 counts once and -1 not at all, so 1 and 3 are taken as stored and 0, 2
        // and 4 remain.
        QTest::newRow("duplicates and negatives")
            << true << progress(R"({"index":0,"chunks":5,"uploaded":[3,3,-1,1]})") << QList<int> { 0, 2, 4 };
        // The entry speaks of 6 chunks where the plan has 5, so its numbers may refer to other
        // cuts and are not used.
        QTest::newRow("count disagrees with the plan")
            << true << progress(R"({"index":0,"chunks":6,"uploaded":[0,1]})") << all;
        QTest::newRow("entry for another file") << true << progress(R"({"index":1,"chunks":5,"uploaded":[0]})") << all;
        QTest::newRow("progress fails") << true << StandInReply::json(500, "{}") << all;
        QTest::newRow("progress is null") << true << StandInReply::json(200, "null") << all;
        QTest::newRow("progress unreadable") << true << progress(R"({"index":0})") << all;
        // The progress reply would allow skipping, but without the recovered flag the uploader
        // must not even ask for it.
        QTest::newRow("not a recovered job") << false << progress(R"({"index":0,"chunks":5,"uploaded":[0,1]})") << all;
    }

    void resumesFromTheServicesProgress()
    {
        QFETCH(bool, recovered);
        QFETCH(StandInReply, progress);
        QFETCH(QList<int>, sent);
        Rig rig;
        rig.script.setPlanOverrides(QJsonObject { { "recoveredExistingJob", recovered }, { "chunkSize", 262144 } });
        rig.script.setProgressReply(progress);
        // Ten bytes short of five full chunks, so the last chunk is a partial one.
        const QByteArray bytes = transcriptBytes(5 * 262144 - 10);
        runTask(rig.upload(rig.file(bytes)));

        QList<int> attempts;
        for (const int index : rig.script.chunkAttempts())
            attempts.append(index);
        QCOMPARE(attempts, sent);
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/upload-chunks/%1/progress").arg(rig.script.jobId())),
            recovered ? 1 : 0);
        // Every chunk is accounted for, sent or already there, in order.
        const auto uploads = rig.log.ofKind(UploadPhase::Kind::uploading);
        QCOMPARE(uploads.size(), 5);
        // Skipped chunks add to the sum as well: with 0 and 1 already stored, the total still
        // climbs in five steps to 1310710.
        QCOMPARE(uploads.last().sent, bytes.size());
        for (qsizetype i = 1; i < uploads.size(); ++i)
            QVERIFY(uploads.at(i).sent > uploads.at(i - 1).sent);
    }

    // "failures" are the replies chunk 1 gets before it is accepted, "waits" the sleeps expected
    // between sends, and an errorKind of -1 means that the upload succeeds in the end.
    void chunkRetries_data()
    {
        QTest::addColumn<QList<StandInReply>>("failures");
        QTest::addColumn<QList<std::chrono::milliseconds>>("waits");
        QTest::addColumn<int>("errorKind");
        const auto unavailable = StandInReply::json(503, "{}");
        using ms = std::chrono::milliseconds;
        // Without a wait given by the service, the pause doubles from one second. Four failures
        // use up all four pauses, and the fifth send succeeds.
        QTest::newRow("503 four times then accepted")
            << QList<StandInReply>(4, unavailable) << QList<ms> { 1s, 2s, 4s, 8s } << -1;
        // The fifth failure is final and no sleep follows it, so the waits are the same as in the
        // row above.
        QTest::newRow("503 five times") << QList<StandInReply>(5, unavailable) << QList<ms> { 1s, 2s, 4s, 8s }
                                        << int(QuorvelAPIError::Kind::server);
        // A wait named by the service replaces the doubling one: 12000 ms gives a single sleep of
        // 12 seconds. The body states milliseconds, while the header in the next row states
        // seconds.
        QTest::newRow("429 with retryAfterMs")
            << QList<StandInReply> { StandInReply::json(429, R"({"retryAfterMs":12000})") } << QList<ms> { 12s } << -1;
        StandInReply header = StandInReply::json(429, "{}");
        header.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("7")));
        QTest::newRow("429 with Retry-After") << QList<StandInReply> { header } << QList<ms> { 7s } << -1;
        // 3600000 ms would be an hour; the uploader waits 300 seconds at most.
        QTest::newRow("429 asking for an hour is capped")
            << QList<StandInReply> { StandInReply::json(429, R"({"retryAfterMs":3600000})") } << QList<ms> { 300s }
            << -1;
        QTest::newRow("429 without a wait backs off")
            << QList<StandInReply> { StandInReply::json(429, "{}"), StandInReply::json(429, "{}") }
            << QList<ms> { 1s, 2s } << -1;
        QTest::newRow("409 is retried") << QList<StandInReply> { StandInReply::json(409, "{}") } << QList<ms> { 1s }
                                        << -1;
        // Sending the chunk again could not cure a 404 or a 401, so the first reply ends the
        // upload and no sleep is recorded.
        QTest::newRow("404 is not retried") << QList<StandInReply> { StandInReply::json(404, "{}") } << QList<ms> {}
                                            << int(QuorvelAPIError::Kind::notFound);
        QTest::newRow("401 is not retried") << QList<StandInReply> { StandInReply::json(401, "{}") } << QList<ms> {}
                                            << int(QuorvelAPIError::Kind::unauthorized);
    }

    void chunkRetries()
    {
        QFETCH(QList<StandInReply>, failures);
        QFETCH(QList<std::chrono::milliseconds>, waits);
        QFETCH(int, errorKind);
        Rig rig;
        // Chunk 1 is the second of two, so chunk 0 has gone through normally before the failures
        // begin.
        rig.script.failChunk(1, failures);
        const QByteArray bytes = transcriptBytes(2 * MiB);
        if (errorKind < 0) {
            runTask(rig.upload(rig.file(bytes)));
            QCOMPARE(rig.script.assembled(), bytes);
        } else {
            // The error of the last reply reaches the caller, and the upload must not be completed
            // with a chunk missing.
            const auto error = runTaskExpecting<QuorvelAPIError>(rig.upload(rig.file(bytes)));
            QCOMPARE(int(error.kind()), errorKind);
            QVERIFY(!rig.log.kinds().contains("finalizing"));
        }
        QCOMPARE(sleepsOf(rig.sleeper), waits);
        const std::vector<int> attempts = rig.script.chunkAttempts();
        const int sends = int(std::count(attempts.begin(), attempts.end(), 1));
        // A chunk is sent once more after each failure that is retried, at most five times.
        QCOMPARE(sends, errorKind < 0 ? int(failures.size()) + 1 : int(failures.size()));
    }

    void fileThatGrowsFailsAtTheSecondHash()
    {
        Rig rig;
        const QString path = rig.file(transcriptBytes(2 * MiB));
        // This handler takes the place of the script's own for the last chunk. By the time it
        // appends, both chunks have been read at their planned size, so only hashing the file
        // again can reveal the change.
        rig.service.on("PUT", rig.script.chunkPath(0, 1), [&](const StandInRequest&) {
            QFile file(path);
            if (file.open(QIODevice::Append))
                file.write("one more line\n");
            return StandInReply::json(200, R"({"ok":true,"received":true})");
        });
        const UploadError error = runTaskExpecting<UploadError>(rig.upload(path));
        QCOMPARE(error.kind(), UploadError::Kind::fileChanged);
        // Both chunks were accepted and reported. The failure falls between the last of them and
        // finalizing.
        QCOMPARE(rig.log.ofKind(UploadPhase::Kind::uploading).size(), 2);
        QVERIFY(!rig.log.kinds().contains("finalizing"));
    }

    void fileThatShrinksFailsAtTheShortRead()
    {
        Rig rig;
        const QString path = rig.file(transcriptBytes(2 * MiB + 10));
        // The plan has three chunks. While the first is being answered the file is cut to MiB + 5,
        // so the second read finds 5 bytes where a full MiB is due.
        rig.service.on("PUT", rig.script.chunkPath(0, 0), [&](const StandInRequest&) {
            QFile::resize(path, MiB + 5);
            return StandInReply::json(200, R"({"ok":true,"received":true})");
        });
        const UploadError error = runTaskExpecting<UploadError>(rig.upload(path));
        QCOMPARE(error.kind(), UploadError::Kind::fileChanged);
        QCOMPARE(rig.log.ofKind(UploadPhase::Kind::uploading).size(), 1);
    }

    // A 500 is treated differently here than for a chunk: the completion request gets no second
    // try and no wait, and the job's stream is never opened.
    void completionFailureIsNotRetried()
    {
        Rig rig;
        rig.script.setCompleteReply(StandInReply::json(500, "{}"));
        const auto error = runTaskExpecting<QuorvelAPIError>(rig.upload(rig.file("hello\n")));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::server);
        QCOMPARE(rig.log.kinds().last(), QStringLiteral("finalizing"));
        QCOMPARE(rig.service.count("GET", rig.script.jobPath("/stream")), 0);
        QVERIFY(rig.sleeper.sleeps().empty());
    }

    // All three files are turned down before any request is made, yet each attempt logs
    // "preparing". The Rig is shared, so its log ends with three entries.
    void sizeLimits()
    {
        Rig rig;
        const QString empty = rig.file({});
        QCOMPARE(runTaskExpecting<UploadError>(rig.upload(empty)).kind(), UploadError::Kind::emptyFile);
        const QString large = rig.file("x", QStringLiteral("large.zip"));
        QVERIFY(QFile::resize(large, UploadContract::Limits::maxFileBytes + 1)); // sparse: nothing is written
        const UploadError tooLarge = runTaskExpecting<UploadError>(rig.upload(large));
        QCOMPARE(tooLarge.kind(), UploadError::Kind::fileTooLarge);
        // The error carries the real size, one byte over the limit.
        QCOMPARE(tooLarge.bytes(), UploadContract::Limits::maxFileBytes + 1);
        QCOMPARE(tooLarge.errorDescription(), QStringLiteral("That export is larger than the 500MB limit."));
        // A missing file gives a FileError and not an UploadError, since there is no size to
        // judge.
        runTaskExpecting<FileError>(rig.upload(rig.dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(rig.service.requests().empty());
        QCOMPARE(rig.log.kinds(), (QStringList { "preparing", "preparing", "preparing" }));
    }

    void fileOfExactlyTheLimitIsSent()
    {
        Rig rig;
        const QString limit = rig.file("x", QStringLiteral("limit.zip"));
        QVERIFY(QFile::resize(limit, UploadContract::Limits::maxFileBytes)); // sparse: reads as zeros
        // Decodes properly but says success false, so the upload stops right after init. That is
        // enough to show that the size was accepted, without sending every chunk of the file.
        rig.script.setInitReply(StandInReply::json(200, R"({"success":false,"jobId":"j","status":"failed",
            "chunkSize":1048576,"files":[],"contractVersion":2})"));
        QCOMPARE(runTaskExpecting<UploadError>(rig.upload(limit)).kind(), UploadError::Kind::malformedPlan);
        const QJsonObject init
            = QJsonDocument::fromJson(rig.service.requests("POST", "/quorvel/upload-chunks/init").front().body)
                  .object();
        const QJsonObject file = init.value("files").toArray().at(0).toObject();
        QCOMPARE(file.value("size").toInteger(), UploadContract::Limits::maxFileBytes);
        QCOMPARE(file.value("type").toString(), QStringLiteral("application/zip"));
    }

    // A null QString in the second column stands for a file name that gets no content type.
    void contentTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The ending is matched without regard to case.
        QTest::newRow("txt in capitals") << "CHAT.TXT"
                                         << "text/plain";
        QTest::newRow("csv") << "a.csv"
                             << "text/csv";
        QTest::newRow("json") << "a.json"
                              << "application/json";
        QTest::newRow("zip") << "export.zip"
                             << "application/zip";
        QTest::newRow("xml") << "a.xml"
                             << "application/xml";
        // A database has a type, if only the general one for bytes, unlike the rows below, which
        // have none.
        QTest::newRow("db") << "chat.db"
                            << "application/octet-stream";
        QTest::newRow("html") << "a.html" << QString();
        QTest::newRow("gz") << "a.tar.gz" << QString();
        QTest::newRow("none") << "README" << QString();
    }

    void contentTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        // value_or turns a missing type into the null QString that the table uses for it.
        QCOMPARE(ChunkedUploader::contentType(name).value_or(QString()), type);
    }

    // A 503 would normally be followed by a second send. Here the cancellation has to end the
    // upload with Cancelled, and the count of one request shows that the chunk was not sent again.
    void cancelDuringARetryWaitEndsQuietly()
    {
        Rig rig;
        CancellationSource source;
        rig.service.on("PUT", rig.script.chunkPath(0, 0), [&](const StandInRequest&) {
            // The user cancels on the GUI thread while the failed chunk is on its way back.
            QMetaObject::invokeMethod(
                qApp, [&] { source.cancel(); }, Qt::QueuedConnection);
            return StandInReply::json(503, "{}");
        });
        runTaskExpecting<Cancelled>(rig.upload(rig.file("hello\n"), source.token()));
        QCOMPARE(rig.service.count("PUT", rig.script.chunkPath(0, 0)), 1);
    }
};

QV_TEST_CLASS(ChunkedUploaderTest)
#include "ChunkedUploaderTest.moc"
