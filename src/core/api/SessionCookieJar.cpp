/*
 * Filters cookies by host, size and number before the Qt base class stores them, and mirrors those
 * with an expiry into the store. The constructor starts load(), which merges saved cookies under
 * those already in memory. Changes then go through persist(), which starts writeLoop() only when
 * the serialized cookies differ from m_written. The flags m_loaded, m_batch and m_writing hold
 * writes back while a read, a reply or another write is under way.
 */
#include "core/api/SessionCookieJar.h"

#include <QNetworkCookie>
#include <QPointer>

namespace qv {

namespace {

bool sameIdentity(const QNetworkCookie& a, const QNetworkCookie& b)
{
    // Name, domain and path together identify a cookie; a differing value or expiry means a newer
    // version of the same one.
    return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

bool tooLarge(const QNetworkCookie& cookie)
{
    // Name and value count together: a 5-byte name with a 4091-byte value makes 4096 and passes,
    // one byte more is refused.
    return cookie.name().size() + cookie.value().size() > SessionCookieJar::maxCookieBytes;
}

} // namespace

SessionCookieJar::SessionCookieJar(QString serviceHost, std::shared_ptr<CookieStore> store, QObject* parent)
    : QNetworkCookieJar(parent)
    , m_host(std::move(serviceHost))
    , m_store(std::move(store))
{
    if (!m_store) {
        // Without a store there is nothing to wait for, and loaded() is not emitted; callers have
        // to check isLoaded() first.
        m_loaded = true;
        return;
    }
    load(); // runs to its first await here; finishes on its own
}

QCoro::Task<void> SessionCookieJar::load()
{
    // The jar may be destroyed during the await. The guarded pointer detects that, and the local
    // shared pointer keeps the store alive for the call regardless.
    const QPointer<SessionCookieJar> self(this);
    const std::shared_ptr<CookieStore> store = m_store;
    QByteArray data;
    try {
        data = co_await store->load();
    } catch (...) {
        // A store that cannot be read leaves the user signed out; nothing to tell.
    }
    if (!self)
        co_return;
    const QList<QNetworkCookie> saved
        = m_forgetSaved ? QList<QNetworkCookie>() : parse(data, QDateTime::currentDateTimeUtc());
    QList<QNetworkCookie> cookies = allCookies();
    for (const QNetworkCookie& cookie : saved) {
        // The limit counts cookies already in memory: with 48 held, only two further saved ones
        // fit.
        if (!belongsToService(cookie) || cookies.size() >= maxCookies)
            continue;
        // A cookie the service set while the store was being read is newer.
        const bool present = std::any_of(
            cookies.begin(), cookies.end(), [&](const QNetworkCookie& c) { return sameIdentity(c, cookie); });
        if (!present)
            cookies.append(cookie);
    }
    setAllCookies(cookies);
    // The store still holds what was forgotten: the write below replaces it.
    m_written = m_forgetSaved ? data : serialize(allCookies());
    m_loaded = true;
    Q_EMIT loaded();
    persist();
}

bool SessionCookieJar::isServiceHost(const QUrl& url) const
{
    // The host must match exactly, so a subdomain does not count; an empty service host matches
    // nothing.
    return !m_host.isEmpty() && url.host().compare(m_host, Qt::CaseInsensitive) == 0;
}

bool SessionCookieJar::belongsToService(const QNetworkCookie& cookie) const
{
    if (tooLarge(cookie) || m_host.isEmpty())
        return false;
    QString domain = cookie.domain();
    if (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    // The added dot makes the match stop at a label boundary: for the host app.example.com the
    // domain example.com fits, but ample.com does not.
    return m_host.compare(domain, Qt::CaseInsensitive) == 0
        || m_host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

QList<QNetworkCookie> SessionCookieJar::cookiesForUrl(const QUrl& url) const
{
    if (!isServiceHost(url))
        return {};
    return QNetworkCookieJar::cookiesForUrl(url);
}

bool SessionCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    if (!isServiceHost(url))
        return false;
    QList<QNetworkCookie> accepted;
    // The cut comes before the size test, so oversized cookies use up places: of 60 cookies with 3
    // oversized among the first 50, 47 go on. The minimum is needed because first() must not be
    // asked for more than the list has.
    for (const QNetworkCookie& cookie : cookies.first(std::min<qsizetype>(cookies.size(), maxCookiesPerReply)))
        if (!tooLarge(cookie))
            accepted.append(cookie);
    // The base class passes each cookie through insertCookie(), whose persist() returns early
    // while this is set.
    m_batch = true;
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(accepted, url);
    m_batch = false;
    persist();
    return changed;
}

bool SessionCookieJar::insertCookie(const QNetworkCookie& cookie)
{
    // A full jar still lets the service replace or remove a cookie it holds.
    const QList<QNetworkCookie> held = allCookies();
    if (held.size() >= maxCookies
        && std::none_of(held.begin(), held.end(), [&](const QNetworkCookie& c) { return sameIdentity(c, cookie); }))
        return false;
    const bool inserted = QNetworkCookieJar::insertCookie(cookie);
    persist();
    return inserted;
}

bool SessionCookieJar::updateCookie(const QNetworkCookie& cookie)
{
    const bool updated = QNetworkCookieJar::updateCookie(cookie);
    persist();
    return updated;
}

bool SessionCookieJar::deleteCookie(const QNetworkCookie& cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    persist();
    return deleted;
}

void SessionCookieJar::removeAll()
{
    // load() has yet to merge the saved cookies, and this flag makes it skip them; otherwise they
    // would come back after the removal.
    if (!m_loaded)
        m_forgetSaved = true;
    setAllCookies({});
    persist();
}

QList<QNetworkCookie> SessionCookieJar::takeAll()
{
    // Copied before removeAll() empties the jar. Cookies still unread in the store are not in the
    // list.
    QList<QNetworkCookie> cookies = allCookies();
    removeAll();
    return cookies;
}

void SessionCookieJar::adopt(const QList<QNetworkCookie>& cookies)
{
    for (const QNetworkCookie& cookie : cookies)
        if (belongsToService(cookie))
            insertCookie(cookie);
}

void SessionCookieJar::persist()
{
    // Before the store has been read, writing would replace what it holds with less.
    if (!m_store || !m_loaded || m_writing || m_batch)
        return;
    // Changes to session cookies alone leave the serialized form equal and cause no write.
    if (serialize(allCookies()) != m_written)
        writeLoop();
}

QCoro::Task<void> SessionCookieJar::writeLoop()
{
    // One write at a time, always of the newest cookies, so writes never land out of order.
    const QPointer<SessionCookieJar> self(this);
    const std::shared_ptr<CookieStore> store = m_store;
    // Set before the first await, so a persist() during the save returns at once; the loop picks
    // up that change itself.
    m_writing = true;
    QByteArray data = serialize(allCookies());
    while (data != m_written) {
        try {
            co_await store->save(data);
        } catch (...) {
            // The store keeps its own silence; the session still lives in memory.
        }
        if (!self)
            co_return;
        // Recorded after a failed save as well, so a failing store is not retried until the
        // cookies change. If the jar moved from A to B while A was being saved, data becomes B
        // here and the loop runs once more.
        m_written = data;
        data = serialize(allCookies());
    }
    m_writing = false;
}

QByteArray SessionCookieJar::serialize(const QList<QNetworkCookie>& cookies)
{
    QList<QByteArray> lines;
    for (const QNetworkCookie& cookie : cookies)
        if (!cookie.isSessionCookie())
            lines.append(cookie.toRawForm(QNetworkCookie::Full));
    // Sorting makes the bytes independent of the jar's order, so comparing with m_written shows
    // real changes only.
    std::sort(lines.begin(), lines.end());
    return lines.join('\n');
}

QList<QNetworkCookie> SessionCookieJar::parse(const QByteArray& data, const QDateTime& now)
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray& line : data.split('\n')) {
        if (line.isEmpty())
            continue;
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line))
            if (!cookie.isSessionCookie() && cookie.expirationDate() > now && !cookie.domain().isEmpty())
                cookies.append(cookie);
    }
    return cookies;
}

} // namespace qv
