/*
 * Drives a QuorvelAPI client against a StandInService that gives scripted replies and logs the
 * requests it receives, so a test can check both what a call yields and what went over the wire.
 * init() builds a new pair for each test run and scripts a usable token reply, which the token
 * tests replace with their own. Calls are coroutines, and runTask or runTaskExpecting carries them
 * to a value or a QuorvelAPIError. The tests of reading off the GUI thread share the global gate
 * pointer, which must point to a live Gate before a Ticker starts or a reply is decoded as Gated,
 * and is cleared once the call has ended.
 */
#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/JobIdPath.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelConfig.h"
#include "core/util/Broadcasts.h"

#include <atomic>
#include <functional>

#include <QCoreApplication>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using Query = QList<std::pair<QString, QString>>;

// The tests that look for "tok-1" in the X-CSRF-Token header rely on this value.
const QByteArray tokenReply = R"({"csrfToken":"tok-1"})";

// The plain decoding target: it throws JsonDecodeError for anything but an object with a string
// name, and decodingSend expects the caller to see that as a QuorvelAPIError of kind decoding.
struct Named
{
    QString name;
    static Named fromJson(const QJsonValue& value)
    {
        if (!value.isObject() || !value.toObject().value("name").isString())
            throw JsonDecodeError("no name");
        return {value.toObject().value("name").toString()};
    }
};

// A reader that runs only while the GUI thread keeps turning: it says when it has started and waits
// for the GUI thread's go-ahead. Held on the GUI thread itself it would never get one, and gives up.
struct Gate
{
    // Both semaphores start at zero. The reader releases this one and the Ticker takes it; proceed
    // goes the other way, so neither side can run ahead of the other.
    QSemaphore started;
    QSemaphore proceed;
    // Atomic because the reader writes it on its own thread and the test reads it on the GUI
    // thread. It stays false if the reader is never reached.
    std::atomic<bool> ranOnGuiThread {false};
};
// fromJson is static and receives only the JSON value, so the reader finds its Gate through this
// global. No event loop may run between clearing it and the end of the Ticker, because every tick
// dereferences it.
Gate* gate = nullptr;

struct Gated
{
    QString name;
    static Gated fromJson(const QJsonValue& value)
    {
        // Recorded before started is released, so the answer is already there when the GUI thread
        // learns of the reader.
        gate->ranOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        gate->started.release();
        // The wait is bounded, so a reader held on the GUI thread, where no tick could release it,
        // ends in a decoding failure instead of hanging the test run.
        if (!gate->proceed.tryAcquire(1, stateTimeoutMs / 4))
            throw JsonDecodeError("The GUI thread never turned while the reply was read.");
        // No separate check for an object is needed: toObject() on another type gives an empty
        // object, whose "name" is not a string.
        if (!value.toObject().value("name").isString())
            throw JsonDecodeError("The reply names no one.");
        return {value.toObject().value("name").toString()};
    }
};

// Ticks on the GUI thread; each tick that finds the reader started lets it go on, once.
struct Ticker
{
    QTimer timer;
    int ticks = 0;
    // Counts reads that were seen to start, not the ticks that pass during one, so a single
    // decoded reply gives exactly 1.
    int ticksWhileReading = 0;
    // Runs while the reader is still blocked on proceed, which lets a test act in the middle of a
    // read without racing it.
    std::function<void()> onStarted;

    Ticker()
    {
        timer.setInterval(1);
        // The lambda captures this without a context object; that holds because the timer is a
        // member, so the connection ends with the Ticker.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            ++ticks;
            // tryAcquire() does not block, so a tick that comes before the reader has started
            // simply returns to the event loop. Taking the permit is what keeps later ticks from
            // handling the same start again.
            if (gate->started.tryAcquire()) {
                ++ticksWhileReading;
                if (onStarted)
                    onStarted();
                // Released last: once the reader can go on, onStarted could no longer count on
                // falling inside the read.
                gate->proceed.release();
            }
        });
        timer.start();
    }
};

// Reads a stream to its end.
QCoro::Task<void> drain(QCoro::AsyncGenerator<QStringList> stream)
{
    // The items are dropped, since only the way the stream ends matters: an error thrown by the
    // generator leaves through co_await and becomes the failure of this task. The stream is taken
    // by value, so it lives as long as the coroutine does.
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
        continue;
}

} // namespace

// Qt Test runs the private slots as tests and treats init, cleanup and names ending in _data
// specially: a _data slot fills the rows for the slot whose name it extends. The helper below
// therefore stays outside the slots section.
class QuorvelAPITest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> api;

    // Runs the call to its end on this test's client and hands back the error it ends in, for
    // tests in which success would be wrong.
    QuorvelAPIError failureOf(Endpoint endpoint)
    {
        return runTaskExpecting<QuorvelAPIError>(api->sendRaw(std::move(endpoint)));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no cached
    // token, scripted reply or logged request carries over from one row to the next.
    void init()
    {
        service = std::make_unique<StandInService>();
        api = std::make_unique<QuorvelAPI>(service->baseUrl());
        service->on("GET", "/csrf-token", StandInReply::json(200, tokenReply));
    }

    void cleanup()
    {
        // The client goes first, while the service it talks to is still there.
        api.reset();
        service.reset();
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("base with final slash")
            << "https://api.example.org/v1/"
            << "quorvel/jobs" << Query {} << "https://api.example.org/v1/quorvel/jobs";
        QTest::newRow("base without final slash")
            << "https://api.example.org/v1"
            << "quorvel/jobs" << Query {} << "https://api.example.org/v1/quorvel/jobs";
        // The separators inside a value must be escaped or the value would split into more
        // parameters: "x&y=z+1" becomes x%26y%3Dz%2B1. The plus is escaped too, because many
        // servers read a bare one as a space.
        QTest::newRow("query in list order") << "https://a.example/"
                                             << "quorvel/jobs" << Query {{"limit", "20"}, {"a b", "x&y=z+1"}}
                                             << "https://a.example/quorvel/jobs?limit=20&a%20b=x%26y%3Dz%2B1";
        QTest::newRow("base query is dropped") << "https://a.example/?debug=1"
                                               << "auth/session" << Query {} << "https://a.example/auth/session";
        QTest::newRow("question mark and number sign stay in the path")
            << "https://a.example/"
            << "quorvel/job/a?b#c" << Query {} << "https://a.example/quorvel/job/a%3Fb%23c";
        // An escape already in the path must not be escaped again to %252F. jobIdBecomesOneSegment
        // depends on this, because it puts an escaped id into the path.
        QTest::newRow("percent-escapes are kept")
            << "https://a.example/"
            << "quorvel/job/a%2Fb/ask" << Query {} << "https://a.example/quorvel/job/a%2Fb/ask";
        QTest::newRow("spaces are encoded") << "https://a.example/"
                                            << "x y" << Query {} << "https://a.example/x%20y";
    }

    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(QString, expected);
        QuorvelAPI client {QUrl(base)};
        // Nothing is sent here. The encoded bytes are compared because the default string form of
        // a QUrl decodes some escapes and could hide a difference.
        QCOMPARE(client.url(Endpoint {.path = path, .query = query}).toEncoded(), expected.toLatin1());
    }

    void clientHeadersFollowTheBuild()
    {
        using Headers = QList<QPair<QByteArray, QByteArray>>;
        QCOMPARE(QuorvelConfig::clientHeaders("1.2", "7"),
            (Headers {{"X-Client-Platform", "linux"}, {"X-Client-Build", "7"}, {"X-Client-Version", "1.2"}}));
        // An empty version or build leaves its header out altogether instead of sending it empty.
        QCOMPARE(QuorvelConfig::clientHeaders("", ""), (Headers {{"X-Client-Platform", "linux"}}));
    }

    void everyRequestCarriesTheClientHeaders()
    {
        service->on("GET", "/ping", StandInReply::json(200, "{}"));
        // A header of the endpoint replaces the client header of the same name and leaves the
        // others alone, which is why the loop below passes over the platform header.
        runTask(api->sendRaw(Endpoint {.path = "ping", .headers = {{"X-Client-Platform", "override"}}}));
        const auto request = service->requests("GET", "/ping").at(0);
        QCOMPARE(request.header("X-Client-Platform"), QByteArray("override"));
        for (const auto& [name, value] : QuorvelConfig::clientHeaders())
            if (name != "X-Client-Platform")
                QCOMPARE(request.header(name), value);
        QVERIFY(!request.hasHeader("Content-Type"));
    }

    void bodyContentTypeReplacesHeader()
    {
        service->on("PUT", "/thing", StandInReply::json(200, "{}"));
        // Two content types compete here, and the one belonging to the body wins, so the header
        // always describes the bytes that are really sent.
        runTask(api->sendRaw(Endpoint {.path = "thing",
            .method = "PUT",
            .headers = {{"Content-Type", "text/plain"}},
            .body = Endpoint::Body::json(QJsonObject {{"a", 1}})}));
        const auto request = service->requests("PUT", "/thing").at(0);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, QByteArray(R"({"a":1})"));

        runTask(api->sendRaw(Endpoint {.path = "thing", .method = "PUT", .body = Endpoint::Body::binary("\x01\x02")}));
        QCOMPARE(
            service->requests("PUT", "/thing").at(1).header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(service->requests("PUT", "/thing").at(1).body, QByteArray("\x01\x02"));
    }

    void whichRequestsCarryAToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("carries");
        QTest::newRow("GET") << QByteArray("GET") << false << false;
        // The method is compared with its case: "post" counts as a method that needs no token, so
        // no fetch is made for it.
        QTest::newRow("post in lower case") << QByteArray("post") << false << false;
        QTest::newRow("POST") << QByteArray("POST") << false << true;
        QTest::newRow("PUT") << QByteArray("PUT") << false << true;
        QTest::newRow("PATCH") << QByteArray("PATCH") << false << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << false << true;
        QTest::newRow("POST skipping the token") << QByteArray("POST") << true << false;
    }

    void whichRequestsCarryAToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, skip);
        QFETCH(bool, carries);
        service->onMatch(
            method, QRegularExpression("/x"), [](const StandInRequest&) { return StandInReply::json(200, "{}"); });
        // The stand-in refuses a method in lower case before logging it; the token fetch is what counts.
        runTaskForError(api->sendRaw(Endpoint {.path = "x", .method = method, .skipCSRF = skip}));
        // The token is fetched on demand, so the number of fetches shows whether the client
        // thought the method needed one, even if the request itself was never logged.
        QCOMPARE(service->count("GET", "/csrf-token"), carries ? 1 : 0);
        for (const auto& request : service->requests(method, "/x"))
            QCOMPARE(request.header("X-CSRF-Token"), carries ? QByteArray("tok-1") : QByteArray());
    }

    // Two POSTs cost one token fetch: the first call caches the token and the second sends the
    // same one.
    void tokenIsFetchedOnceAndReused()
    {
        service->on("POST", "/x", StandInReply::json(200, "{}"));
        runTask(api->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        runTask(api->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        QCOMPARE(service->count("GET", "/csrf-token"), 1);
        const auto fetch = service->requests("GET", "/csrf-token").at(0);
        QCOMPARE(fetch.header("X-Requested-With"), QByteArray("XMLHttpRequest"));
        QCOMPARE(service->requests("POST", "/x").at(1).header("X-CSRF-Token"), QByteArray("tok-1"));
    }

    // The caller sees only the final "done". Underneath, the POST goes out with "old", the 403
    // with code EBADCSRFTOKEN causes a second token fetch, and the same POST is sent again with
    // "new".
    void staleTokenIsResentOnce()
    {
        service->onSequence("GET", "/csrf-token",
            {StandInReply::json(200, R"({"csrfToken":"old"})"), StandInReply::json(200, R"({"csrfToken":"new"})")});
        service->onSequence("POST", "/x",
            {StandInReply::json(403, R"({"code":"EBADCSRFTOKEN","message":"Stale."})"),
                StandInReply::json(200, "done")});
        QCOMPARE(runTask(api->sendRaw(Endpoint {.path = "x", .method = "POST"})), QByteArray("done"));
        QCOMPARE(service->count("GET", "/csrf-token"), 2);
        QCOMPARE(service->requests("POST", "/x").at(0).header("X-CSRF-Token"), QByteArray("old"));
        QCOMPARE(service->requests("POST", "/x").at(1).header("X-CSRF-Token"), QByteArray("new"));
    }

    // The resend happens once per call, so a service that keeps refusing cannot cause a loop: two
    // POSTs and two token fetches, and then the second 403 reaches the caller with the server's
    // own message.
    void staleTokenTwiceIsForbidden()
    {
        service->on("POST", "/x", StandInReply::json(403, R"({"code":"EBADCSRFTOKEN","message":"Stale."})"));
        const QuorvelAPIError error = failureOf(Endpoint {.path = "x", .method = "POST"});
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::forbidden);
        QCOMPARE(error.errorDescription(), "Stale.");
        QCOMPARE(service->count("POST", "/x"), 2);
        QCOMPARE(service->count("GET", "/csrf-token"), 2);
    }

    // The reply code alone triggers the resend, so a GET is repeated as well. As a GET carries no
    // token, the repeat fetches none either.
    void staleTokenResendDoesNotDependOnTheMethod()
    {
        service->onSequence(
            "GET", "/x", {StandInReply::json(403, R"({"code":"EBADCSRFTOKEN"})"), StandInReply::json(200, "ok")});
        QCOMPARE(runTask(api->sendRaw(Endpoint {.path = "x"})), QByteArray("ok"));
        QCOMPARE(service->count("GET", "/x"), 2);
        QCOMPARE(service->count("GET", "/csrf-token"), 0);
        QVERIFY(!service->requests("GET", "/x").at(1).hasHeader("X-CSRF-Token"));
    }

    // Only EBADCSRFTOKEN discards the token. With any other code each call sends one POST, and the
    // second call still uses the token fetched by the first, hence two POSTs and one fetch.
    void otherForbiddenKeepsTheToken()
    {
        service->on("POST", "/x", StandInReply::json(403, R"({"code":"NOPE"})"));
        QCOMPARE(failureOf(Endpoint {.path = "x", .method = "POST"}).code(), std::optional<QString>("NOPE"));
        failureOf(Endpoint {.path = "x", .method = "POST"});
        QCOMPARE(service->count("POST", "/x"), 2);
        QCOMPARE(service->count("GET", "/csrf-token"), 1);
    }

    void unusableTokenRepliesSendNoToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray(R"({"csrfToken":"x"})");
        // The body holds a token that would do, so this row shows that the status must be exactly
        // 200 and not merely a success.
        QTest::newRow("201 is not 200") << 201 << QByteArray(R"({"csrfToken":"x"})");
        QTest::newRow("empty token") << 200 << QByteArray(R"({"csrfToken":""})");
        QTest::newRow("missing token") << 200 << QByteArray("{}");
        QTest::newRow("token of the wrong type") << 200 << QByteArray(R"({"csrfToken":5})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }

    void unusableTokenRepliesSendNoToken()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Takes the place of the reply scripted in init().
        service->on("GET", "/csrf-token", StandInReply::json(status, body));
        service->on("POST", "/x", StandInReply::json(200, "{}"));
        runTask(api->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        runTask(api->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        // Nothing usable was cached, so each request asked again and went out without a token.
        QCOMPARE(service->count("GET", "/csrf-token"), 2);
        for (const auto& request : service->requests("POST", "/x"))
            QVERIFY(!request.hasHeader("X-CSRF-Token"));
    }

    void sessionExpiredAnnouncement_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("announcements");
        QTest::newRow("auth/session") << "auth/session" << 0;
        QTest::newRow("login") << "login" << 0;
        QTest::newRow("register") << "register" << 0;
        QTest::newRow("logout") << "logout" << 0;
        QTest::newRow("auth/me") << "auth/me" << 0;
        QTest::newRow("auth/refresh") << "auth/refresh" << 0;
        // The quiet paths are matched exactly: one more slash makes this an ordinary path, and its
        // 401 is announced.
        QTest::newRow("auth/session with a final slash") << "auth/session/" << 1;
        QTest::newRow("quorvel/jobs") << "quorvel/jobs" << 1;
    }

    void sessionExpiredAnnouncement()
    {
        QFETCH(QString, path);
        QFETCH(int, announcements);
        service->onMatch("GET", QRegularExpression(".*"),
            [](const StandInRequest&) { return StandInReply::json(401, R"({"message":"Sign in."})"); });
        // The spy has to be connected before the call, since it records only signals emitted after
        // that.
        QSignalSpy spy(&Broadcasts::instance(), &Broadcasts::sessionExpired);
        const QuorvelAPIError error = failureOf(Endpoint {.path = path});
        // The caller gets the unauthorized error whether or not the announcement is made; the path
        // decides only about the broadcast.
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::unauthorized);
        QCOMPARE(spy.count(), announcements);
        QCOMPARE(QString::fromLatin1(QuorvelAPI::sessionExpired), QString::fromLatin1(Broadcasts::kSessionExpired));
    }

    // Pins the upper edge of success: 299 still returns its body, while 300 is already a failure
    // and keeps its status for the caller.
    void statusRange()
    {
        service->on("GET", "/a", StandInReply::json(299, "edge"));
        QCOMPARE(runTask(api->sendRaw(Endpoint {.path = "a"})), QByteArray("edge"));
        service->on("GET", "/b", StandInReply::json(300, "{}"));
        QCOMPARE(failureOf(Endpoint {.path = "b"}).kind(), QuorvelAPIError::Kind::server);
        QCOMPARE(failureOf(Endpoint {.path = "b"}).httpStatus(), 300);
    }

    // Empty accepts whatever body a success carries, even none or "<html>". The same "<html>" read
    // as Named is a decoding failure, and so is valid JSON that the reader refuses.
    void decodingSend()
    {
        service->on("GET", "/empty", StandInReply::text(204, ""));
        service->on("GET", "/html", StandInReply::text(200, "<html>"));
        service->on("GET", "/named", StandInReply::json(200, R"({"name":"Ada"})"));
        service->on("GET", "/nameless", StandInReply::json(200, R"({"name":3})"));
        runTask(api->send<QuorvelAPI::Empty>(Endpoint {.path = "empty"}));
        runTask(api->send<QuorvelAPI::Empty>(Endpoint {.path = "html"}));
        QCOMPARE(runTask(api->send<Named>(Endpoint {.path = "named"})).name, "Ada");
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(api->send<Named>(Endpoint {.path = "html"})).kind(),
            QuorvelAPIError::Kind::decoding);
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(api->send<Named>(Endpoint {.path = "nameless"})).kind(),
            QuorvelAPIError::Kind::decoding);
    }

    // The reply is parsed and read on a pool thread while the GUI thread keeps turning.
    void theGuiThreadTurnsWhileAReplyIsRead()
    {
        service->on("GET", "/named", StandInReply::json(200, R"({"name":"Ada"})"));
        Gate held;
        gate = &held;
        // Made after gate is set, because its ticks dereference gate, and after held, so that it
        // is destroyed first.
        Ticker ticker;
        const Gated read = runTask(api->send<Gated>(Endpoint {.path = "named"}));
        gate = nullptr;
        QCOMPARE(read.name, "Ada");
        QVERIFY(!held.ranOnGuiThread);
        QCOMPARE(ticker.ticksWhileReading, 1);
    }

    void aReaderFailingOnThePoolIsADecodingFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        // The reader's own sentence must come through unchanged. The other rows expect a sentence
        // that Gated never throws, so there the failure comes from parsing.
        QTest::newRow("the reader refuses") << QByteArray(R"({"name":3})") << "The reply names no one.";
        QTest::newRow("not JSON") << QByteArray("{\"name\"") << "The reply is not JSON.";
        // The body has 41 opening and 41 closing brackets, so a mere count would balance, but the
        // innermost "[" is closed by "}". Only matching each pair finds the fault.
        QTest::newRow("brackets that do not match, deep down")
            << QByteArray(R"({"name":"Ada","x":)" + QByteArray(40, '[') + "}" + QByteArray(39, ']') + "}")
            << "The reply is not JSON.";
    }

    void aReaderFailingOnThePoolIsADecodingFailure()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        service->on("GET", "/odd", StandInReply::json(200, body));
        Gate held;
        gate = &held;
        Ticker ticker;
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(api->send<Gated>(Endpoint {.path = "odd"}));
        gate = nullptr;
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        QCOMPARE(error.decodingFailure(), sentence);
        QVERIFY(!held.ranOnGuiThread);
    }

    // A call cancelled while its reply is being read ends as a cancelled request: the value read
    // afterwards is never delivered.
    void cancellationDropsALateRead()
    {
        service->on("GET", "/named", StandInReply::json(200, R"({"name":"Ada"})"));
        Gate held;
        gate = &held;
        CancellationSource source;
        Ticker ticker;
        // The cancel falls while the reader waits for proceed. The reader is then released and
        // finds a valid name, so the error checked below can only come from the cancellation.
        ticker.onStarted = [&] { source.cancel(); };
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(api->send<Gated>(Endpoint {.path = "named"}, source.token()));
        gate = nullptr;
        QCOMPARE(ticker.ticksWhileReading, 1);
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        // Cancelling has no kind of its own: it is reported as network, and the transport error is
        // what tells it from a lost connection.
        QCOMPARE(error.transport().error, QNetworkReply::OperationCanceledError);
    }

    // A whole reply may be a bare scalar, with white space around it. Among the refused bodies,
    // "1,2" would be a valid array if brackets were put around it, so it must not pass as a single
    // value.
    void topLevelScalarsParse()
    {
        QVERIFY(QuorvelAPI::parseJson("null").isNull());
        QCOMPARE(QuorvelAPI::parseJson(" 12 ").toInt(), 12);
        QCOMPARE(QuorvelAPI::parseJson("\"x\"").toString(), "x");
        QCOMPARE(QuorvelAPI::parseJson("[1]").toArray().size(), 1);
        for (const QByteArray& body : {QByteArray(), QByteArray("1,2"), QByteArray("]["), QByteArray("nul")}) {
            try {
                QuorvelAPI::parseJson(body);
                // Reached only if parseJson accepted the body; QFAIL names that body and leaves
                // the test.
                QFAIL(body.constData());
            } catch (const QuorvelAPIError& error) {
                QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
            }
        }
    }

    void idleTimeoutIsATimeout()
    {
        StandInReply slow = StandInReply::json(200, "{}");
        // Longer than a test may take, so only the time-out can end the wait.
        slow.delay = std::chrono::hours(1);
        service->on("GET", "/slow", slow);
        // The endpoint's time-out is in seconds, so this is 300 ms.
        QCOMPARE(failureOf(Endpoint {.path = "slow", .timeout = 0.3}).kind(), QuorvelAPIError::Kind::timeout);
    }

    void slowStreamThatKeepsTalkingDoesNotTimeOut()
    {
        // The whole body takes longer than the time-out, each gap far less, with room for a busy
        // machine to fall a second behind.
        service->on("GET", "/drip",
            StandInReply::stream({"a", "b", "c", "d", "e", "f", "g", "h"}, 400ms, "application/octet-stream"));
        // Eight pieces with 400 ms between them need at least 7 × 0.4 = 2.8 s, more than the 2.5 s
        // allowed. The call succeeds because the time-out measures silence, and each piece starts
        // it anew.
        QCOMPARE(runTask(api->sendRaw(Endpoint {.path = "drip", .timeout = 2.5})), QByteArray("abcdefgh"));
    }

    void cancellationIsANetworkFailure()
    {
        StandInReply slow = StandInReply::json(200, "{}");
        // Longer than a test may take, so only the cancel can end the wait.
        slow.delay = std::chrono::hours(1);
        service->on("GET", "/slow", slow);
        CancellationSource source;
        // Fires from the event loop that turns while the call below is awaited, by which time the
        // request is waiting on the delayed reply.
        QTimer::singleShot(100ms, [&] { source.cancel(); });
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(api->sendRaw(Endpoint {.path = "slow"}, source.token()));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QCOMPARE(error.transport().error, QNetworkReply::OperationCanceledError);
    }

    void unreachableServiceIsANetworkFailure()
    {
        // The address has to be taken before the service is destroyed; after that nothing listens
        // there and the connection fails.
        const QUrl gone = service->baseUrl();
        service.reset();
        QuorvelAPI client {gone};
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(client.sendRaw(Endpoint {.path = "x"}));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QVERIFY(error.isRetryable());
    }

    // The 200 has already arrived when the body breaks off, so a good status alone must not turn a
    // partial body into a result.
    void cutOffBodyIsANetworkFailure()
    {
        StandInReply cut = StandInReply::json(200, QByteArray(4000, 'x'));
        cut.cutOff = true;
        service->on("GET", "/cut", cut);
        QCOMPARE(failureOf(Endpoint {.path = "cut"}).kind(), QuorvelAPIError::Kind::network);
    }

    void redirectsElsewhereAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("host");
        // By the HTTP standard 307 and 308 repeat the method and the body, so following one here
        // would hand the sign-in data to the other host.
        QTest::newRow("307 sign-in to another host") << QByteArray("POST") << 307 << "127.0.0.2";
        QTest::newRow("308 to another host") << QByteArray("POST") << 308 << "127.0.0.2";
        QTest::newRow("302 to another host") << QByteArray("GET") << 302 << "127.0.0.2";
        // The host is the same and only the port differs, which is enough to make it another
        // origin.
        QTest::newRow("301 to another port") << QByteArray("GET") << 301 << "127.0.0.1";
        QTest::newRow("303 to another host") << QByteArray("DELETE") << 303 << "127.0.0.2";
    }

    void redirectsElsewhereAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, host);
        StandInService elsewhere(host);
        elsewhere.on(method, "/login", StandInReply::json(200, R"({"user":{"id":"u-1"}})"));
        // A client may turn a redirected request into a GET, so the other service answers both
        // forms with 200. A redirect that was followed would then end in success, and this test
        // would notice.
        elsewhere.on("GET", "/login", StandInReply::json(200, R"({"user":{"id":"u-1"}})"));
        service->on(method, "/login", StandInReply::redirect(status, elsewhere.url("/login")));
        const QJsonObject credentials {{"email", "a@example.org"}, {"password", "hunter22"}};
        const QuorvelAPIError error = failureOf(Endpoint {.path = "login",
            .method = method,
            .body = method == "GET" ? std::nullopt : std::optional(Endpoint::Body::json(credentials))});
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QCOMPARE(error.errorDescription(), "Network error. Check your connection.");
        QCOMPARE(service->count(method, "/login"), 1);
        // The error alone does not prove the refusal; the empty log shows that nothing reached the
        // other service.
        QVERIFY(elsewhere.requests().empty());
    }

    // Counterpart to the refusals above: with the same host and port, the 307 is followed, and the
    // method, the body and the token header all arrive at the new path.
    void redirectsWithinTheOriginAreFollowed()
    {
        service->on("POST", "/login", StandInReply::redirect(307, service->url("/v2/login")));
        service->on("POST", "/v2/login", StandInReply::json(200, R"({"ok":true})"));
        const QByteArray reply = runTask(api->sendRaw(Endpoint {
            .path = "login", .method = "POST", .body = Endpoint::Body::json(QJsonObject {{"email", "a@b.c"}})}));
        QCOMPARE(reply, QByteArray(R"({"ok":true})"));
        const auto resent = service->requests("POST", "/v2/login");
        QCOMPARE(resent.size(), size_t(1));
        QCOMPARE(resent.at(0).body, QByteArray(R"({"email":"a@b.c"})"));
        QCOMPARE(resent.at(0).header("X-CSRF-Token"), QByteArray("tok-1"));
    }

    void aStreamRedirectedElsewhereIsRefused()
    {
        StandInService elsewhere("127.0.0.2");
        elsewhere.on("GET", "/events", StandInReply::stream({"data: {}\n\n"}));
        service->on("GET", "/events", StandInReply::redirect(302, elsewhere.url("/events")));
        // The refusal surfaces while the stream is being iterated, so drain() is needed to bring
        // it out.
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(drain(api->streamText(Endpoint {.path = "events"})));
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::network);
        QVERIFY(elsewhere.requests().empty());
    }

    void jobIdBecomesOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << "job_42-a.b~c" << QByteArray("/quorvel/job/job_42-a.b~c/ask");
        // The dots stay but each slash becomes %2F, so the id remains one segment and cannot climb
        // to another path.
        QTest::newRow("slash and dots") << "../../auth/session"
                                        << QByteArray("/quorvel/job/..%2F..%2Fauth%2Fsession/ask");
        QTest::newRow("query and fragment") << "a?b=1#c" << QByteArray("/quorvel/job/a%3Fb%3D1%23c/ask");
        // The id is raw text and not an encoded one, so its own percent sign is escaped: "100%25"
        // goes out as 100%2525 and decodes back to the same id.
        QTest::newRow("percent") << "100%25" << QByteArray("/quorvel/job/100%2525/ask");
        QTest::newRow("space and non-ASCII") << QString::fromUtf8("é x") << QByteArray("/quorvel/job/%C3%A9%20x/ask");
    }

    void jobIdBecomesOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        // Matches every path, so a wrongly built target is still answered and logged and shows up
        // in the comparison.
        service->onMatch(
            "POST", QRegularExpression(".*"), [](const StandInRequest&) { return StandInReply::json(200, "{}"); });
        runTask(api->sendRaw(Endpoint {.path = "quorvel/job/" + jobIdPathSegment(id) + "/ask", .method = "POST"}));
        const auto all = service->requests();
        // The POST fetches a token first, so the request of interest is the last one in the log.
        // The target is compared as sent, with its escapes.
        QCOMPARE(all.back().target, target);
    }

    void unusableJobIdsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        // Escaping cannot help with dots: URLs treat "." and ".." as steps in the path, and %2E
        // means the same as a dot. Such ids have to be refused outright.
        QTest::newRow("dot") << ".";
        QTest::newRow("two dots") << "..";
    }

    void unusableJobIdsAreRefused()
    {
        QFETCH(QString, id);
        // jobIdPathSegment throws directly and not through a task, so a plain try block takes the
        // place of runTaskExpecting.
        try {
            jobIdPathSegment(id);
            QFAIL("accepted");
        } catch (const QuorvelAPIError& error) {
            QCOMPARE(error.kind(), QuorvelAPIError::Kind::badRequest);
            // The same id would be refused again, so the error must not invite a retry.
            QVERIFY(!error.isRetryable());
        }
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file
// and not in a header.
QV_TEST_CLASS(QuorvelAPITest)
#include "QuorvelAPITest.moc"
