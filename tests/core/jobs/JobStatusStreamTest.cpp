#include "HeldPool.h"
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/jobs/JobStatusStream.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

const QString jobId = QStringLiteral("job-7");
const QString streamPath = QStringLiteral("/quorvel/job/job-7/stream");

QByteArray frame(const QByteArray& message, const QByteArray& extra = {})
{
    return R"(data: {"status":"processing","progressMessage":")" + message + "\"" + extra + "}\n\n";
}

// The messages of every snapshot the stream yields, in order.
QCoro::Task<void> collect(QuorvelAPI& api, CancellationToken cancel, QStringList& messages)
{
    auto frames = JobStatusStream::frames(jobId, api, cancel);
    for (auto it = co_await frames.begin(); it != frames.end(); co_await ++it)
        for (const JobSnapshot& snapshot : *it)
            messages.append(snapshot.progressMessage.value_or(QString()));
}

} // namespace

class JobStatusStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longFramesAreReadOnThePool_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("messages");
        // How many snapshots were read when the whole body was in, with the pool still busy.
        QTest::addColumn<int>("readWithThePoolHeld");
        // Kept under the client's 64 KiB read buffer, so the whole body arrives while the pool is held.
        const QByteArray candidates = ",\"participantCandidates\":[" + QByteArray("{},").repeated(12000) + "{}]";
        QTest::newRow("a frame of 12,000 candidates")
            << frame("big", candidates) + frame("done") << QStringList {"big", "done"} << 0;
        QTest::newRow("a long text in a member no one reads")
            << frame("big", ",\"note\":\"" + QByteArray(20000, 'x') + "\"") + frame("done")
            << QStringList {"big", "done"} << 0;
        QTest::newRow("a long last frame without its blank line")
            << frame("big", ",\"note\":\"" + QByteArray(20000, 'x') + "\"").chopped(2) << QStringList {"big"} << 0;
        QTest::newRow("short frames stay on the calling thread")
            << frame("one") + frame("two") + frame("done") << QStringList {"one", "two", "done"} << 3;
    }

    // The window's thread turns while a long frame waits for the pool: the request finishes (its
    // whole body in) before anything of that frame is handed over, and the frames still come in
    // their order.
    void longFramesAreReadOnThePool()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, messages);
        QFETCH(int, readWithThePoolHeld);
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        service.on("GET", streamPath, StandInReply::text(200, body, "text/event-stream"));
        HeldPool pool;
        QStringList read;
        int readWhenBodyIn = -1;
        connect(api.session(), &QNetworkAccessManager::finished, this, [&] {
            readWhenBodyIn = int(read.size());
            pool.release();
        });
        runTask(collect(api, {}, read));
        QCOMPARE(readWhenBodyIn, readWithThePoolHeld);
        QCOMPARE(read, messages);
    }

    // A stream cancelled while its frame is on the pool drops what the pool read and ends as
    // cancelled.
    void cancellationDropsALateRead()
    {
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        const QByteArray candidates = ",\"participantCandidates\":[" + QByteArray("{},").repeated(12000) + "{}]";
        service.on("GET", streamPath, StandInReply::text(200, frame("big", candidates), "text/event-stream"));
        HeldPool pool;
        CancellationSource source;
        QStringList read;
        bool bodyIn = false;
        connect(api.session(), &QNetworkAccessManager::finished, this, [&] {
            bodyIn = true;
            source.cancel();
            pool.release();
        });
        runTaskExpecting<Cancelled>(collect(api, source.token(), read));
        QVERIFY(bodyIn);
        QCOMPARE(read, QStringList());
    }
};

QV_TEST_CLASS(JobStatusStreamTest)
#include "JobStatusStreamTest.moc"
