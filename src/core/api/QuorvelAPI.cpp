#include "core/api/QuorvelAPI.h"

#include "core/api/BodyInflater.h"
#include "core/api/JsonBounds.h"
#include "core/api/QuorvelConfig.h"
#include "core/api/ReplyWait.h"
#include "core/api/SessionCookieJar.h"
#include "core/util/Broadcasts.h"

#include <utility>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QThread>
#include <qcoro/qcorosignal.h>

namespace qv {

const QStringList QuorvelAPI::csrfMethods {
    QStringLiteral("POST"), QStringLiteral("PUT"), QStringLiteral("PATCH"), QStringLiteral("DELETE")};
const QStringList QuorvelAPI::authPaths {QStringLiteral("login"), QStringLiteral("register"), QStringLiteral("logout"),
    QStringLiteral("auth/session"), QStringLiteral("auth/me"), QStringLiteral("auth/refresh")};

namespace {

// The chunker and what it cut, handed to the pool and back whole: one thread holds the chunker at a
// time.
struct Cutting
{
    TextChunker chunker;
    QStringList chunks;
};

QStringList cutBatch(TextChunker& chunker, QByteArrayView bytes, QuorvelAPI::StreamBatch batch)
{
    if (batch == QuorvelAPI::StreamBatch::chunks)
        return chunker.feed(bytes);
    QString piece = chunker.feedText(bytes);
    return piece.isEmpty() ? QStringList() : QStringList {std::move(piece)};
}

std::shared_ptr<CookieStore>& sharedCookieStore()
{
    static std::shared_ptr<CookieStore> store;
    return store;
}

// Qt reports an HTTP error status as an error too; those replies are still answers to read.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

HeaderList replyHeaders(const QNetworkReply* reply)
{
    HeaderList headers;
    for (const auto& pair : reply->rawHeaderPairs())
        headers.append({pair.first, pair.second});
    return headers;
}

std::chrono::milliseconds idleTimeout(double seconds)
{
    return std::chrono::milliseconds(std::max<qint64>(1, qint64(seconds * 1000)));
}

struct Answer
{
    int status = 0;
    QByteArray body;
    HeaderList headers;
};

// The token fetch, as an endpoint, so that it has the bounds of every other call.
Endpoint tokenEndpoint()
{
    return Endpoint {.path = QStringLiteral("csrf-token"), .timeout = 60};
}

// Reads a reply to its end as an HTTP answer, counting the body while it arrives: a 2xx body that
// passes `cap` aborts the reply as unreadable, and of an error body only the first `errorCap` bytes
// are read (the connection is closed on the rest). A compressed body is expanded as it comes and
// counted as expanded. Transport failures follow the request rule: a time-out (idle or deadline)
// is `timeout`, anything else (a cancelled request included) is `network`.
QCoro::Task<Answer> readAnswer(ReplyGuard& reply, qint64 cap, qint64 errorCap)
{
    QByteArray body;
    std::optional<int> status;
    std::optional<BodyInflater> inflater;
    for (;;) {
        co_await ReplyWait(reply.get(), true);
        if (!status) {
            const QVariant value = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // A refused redirect keeps its 3xx status, but it is a transport failure.
            if (value.isValid() && isHttpStatusError(reply->error()))
                status = value.toInt();
        }
        const bool errorReply = status && (*status < 200 || *status > 299);
        const qint64 limit = errorReply ? errorCap : cap;
        if (status && !inflater) {
            inflater.emplace(reply->rawHeader("Content-Encoding"));
            if (!inflater->isSupported() && !errorReply)
                throw QuorvelAPIError::decoding(
                    QStringLiteral("The reply came in an encoding that was not asked for."));
        }
        if (inflater && inflater->isPlain() && body.isEmpty() && !errorReply) {
            // A declared length sizes the body once; the bound keeps a lying length from reserving more.
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (declared > 0)
                body.reserve(qsizetype(std::min(declared, limit + 1)));
        }
        if (inflater && !inflater->isPlain()) {
            // The network layer holds no more than its read buffer, so a piece is bounded too.
            const QByteArray piece = reply->isOpen() ? reply->readAll() : QByteArray();
            if (!piece.isEmpty() && !inflater->feed(piece, body, qsizetype(limit + 1)) && !errorReply)
                throw QuorvelAPIError::decoding(QStringLiteral("The compressed reply is damaged."));
        } else {
            // One byte past the bound is enough to know it was passed; reading no more than what
            // is there keeps each read from reserving the whole bound. Reading straight into the
            // body spares a copy of every piece.
            const qint64 wanted
                = reply->isOpen() ? std::min(reply->bytesAvailable(), std::max<qint64>(0, limit + 1 - body.size())) : 0;
            if (wanted > 0) {
                const qsizetype at = body.size();
                // resize() alone would reallocate to the exact size on every piece; doubling never
                // goes past the one byte over the bound that ends the read.
                if (body.capacity() < at + wanted)
                    body.reserve(std::min(std::max(at + qsizetype(wanted), 2 * body.capacity()), qsizetype(limit + 1)));
                body.resize(at + qsizetype(wanted));
                const qint64 got = reply->read(body.data() + at, wanted);
                body.resize(at + qsizetype(std::max<qint64>(0, got)));
            }
        }
        if (errorReply && body.size() >= errorCap) {
            body.truncate(errorCap);
            reply.closeQuietly();
            co_return Answer {*status, std::move(body), replyHeaders(reply.get())};
        }
        if (!errorReply && body.size() > cap)
            throw QuorvelAPIError::decoding(QStringLiteral("The reply passed %1 bytes.").arg(cap));
        if (reply->isFinished() && reply->bytesAvailable() == 0)
            break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (reply.cancelled())
        throw QuorvelAPIError::network({QNetworkReply::OperationCanceledError, reply->errorString()});
    if (reply.timedOut() || error == QNetworkReply::TimeoutError)
        throw QuorvelAPIError::timeout();
    if (!isHttpStatusError(error))
        throw QuorvelAPIError::network({error, reply->errorString()});
    if (!status)
        throw QuorvelAPIError::network(TransportFailure::badServerResponse());
    // A success whose body could not be taken in whole has lost part of its body: it is
    // unreadable, never a shorter success.
    if (*status >= 200 && *status <= 299 && error != QNetworkReply::NoError)
        throw QuorvelAPIError::decoding(reply->errorString());
    if (*status >= 200 && *status <= 299 && inflater && !inflater->isComplete())
        throw QuorvelAPIError::decoding(QStringLiteral("The compressed reply ended midway."));
    co_return Answer {*status, std::move(body), replyHeaders(reply.get())};
}

// The failure that ended a stream's reply, by the stream rule: cancellation stays cancellation,
// an idle time-out is `timeout`, anything else below HTTP is `network`.
void throwIfBroken(const ReplyGuard& reply)
{
    if (reply.cancelled())
        throw Cancelled();
    const QNetworkReply::NetworkError error = reply->error();
    if (reply.timedOut() || error == QNetworkReply::TimeoutError)
        throw QuorvelAPIError::timeout();
    if (!isHttpStatusError(error))
        throw QuorvelAPIError::network({error, reply->errorString()});
}

// The token of the token fetch's reply; none when the reply does not carry one.
std::optional<QString> readToken(const QByteArray& body)
{
    const QJsonDocument document = JsonBounds::parse(body);
    const QJsonValue value = document.isObject() ? document.object().value(QStringLiteral("csrfToken")) : QJsonValue();
    const bool decodes = document.isObject() && (value.isString() || value.isNull() || value.isUndefined());
    if (!decodes || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QuorvelAPI& QuorvelAPI::shared()
{
    static QuorvelAPI* client
        = new QuorvelAPI(QuorvelConfig::apiBaseURL(), sharedCookieStore()); // lives as long as the process
    return *client;
}

void QuorvelAPI::setSharedCookieStore(std::shared_ptr<CookieStore> store)
{
    sharedCookieStore() = std::move(store);
}

QuorvelAPI::QuorvelAPI(QUrl baseURL, std::shared_ptr<CookieStore> cookieStore, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_jar(new SessionCookieJar(m_baseURL.host(), std::move(cookieStore), this))
{
    m_session = makeSession();
}

QuorvelAPI::QuorvelAPI(QUrl baseURL, QNetworkAccessManager* session, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_session(session)
    , m_givenSession(true)
{
}

QuorvelAPI::~QuorvelAPI()
{
    // The managers go before the jar they share.
    qDeleteAll(m_retired);
    if (!m_givenSession)
        delete m_session;
}

QNetworkAccessManager* QuorvelAPI::makeSession()
{
    auto* session = new QNetworkAccessManager(this);
    session->setCookieJar(m_jar);
    // The jar outlives the manager: every session's manager in turn holds it.
    m_jar->setParent(this);
    session->setCache(nullptr);
    session->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    return session;
}

QJsonValue QuorvelAPI::parseJson(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = JsonBounds::parse(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    // A scalar or null at the top level: read it as the one element of an array.
    const QJsonDocument wrapped = JsonBounds::parse("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        throw QuorvelAPIError::decoding(QStringLiteral("The reply is not JSON."));
    return wrapped.array().first();
}

void QuorvelAPI::throwIfCancelled(const CancellationToken& cancel)
{
    if (cancel.isCancelled())
        throw QuorvelAPIError::network({QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")});
}

void QuorvelAPI::clearCSRFCache()
{
    m_csrfToken.reset();
}

QList<QNetworkCookie> QuorvelAPI::takeCookies()
{
    if (m_jar)
        return m_jar->takeAll();
    QList<QNetworkCookie> cookies;
    if (QNetworkCookieJar* jar = m_session->cookieJar()) {
        cookies = jar->cookiesForUrl(m_baseURL);
        for (const QNetworkCookie& cookie : cookies)
            jar->deleteCookie(cookie);
    }
    return cookies;
}

void QuorvelAPI::endSession()
{
    ++m_sessionGeneration;
    m_csrfToken.reset();
    takeCookies();
    if (m_givenSession)
        return;
    // Replies still running keep their manager; a cookie one of them brings goes to a jar that is
    // read by nobody. New requests go out on a manager of their own, holding the emptied jar.
    dropRetiredSessions();
    m_session->setCookieJar(new QNetworkCookieJar(m_session));
    m_retired.append(std::exchange(m_session, makeSession()));
}

void QuorvelAPI::dropRetiredSessions()
{
    // A reply is deleted (later) by whoever read it; until then its manager stays.
    m_retired.removeIf([](QNetworkAccessManager* session) {
        if (!session->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).isEmpty())
            return false;
        delete session;
        return true;
    });
}

std::unique_ptr<QuorvelAPI> QuorvelAPI::handOverSession()
{
    auto parting = std::make_unique<QuorvelAPI>(m_baseURL);
    parting->m_limits = m_limits;
    parting->m_csrfToken = m_csrfToken;
    parting->m_jar->adopt(takeCookies());
    endSession();
    return parting;
}

QUrl QuorvelAPI::url(const Endpoint& endpoint) const
{
    QUrl url = m_baseURL;
    url.setQuery(QString());
    url.setFragment(QString());
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += QLatin1Char('/');
    // A "?" or "#" in the path never starts a query or fragment; percent-escapes already in the
    // path are kept (tolerant mode) and everything else that may not stand in a path is encoded.
    for (const QChar c : endpoint.path) {
        if (c == QLatin1Char('?'))
            path += QLatin1String("%3F");
        else if (c == QLatin1Char('#'))
            path += QLatin1String("%23");
        else
            path += c;
    }
    url.setPath(path, QUrl::TolerantMode);
    if (!endpoint.query.isEmpty()) {
        QByteArrayList items;
        for (const auto& [name, value] : endpoint.query)
            items.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
        url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    }
    if (!url.isValid() || url.isRelative())
        throw QuorvelAPIError::network(TransportFailure::badURL());
    return url;
}

QNetworkRequest QuorvelAPI::baseRequest(const QUrl& url) const
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect may only move within the origin the request was sent to: elsewhere it would carry
    // the body (a password), the CSRF token and the session's answer to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : QuorvelConfig::clientHeaders())
        request.setRawHeader(name, value);
    // Named here, the network layer leaves the body as it came, for readAnswer to expand.
    request.setRawHeader("Accept-Encoding", BodyInflater::acceptedEncodings);
    return request;
}

QCoro::Task<void> QuorvelAPI::cookiesReady()
{
    if (m_jar && !m_jar->isLoaded())
        co_await qCoro(m_jar, &SessionCookieJar::loaded);
}

// These two hand failures back as values, so that each caller decides what a failed token fetch
// becomes (the stream turns one that was cancelled into Cancelled).
QCoro::Task<QuorvelAPI::TokenResult> QuorvelAPI::token(bool forceRefresh, const CancellationToken& cancel)
{
    // QCoro moves from an lvalue handed to co_return: always return a copy of the cache.
    if (!forceRefresh && m_csrfToken)
        co_return TokenResult {std::optional<QString>(m_csrfToken), std::nullopt};

    const quint64 generation = m_sessionGeneration;
    const Endpoint endpoint = tokenEndpoint();
    QNetworkRequest request = baseRequest(url(endpoint));
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    ReplyGuard reply(
        dispatch(request, endpoint), cancel, idleTimeout(endpoint.timeout), m_limits.deadlineFor(endpoint));
    Answer answer;
    try {
        answer = co_await readAnswer(reply, m_limits.bodyCap(endpoint.replySize), m_limits.errorBodyBytes);
    } catch (const QuorvelAPIError& error) {
        co_return TokenResult {std::nullopt, error};
    }
    if (answer.status != 200)
        co_return TokenResult {}; // the cache stays as it was

    auto reading = [body = std::move(answer.body)] { return readToken(body); };
    std::optional<QString> fetched = co_await offThread<std::optional<QString>>(std::move(reading));
    // A token of a session that ended meanwhile is not kept for the next one.
    if (generation == m_sessionGeneration)
        m_csrfToken = fetched;
    co_return TokenResult {std::move(fetched), std::nullopt};
}

QCoro::Task<QuorvelAPI::Prepared> QuorvelAPI::prepare(
    const Endpoint& endpoint, bool isRetry, const CancellationToken& cancel)
{
    Prepared prepared;
    try {
        prepared.request = baseRequest(url(endpoint));
    } catch (const QuorvelAPIError& error) {
        prepared.failure = error;
        co_return prepared;
    }
    for (auto it = endpoint.headers.constBegin(); it != endpoint.headers.constEnd(); ++it)
        prepared.request.setRawHeader(it.key(), it.value());
    if (endpoint.body)
        prepared.request.setRawHeader("Content-Type", endpoint.body->contentType);
    if (csrfMethods.contains(QString::fromLatin1(endpoint.method)) && !endpoint.skipCSRF) {
        TokenResult csrf = co_await token(isRetry, cancel);
        if (csrf.failure)
            prepared.failure = std::move(csrf.failure);
        else if (csrf.token)
            prepared.request.setRawHeader("X-CSRF-Token", csrf.token->toUtf8());
    }
    co_return prepared;
}

QNetworkReply* QuorvelAPI::dispatch(const QNetworkRequest& request, const Endpoint& endpoint, qint64 readBufferBytes)
{
    // Without a body, a request that normally has one still says so with "Content-Length: 0".
    static const QByteArrayList withBody {"POST", "PUT", "PATCH"};
    if (!m_retired.isEmpty())
        dropRetiredSessions();
    QNetworkReply* reply = nullptr;
    if (endpoint.body)
        reply = m_session->sendCustomRequest(request, endpoint.method, endpoint.body->data);
    else if (withBody.contains(endpoint.method))
        reply = m_session->sendCustomRequest(request, endpoint.method, QByteArray(""));
    else
        reply = m_session->sendCustomRequest(request, endpoint.method);
    // Without a bound Qt's network thread reads the connection into memory for as long as the
    // main thread does not come round to the reply, whatever the caps say. A request with a body
    // starts on the next turn of the event loop, and a bound given before it starts never reaches
    // the network thread; so it is given again once the start has run, queued behind it.
    reply->setReadBufferSize(readBufferBytes);
    QMetaObject::invokeMethod(
        reply, [reply, readBufferBytes] { reply->setReadBufferSize(readBufferBytes); }, Qt::QueuedConnection);
    return reply;
}

QCoro::Task<QByteArray> QuorvelAPI::sendRaw(Endpoint endpoint, CancellationToken cancel)
{
    co_return co_await attempt(std::move(endpoint), false, std::move(cancel), m_sessionGeneration);
}

void QuorvelAPI::requireSession(quint64 generation) const
{
    if (generation != m_sessionGeneration)
        throw QuorvelAPIError::unauthorized();
}

QCoro::Task<QByteArray> QuorvelAPI::attempt(
    Endpoint endpoint, bool isRetry, CancellationToken cancel, quint64 generation)
{
    co_await cookiesReady();
    Prepared prepared = co_await prepare(endpoint, isRetry, cancel);
    if (prepared.failure)
        throw *prepared.failure;
    requireSession(generation);
    const QNetworkRequest request = std::move(prepared.request);
    ReplyGuard reply(
        dispatch(request, endpoint), cancel, idleTimeout(endpoint.timeout), m_limits.deadlineFor(endpoint));
    Answer answer = co_await readAnswer(reply, m_limits.bodyCap(endpoint.replySize), m_limits.errorBodyBytes);
    if (answer.status >= 200 && answer.status <= 299)
        co_return std::move(answer.body);

    const ServerFailure failure = ServerFailure::fromBody(answer.body);
    if (answer.status == 403 && failure.code == QStringLiteral("EBADCSRFTOKEN") && !isRetry) {
        // The service resends a stale token once, with a fresh one; never a third time. Not once
        // the session has ended: the token of the session after it is none of this request's.
        requireSession(generation);
        clearCSRFCache();
        co_return co_await attempt(std::move(endpoint), true, std::move(cancel), generation);
    }
    announceSessionExpired(endpoint, answer.status, generation);
    throw QuorvelAPIError::fromStatus(answer.status, failure, answer.headers);
}

QCoro::Task<std::unique_ptr<ReplyGuard>> QuorvelAPI::openTextStream(
    Endpoint endpoint, bool retry, CancellationToken cancel, quint64 generation)
{
    co_await cookiesReady();
    Prepared prepared = co_await prepare(endpoint, retry, cancel);
    if (prepared.failure) {
        if (cancel.isCancelled())
            throw Cancelled();
        throw *prepared.failure;
    }
    requireSession(generation);
    QNetworkRequest request = std::move(prepared.request);
    // A compressor holds small pieces back until it has enough of them: a stream comes plain.
    request.setRawHeader("Accept-Encoding", "identity");
    // The stream keeps only its idle rule: it may rightly last as long as the job it follows.
    // A stream's bound is smaller: what waits in it becomes one batch of chunks.
    auto reply = std::make_unique<ReplyGuard>(
        dispatch(request, endpoint, streamBufferBytes), cancel, idleTimeout(endpoint.timeout));
    co_await ReplyWait(reply->get(), true);
    // A reply that ended below HTTP (a refused redirect keeps its 3xx status) is a transport failure.
    if ((*reply)->isFinished())
        throwIfBroken(*reply);
    const QVariant statusValue = (*reply)->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid()) {
        throwIfBroken(*reply);
        throw QuorvelAPIError::network(TransportFailure::badServerResponse());
    }
    const int status = statusValue.toInt();
    if (status >= 200 && status <= 299) {
        if (!BodyInflater((*reply)->rawHeader("Content-Encoding")).isPlain())
            throw QuorvelAPIError::decoding(QStringLiteral("The stream came compressed though it was asked plain."));
        co_return reply;
    }

    // An error reply: read no more of its body than an error needs.
    const qint64 errorBodyCap = m_limits.errorBodyBytes;
    QByteArray body;
    while ((*reply)->isOpen()) {
        body += (*reply)->read(std::min((*reply)->bytesAvailable(), errorBodyCap - body.size()));
        if (body.size() >= errorBodyCap || (*reply)->isFinished())
            break;
        co_await ReplyWait(reply->get(), true);
    }
    if (body.size() < errorBodyCap)
        throwIfBroken(*reply); // a failure while reading the error body ends the call
    else
        reply->closeQuietly();
    const ServerFailure failure = ServerFailure::fromBody(body);
    if (status == 403 && failure.code == QStringLiteral("EBADCSRFTOKEN") && !retry) {
        requireSession(generation);
        clearCSRFCache();
        reply.reset();
        co_return co_await openTextStream(std::move(endpoint), true, std::move(cancel), generation);
    }
    announceSessionExpired(endpoint, status, generation);
    throw QuorvelAPIError::fromStatus(status, failure, replyHeaders(reply->get()));
}

QCoro::AsyncGenerator<QStringList> QuorvelAPI::streamText(
    Endpoint endpoint, QByteArray flushOn, CancellationToken cancel, StreamBatch batch)
{
    if (cancel.isCancelled())
        throw Cancelled();
    const std::unique_ptr<ReplyGuard> reply
        = co_await openTextStream(std::move(endpoint), false, cancel, m_sessionGeneration);
    TextChunker chunker(flushOn);
    while (true) {
        // An aborted reply is closed and has nothing more to read.
        const bool open = (*reply)->isOpen();
        // Everything waiting now becomes one batch: the reply's buffer is bounded, so the batch is
        // too, and a burst of thousands of lines is handed over once.
        QByteArray bytes;
        while (open && (*reply)->bytesAvailable() > 0)
            bytes += (*reply)->read(std::min((*reply)->bytesAvailable(), streamBufferBytes));
        if (!bytes.isEmpty()) {
            // A short batch is cut where it arrives: a few lines cost less than the hand-over, and
            // never wait behind a busy pool. A long one is cut on the pool. Either way the next
            // batch is read only once this one is cut, so the pieces keep the order of the bytes.
            QStringList chunks;
            if (bytes.size() <= streamCutInPlaceBytes) {
                chunks = cutBatch(chunker, bytes, batch);
            } else {
                auto work = [held = std::make_shared<Cutting>(Cutting {std::move(chunker), {}}),
                                bytes = std::move(bytes), batch] {
                    held->chunks = cutBatch(held->chunker, bytes, batch);
                    return std::move(*held);
                };
                Cutting done = co_await offThread<Cutting>(std::move(work));
                chunker = std::move(done.chunker);
                chunks = std::move(done.chunks);
            }
            // Once cancelled, the stream hands over nothing more, even what had already arrived.
            if (cancel.isCancelled())
                throw Cancelled();
            if (!chunks.isEmpty())
                co_yield chunks;
        }
        if (!open || ((*reply)->isFinished() && (*reply)->bytesAvailable() == 0))
            break;
        co_await ReplyWait(reply->get(), true);
    }
    // A body that failed while being read ends the stream with that failure; what was pending is
    // dropped.
    throwIfBroken(*reply);
    if (cancel.isCancelled())
        throw Cancelled();
    if (QString last = chunker.finish(); !last.isEmpty()) {
        QStringList chunks {std::move(last)};
        co_yield chunks;
    }
}

void QuorvelAPI::announceSessionExpired(const Endpoint& endpoint, int status, quint64 generation)
{
    if (status != 401 || authPaths.contains(endpoint.path) || generation != m_sessionGeneration)
        return;
    // Ended here before anyone hears of it: the session's other requests, refused too or not,
    // then speak for nobody, and the next sign-in starts without its cookies.
    endSession();
    Broadcasts& broadcasts = Broadcasts::instance();
    if (QThread::currentThread() == broadcasts.thread())
        Q_EMIT broadcasts.sessionExpired();
    else
        QMetaObject::invokeMethod(&broadcasts, &Broadcasts::sessionExpired, Qt::BlockingQueuedConnection);
}

} // namespace qv
