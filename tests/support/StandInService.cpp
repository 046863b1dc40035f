/*
 * Runs an HTTP server on a thread of its own that logs requests and answers them as a test has
 * scripted. A request is offered to the interceptor, then the exact routes, then the patterns, and
 * gets a 404 when none takes it. The reply is held back as long as it asks, then sent whole, piece
 * by piece or cut short. One mutex guards the script, the log and the stopping flag, because tests
 * use them while the server's threads do; handlers run outside it. Destruction raises the flag
 * first, so that waiting replies give up and the server can stop.
 */
#include "StandInService.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace qv::test {

// Names compare without regard to case and the first match wins. An absent header and one sent
// empty both give an empty result; hasHeader tells them apart.
QByteArray StandInRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool StandInRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

StandInReply StandInReply::json(int status, const QByteArray& body)
{
    StandInReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

StandInReply StandInReply::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    StandInReply reply = json(status, body);
    reply.contentType = contentType;
    return reply;
}

StandInReply StandInReply::stream(
    const QList<QByteArray>& chunks, std::chrono::milliseconds interval, const QByteArray& contentType)
{
    StandInReply reply;
    reply.chunks = chunks;
    reply.chunkInterval = interval;
    reply.contentType = contentType;
    return reply;
}

StandInReply StandInReply::liveStream(
    std::function<std::optional<QByteArray>()> next, std::chrono::milliseconds interval, const QByteArray& contentType)
{
    StandInReply reply;
    reply.live = std::move(next);
    reply.chunkInterval = interval;
    reply.contentType = contentType;
    return reply;
}

StandInReply StandInReply::redirect(int status, const QUrl& location)
{
    StandInReply reply = text(status, "", "text/plain");
    reply.headers.append({"Location", location.toEncoded()});
    return reply;
}

// The piece never runs out, so the stream ends only when the client goes away or the service
// stops. `sent` grows before a piece is written, so it counts bytes handed out, not bytes the
// client took; it may be null.
StandInReply StandInReply::endless(
    int status, const QByteArray& piece, std::shared_ptr<std::atomic<qint64>> sent, const QByteArray& contentType)
{
    StandInReply reply = liveStream(
        [piece, sent] {
            if (sent)
                *sent += piece.size();
            return std::optional<QByteArray>(piece);
        },
        std::chrono::milliseconds(0), contentType);
    reply.status = status;
    return reply;
}

// Sends one byte per interval: "{}" goes out as "{", then "}", then the end. With `withoutEnd` the
// last byte repeats for ever instead, except that an empty body has none to repeat and ends at
// once. The position sits behind a shared pointer, so copies of the reply advance it together.
StandInReply StandInReply::trickle(
    const QByteArray& body, std::chrono::milliseconds interval, bool withoutEnd, const QByteArray& contentType)
{
    auto next = std::make_shared<qsizetype>(0);
    return liveStream(
        [body, next, withoutEnd]() -> std::optional<QByteArray> {
            if (*next >= body.size()) {
                if (!withoutEnd || body.isEmpty())
                    return std::nullopt;
                return body.right(1);
            }
            return body.mid((*next)++, 1);
        },
        interval, contentType);
}

struct StandInService::Impl
{
    struct PatternRoute
    {
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };

    httplib::Server server;
    std::thread thread;
    QString host;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // Keyed by method and path without the query.
    std::map<std::pair<QByteArray, QString>, Handler> routes;
    // Tried in the order they were added; the first match wins.
    std::vector<PatternRoute> patterns;
    Interceptor interceptor;
    std::vector<StandInRequest> log;

    // Sleeps unless the service is shutting down; false when it is.
    bool pause(std::chrono::milliseconds duration)
    {
        // The predicate makes a wake-up count only once `stopping` is set, so a true result means
        // the full duration has passed. A duration of zero or less just reads the flag.
        std::unique_lock lock(mutex);
        if (duration.count() <= 0)
            return !stopping;
        return !stopped.wait_for(lock, duration, [this] { return stopping; });
    }

    // Returns a copy, so the handler runs after the lock is released and may itself call on() or
    // requests() without a deadlock.
    Handler find(const StandInRequest& request)
    {
        std::lock_guard lock(mutex);
        if (auto it = routes.find({request.method, request.path}); it != routes.end())
            return it->second;
        for (const auto& route : patterns)
            if (route.method == request.method && route.pattern.match(request.path).hasMatch())
                return route.handler;
        return {};
    }

    // Logs the request and makes its reply.
    StandInReply answer(const StandInRequest& request)
    {
        {
            // Logged before any handler runs, so a test can see that a request has arrived while
            // its reply is still held back.
            std::lock_guard lock(mutex);
            log.push_back(request);
        }
        // Copied under the lock and called outside it, so an interceptor may use the service too.
        const Interceptor intercepted = [this] {
            std::lock_guard lock(mutex);
            return interceptor;
        }();
        // An interceptor that returns nullopt lets the request go on to the routes.
        if (std::optional<StandInReply> reply = intercepted ? intercepted(request) : std::nullopt)
            return *reply;
        const Handler handler = find(request);
        return handler ? handler(request)
                       : StandInReply::json(404, R"({"error":"Not scripted in the stand-in service."})");
    }

    void handle(const httplib::Request& raw, httplib::Response& response)
    {
        StandInRequest request;
        request.method = QByteArray::fromStdString(raw.method);
        request.path = QString::fromStdString(raw.path);
        request.target = QByteArray::fromStdString(raw.target);
        // The query is cut from the raw target: in "/jobs?limit=50" the mark is at 5, which leaves
        // "limit=50".
        const qsizetype mark = request.target.indexOf('?');
        if (mark >= 0)
            request.query = QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1)));
        for (const auto& [name, value] : raw.headers)
            request.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        request.body = QByteArray::fromStdString(raw.body);
        const StandInReply reply = answer(request);
        // The delay starts after the handler has run, so its side effects come before anything the
        // client sees. When the service is stopping, the scripted reply is dropped.
        if (!pause(reply.delay))
            return;
        // Polls every 2 ms through pause(), so shutting down also ends a hold that the test never
        // lifts.
        while (reply.heldUntil && !*reply.heldUntil)
            if (!pause(std::chrono::milliseconds(2)))
                return;
        if (reply.live || !reply.chunks.isEmpty()) {
            // The server would deflate a text body that the client accepts compressed, and its
            // compressor holds small pieces back: a streamed reply goes out plain, piece by piece.
            // The request is the server's own mutable object, handed to handlers as const.
            const_cast<httplib::Request&>(raw).headers.erase("Accept-Encoding");
        }
        respond(reply, response);
    }

    // A live source takes precedence over chunks, and chunks over the body. The providers run
    // after this method has returned, so they capture copies and shared pointers, never references
    // to `reply`.
    void respond(const StandInReply& reply, httplib::Response& response)
    {
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name.toStdString(), value.toStdString());
        const std::string contentType = reply.contentType.toStdString();

        if (reply.live) {
            auto first = std::make_shared<bool>(true);
            response.set_chunked_content_provider(
                contentType,
                [this, next = reply.live, first, interval = reply.chunkInterval, cutOff = reply.cutOff](
                    size_t, httplib::DataSink& sink) {
                    // The first piece goes out at once; the interval falls only between pieces.
                    // Returning false makes the server drop the connection.
                    if (!*first && !pause(interval))
                        return false;
                    *first = false;
                    const std::optional<QByteArray> piece = next();
                    if (!piece) {
                        // Without done() the closing chunk is never sent, so the client sees a
                        // broken transfer, not a complete one.
                        if (cutOff)
                            return false;
                        sink.done();
                        return true;
                    }
                    // An empty piece writes nothing and keeps the stream open until the next one.
                    return piece->isEmpty() || sink.write(piece->constData(), size_t(piece->size()));
                },
                [ended = reply.ended](bool) {
                    // Called however the stream ended, since the success flag is ignored.
                    if (ended)
                        ended();
                });
            return;
        }

        if (!reply.chunks.isEmpty()) {
            auto chunks = std::make_shared<QList<QByteArray>>(reply.chunks);
            auto next = std::make_shared<qsizetype>(0);
            const auto interval = reply.chunkInterval;
            const bool cutOff = reply.cutOff;
            response.set_chunked_content_provider(
                contentType, [this, chunks, next, interval, cutOff](size_t, httplib::DataSink& sink) {
                    // Checked before the pause, so the end follows the last chunk without a wait:
                    // three chunks at 10 ms take two pauses, 20 ms.
                    if (*next >= chunks->size()) {
                        if (cutOff)
                            return false; // drop the connection without the closing chunk
                        sink.done();
                        return true;
                    }
                    if (*next > 0 && !pause(interval))
                        return false;
                    const QByteArray& chunk = chunks->at((*next)++);
                    return sink.write(chunk.constData(), size_t(chunk.size()));
                });
            return;
        }

        if (reply.cutOff) {
            auto body = std::make_shared<QByteArray>(reply.body);
            // Announces the full length but sends only half. Of 11 bytes, 5 go out; the next call
            // comes with offset 5 and returns false, which drops the connection short of the
            // promised length.
            response.set_content_provider(
                size_t(body->size()), contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0)
                        return false;
                    const auto half = size_t(body->size() / 2);
                    return sink.write(body->constData(), half);
                });
            return;
        }
        response.set_content(reply.body.toStdString(), contentType);
    }
};

StandInService::StandInService(const QString& host)
    : d(std::make_unique<Impl>())
{
    d->host = host;
    const auto dispatch
        = [this](const httplib::Request& request, httplib::Response& response) { d->handle(request, response); };
    // Every path goes to the one dispatcher, and find() does the routing, so a test can add or
    // replace routes while the server is running.
    d->server.Get(".*", dispatch);
    d->server.Post(".*", dispatch);
    d->server.Put(".*", dispatch);
    d->server.Patch(".*", dispatch);
    d->server.Delete(".*", dispatch);
    d->server.Options(".*", dispatch);
    d->server.set_keep_alive_timeout(2);
    // One request per connection: a stand-in going away never waits for idle keep-alive connections.
    d->server.set_keep_alive_max_count(1);
    // Replies go out at once, as from a real service; Nagle and delayed ACKs would add 40 ms to each.
    d->server.set_tcp_nodelay(true);
    // A test on a busy machine may leave a reply unread, or a request half sent, for many seconds; the
    // stand-in waits for it as long as a test waits for any state (two minutes), where a server would
    // cut it off after five.
    d->server.set_read_timeout(std::chrono::minutes(2));
    d->server.set_write_timeout(std::chrono::minutes(2));

    d->port = d->server.bind_to_any_port(host.toStdString());
    // Thrown before the thread starts, so there is nothing to join.
    if (d->port <= 0)
        throw std::runtime_error("The stand-in service could not listen on " + host.toStdString() + ".");
    // bind_to_any_port already listens: connections wait in the backlog until the loop accepts them.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() only reaches a server that already runs; a service destroyed sooner would hang.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

StandInService::~StandInService()
{
    {
        // Set under the mutex, so that a pause() between checking the flag and starting to wait
        // cannot miss the notification. A handler blocked on something of its own is not woken by
        // this and holds up the join.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->stopped.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

// Answers in process: the request is logged and routed as usual, but delay, hold and streaming are
// not applied, and the caller gets the reply as it was built.
StandInReply StandInService::answer(const StandInRequest& request)
{
    return d->answer(request);
}

QUrl StandInService::baseUrl() const
{
    return QUrl(QStringLiteral("http://%1:%2/").arg(d->host).arg(d->port));
}

QUrl StandInService::url(const QString& path) const
{
    QUrl url = baseUrl();
    // Replaces the base URL's "/", so `path` needs its own leading slash. A '?' in it becomes part
    // of the path and does not start a query.
    url.setPath(path);
    return url;
}

int StandInService::port() const
{
    return d->port;
}

void StandInService::on(const QByteArray& method, const QString& path, const StandInReply& reply)
{
    on(method, path, [reply](const StandInRequest&) { return reply; });
}

void StandInService::on(const QByteArray& method, const QString& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    // A later call for the same method and path replaces the earlier handler.
    d->routes[{method, path}] = std::move(handler);
}

void StandInService::onSequence(const QByteArray& method, const QString& path, const QList<StandInReply>& replies)
{
    if (replies.isEmpty())
        throw std::invalid_argument("onSequence needs at least one reply");
    auto next = std::make_shared<std::atomic<qsizetype>>(0);
    on(method, path, [replies, next](const StandInRequest&) {
        // The last reply repeats once the list is used up: two replies give indexes 0, 1, 1 and so
        // on. The counter is atomic because requests may be answered on several threads at once.
        const qsizetype index = std::min(next->fetch_add(1), replies.size() - 1);
        return replies.at(index);
    });
}

void StandInService::onMatch(const QByteArray& method, const QRegularExpression& pattern, Handler handler)
{
    std::lock_guard lock(d->mutex);
    // Anchored so that the whole path has to match: "/job/\d+" takes "/job/12" but not
    // "/job/12/ask".
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions());
    d->patterns.push_back({method, whole, std::move(handler)});
}

void StandInService::intercept(Interceptor interceptor)
{
    std::lock_guard lock(d->mutex);
    // An empty interceptor switches interception off.
    d->interceptor = std::move(interceptor);
}

std::vector<StandInRequest> StandInService::requests() const
{
    std::lock_guard lock(d->mutex);
    // A copy taken under the lock, which stays as it is while further requests arrive.
    return d->log;
}

std::vector<StandInRequest> StandInService::requests(const QByteArray& method, const QString& path) const
{
    std::vector<StandInRequest> matching;
    // Iterates over that temporary copy, so moving entries out leaves the log intact.
    for (auto& request : requests())
        if (request.method == method && request.path == path)
            matching.push_back(std::move(request));
    return matching;
}

int StandInService::count(const QByteArray& method, const QString& path) const
{
    return int(requests(method, path).size());
}

void StandInService::clearLog()
{
    std::lock_guard lock(d->mutex);
    // Only the log is emptied; routes stay, and an onSequence route keeps its place.
    d->log.clear();
}

} // namespace qv::test
