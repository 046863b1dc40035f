#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/AuthAPI.h"
#include "core/util/Broadcasts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

using User = AuthAPI::User;
// Needed for the user column of loginReplies_data, whose values pass through Qt's meta-type
// system.
Q_DECLARE_METATYPE(std::optional<qv::AuthAPI::User>)

class AuthAPITest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;

    // Reads the first logged request for the route, so a test that sends twice must call
    // clearLog() in between or it sees the old body again.
    QJsonObject sentBody(const QByteArray& method, const QString& path)
    {
        return QJsonDocument::fromJson(service->requests(method, path).at(0).body).object();
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    void cleanup()
    {
        client.reset();
        service.reset();
    }

    void registerSendsItsBody()
    {
        service->on("POST", "/register", StandInReply::json(201, R"({"user":{"id":7,"email":"a@b.co"}})"));
        AuthAPI auth(*client);
        const auto user = runTask(auth.registerAccount("a@b.co", "Secret1!", "ada"));
        // The id arrives as the number 7 and is kept as text. The username sent is not copied into
        // the user, since the reply does not name one.
        QCOMPARE(user, std::optional<User>(User {"7", "a@b.co", std::nullopt}));
        QCOMPARE(sentBody("POST", "/register"),
            (QJsonObject {{"email", "a@b.co"}, {"password", "Secret1!"}, {"username", "ada"}}));
        const auto request = service->requests("POST", "/register").at(0);
        QCOMPARE(request.header("X-CSRF-Token"), QByteArray("t1"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    }

    void registerDerivesAMissingUsername()
    {
        service->on("POST", "/register", StandInReply::json(200, R"({"user":null})"));
        AuthAPI auth(*client);
        QCOMPARE(runTask(auth.registerAccount("ada.l@b.co", "x", "")), std::optional<User>());
        QCOMPARE(sentBody("POST", "/register").value("username").toString(), "ada_l");
        service->clearLog();
        // A single space is not empty, so it is sent as typed and nothing is derived.
        runTask(auth.registerAccount("ada.l@b.co", "x", " "));
        QCOMPARE(sentBody("POST", "/register").value("username").toString(), " ");
    }

    void loginSendsEmailAndPassword()
    {
        service->on("POST", "/login", StandInReply::json(200, R"({"user":{"id":"u1","username":"ada"}})"));
        AuthAPI auth(*client);
        QCOMPARE(runTask(auth.login("a@b.co", "pw")), std::optional<User>(User {"u1", std::nullopt, "ada"}));
        QCOMPARE(sentBody("POST", "/login"), (QJsonObject {{"email", "a@b.co"}, {"password", "pw"}}));
    }

    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<std::optional<User>>("user");
        QTest::newRow("user null") << QByteArray(R"({"user":null})") << true << std::optional<User>();
        QTest::newRow("no user") << QByteArray("{}") << true << std::optional<User>();
        // A user that is neither an object nor null fails the whole reply, unlike a wrong type
        // inside the user, which only leaves that field absent. The user column is just a filler
        // in rows that fail.
        QTest::newRow("user as text fails") << QByteArray(R"({"user":"ada"})") << false << std::optional<User>();
        QTest::newRow("user as array fails") << QByteArray(R"({"user":[]})") << false << std::optional<User>();
        // 1.5 is not a whole number and 3 is not text, so both go missing while the username
        // beside them stays.
        QTest::newRow("fields of the wrong kind are absent")
            << QByteArray(R"({"user":{"id":1.5,"email":3,"username":"ada"}})") << true
            << std::optional<User>(User {std::nullopt, std::nullopt, "ada"});
        QTest::newRow("negative integer id") << QByteArray(R"({"user":{"id":-42}})") << true
                                             << std::optional<User>(User {"-42", std::nullopt, std::nullopt});
        QTest::newRow("boolean id is absent") << QByteArray(R"({"user":{"id":true,"email":"e"}})") << true
                                              << std::optional<User>(User {std::nullopt, "e", std::nullopt});
        // An empty body is not JSON at all, so it fails even though an empty object passes.
        QTest::newRow("empty body fails") << QByteArray() << false << std::optional<User>();
    }

    void loginReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(std::optional<User>, user);
        service->on("POST", "/login", StandInReply::json(200, body));
        AuthAPI auth(*client);
        if (decodes) {
            QCOMPARE(runTask(auth.login("a@b.co", "pw")), user);
        } else {
            QCOMPARE(
                runTaskExpecting<QuorvelAPIError>(auth.login("a@b.co", "pw")).kind(), QuorvelAPIError::Kind::decoding);
        }
    }

    void longAccountTextsAreBoundedAsTheyAreRead()
    {
        // The sign-in reply with an id and a name of a megabyte each, and an e-mail of 4 MiB.
        const QString id = QStringLiteral("7").repeated(1'000'000);
        const QString domain = QStringLiteral("@example.com");
        // Padded so that the whole address is exactly 4 MiB of characters: 4,194,304 less the 12
        // of the domain, then the domain.
        const QString email = QStringLiteral("a").repeated(4 * 1024 * 1024 - domain.size()) + domain;
        const QString name = QStringLiteral("Ada ").repeated(250'000);
        const QJsonObject user {
            {QStringLiteral("id"), id}, {QStringLiteral("email"), email}, {QStringLiteral("username"), name}};
        service->on("POST", "/login",
            StandInReply::json(200, QJsonDocument(QJsonObject {{QStringLiteral("user"), user}}).toJson()));
        AuthAPI auth(*client);
        const std::optional<User> read = runTask(auth.login("a@b.co", "pw"));
        // Must come before the dereferences below, which are undefined on an empty optional.
        QVERIFY(read && read->id && read->email && read->username);
        for (const auto& [text, whole] : {std::pair(*read->id, id), std::pair(*read->username, name)}) {
            QCOMPARE(text.size(), User::maximumTextLength);
            // The "…" takes the last of the allowed places, so one character fewer of the original
            // survives.
            QCOMPARE(text.chopped(1), whole.left(User::maximumTextLength - 1));
            QCOMPARE(text.back(), QChar(0x2026));
        }
        // The address keeps its start and its end, domain and all, with "…" between.
        const QString& address = *read->email;
        QCOMPARE(address.size(), User::maximumTextLength);
        QVERIFY(address.endsWith(domain));
        // The address has no "…" of its own, so the first one found is the cut.
        const qsizetype mark = address.indexOf(QChar(0x2026));
        QVERIFY(mark > 0);
        QCOMPARE(address.left(mark), email.left(mark));
        // What follows the mark must be the true end of the address: with n characters in all and
        // the mark at m, that is the last n - m - 1.
        QCOMPARE(address.mid(mark + 1), email.right(address.size() - mark - 1));
        // A text within the bound is kept as it is.
        const QString fits = email.right(User::maximumTextLength);
        QCOMPARE(User::fromJson(QJsonObject {{QStringLiteral("email"), fits}}).email, fits);
    }

    void sessionReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("hasUser");
        QTest::newRow("empty object") << QByteArray("{}") << true << false << false;
        QTest::newRow("authenticated without user") << QByteArray(R"({"authenticated":true})") << true << true << false;
        // The two fields are read independently; a user does not imply a session, nor the other
        // way round.
        QTest::newRow("user kept when not authenticated")
            << QByteArray(R"({"authenticated":false,"user":{"id":"1"}})") << true << false << true;
        // Null counts as absent and reads as false, whereas text or a number in its place fails
        // the reply.
        QTest::newRow("authenticated null") << QByteArray(R"({"authenticated":null})") << true << false << false;
        QTest::newRow("authenticated as text fails")
            << QByteArray(R"({"authenticated":"true"})") << false << false << false;
        QTest::newRow("authenticated as number fails")
            << QByteArray(R"({"authenticated":1})") << false << false << false;
        QTest::newRow("array fails") << QByteArray("[]") << false << false << false;
    }

    void sessionReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(bool, authenticated);
        QFETCH(bool, hasUser);
        service->on("GET", "/auth/session", StandInReply::json(200, body));
        AuthAPI auth(*client);
        if (!decodes) {
            QCOMPARE(runTaskExpecting<QuorvelAPIError>(auth.session()).kind(), QuorvelAPIError::Kind::decoding);
            return;
        }
        const AuthAPI::Session session = runTask(auth.session());
        QCOMPARE(session.authenticated, authenticated);
        QCOMPARE(session.user.has_value(), hasUser);
        // Reading the session is a GET, which must not cost a token request first.
        QCOMPARE(service->count("GET", "/csrf-token"), 0);
    }

    void refreshFailureIsThrown()
    {
        service->on("POST", "/auth/refresh", StandInReply::json(500, "{}"));
        AuthAPI auth(*client);
        const auto error = runTaskExpecting<QuorvelAPIError>(auth.refresh());
        QCOMPARE(error.kind(), QuorvelAPIError::Kind::server);
    }

    // A 401 here means a wrong password, not a session that ran out. The caller still gets the
    // error, but sessionExpired must stay silent.
    void unauthorizedLoginAnnouncesNothing()
    {
        service->on("POST", "/login", StandInReply::json(401, R"({"message":"Wrong password."})"));
        QSignalSpy spy(&Broadcasts::instance(), &Broadcasts::sessionExpired);
        AuthAPI auth(*client);
        QCOMPARE(
            runTaskExpecting<QuorvelAPIError>(auth.login("a@b.co", "pw")).kind(), QuorvelAPIError::Kind::unauthorized);
        QCOMPARE(spy.count(), 0);
    }

    void logoutForgetsTheCookiesWhateverTheServiceSays()
    {
        StandInReply signedIn = StandInReply::json(200, R"({"user":{"id":"1"}})");
        // Set on the reply by hand so that the client has a cookie to store; only "sid=abc" is
        // sent back, without the attributes.
        signedIn.headers = {{"Set-Cookie", "sid=abc; Path=/; Max-Age=3600; HttpOnly"}};
        service->on("POST", "/login", signedIn);
        service->on("POST", "/logout", StandInReply::json(500, "{}"));
        service->on("GET", "/whoami", StandInReply::json(200, "{}"));
        AuthAPI auth(*client);
        runTask(auth.login("a@b.co", "pw"));
        // Proves the cookie was in use before the sign-out. Without this request, its absence
        // afterwards would show nothing.
        runTask(client->sendRaw(Endpoint {.path = "whoami"}));
        // The service answers 500, yet the task must finish without throwing and still drop the
        // cookie.
        runTask(auth.logout());
        runTask(client->sendRaw(Endpoint {.path = "whoami"}));
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=abc"));
        QVERIFY(!service->requests("GET", "/whoami").at(1).hasHeader("Cookie"));
    }

    void logoutReturnsWhenTheServiceIsUnreachable()
    {
        // The URL is taken before the service goes away, so it points to a port where nothing
        // listens any more. The test passes if the task ends without an error.
        const QUrl gone = service->baseUrl();
        service.reset();
        QuorvelAPI offline {gone};
        AuthAPI auth(offline);
        runTask(auth.logout());
    }

    // The first POST fetches a token, sign-out uses that same one and then forgets it, and the
    // second POST has to fetch again: two fetches in all. A token that outlived the sign-out would
    // leave the count at one.
    void logoutClearsTheTokenSoTheNextPostFetchesOne()
    {
        service->on("POST", "/logout", StandInReply::json(500, "{}"));
        service->on("POST", "/x", StandInReply::json(200, "{}"));
        AuthAPI auth(*client);
        runTask(client->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        runTask(auth.logout());
        runTask(client->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        QCOMPARE(service->count("GET", "/csrf-token"), 2);
    }
};

QV_TEST_CLASS(AuthAPITest)
#include "AuthAPITest.moc"
