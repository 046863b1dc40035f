#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/insights/MemoryLaneModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using State = MemoryLaneModel::State;

const QString path = QStringLiteral("/metrics/memory-lane");
const QByteArray goodReply = R"({"summary_stats": {"affection_messages": 4}})";

} // namespace

class MemoryLaneModelTest : public QObject
{
    Q_OBJECT

private:
    // Declared in the order they depend on each other: the client needs the service's address, and
    // the model is built on the client.
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<MemoryLaneModel> model;

    // Returns only when the load has ended, so the caller can look at the settled state straight
    // away.
    void load(const QString& jobId, bool force = false) { runTask(model->load(jobId, force)); }

private Q_SLOTS:
    void init()
    {
        // Built anew before every test function and data row, so no recorded request or loaded job
        // carries over.
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        model = std::make_unique<MemoryLaneModel>(*client);
    }

    void cleanup()
    {
        // Taken down in reverse order, so the model is gone before the client it was given, and
        // the client before the service.
        model.reset();
        client.reset();
        service.reset();
    }

    void newModelIsIdle()
    {
        QCOMPARE(model->state(), State::idle());
        QVERIFY(!model->packet());
        QVERIFY(!model->loadedJobId());
    }

    void requestAsksForTheJob()
    {
        service->on("GET", path, StandInReply::json(200, "{}"));
        load("j1");
        const StandInRequest request = service->requests().front();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/metrics/memory-lane?conversation_id=j1&share_mode=0"));
        QVERIFY(!request.hasHeader("X-CSRF-Token"));
        QVERIFY(request.body.isEmpty());
        QCOMPARE(service->requests().size(), size_t(1)); // no token fetched for a GET
    }

    void jobIdIsEncodedWhole()
    {
        service->on("GET", path, StandInReply::json(200, "{}"));
        // The id holds characters with a meaning of their own in a URL. Left as they are, the &
        // would end the id and add a second share_mode, and the # would cut off the rest of the
        // query.
        load("a+b c/d&share_mode=1#x");
        QCOMPARE(service->requests().front().target,
            QByteArray("/metrics/memory-lane?conversation_id=a%2Bb%20c%2Fd%26share_mode%3D1%23x&share_mode=0"));
        // Decoding gives back the very id that was passed in, so the escaping loses nothing and is
        // done only once.
        QCOMPARE(service->requests().front().query.queryItemValue("conversation_id", QUrl::FullyDecoded),
            "a+b c/d&share_mode=1#x");
    }

    void successIsReady()
    {
        service->on("GET", path, StandInReply::json(200, goodReply));
        QList<QByteArray> order;
        connect(model.get(), &MemoryLaneModel::stateChanged, this, [&] { order.append("state"); });
        connect(model.get(), &MemoryLaneModel::packetChanged, this, [&] { order.append("packet"); });
        connect(model.get(), &MemoryLaneModel::loadedJobIdChanged, this, [&] { order.append("job"); });
        // The task starts running at once and comes back at its first wait, so the loading state
        // can be seen before any reply is in.
        QCoro::Task<void> pending = model->load("j1");
        QCOMPARE(model->state(), State::loading());
        runTask(std::move(pending));
        QCOMPARE(model->state(), State::ready());
        QCOMPARE(model->loadedJobId(), std::optional<QString>("j1"));
        QCOMPARE(model->packet()->summary->affectionMessages, std::optional<qint64>(4));
        // The packet and the job id are set before the state turns ready, so a slot that reacts to
        // ready finds both in place.
        QCOMPARE(order, (QList<QByteArray> {"state", "packet", "job", "state"}));
    }

    void emptyReplyIsReadyAndEmpty()
    {
        service->on("GET", path, StandInReply::json(200, "{}"));
        load("j1");
        QCOMPARE(model->state(), State::ready());
        // The packet is there but equal to a default one: an empty reply is a success with nothing
        // to show, not a missing packet.
        QCOMPARE(*model->packet(), MemoryLanePacket {});
    }

    void aReadyJobIsNotFetchedAgainUnlessForced()
    {
        service->on("GET", path, StandInReply::json(200, goodReply));
        load("j1");
        // The spy starts after the first load, so it counts only what the repeated loads cause.
        QSignalSpy state(model.get(), &MemoryLaneModel::stateChanged);
        load("j1");
        QCOMPARE(service->count("GET", path), 1);
        QCOMPARE(state.count(), 0);
        load("j1", true);
        QCOMPARE(service->count("GET", path), 2);
        QCOMPARE(state.count(), 2); // loading, then ready again
        load("j2");
        QCOMPARE(service->count("GET", path), 3);
        QCOMPARE(model->loadedJobId(), std::optional<QString>("j2"));
    }

    void failureKeepsTheLastReplyAndIsTriedAgain()
    {
        // One answer per request, in this order: a success with 4, a failure, then a success with
        // 5.
        service->onSequence("GET", path,
            {StandInReply::json(200, goodReply), StandInReply::json(500, "{}"),
                StandInReply::json(200, R"({"summary_stats": {"affection_messages": 5}})")});
        load("j1");
        QSignalSpy packet(model.get(), &MemoryLaneModel::packetChanged);
        load("j1", true);
        // A failed reload changes the state alone. The packet with 4 and the job id stay, so there
        // is still something to show beside the error.
        QCOMPARE(model->state(), State::failed("The server had a problem. Please try again."));
        QCOMPARE(model->packet()->summary->affectionMessages, std::optional<qint64>(4));
        QCOMPARE(model->loadedJobId(), std::optional<QString>("j1"));
        QCOMPARE(packet.count(), 0);
        // No force is needed here: the job id still matches, but the state is failed and not
        // ready, so the third request goes out.
        load("j1");
        QCOMPARE(service->count("GET", path), 3);
        QCOMPARE(model->state(), State::ready());
        QCOMPARE(model->packet()->summary->affectionMessages, std::optional<qint64>(5));
    }

    void failures_data()
    {
        // A status of 0 stands for a connection that breaks off in the middle of the reply.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("500") << 500 << QByteArray("{}") << "The server had a problem. Please try again.";
        QTest::newRow("404 with the service's words")
            << 404 << QByteArray(R"({"message":"No memory lane for this read."})") << "No memory lane for this read.";
        // An empty message counts as none, so the model's own sentence for a 404 is used.
        QTest::newRow("404 with empty words")
            << 404 << QByteArray(R"({"message":""})") << "Memory Lane could not be put together for this report.";
        // A 200 whose body is not a JSON object is a failure too.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                                  << "The server sent something this version can't read.";
        QTest::newRow("an array") << 200 << QByteArray("[]") << "The server sent something this version can't read.";
        QTest::newRow("dropped connection") << 0 << goodReply << "Network error. Check your connection.";
        QTest::newRow("401") << 401 << QByteArray("{}") << "Your session expired. Sign in again to continue.";
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        StandInReply reply = StandInReply::json(status == 0 ? 200 : status, body);
        // The dropped connection begins as a proper 200 with a good body, so only the cut makes it
        // fail.
        reply.cutOff = status == 0;
        service->on("GET", path, reply);
        load("j1");
        QCOMPARE(model->state(), State::failed(sentence));
        // With no earlier success to keep, a failure leaves neither a packet nor a job id.
        QVERIFY(!model->packet());
        QVERIFY(!model->loadedJobId());
    }

    void silenceTimesOut()
    {
        // Short, so that the test does not wait for the model's usual time-out.
        model->setRequestTimeout(300ms);
        StandInReply slow = StandInReply::json(200, "{}");
        // Longer than a test may take, so only the time-out can end the wait.
        slow.delay = std::chrono::hours(1);
        service->on("GET", path, slow);
        load("j1");
        QCOMPARE(model->state(), State::failed("The request timed out before the server finished."));
    }

    void onlyTheNewestLoadDecides_data()
    {
        QTest::addColumn<int>("olderStatus");
        QTest::addColumn<int>("newerStatus");
        QTest::newRow("a late failure does not hide a success") << 500 << 200;
        QTest::newRow("a late success does not hide a failure") << 200 << 500;
    }

    void onlyTheNewestLoadDecides()
    {
        QFETCH(int, olderStatus);
        QFETCH(int, newerStatus);
        // The older load's answer is held until the newer one has settled.
        auto release = std::make_shared<std::atomic<bool>>(false);
        // One handler serves both loads and tells them apart by the job id in the query. It
        // captures by value, so it shares ownership of the release flag.
        service->on("GET", path, [=](const StandInRequest& request) {
            const bool older = request.query.queryItemValue("conversation_id") == "old";
            StandInReply reply = StandInReply::json(older ? olderStatus : newerStatus, goodReply);
            if (older)
                reply.heldUntil = release;
            return reply;
        });
        // Started first but left pending, since its reply is held back while the newer load runs
        // to its end.
        QCoro::Task<void> older = model->load("old");
        runTask(model->load("new"));
        const State settled = model->state();
        QCOMPARE(settled,
            newerStatus == 200 ? State::ready() : State::failed("The server had a problem. Please try again."));
        *release = true;
        // The older reply arrives only now. The load must still finish, but without touching the
        // state or the job id.
        runTask(std::move(older));
        QCOMPARE(model->state(), settled);
        // When the newer load failed, the older success is dropped as well, so no job counts as
        // loaded.
        QCOMPARE(model->loadedJobId(), newerStatus == 200 ? std::optional<QString>("new") : std::nullopt);
    }

    void modelGoingAwayEndsTheLoadQuietly()
    {
        StandInReply slow = StandInReply::json(200, goodReply);
        // Longer than a task may take: the task must end without its reply.
        slow.delay = std::chrono::hours(1);
        service->on("GET", path, slow);
        QCoro::Task<void> pending = model->load("j1");
        // The model is destroyed while its load waits for the reply. The task still has to end,
        // without using the model.
        model.reset();
        runTask(std::move(pending));
    }
};

QV_TEST_CLASS(MemoryLaneModelTest)
#include "MemoryLaneModelTest.moc"
