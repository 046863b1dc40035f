#include "StandInService.h"
#include "RunTask.h"
#include "TestRegistry.h"

#include <atomic>
#include <memory>
#include <thread>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <qcoro/qcoronetworkreply.h>

using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// What is left of a reply once it is gone: the values are copied out, so a test can compare them
// after the reply has been scheduled for deletion.
struct Received
{
    // Stays 0 when no status line arrived, since an unset attribute converts to 0.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // One entry per non-empty read. Where the cuts fall depends on timing, so tests compare the
    // joined body.
    QList<QByteArray> pieces;
    QByteArray contentType;
    QByteArray header;
};

// One request over real HTTP, read piece by piece as it arrives.
QCoro::Task<Received> fetch(
    QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method = "GET", QByteArray body = {})
{
    // The coroutine keeps its own copies of the request, method and body across its waits, but
    // only a reference to the manager, which must outlive the task.
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    Received received;
    while (!reply->isFinished()) {
        // No time limit is set here, so a request that should give up needs its own transfer
        // timeout.
        co_await qCoro(reply).waitForReadyRead(-1);
        const QByteArray piece = reply->readAll();
        if (!piece.isEmpty())
            received.pieces.append(piece);
    }
    // Bytes can still be buffered when the reply turns finished, after the last read in the loop;
    // without this read the body could lose its tail.
    const QByteArray rest = reply->readAll();
    if (!rest.isEmpty())
        received.pieces.append(rest);
    received.body = received.pieces.join();
    received.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    received.error = reply->error();
    received.contentType = reply->rawHeader("Content-Type");
    received.header = reply->rawHeader("X-Scripted");
    // Deferred, because the coroutine may have been resumed from a signal this reply is still
    // emitting.
    reply->deleteLater();
    co_return received;
}

} // namespace

class StandInServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scriptedReplyComesBackOverHttp()
    {
        StandInService service;
        StandInReply scripted = StandInReply::json(201, R"({"ok":true})");
        scripted.headers.append(qMakePair(QByteArray("X-Scripted"), QByteArray("yes")));
        service.on("POST", QStringLiteral("/quorvel/jobs"), scripted);

        QNetworkAccessManager manager;
        // The base address ends in "/", so the relative path resolves to "/quorvel/jobs", the
        // scripted route; the query plays no part in the match.
        QNetworkRequest request(service.baseUrl().resolved(QUrl(QStringLiteral("quorvel/jobs?limit=20&q=a%20b"))));
        request.setRawHeader("X-Client-Platform", "linux");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const Received received = runTask(fetch(manager, request, "POST", R"({"a":1})"));

        QCOMPARE(received.status, 201);
        QCOMPARE(received.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(received.header, QByteArray("yes"));
        QCOMPARE(received.contentType, QByteArray("application/json"));

        const auto log = service.requests("POST", QStringLiteral("/quorvel/jobs"));
        QCOMPARE(log.size(), size_t(1));
        QCOMPARE(log[0].query.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
        // The two checks differ in decoding: the query value turns "%20" into a space, while the
        // target keeps the bytes as they were sent.
        QCOMPARE(log[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b"));
        QCOMPARE(log[0].target, QByteArray("/quorvel/jobs?limit=20&q=a%20b"));
        // Sent as "X-Client-Platform" and looked up in lower case, which holds the lookup to
        // ignoring case.
        QCOMPARE(log[0].header("x-client-platform"), QByteArray("linux"));
        QCOMPARE(log[0].body, QByteArray(R"({"a":1})"));
    }

    void unscriptedRouteIsNotFound()
    {
        StandInService service;
        QNetworkAccessManager manager;
        const Received received
            = runTask(fetch(manager, QNetworkRequest(service.baseUrl().resolved(QUrl(QStringLiteral("nothing"))))));
        QCOMPARE(received.status, 404);
        // A request without a route is logged all the same.
        QCOMPARE(service.count("GET", QStringLiteral("/nothing")), 1);
    }

    void sequenceRepeatsItsLastReply()
    {
        StandInService service;
        // Two replies meet three requests: 503, then 200, then the second reply again.
        service.onSequence(
            "GET", QStringLiteral("/job"), {StandInReply::json(503, "{}"), StandInReply::json(200, R"({"n":2})")});
        QNetworkAccessManager manager;
        const QNetworkRequest request(service.baseUrl().resolved(QUrl(QStringLiteral("job"))));
        QCOMPARE(runTask(fetch(manager, request)).status, 503);
        QCOMPARE(runTask(fetch(manager, request)).status, 200);
        QCOMPARE(runTask(fetch(manager, request)).body, QByteArray(R"({"n":2})"));
    }

    void patternRouteSeesTheRequest()
    {
        StandInService service;
        // "[^/]+" takes exactly one path segment and "\d+" only digits, so "/upload/abc/chunk/7"
        // matches.
        service.onMatch(
            "PUT", QRegularExpression(QStringLiteral("/upload/[^/]+/chunk/\\d+")), [](const StandInRequest& request) {
                // The size comes from the request the handler is given, so an answer of 1000 shows
                // that the whole upload was read before the handler ran.
                return StandInReply::json(200, "{\"size\":" + QByteArray::number(request.body.size()) + "}");
            });
        QNetworkAccessManager manager;
        const QNetworkRequest request(service.baseUrl().resolved(QUrl(QStringLiteral("upload/abc/chunk/7"))));
        const Received received = runTask(fetch(manager, request, "PUT", QByteArray(1000, 'x')));
        QCOMPARE(received.body, QByteArray(R"({"size":1000})"));
    }

    void streamArrivesInPieces()
    {
        StandInService service;
        service.on("GET", QStringLiteral("/stream"),
            StandInReply::stream({"data: one\n\n", "data: two\n\n", "data: three\n\n"}, 50ms));
        QNetworkAccessManager manager;
        const Received received
            = runTask(fetch(manager, QNetworkRequest(service.baseUrl().resolved(QUrl(QStringLiteral("stream"))))));
        QCOMPARE(received.error, QNetworkReply::NoError);
        QCOMPARE(received.body, QByteArray("data: one\n\ndata: two\n\ndata: three\n\n"));

        // Each piece goes out on its own, as a chunk of the reply: how they arrive depends on how
        // often the reader reads, the chunks do not.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(service.port()));
        QVERIFY(socket.waitForConnected(stateTimeoutMs));
        // Asking for the connection to be closed is what ends the read loop below; on a connection
        // kept open it would wait out its time limit.
        socket.write("GET /stream HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n\r\n");
        QByteArray raw;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(stateTimeoutMs))
            raw += socket.readAll();
        // Data that came in together with the disconnect is still in the buffer when the loop
        // stops.
        raw += socket.readAll();
        qsizetype at = raw.indexOf("\r\n\r\n");
        QVERIFY(at > 0);
        at += 4;
        QByteArrayList chunks;
        // Walks the chunks: a size in hexadecimal, a line break, the data, a line break. "data:
        // one\n\n" is 11 bytes, so its size line is "b"; with that line at offset 100, lineEnd is
        // 101, the data starts at 103 and the next size line at 116.
        for (;;) {
            const qsizetype lineEnd = raw.indexOf("\r\n", at);
            // Also fails on a reply that stops early, where the search gives -1, so the loop
            // cannot run past the data.
            QVERIFY(lineEnd > at);
            bool ok = false;
            const qsizetype size = raw.mid(at, lineEnd - at).toLongLong(&ok, 16);
            QVERIFY(ok);
            // A chunk of size zero marks the end of the body.
            if (size == 0)
                break;
            chunks.append(raw.mid(lineEnd + 2, size));
            at = lineEnd + 2 + size + 2;
        }
        QCOMPARE(chunks, (QByteArrayList {"data: one\n\n", "data: two\n\n", "data: three\n\n"}));
    }

    void liveStreamSendsWhatItIsGivenUntilItEnds()
    {
        StandInService service;
        // Quiet turns (empty pieces) send nothing; the reply ends when the source runs dry.
        auto turn = std::make_shared<std::atomic<int>>(0);
        service.on("GET", QStringLiteral("/live"), [turn](const StandInRequest&) {
            return StandInReply::liveStream(
                [turn]() -> std::optional<QByteArray> {
                    // Turns 0, 2 and 4 are quiet, turns 1, 3 and 5 send their number, and turn 6
                    // ends the reply. The counter is atomic because this runs on the server's
                    // thread, and it is shared by all requests to the route.
                    const int now = (*turn)++;
                    if (now >= 6)
                        return std::nullopt;
                    return now % 2 == 0 ? QByteArray() : QByteArray("data: ") + QByteArray::number(now) + "\n\n";
                },
                10ms);
        });
        QNetworkAccessManager manager;
        const Received received
            = runTask(fetch(manager, QNetworkRequest(service.baseUrl().resolved(QUrl(QStringLiteral("live"))))));
        QCOMPARE(received.error, QNetworkReply::NoError);
        QCOMPARE(received.contentType, QByteArray("text/event-stream"));
        QCOMPARE(received.body, QByteArray("data: 1\n\ndata: 3\n\ndata: 5\n\n"));
    }

    // A test process on a busy machine may leave a reply unread for many seconds; the stand-in keeps
    // sending when it reads again rather than cutting the reply short.
    void aReaderThatStallsStillGetsTheWholeBody()
    {
        StandInService service;
        // More than loopback buffers hold, so the stand-in waits on a full socket meanwhile.
        const QByteArray body(64 * 1024 * 1024, 'x');
        service.on("GET", QStringLiteral("/large"), StandInReply::text(200, body, "application/octet-stream"));
        QTcpSocket socket;
        // Caps what the socket takes in at 64 KiB, so the rest of the body backs up towards the
        // sender while nothing is read.
        socket.setReadBufferSize(64 * 1024);
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(service.port()));
        QVERIFY(socket.waitForConnected(stateTimeoutMs));
        socket.write("GET /large HTTP/1.1\r\nHost: stand-in\r\n\r\n");
        QVERIFY(socket.waitForBytesWritten(stateTimeoutMs));
        QVERIFY(socket.waitForReadyRead(stateTimeoutMs));
        // A test stopped this long by a busy machine (or a slow step of its own) reads nothing.
        std::this_thread::sleep_for(12s);
        // Zero lifts the cap, letting the remainder flow without further stalls.
        socket.setReadBufferSize(0);
        QByteArray received = socket.readAll();
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(stateTimeoutMs))
            received += socket.readAll();
        received += socket.readAll();
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        QVERIFY(headerEnd > 0);
        // Compares lengths only: 67108864 bytes must follow the blank line that ends the headers.
        QCOMPARE(received.size() - (headerEnd + 4), body.size());
    }

    void cutStreamIsSeenAsCut_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("chunked stream") << "chunked";
        QTest::newRow("live stream") << "live";
        QTest::newRow("body shorter than its length") << "body";
    }

    // Runs once per row of the data function above, with a fresh service each time.
    void cutStreamIsSeenAsCut()
    {
        QFETCH(QString, kind);
        StandInService service;
        // Copies of the callback share this list, so a piece is handed out once: two pieces, then
        // the end.
        auto pieces = std::make_shared<QList<QByteArray>>(QList<QByteArray> {"data: one\n\n", "data: two\n\n"});
        const auto next = [pieces]() -> std::optional<QByteArray> {
            if (pieces->isEmpty())
                return std::nullopt;
            return pieces->takeFirst();
        };
        // The plain body announces 4000 bytes and is dropped after 2000; the streams are dropped
        // after their last piece, without the closing chunk.
        StandInReply reply = kind == "chunked" ? StandInReply::stream({"data: one\n\n", "data: two\n\n"}, 20ms)
            : kind == "live"                   ? StandInReply::liveStream(next, 20ms)
                                               : StandInReply::text(200, QByteArray(4000, 'a'));
        reply.cutOff = true;
        service.on("GET", QStringLiteral("/cut"), reply);
        QNetworkAccessManager manager;
        const Received received
            = runTask(fetch(manager, QNetworkRequest(service.baseUrl().resolved(QUrl(QStringLiteral("cut"))))));
        QVERIFY2(received.error != QNetworkReply::NoError, "a dropped connection must not look complete");
    }

    void delayedReplyTripsTheIdleTimeout()
    {
        StandInService service;
        StandInReply slow = StandInReply::json(200, "{}");
        // Longer than a test may take, so only the time-out can end the wait; the service's end
        // cuts it short.
        slow.delay = std::chrono::hours(1);
        service.on("GET", QStringLiteral("/slow"), slow);
        QNetworkAccessManager manager;
        QNetworkRequest request(service.baseUrl().resolved(QUrl(QStringLiteral("slow"))));
        // Aborts the request after 200 ms without any bytes moving, which Qt reports as a
        // cancelled operation.
        request.setTransferTimeout(200);
        const Received received = runTask(fetch(manager, request));
        QCOMPARE(received.error, QNetworkReply::OperationCanceledError);
    }

    // A held reply says nothing, not even its status, until the test lets it go.
    void heldReplyAnswersOnceReleased()
    {
        StandInService service;
        // Shared with the scripted reply and atomic, since the service watches it from its own
        // thread.
        auto release = std::make_shared<std::atomic<bool>>(false);
        StandInReply held = StandInReply::json(201, R"({"ok":true})");
        held.heldUntil = release;
        service.on("GET", QStringLiteral("/held"), held);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(service.baseUrl().resolved(QUrl(QStringLiteral("held")))));
        // Waits until the request is logged; before that, an unfinished reply would prove nothing
        // about holding.
        QTRY_COMPARE(service.count("GET", QStringLiteral("/held")), 1);
        // Gives an answer sent too early the chance to be noticed by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(!reply->isFinished());
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        *release = true;
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));
        // On an earlier failure this line is skipped and the manager, the reply's parent, deletes
        // it.
        delete reply;
    }

    // A held reply still in wait ends with the service, which does not wait for the release, and
    // never gives the held answer.
    void heldReplyEndsWithTheService()
    {
        // Owned through a pointer so that the test can end the service while the request is open.
        auto service = std::make_unique<StandInService>();
        StandInReply held = StandInReply::json(200, R"({"ok":true})");
        // The test keeps no handle on this flag, so nothing ever releases the reply.
        held.heldUntil = std::make_shared<std::atomic<bool>>(false);
        service->on("GET", QStringLiteral("/held"), held);
        QNetworkAccessManager manager;
        // Declared after the manager, so it is destroyed first.
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(service->baseUrl().resolved(QUrl(QStringLiteral("held"))))));
        // The request must have arrived before the service goes, or the client would merely fail
        // to connect.
        QTRY_COMPARE(service->count("GET", QStringLiteral("/held")), 1);
        service.reset();
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(reply->readAll().isEmpty());
    }
};

// Registration happens during static initialisation, so the class is known before main looks it
// up.
QV_TEST_CLASS(StandInServiceTest)
#include "StandInServiceTest.moc"
