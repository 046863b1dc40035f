#pragma once

// The client's cookie jar. Every cookie lives in memory; cookies that carry an expiry are also
// written to a CookieStore (the desktop keyring in the application) so that a signed-in session
// survives a restart. Session cookies without an expiry are never written. Without a store, or
// when the store cannot be read or written, the session simply lives in memory.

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
    // Starts reading the store at once; isLoaded() tells when that is done.
    explicit SessionCookieJar(std::shared_ptr<CookieStore> store, QObject* parent = nullptr);

    bool isLoaded() const { return m_loaded; }

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;
    bool insertCookie(const QNetworkCookie& cookie) override;
    bool updateCookie(const QNetworkCookie& cookie) override;
    bool deleteCookie(const QNetworkCookie& cookie) override;

    // Forgets every cookie, in memory and in the store.
    void removeAll();

    // One cookie per line in its full Set-Cookie form; only cookies with an expiry.
    static QByteArray serialize(const QList<QNetworkCookie>& cookies);
    // The cookies of serialize()'s output that have not expired at `now`.
    static QList<QNetworkCookie> parse(const QByteArray& data, const QDateTime& now);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<void> load();
    void persist();
    QCoro::Task<void> writeLoop();

    std::shared_ptr<CookieStore> m_store;
    bool m_loaded = false;
    bool m_writing = false;
    QByteArray m_written;
};

} // namespace qv
