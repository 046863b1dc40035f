#pragma once

// The client's cookie jar. Every cookie lives in memory; cookies that carry an expiry are also
// written to a CookieStore (the desktop keyring in the application) so that a signed-in session
// survives a restart. Session cookies without an expiry are never written. Without a store, or
// when the store cannot be read or written, the session simply lives in memory.
//
// Only the service's own host sets or gets cookies, and what it may set is bounded: a cookie
// whose name and value pass 4096 bytes is refused (it would be stored and sent with every
// request), only the first 50 cookies of one reply are looked at, and the jar holds at most 50.

#include "core/api/CookieStore.h"

#include <memory>

#include <QDateTime>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <qcoro/qcorotask.h>

namespace qv {

class SessionCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    static constexpr qsizetype maxCookieBytes = 4096;
    static constexpr int maxCookiesPerReply = 50;
    static constexpr int maxCookies = 50;

    // Keeps the cookies of `serviceHost` alone. Starts reading the store at once; isLoaded() tells
    // when that is done.
    SessionCookieJar(QString serviceHost, std::shared_ptr<CookieStore> store, QObject* parent = nullptr);

    bool isLoaded() const { return m_loaded; }

    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Forgets every cookie, in memory and in the store (what the store holds unread included).
    void removeAll();
    // Hands every cookie over and forgets them here, as removeAll() does.
    QList<QNetworkCookie> takeAll();
    // Holds these cookies besides its own: another jar's, handed over.
    void adopt(const QList<QNetworkCookie>& cookies);

    // One cookie per line in its full Set-Cookie form; only cookies with an expiry.
    static QByteArray serialize(const QList<QNetworkCookie>& cookies);
    // The cookies of serialize()'s output that have not expired at `now`.
    static QList<QNetworkCookie> parse(const QByteArray& data, const QDateTime& now);

Q_SIGNALS:
    void loaded();

private:
    bool isServiceHost(const QUrl& url) const;
    // True when the cookie would be sent to the service's host and is not too large.
    bool belongsToService(const QNetworkCookie& cookie) const;
    QCoro::Task<void> load();
    void persist();
    QCoro::Task<void> writeLoop();

    QString m_host;
    std::shared_ptr<CookieStore> m_store;
    bool m_loaded = false;
    // Forgotten before the store was read: what it holds goes unread.
    bool m_forgetSaved = false;
    // While one reply's cookies go in, the store is written once at the end.
    bool m_batch = false;
    bool m_writing = false;
    QByteArray m_written;
};

} // namespace qv
