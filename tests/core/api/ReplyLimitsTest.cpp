#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/AuthAPI.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReplyLimits.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QThread>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using ms = std::chrono::milliseconds;

const QString unreadable = QStringLiteral("The server sent something this version can't read.");
const QString timedOut = QStringLiteral("The request timed out before the server finished.");

// Bounds small enough that every one of them is reached in well under a second, but for the
// deadlines: a busy machine may take seconds over a call, so they are kept out of the way of every
// other bound, and a test of a deadline brings its own.
ReplyLimits smallLimits()
{
    ReplyLimits limits;
    limits.replyBytes = 256 * 1024;
    limits.largeReplyBytes = 1024 * 1024;
    limits.errorBodyBytes = 4096;
    limits.deadline = 100s;
    limits.largeReplyDeadline = 100s;
    limits.slowestUploadBytesPerSecond = 1024;
    return limits;
}

// What a loopback connection may still carry after the client stops reading: the kernel's socket
// buffers and Qt's own. Far below what a body without end would reach in the same time.
constexpr qint64 bufferSlack = 64 * 1024 * 1024;

// A field of /proc/self/status in bytes ("VmHWM:  1234 kB"); -1 when it cannot be read.
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// How far the process's resident memory rose above what it held when this was made, at its
// highest: the kernel's peak is reset to the present size first.
class ResidentGrowth
{
public:
    ResidentGrowth()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // 5 resets the peak resident size to the current one.
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        m_start = statusBytes("VmHWM");
    }
    bool measurable() const { return m_reset && m_start > 0; }
    qint64 peak() const { return statusBytes("VmHWM") - m_start; }

private:
    bool m_reset = false;
    qint64 m_start = -1;
};

// An account's data export of `bytes` bytes: the same record again and again.
QByteArray exportOf(qsizetype bytes)
{
    const QByteArray record = R"({"kind":"read","title":"Alex","messages":4812},)";
    QByteArray body = "[" + record.repeated(bytes / record.size());
    body.append(QByteArray(bytes - body.size() - 1, ' ') + "]");
    return body;
}

} // namespace

class ReplyLimitsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> api;

    // The failure of a call, and how long it took to come.
    std::pair<QuorvelAPIError, qint64> failureOf(Endpoint endpoint)
    {
        QElapsedTimer clock;
        clock.start();
        QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(api->sendRaw(std::move(endpoint)));
        return {error, clock.elapsed()};
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        api = std::make_unique<QuorvelAPI>(service->baseUrl());
        api->setLimits(smallLimits());
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    void cleanup()
    {
        api.reset();
        service.reset();
    }

    void theShippedBounds()
    {
        const ReplyLimits limits;
        QCOMPARE(limits.replyBytes, qint64(16 * 1024 * 1024));
        QCOMPARE(limits.largeReplyBytes, qint64(256 * 1024 * 1024));
        QCOMPARE(limits.errorBodyBytes, qint64(64 * 1024));
        QCOMPARE(limits.deadline, ms(60s));
        QCOMPARE(limits.largeReplyDeadline, ms(300s));
    }

    void deadlines_data()
    {
        QTest::addColumn<double>("idle");
        QTest::addColumn<Endpoint::ReplySize>("size");
        QTest::addColumn<qsizetype>("bodyBytes");
        QTest::addColumn<ms>("deadline");
        QTest::newRow("an ordinary call") << 30.0 << Endpoint::ReplySize::ordinary << qsizetype(0) << ms(60s);
        QTest::newRow("never below the idle time-out")
            << 90.0 << Endpoint::ReplySize::ordinary << qsizetype(0) << ms(90s);
        QTest::newRow("the report") << 120.0 << Endpoint::ReplySize::large << qsizetype(0) << ms(300s);
        QTest::newRow("a small JSON body adds next to nothing")
            << 30.0 << Endpoint::ReplySize::ordinary << qsizetype(320) << ms(60s + 9ms);
        QTest::newRow("an upload chunk grows with its size")
            << 120.0 << Endpoint::ReplySize::ordinary << qsizetype(8 * 1024 * 1024) << ms(120s + 256s);
    }

    void deadlines()
    {
        QFETCH(double, idle);
        QFETCH(Endpoint::ReplySize, size);
        QFETCH(qsizetype, bodyBytes);
        QFETCH(ms, deadline);
        Endpoint endpoint {.path = "x", .timeout = idle, .replySize = size};
        if (bodyBytes > 0)
            endpoint.body = Endpoint::Body::binary(QByteArray(bodyBytes, 'x'));
        QCOMPARE(ReplyLimits().deadlineFor(endpoint), deadline);
    }

    void aBodyWithoutEndIsCutAtItsBound_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Endpoint::ReplySize>("size");
        QTest::newRow("sign-in") << QByteArray("POST") << "login" << Endpoint::ReplySize::ordinary;
        QTest::newRow("a job") << QByteArray("GET") << "quorvel/job/j1" << Endpoint::ReplySize::ordinary;
        QTest::newRow("the report") << QByteArray("GET") << "quorvel/job/j1" << Endpoint::ReplySize::large;
    }

    void aBodyWithoutEndIsCutAtItsBound()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(Endpoint::ReplySize, size);
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        service->on(method, "/" + path, StandInReply::endless(200, QByteArray(16384, ' '), sent));
        const QuorvelAPIError error = failureOf(Endpoint {.path = path, .method = method, .replySize = size}).first;
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        QCOMPARE(error.errorDescription(), unreadable);
        QVERIFY2(*sent < api->limits().bodyCap(size) + bufferSlack, QByteArray::number(qint64(*sent)).constData());
    }

    void aBusyAppHoldsNoMoreThanTheCap_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("endless");
        QTest::addColumn<int>("status");
        QTest::addColumn<Endpoint::ReplySize>("size");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("the report") << QByteArray("GET") << "quorvel/job/j1"
                                    << "/quorvel/job/j1" << 200 << Endpoint::ReplySize::large << unreadable;
        QTest::newRow("a job") << QByteArray("GET") << "quorvel/job/j1"
                               << "/quorvel/job/j1" << 200 << Endpoint::ReplySize::ordinary << unreadable;
        QTest::newRow("an error reply") << QByteArray("GET") << "quorvel/job/j1"
                                        << "/quorvel/job/j1" << 500 << Endpoint::ReplySize::ordinary
                                        << "The server had a problem. Please try again.";
        QTest::newRow("a call with a body") << QByteArray("POST") << "login"
                                            << "/login" << 200 << Endpoint::ReplySize::ordinary << unreadable;
        QTest::newRow("the token fetch") << QByteArray("POST") << "thing"
                                         << "/csrf-token" << 200 << Endpoint::ReplySize::ordinary << unreadable;
    }

    void aBusyAppHoldsNoMoreThanTheCap()
    {
        // The main thread stops just after the request goes out, while the service sends a body
        // without end as fast as it can: the network layer must not keep reading meanwhile, and
        // the body must not grow past its cap once it is read. The cap ends the reply, never a
        // clock, so the time limits are kept far out of its way.
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, endless);
        QFETCH(int, status);
        QFETCH(Endpoint::ReplySize, size);
        QFETCH(QString, sentence);
        ReplyLimits limits = smallLimits();
        limits.replyBytes = 2 * 1024 * 1024;
        limits.largeReplyBytes = 4 * 1024 * 1024;
        limits.deadline = limits.largeReplyDeadline = 100s;
        api->setLimits(limits);
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        service->on(endless == "/csrf-token" ? "GET" : method, endless,
            StandInReply::endless(status, QByteArray(64 * 1024, 'r'), sent));
        if (endless != "/" + path)
            service->on(method, "/" + path, StandInReply::json(200, "{}"));
        const qint64 cap = status == 200 ? limits.bodyCap(size) : limits.errorBodyBytes;

        const ResidentGrowth growth;
        if (!growth.measurable())
            QSKIP("The peak resident size cannot be measured here.");
        QCoro::Task<QByteArray> call
            = api->sendRaw(Endpoint {.path = path, .method = method, .timeout = 100, .replySize = size});
        // The request goes out (one with a body only once the event loop has turned) and the body
        // begins; then the main thread stops at once, as a long frame stops it, and handles nothing
        // while the service goes on sending as fast as it can.
        const QDeadlineTimer waited(stateTimeoutMs);
        while (*sent == 0 && !waited.hasExpired())
            QCoreApplication::processEvents();
        QVERIFY(*sent > 0);
        QThread::sleep(2);
        const QuorvelAPIError error = runTaskExpecting<QuorvelAPIError>(std::move(call), 120s);
        QCOMPARE(error.errorDescription(), sentence);
        const qint64 bound = cap * 16 / 10 + 16 * 1024 * 1024;
        QVERIFY2(growth.peak() < bound,
            qPrintable(QStringLiteral("grew %1 MiB, sent %2 MiB").arg(growth.peak() >> 20).arg(*sent >> 20)));
    }

    void aBodyAtItsBoundIsRead()
    {
        const QByteArray body(int(api->limits().replyBytes), 'x');
        service->on("GET", "/full", StandInReply::text(200, body, "application/octet-stream"));
        QCOMPARE(runTask(api->sendRaw(Endpoint {.path = "full"})).size(), body.size());
        service->on("GET", "/over", StandInReply::text(200, body + "x", "application/octet-stream"));
        QCOMPARE(failureOf(Endpoint {.path = "over"}).first.kind(), QuorvelAPIError::Kind::decoding);
    }

    void aCompressedBombIsUnreadableNotShort_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("readable");
        const qint64 shipped = ReplyLimits {}.largeReplyBytes;
        QTest::newRow("a plain compressed body") << 1 << shipped << true;
        QTest::newRow("a thousand times its size, within the cap") << 40 << shipped << true;
        QTest::newRow("expanding past the cap") << 40 << qint64(4 * 1024 * 1024) << false;
    }

    void aCompressedBombIsUnreadableNotShort()
    {
        // A body is counted as it expands, so a bomb ends at the cap, unreadable; below the cap,
        // however well it compressed, it is read whole.
        QFETCH(int, megabytes);
        QFETCH(qint64, cap);
        QFETCH(bool, readable);
        ReplyLimits limits;
        limits.largeReplyBytes = cap;
        api->setLimits(limits);
        const QByteArray body(megabytes * 1024 * 1024, '0');
        StandInReply reply;
        reply.chunks = {qCompress(body, 9).mid(4)}; // the zlib stream without Qt's length prefix
        reply.headers = {{"Content-Encoding", "deflate"}};
        service->on("GET", "/report", reply);
        const Endpoint endpoint {.path = "report", .replySize = Endpoint::ReplySize::large};
        if (readable) {
            QCOMPARE(runTask(api->sendRaw(endpoint)), body);
            return;
        }
        const QuorvelAPIError error = failureOf(endpoint).first;
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        QCOMPARE(error.errorDescription(), unreadable);
    }

    void aCompressedBodyArrivesWholeOrNotAtAll_data()
    {
        // A data export that compresses as well as its repeated records do, 5 MiB once expanded.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("encoding"); // empty: the service compresses it as the client asks
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("whole");
        const QByteArray body = exportOf(5 * 1024 * 1024);
        const QByteArray zlib = qCompress(body, 9).mid(4); // without Qt's length prefix
        const qint64 shipped = ReplyLimits {}.largeReplyBytes;
        QTest::newRow("compressed by the service") << body << QByteArray() << body << shipped << true;
        const QByteArray letters(5 * 1024 * 1024, '0');
        QTest::newRow("compressed by the service, one letter again and again")
            << letters << QByteArray() << letters << shipped << true;
        QTest::newRow("deflate") << body << QByteArray("deflate") << zlib << shipped << true;
        QTest::newRow("deflate without its zlib wrapping")
            << body << QByteArray("deflate") << zlib.mid(2, zlib.size() - 6) << shipped << true;
        QTest::newRow("past the export cap") << body << QByteArray("deflate") << zlib << qint64(1024 * 1024) << false;
        QTest::newRow("cut midway") << body << QByteArray("deflate") << zlib.left(zlib.size() / 2) << shipped << false;
        // The same letters in brotli, an encoding the client does not ask for.
        const QByteArray brotli = QByteArray::fromHex("9bffff4f002460e2b14072ef9f00");
        QTest::newRow("an encoding not asked for") << letters << QByteArray("br") << brotli << shipped << false;
    }

    void aCompressedBodyArrivesWholeOrNotAtAll()
    {
        // However the body came compressed, it is read to its end and counted against the cap as it
        // expands; a body cut short or unreadable is never a shorter success.
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, served);
        QFETCH(qint64, cap);
        QFETCH(bool, whole);
        ReplyLimits limits;
        limits.largeReplyBytes = cap;
        api->setLimits(limits);
        StandInReply reply = StandInReply::json(200, served);
        if (!encoding.isEmpty()) {
            reply.chunks = {served.left(served.size() / 3), served.mid(served.size() / 3)};
            reply.headers = {{"Content-Encoding", encoding}};
        }
        service->on("GET", "/privacy/export-my-data", reply);
        const Endpoint endpoint {.path = "privacy/export-my-data", .replySize = Endpoint::ReplySize::large};
        if (whole) {
            QCOMPARE(runTask(api->sendRaw(endpoint)), body);
            return;
        }
        const QuorvelAPIError error = failureOf(endpoint).first;
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::decoding);
        QCOMPARE(error.errorDescription(), unreadable);
    }

    void anErrorBodyWithoutEndGivesTheStatusSentence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("500") << 500 << "The server had a problem. Please try again.";
        QTest::newRow("400") << 400 << "Invalid request.";
        QTest::newRow("404") << 404 << "Not found.";
    }

    void anErrorBodyWithoutEndGivesTheStatusSentence()
    {
        QFETCH(int, status);
        QFETCH(QString, sentence);
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        service->on("GET", "/broken", StandInReply::endless(status, QByteArray(16384, 'e'), sent));
        const QuorvelAPIError error = failureOf(Endpoint {.path = "broken"}).first;
        QCOMPARE(error.errorDescription(), sentence);
        QVERIFY2(*sent < bufferSlack, QByteArray::number(qint64(*sent)).constData());
    }

    void theStartOfAnErrorBodyIsKept()
    {
        // A message that fits is shown; the error body's bound only cuts what is longer.
        const QByteArray message(3000, 'm');
        service->on("GET", "/refused", StandInReply::json(403, R"({"message":")" + message + R"("})"));
        QCOMPARE(failureOf(Endpoint {.path = "refused"}).first.errorDescription(), QString::fromLatin1(message));
        service->on("GET", "/refused", StandInReply::json(403, R"({"message":")" + message + message + R"("})"));
        QCOMPARE(
            failureOf(Endpoint {.path = "refused"}).first.errorDescription(), "You do not have permission to do that.");
    }

    void aTrickleEndsAtTheDeadline_data()
    {
        QTest::addColumn<Endpoint::ReplySize>("size");
        QTest::newRow("ordinary") << Endpoint::ReplySize::ordinary;
        QTest::newRow("the report") << Endpoint::ReplySize::large;
    }

    void aTrickleEndsAtTheDeadline()
    {
        QFETCH(Endpoint::ReplySize, size);
        // One byte every 50 ms: the idle time-out of 1.5 s never fires, even on a machine so busy
        // that a byte comes a second late; the deadlines lie beyond it.
        ReplyLimits limits = smallLimits();
        limits.deadline = 2s;
        limits.largeReplyDeadline = 2500ms;
        api->setLimits(limits);
        service->on("GET", "/drip", StandInReply::trickle(R"({"a":1})", 50ms, true));
        const auto [error, elapsed] = failureOf(Endpoint {.path = "drip", .timeout = 1.5, .replySize = size});
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::timeout);
        QCOMPARE(error.errorDescription(), timedOut);
        QVERIFY2(elapsed >= 1800, QByteArray::number(elapsed).constData());
    }

    void anUploadHasTimeForItsSize()
    {
        // At least 3.5 s of trickle: past the 2.5 s deadline of a call without a body, well within
        // the deadline of an 8 KiB upload at the slowest rate allowed (2.5 s + 8 s). A byte a second
        // late on a busy machine still trips no idle time-out of 2 s.
        ReplyLimits limits = smallLimits();
        limits.deadline = 2500ms;
        api->setLimits(limits);
        service->on(
            "PUT", "/chunk", [](const StandInRequest&) { return StandInReply::trickle(QByteArray(72, ' '), 50ms); });
        const Endpoint bare {.path = "chunk", .method = "PUT", .skipCSRF = true, .timeout = 2};
        QCOMPARE(failureOf(bare).first.kind(), QuorvelAPIError::Kind::timeout);
        Endpoint upload = bare;
        upload.body = Endpoint::Body::binary(QByteArray(8192, 'u'));
        QCOMPARE(runTask(api->sendRaw(upload)), QByteArray(72, ' '));
    }

    void theTokenFetchHasTheSameBounds()
    {
        auto sent = std::make_shared<std::atomic<qint64>>(0);
        service->on("GET", "/csrf-token", StandInReply::endless(200, QByteArray(16384, ' '), sent));
        service->on("POST", "/thing", StandInReply::json(200, "{}"));
        const auto [error, elapsed] = failureOf(Endpoint {.path = "thing", .method = "POST"});
        QCOMPARE(error.errorDescription(), unreadable);
        QCOMPARE(service->count("POST", "/thing"), 0);
        QVERIFY2(*sent < api->limits().replyBytes + bufferSlack, QByteArray::number(qint64(*sent)).constData());
    }

    void signInAgainstABodyWithoutEndFails()
    {
        // A body that starts as the service's answer and never closes. The cap must be what ends it,
        // however slowly a busy machine takes it in, so the deadline is kept out of its way.
        ReplyLimits limits = smallLimits();
        limits.deadline = 25s;
        api->setLimits(limits);
        service->on("POST", "/login", StandInReply::endless(200, QByteArray(R"({"user":{"id":"1"}},)").repeated(50)));
        const QuorvelAPIError error
            = runTaskExpecting<QuorvelAPIError>(AuthAPI(*api).login("a@example.org", "hunter22"));
        QCOMPARE(error.errorDescription(), unreadable);
    }
};

QV_TEST_CLASS(ReplyLimitsTest)
#include "ReplyLimitsTest.moc"
