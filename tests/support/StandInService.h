#pragma once

// A stand-in of the online service for tests: a real HTTP server on 127.0.0.1 with an ephemeral
// port, running in its own thread. A test scripts a reply per route (status, headers, body, a delay,
// a streamed body, a connection dropped midway) and asserts on the log of requests it received.
// Unscripted routes answer 404 with a JSON error.
//
// It can also misbehave the way a broken or hostile server does: a body without end, a body that
// trickles, a redirect elsewhere. A second service on 127.0.0.2 (any 127.x address answers on Linux
// loopback) stands for another host, one that must never be reached.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace qv::test {

struct StandInRequest
{
    QByteArray method;
    QString path; // decoded path, with its leading "/"
    QByteArray target; // the request target as sent, percent-encoding and query included
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first value of a header (names compared without case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct StandInReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    // Waits this long before answering at all.
    std::chrono::milliseconds delay {0};
    // When set, waits after `delay` until this turns true (or the service stops) before answering
    // at all: a delay that the test ends when it is ready, however slowly the machine runs.
    std::shared_ptr<std::atomic<bool>> heldUntil;
    // When not empty, the body is sent as these pieces of a chunked reply, `chunkInterval` apart,
    // and `body` is ignored.
    QList<QByteArray> chunks;
    std::chrono::milliseconds chunkInterval {0};
    // When set, the body is sent as the pieces this returns while the reply is open: it is asked
    // for the next piece `chunkInterval` after the previous one, an empty piece sends nothing that
    // turn, and std::nullopt ends the reply. `chunks` and `body` are then ignored. It runs on the
    // server's thread.
    std::function<std::optional<QByteArray>()> live;
    // Called on the server's thread once a `live` body has stopped going out: at its end, or when
    // the client went away.
    std::function<void()> ended;
    // Drops the connection before the body is complete: after the last chunk, or after half of
    // `body` under its full Content-Length.
    bool cutOff = false;

    static StandInReply json(int status, const QByteArray& body);
    static StandInReply text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain");
    static StandInReply stream(const QList<QByteArray>& chunks, std::chrono::milliseconds interval = {},
        const QByteArray& contentType = "text/event-stream");
    static StandInReply liveStream(std::function<std::optional<QByteArray>()> next, std::chrono::milliseconds interval,
        const QByteArray& contentType = "text/event-stream");

    // `status` with a "Location" header.
    static StandInReply redirect(int status, const QUrl& location);
    // A chunked body that never ends: `piece` again and again, as fast as the client takes it.
    // `sent`, when given, counts the bytes that went out. (Like `trickle`, it goes out as it is:
    // the server compresses JSON and text bodies, which would hold a slow body back.)
    static StandInReply endless(int status, const QByteArray& piece, std::shared_ptr<std::atomic<qint64>> sent = {},
        const QByteArray& contentType = "application/octet-stream");
    // A chunked body of `body`'s bytes one at a time, `interval` apart, then (unless `withoutEnd`)
    // its end; with `withoutEnd` the last byte repeats without end.
    static StandInReply trickle(const QByteArray& body, std::chrono::milliseconds interval, bool withoutEnd = false,
        const QByteArray& contentType = "application/octet-stream");
};

class StandInService
{
public:
    using Handler = std::function<StandInReply(const StandInRequest&)>;
    // Asked before any route: a reply it gives stands, none lets the routes answer.
    using Interceptor = std::function<std::optional<StandInReply>(const StandInRequest&)>;

    // Listens on `host`, a loopback address.
    explicit StandInService(const QString& host = QStringLiteral("127.0.0.1"));
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    // "http://<host>:<port>/"
    QUrl baseUrl() const;
    // The base address with `path` (which starts with "/") as its path.
    QUrl url(const QString& path) const;
    int port() const;

    // Scripts a route; a later script of the same method and path replaces an earlier one.
    void on(const QByteArray& method, const QString& path, const StandInReply& reply);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Successive requests get successive replies; the last one repeats.
    void onSequence(const QByteArray& method, const QString& path, const QList<StandInReply>& replies);
    // Routes whose whole path matches `pattern`, tried after the exact routes, in the order given.
    void onMatch(const QByteArray& method, const QRegularExpression& pattern, Handler handler);
    // Makes the service misbehave on requests of its choosing, whatever their routes.
    void intercept(Interceptor interceptor);

    // The reply the service gives `request`, made on the caller's thread without the network (the
    // request is logged as one that arrived): for a test that looks at a large reply's bytes as the
    // service built them, without taking them through a client.
    StandInReply answer(const StandInRequest& request);

    std::vector<StandInRequest> requests() const;
    std::vector<StandInRequest> requests(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const;
    void clearLog();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::test
