/*
 * Tests how session cookies move between the service's replies, the client's jar and a store that
 * outlives the client. Most tests sign in through AuthAPI with a reply that sets cookies, then
 * send a whoami request and look at the Cookie header the service received, at the bytes in the
 * store, or at both. Writes to the store are queued, so a test must call settle() before it reads
 * what was saved. The limits on hosts, sizes and counts are also tested on a jar alone, without
 * network or store.
 */
#include "RunTask.h"
#include "SessionFixtures.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/AuthAPI.h"
#include "core/api/SessionCookieJar.h"

#include <QNetworkCookie>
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
    // Zero makes load() answer without a sleep; nextLaunchSendsTheKeptCookie raises it to make a
    // request overtake the store if nothing holds it back.
    std::chrono::milliseconds loadDelay {0};

    QCoro::Task<QByteArray> load() override
    {
        if (loadDelay.count() > 0)
            co_await QCoro::sleepFor(loadDelay);
        co_return QByteArray(saved);
    }

    QCoro::Task<void> save(QByteArray data) override
    {
        // A save replaces the whole content, so an empty array here means that nothing is kept any
        // more.
        saved = std::move(data);
        ++saves;
        co_return;
    }
};

StandInReply withCookies(QList<QByteArray> cookies)
{
    // Sent uncompressed: the stand-in's compression of a body behind very large headers is more
    // than Qt's reader takes.
    StandInReply reply = StandInReply::text(200, R"({"user":{"id":"1"}})", "application/octet-stream");
    // One header field per cookie, as Set-Cookie values cannot be joined into one list. This also
    // lets a test control the number of fields exactly.
    for (const QByteArray& cookie : cookies)
        reply.headers.append({"Set-Cookie", cookie});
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
        // Keeps the event loop turning for 20 ms. The store in memory saves without delay, so this
        // only has to cover the queueing.
        runTask([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(20ms); }());
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        // Shared ownership lets a test hand the same store to several clients in turn and still
        // inspect it afterwards.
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
        // Max-Age gives sid an expiry; tmp has none and so lasts only for the session, which must
        // keep it out of the store.
        service->on("POST", "/login", withCookies({"sid=abc; Path=/; Max-Age=3600; HttpOnly", "tmp=1; Path=/"}));
        QuorvelAPI client(service->baseUrl(), store);
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        settle();
        QVERIFY(store->saved.contains("sid=abc"));
        QVERIFY(!store->saved.contains("tmp=1"));
    }

    void nextLaunchSendsTheKeptCookie()
    {
        // The inner block destroys the first client, so the second can know the cookie only from
        // the store.
        service->on("POST", "/login", withCookies({"sid=abc; Path=/; Max-Age=3600", "tmp=1; Path=/"}));
        {
            QuorvelAPI first(service->baseUrl(), store);
            runTask(AuthAPI(first).login("a@b.co", "pw"));
            settle();
        }
        store->loadDelay = 200ms; // the first request waits for the store
        QuorvelAPI second(service->baseUrl(), store);
        runTask(second.sendRaw(Endpoint {.path = "whoami"}));
        // The exact match also shows that tmp, which had no expiry, did not survive into the
        // second client.
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
    }

    void expiredCookiesAreNotLoaded()
    {
        QNetworkCookie old("sid", "abc");
        old.setDomain("127.0.0.1");
        old.setPath("/");
        // One minute in the past, so the cookie is valid in every respect but its date.
        old.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-60));
        store->saved = SessionCookieJar::serialize({old});
        // Shows that the expired cookie was written out, so that its absence from the request is
        // due to loading and not to an empty store.
        QVERIFY(!store->saved.isEmpty());
        QuorvelAPI client(service->baseUrl(), store);
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        QVERIFY(!service->requests("GET", "/whoami").at(0).hasHeader("Cookie"));
    }

    void signingOutEmptiesTheStore()
    {
        service->on("POST", "/login", withCookies({"sid=abc; Path=/; Max-Age=3600"}));
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        QuorvelAPI client(service->baseUrl(), store);
        AuthAPI auth(client);
        runTask(auth.login("a@b.co", "pw"));
        settle();
        // Without this check the test would also pass if signing in had never saved anything.
        QVERIFY(!store->saved.isEmpty());
        runTask(auth.logout());
        settle();
        QVERIFY(store->saved.isEmpty());
    }

    // A reply to a request of a session that has ended, however it ended, sets no cookie: what it
    // renews is neither sent with the next request nor written to the store.
    void aLateCookieOfAnEndedSessionIsKeptNowhere_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused by the service") << true;
        QTest::newRow("signed out") << false;
    }
    void aLateCookieOfAnEndedSessionIsKeptNowhere()
    {
        QFETCH(bool, refused);
        service->on("POST", "/login", withCookies({"sid=abc; Path=/; Max-Age=3600"}));
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        service->on("GET", "/refused", StandInReply::json(401, "{}"));
        // Renews sid with a longer life, but the reply is held back until release(), which puts
        // its arrival after the end of the session.
        HeldReply renewal(withCookies({"sid=abc; Path=/; Max-Age=7200"}));
        service->on("GET", "/held", renewal.handler());
        QuorvelAPI client(service->baseUrl(), store);
        AuthAPI auth(client);
        runTask(auth.login("a@b.co", "pw"));
        // A QCoro task starts running when it is called, so the request goes out now although its
        // result is awaited only later.
        QCoro::Task<QByteArray> held = client.sendRaw(Endpoint {.path = "held"});
        // The request must have reached the service while the session was still alive. Otherwise
        // it could belong to the time after it, and the test would not cover a late reply.
        QTRY_VERIFY_WITH_TIMEOUT(renewal.arrived(), stateTimeoutMs);
        // Both branches end the session: a 401 to another request, which the caller sees as an
        // error, or a normal logout.
        if (refused)
            QVERIFY(runTaskForError(client.sendRaw(Endpoint {.path = "refused"})) != nullptr);
        else
            runTask(auth.logout());
        renewal.release();
        runTask(std::move(held)); // its caller still has its answer

        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        QVERIFY(!service->requests("GET", "/whoami").at(0).hasHeader("Cookie"));
        settle();
        // Empty means two things: the end of the session cleared the sid saved at login, and the
        // late reply did not write it back.
        QVERIFY(store->saved.isEmpty());
    }

    void unreadableStoreIsAnEmptyJar()
    {
        // Neither control bytes nor lines without a cookie name may yield a cookie, and the
        // request must still go out.
        store->saved = "\x01\x02 not cookies\n=;=;\n";
        QuorvelAPI client(service->baseUrl(), store);
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        QVERIFY(!service->requests("GET", "/whoami").at(0).hasHeader("Cookie"));
    }

    void withoutAStoreNothingIsWritten()
    {
        service->on("POST", "/login", withCookies({"sid=abc; Path=/; Max-Age=3600"}));
        // Built without a store, the client keeps its cookies in memory only: sid is still sent
        // with the next request.
        QuorvelAPI client(service->baseUrl());
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
        QCOMPARE(store->saves, 0);
    }

    void anOversizedCookieIsRefused_data()
    {
        QTest::addColumn<int>("valueBytes");
        QTest::addColumn<bool>("kept");
        // The limit covers name and value together: "big" has 3 bytes, so 3 + 4093 is exactly 4096
        // and is kept, while 4094 makes 4097 and is refused.
        QTest::newRow("name and value at 4096 bytes") << 4093 << true;
        QTest::newRow("one byte more") << 4094 << false;
        QTest::newRow("7 KB") << 7000 << false;
        QTest::newRow("100 KB") << 100 * 1024 << false;
    }

    void anOversizedCookieIsRefused()
    {
        QFETCH(int, valueBytes);
        QFETCH(bool, kept);
        const QByteArray value(valueBytes, 'v');
        service->on("POST", "/login", withCookies({"big=" + value + "; Path=/; Max-Age=3600"}));
        QuorvelAPI client(service->baseUrl(), store);
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        settle();
        // Sending and saving must agree: a refused cookie may turn up in neither place. The login
        // itself succeeds in each row.
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie").contains("big="), kept);
        QCOMPARE(store->saved.contains("big="), kept);
    }

    void onlyTheFirstFiftyCookiesOfAReplyCount_data()
    {
        QTest::addColumn<int>("headers");
        QTest::addColumn<int>("sent");
        QTest::newRow("90 Set-Cookie headers") << 90 << SessionCookieJar::maxCookiesPerReply;
        // So many header fields that the reply's headers are dropped whole before any is read.
        QTest::newRow("5,000 Set-Cookie headers") << 5000 << 0;
    }

    void onlyTheFirstFiftyCookiesOfAReplyCount()
    {
        QFETCH(int, headers);
        QFETCH(int, sent);
        QList<QByteArray> many;
        for (int i = 0; i < headers; ++i)
            many.append("c" + QByteArray::number(i) + "=x; Path=/; Max-Age=3600");
        service->on("POST", "/login", withCookies(many));
        QuorvelAPI client(service->baseUrl(), store);
        runTask(AuthAPI(client).login("a@b.co", "pw"));
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        const QByteArray header = service->requests("GET", "/whoami").at(0).header("Cookie");
        // Splitting an empty array gives one empty element, not none, so the case of no cookies
        // needs its own branch to count as 0.
        const QList<QByteArray> cookies = header.isEmpty() ? QList<QByteArray>() : header.split(';');
        QCOMPARE(cookies.size(), sent);
        if (sent > 0) {
            QVERIFY(cookies.contains("c0=x"));
            // The header separates cookies with "; " and the split is at ";" alone, so each cookie
            // after the first keeps a leading blank. c49 is the last of the first fifty.
            QVERIFY(cookies.contains(" c49=x"));
        }
    }

    void aLongListOfCookiesIsCutAtOnce()
    {
        // With no store, the jar starts empty and the cookies go straight in, past the limits that
        // the network layer sets on headers.
        SessionCookieJar jar("127.0.0.1", nullptr);
        QList<QNetworkCookie> cookies;
        // c3 gets a value of 5000 bytes, over the limit for a single cookie, and it lies within
        // the first fifty. It uses up one of those places: c50 does not move up to fill it.
        for (int i = 0; i < 5000; ++i)
            cookies.append(QNetworkCookie("c" + QByteArray::number(i), QByteArray(i == 3 ? 5000 : 1, 'x')));
        jar.setCookiesFromUrl(cookies, QUrl("http://127.0.0.1:8080/login"));
        const QList<QNetworkCookie> held = jar.cookiesForUrl(QUrl("http://127.0.0.1:8080/"));
        QCOMPARE(held.size(), SessionCookieJar::maxCookiesPerReply - 1); // the first 50, less the one too large
        QVERIFY(std::none_of(held.begin(), held.end(), [](const QNetworkCookie& c) { return c.name() == "c3"; }));
    }

    void theJarHoldsFiftyButItsOwnCanStillChange()
    {
        SessionCookieJar jar("127.0.0.1", nullptr);
        const QUrl service("http://127.0.0.1:8080/login");
        // Three rounds offer 120 different names, 40 at a time. Each round stays below the limit
        // per reply, so only the limit of the whole jar can cut them.
        for (int round = 0; round < 3; ++round) {
            QList<QNetworkCookie> cookies;
            for (int i = 0; i < 40; ++i)
                cookies.append(QNetworkCookie("r" + QByteArray::number(round) + "c" + QByteArray::number(i), "x"));
            jar.setCookiesFromUrl(cookies, service);
        }
        QCOMPARE(jar.cookiesForUrl(service).size(), SessionCookieJar::maxCookies);
        // r0c0 came in the first round, when there was room. A new value for a name already held
        // needs no free place, so a full jar must still accept it.
        QVERIFY(jar.setCookiesFromUrl({QNetworkCookie("r0c0", "new")}, service));
        const QList<QNetworkCookie> held = jar.cookiesForUrl(service);
        QVERIFY(std::any_of(held.begin(), held.end(), [](const QNetworkCookie& c) { return c.value() == "new"; }));
    }

    void onlyTheServiceHostSetsOrGetsCookies()
    {
        SessionCookieJar jar("api.example.org", nullptr);
        QNetworkCookie wide("wide", "1");
        wide.setDomain(".example.org");
        QVERIFY(!jar.setCookiesFromUrl({wide, QNetworkCookie("own", "1")}, QUrl("https://www.example.org/")));
        QVERIFY(jar.setCookiesFromUrl({wide, QNetworkCookie("own", "1")}, QUrl("https://api.example.org/login")));
        QCOMPARE(jar.cookiesForUrl(QUrl("https://api.example.org/x")).size(), 2);
        // wide matches this host by its domain, yet it is not handed out: the jar answers only for
        // the host it was made for.
        QVERIFY(jar.cookiesForUrl(QUrl("https://www.example.org/x")).isEmpty());
        QVERIFY(jar.cookiesForUrl(QUrl("https://evil.example/x")).isEmpty());
    }

    void storedCookiesOfOtherHostsAreNotLoaded()
    {
        QNetworkCookie own("sid", "abc");
        own.setDomain("127.0.0.1");
        own.setPath("/");
        own.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(3600));
        // other and huge are copies of a valid cookie with just the name and one property changed,
        // so the foreign host or the size is the reason each is dropped.
        QNetworkCookie other = own;
        other.setName("theirs");
        other.setDomain("127.0.0.2");
        QNetworkCookie huge = own;
        huge.setName("huge");
        huge.setValue(QByteArray(5000, 'h'));
        store->saved = SessionCookieJar::serialize({own, other, huge});
        QuorvelAPI client(service->baseUrl(), store);
        runTask(client.sendRaw(Endpoint {.path = "whoami"}));
        // An exact match, so a trace of either of the other two cookies in the header would fail
        // it.
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
    }
};

QV_TEST_CLASS(SessionCookieJarTest)
#include "SessionCookieJarTest.moc"
