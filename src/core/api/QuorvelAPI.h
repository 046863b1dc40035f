#pragma once

// The one client of the service. It knows the base address, owns the network manager whose cookie
// jar carries the signed-in session, introduces the application with the client headers, fetches
// and caches the CSRF token that state-changing requests carry (and resends once when the service
// calls it stale), announces an expired session, and turns every reply into bytes, a decoded value
// or a QuorvelAPIError.
//
// Lives on the GUI thread; its coroutines interleave at every await, so many requests can be in
// flight at once. The session (its cookies, the cached token, its generation) is the only state
// they share; a request belongs to the session it began under (see endSession()).
//
// Calling it:
//
//     Endpoint endpoint{.path = "auth/session"};
//     Envelope env = co_await api.send<Envelope>(std::move(endpoint));
//
// `send<T>` parses the 2xx body as JSON (any top-level value, null included) and hands it to
// `static T T::fromJson(const QJsonValue&)`, which throws JsonDecodeError when the value does not
// fit; that, or a body that is not JSON, becomes QuorvelAPIError::decoding. Both run on a pool
// thread (so a reader is a pure function of its value), on a body held to JsonBounds first, and the
// document is gone once the reader returns. `send<Empty>` never looks at the body.
//
// Never write a braced Endpoint{...} inside the co_await expression itself: when the awaited call
// throws, GCC 12 destroys such an aggregate temporary twice and corrupts the heap. Name the
// endpoint first, as above; a call that returns an Endpoint is safe.
//
// Failures: every failure is a QuorvelAPIError. A request whose token cancels ends with `network`
// (carrying QNetworkReply::OperationCanceledError); an idle time-out or a passed deadline ends with
// `timeout`; a 2xx body larger than its bound ends with `decoding` (see ReplyLimits). A redirect is
// followed only within the origin the request was sent to; any other ends with `network`, before
// anything is sent there.

#include "core/api/CookieStore.h"
#include "core/api/Endpoint.h"
#include "core/api/JsonDecodeError.h"
#include "core/api/QuorvelAPIError.h"
#include "core/api/ReplyLimits.h"
#include "core/api/TextChunker.h"
#include "core/util/Cancellation.h"
#include "core/util/Offloaded.h"

#include <memory>
#include <optional>
#include <type_traits>

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv {

class ReplyGuard;
class SessionCookieJar;

class QuorvelAPI : public QObject
{
    Q_OBJECT

public:
    using Endpoint = qv::Endpoint;

    // The reply type of a call whose body is not read.
    struct Empty
    {
        static Empty fromJson(const QJsonValue&) { return {}; }
    };

    // Methods that carry a CSRF token, compared exactly.
    static const QStringList csrfMethods;
    // Paths whose 401 does not announce an expired session, compared with the whole path.
    static const QStringList authPaths;
    // The name of the expired-session announcement (Broadcasts::sessionExpired()).
    static constexpr const char* sessionExpired = "qv.sessionExpired";

    // The application's client, created on first use on the GUI thread with QuorvelConfig's base
    // address and the cookie store given to setSharedCookieStore().
    static QuorvelAPI& shared();
    // Where the shared client keeps persistent cookies; call before the first shared().
    static void setSharedCookieStore(std::shared_ptr<CookieStore> store);

    // A client with its own network manager. Persistent cookies go to `cookieStore`; without one
    // the session lives in memory only.
    explicit QuorvelAPI(QUrl baseURL, std::shared_ptr<CookieStore> cookieStore = {}, QObject* parent = nullptr);
    // A client on the given network manager, used exactly as given (its cookie jar included).
    QuorvelAPI(QUrl baseURL, QNetworkAccessManager* session, QObject* parent = nullptr);
    ~QuorvelAPI() override;

    const QUrl& baseURL() const { return m_baseURL; }

    // How much of a reply is read and how long an exchange may last; tests shrink them.
    const ReplyLimits& limits() const { return m_limits; }
    void setLimits(const ReplyLimits& limits) { m_limits = limits; }
    QNetworkAccessManager* session() const { return m_session; }

    // The reply body of a 2xx reply, possibly empty.
    QCoro::Task<QByteArray> sendRaw(Endpoint endpoint, CancellationToken cancel = {});

    template <typename T> QCoro::Task<T> send(Endpoint endpoint, CancellationToken cancel = {})
    {
        QByteArray body = co_await sendRaw(std::move(endpoint), cancel);
        if constexpr (std::is_same_v<T, Empty>) {
            co_return Empty {};
        } else {
            auto reading = [body = std::move(body)] { return decode<T>(body); };
            co_return co_await offThread<T>(std::move(reading), std::move(cancel));
        }
    }

    // The reply body as UTF-8 text chunks while it arrives (see TextChunker for where chunks end),
    // handed over in batches: each batch holds, in order, the chunks completed by what arrived
    // since the last one, and is never empty. A burst of many short lines is thus one hand-over,
    // not one resumption of the reader per line (which would nest until the stack overflows). The
    // request, the CSRF resend and the 401 announcement are those of sendRaw(); an error reply is
    // read to at most its error-body bound. The stream ends normally after the last chunk, or the
    // iteration throws: QuorvelAPIError, or Cancelled when `cancel` fires. The idle time-out holds
    // for the whole stream and there is no overall deadline. The request goes out when iteration
    // begins; letting the generator go closes the connection.
    //
    //     auto stream = api.streamText(endpoint);
    //     for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
    //         for (const QString& chunk : *it) { ... }
    //
    // A batch longer than `streamCutInPlaceBytes` is cut into chunks on the pool, off the window's
    // thread; a shorter one where it arrives. Batches are cut one at a time, so the chunks come in
    // the order of the bytes whichever way each was cut, and once `cancel` fires none is handed over.
    // With `StreamBatch::joined` each batch holds one piece, its chunks joined: a reader that only
    // appends the text then gets a few large pieces of a long body, not a string for every word of it.
    enum class StreamBatch { chunks, joined };
    static constexpr qsizetype streamCutInPlaceBytes = 4096;
    QCoro::AsyncGenerator<QStringList> streamText(Endpoint endpoint,
        QByteArray flushOn = TextChunker::defaultFlushBytes, CancellationToken cancel = {},
        StreamBatch batch = StreamBatch::chunks);

    // Reads a reply body as `T` (see above); throws QuorvelAPIError::decoding.
    template <typename T> static T decode(const QByteArray& body)
    {
        const QJsonValue value = parseJson(body);
        try {
            return T::fromJson(value);
        } catch (const JsonDecodeError& error) {
            throw QuorvelAPIError::decoding(QString::fromUtf8(error.what()));
        }
    }

    // Runs `work` (which returns a T) on a pool thread and hands its value or its exception back to
    // the awaiting coroutine, so that parsing and reading a reply of megabytes never holds the GUI
    // thread. When `cancel` fires meanwhile, the value is dropped and the call ends as a cancelled
    // request does. `work` must touch no GUI object and no shared mutable state.
    template <typename T, typename Work> static QCoro::Task<T> offThread(Work work, CancellationToken cancel = {})
    {
        QFuture<Offloaded<std::optional<T>>> running = QtConcurrent::run(
            [work = std::move(work)] { return offload<std::optional<T>>([&] { return std::optional<T>(work()); }); });
        Offloaded<std::optional<T>> done = co_await running;
        throwIfCancelled(cancel);
        co_return std::move(*done.take());
    }

    // Any top-level JSON value; throws QuorvelAPIError::decoding when the body is not JSON.
    static QJsonValue parseJson(const QByteArray& body);

    // Forgets the cached CSRF token, so that the next state-changing request fetches one.
    void clearCSRFCache();
    // Ends the session, however it ended (a sign-out, a 401, a new sign-in): the service's cookies,
    // from memory and from the cookie store, and the cached CSRF token go, and the client starts
    // without a session. What the session's requests still in flight hear back touches no session
    // after it: a cookie it sets is dropped, a token it fetched is not kept, a 401 announces
    // nothing; and one of them not yet sent is never sent (it fails with `unauthorized`).
    void endSession();
    // Ends the session as endSession() does, handing it (the cookies and the token) to a new client
    // first, which keeps it in memory alone: the sign-out request takes it to the service there,
    // and nothing that request hears back reaches this client. The new client has this one's
    // address and limits.
    std::unique_ptr<QuorvelAPI> handOverSession();

    // The address of an endpoint: the base address (its query dropped) and the path joined by
    // exactly one "/", then the query items in order. Throws QuorvelAPIError::network (bad URL).
    QUrl url(const Endpoint& endpoint) const;

private:
    // Throws what a cancelled request ends with.
    static void throwIfCancelled(const CancellationToken& cancel);
    // `generation`: the session's when the call began; a retry keeps its first attempt's.
    QCoro::Task<QByteArray> attempt(Endpoint endpoint, bool isRetry, CancellationToken cancel, quint64 generation);
    struct TokenResult
    {
        std::optional<QString> token;
        std::optional<QuorvelAPIError> failure;
    };
    struct Prepared
    {
        QNetworkRequest request;
        std::optional<QuorvelAPIError> failure;
    };
    QCoro::Task<TokenResult> token(bool forceRefresh, const CancellationToken& cancel);
    QCoro::Task<Prepared> prepare(const Endpoint& endpoint, bool isRetry, const CancellationToken& cancel);
    QCoro::Task<void> cookiesReady();
    QNetworkReply* dispatch(const QNetworkRequest& request, const Endpoint& endpoint,
        qint64 readBufferBytes = ReplyLimits::readBufferBytes);
    QCoro::Task<std::unique_ptr<ReplyGuard>> openTextStream(
        Endpoint endpoint, bool retry, CancellationToken cancel, quint64 generation);
    QNetworkRequest baseRequest(const QUrl& url) const;

    // What Qt may hold of a stream's body before the reader takes it.
    static constexpr qint64 streamBufferBytes = 65536;
    // A 401 outside the sign-in paths: the session the request carried has ended. When that is
    // the session held now, it ends here too, and then the application hears of it.
    void announceSessionExpired(const Endpoint& endpoint, int status, quint64 generation);
    // Throws `unauthorized` when the session a call began under has ended: its request never goes
    // out under whatever session came after.
    void requireSession(quint64 generation) const;
    // The service's cookies of the session now, taken out of the jar.
    QList<QNetworkCookie> takeCookies();
    QNetworkAccessManager* makeSession();
    // Lets go of the ended sessions' managers that no reply needs any more.
    void dropRetiredSessions();

    QUrl m_baseURL;
    QNetworkAccessManager* m_session = nullptr;
    // True when the manager was given: it is used exactly as given and never replaced.
    bool m_givenSession = false;
    // The managers of ended sessions, kept while their replies run. Each has a jar of its own that
    // nothing reads, so that a late reply's cookie lands there and not in the session after it.
    QList<QNetworkAccessManager*> m_retired;
    SessionCookieJar* m_jar = nullptr;
    std::optional<QString> m_csrfToken;
    ReplyLimits m_limits;
    // Moves whenever a session ends.
    quint64 m_sessionGeneration = 0;
};

} // namespace qv
