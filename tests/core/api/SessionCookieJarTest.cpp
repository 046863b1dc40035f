#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/AuthAPI.h"
#include "core/api/SessionCookieJar.h"

#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// A cookie store in memory that can be slow to read, as a keyring that asks to be unlocked is.
class MemoryCookieStore : public CookieStore
{
public:
    QByteArray saved;
    int saves = 0;
    std::chrono::milliseconds loadDelay { 0 };

    QCoro::Task<QByteArray> load() override
    {
        if (loadDelay.count() > 0)
            co_await QCoro::sleepFor(loadDelay);
        co_return QByteArray(saved);
    }

    QCoro::Task<void> save(QByteArray data) override
    {
        saved = std::move(data);
        ++saves;
        co_return;
    }
};

StandInReply withCookies(QList<QByteArray> cookies)
{
    StandInReply reply = StandInReply::json(200, R"({"user":{"id":"1"}})");
    for (const QByteArray& cookie : cookies)
        reply.headers.append({ "Set-Cookie", cookie });
    return reply;
}

} // namespace

class SessionCookieJarTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::shared_ptr<MemoryCookieStore> store;

    // Lets queued work (the store's writes) finish.
    static void settle()
    {
        runTask([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(20ms); }());
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        store = std::make_shared<MemoryCookieStore>();
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        service->on("GET", "/whoami", StandInReply::json(200, "{}"));
    }

    void cleanup()
    {
        service.reset();
        store.reset();
    }

    void onlyCookiesWithAnExpiryAreKept()
    {
        service->on("POST", "/login", withCookies({ "sid=abc; Path=/; Max-Age=3600; HttpOnly", "tmp=1; Path=/" }));
        QuorvelAPI client(service->baseUrl(), store);
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        settle();
        QVERIFY(store->saved.contains("sid=abc"));
        QVERIFY(!store->saved.contains("tmp=1"));
    }

    void nextLaunchSendsTheKeptCookie()
    {
        service->on("POST", "/login", withCookies({ "sid=abc; Path=/; Max-Age=3600", "tmp=1; Path=/" }));
        {
            QuorvelAPI first(service->baseUrl(), store);
            runTask(AuthAPI(first).login("a@b.co", "pw"));
            settle();
        }
        store->loadDelay = 200ms; // the first request waits for the store
        QuorvelAPI second(service->baseUrl(), store);
        runTask(second.sendRaw(Endpoint { .path = "whoami" }));
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
    }

    void expiredCookiesAreNotLoaded()
    {
        QNetworkCookie old("sid", "abc");
        old.setDomain("127.0.0.1");
        old.setPath("/");
        old.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-60));
        store->saved = SessionCookieJar::serialize({ old });
        QVERIFY(!store->saved.isEmpty());
        QuorvelAPI client(service->baseUrl(), store);
        runTask(client.sendRaw(Endpoint { .path = "whoami" }));
        QVERIFY(!service->requests("GET", "/whoami").at(0).hasHeader("Cookie"));
    }

    void signingOutEmptiesTheStore()
    {
        service->on("POST", "/login", withCookies({ "sid=abc; Path=/; Max-Age=3600" }));
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        QuorvelAPI client(service->baseUrl(), store);
        AuthAPI auth(client);
        runTask(auth.login("a@b.co", "pw"));
        settle();
        QVERIFY(!store->saved.isEmpty());
        runTask(auth.logout());
        settle();
        QVERIFY(store->saved.isEmpty());
    }

    void unreadableStoreIsAnEmptyJar()
    {
        store->saved = "\x01\x02 not cookies\n=;=;\n";
        QuorvelAPI client(service->baseUrl(), store);
        runTask(client.sendRaw(Endpoint { .path = "whoami" }));
        QVERIFY(!service->requests("GET", "/whoami").at(0).hasHeader("Cookie"));
    }

    void withoutAStoreNothingIsWritten()
    {
        service->on("POST", "/login", withCookies({ "sid=abc; Path=/; Max-Age=3600" }));
        QuorvelAPI client(service->baseUrl());
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        runTask(client.sendRaw(Endpoint { .path = "whoami" }));
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
        QCOMPARE(store->saves, 0);
    }
};

QV_TEST_CLASS(SessionCookieJarTest)
#include "SessionCookieJarTest.moc"
