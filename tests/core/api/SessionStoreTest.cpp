#include "RunTask.h"
#include "SessionFixtures.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/SessionStore.h"
#include "core/util/Broadcasts.h"

#include <atomic>
#include <memory>

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

using State = SessionStore::State;

// Qt Test runs the private slots as tests, with init and cleanup around each test and each data
// row. A slot whose name ends in _data supplies the rows for the slot it is named after, so the
// two must be renamed together.
class SessionStoreTest : public QObject
{
    Q_OBJECT

private:
    // The order matters: the client is built from the service's address and the store from an
    // AuthAPI on the client. Members are destroyed in reverse, so the store goes first here as it
    // does in cleanup.
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<SessionStore> store;

    void signInAs(const QByteArray& loginReply)
    {
        service->on("POST", "/login", StandInReply::json(200, loginReply));
        runTask(store->signIn("ada@b.co", "pw"));
    }

private Q_SLOTS:
    // Starts from fresh objects, so no state, cookie or cached token passes from one test or row
    // to the next. The token reply is set here for the calls that need a CSRF token first; tests
    // of several accounts replace it.
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        store = std::make_unique<SessionStore>(AuthAPI(*client));
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    // Runs after a failed test too. A pointer that the test has already reset is empty by then,
    // and resetting it again does nothing.
    void cleanup()
    {
        store.reset();
        client.reset();
        service.reset();
    }

    void newStoreIsUnknown()
    {
        QCOMPARE(store->state(), State::unknown());
        QVERIFY(!store->isWorking());
        QVERIFY(!store->failure().has_value());
        QVERIFY(store->fieldErrors().isEmpty());
        QVERIFY(!store->email().has_value());
    }

    // An empty email in a row means that none is expected. The rows with a 500 or an unreadable
    // body expect plain signed out, not an error shown to the user.
    void restore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("email");
        QTest::newRow("authenticated with a user")
            << 200 << QByteArray(R"({"authenticated":true,"user":{"email":"a@b.co"}})") << true << "a@b.co";
        QTest::newRow("authenticated without a user") << 200 << QByteArray(R"({"authenticated":true})") << true << "";
        QTest::newRow("not authenticated") << 200 << QByteArray(R"({"authenticated":false})") << false << "";
        QTest::newRow("server error") << 500 << QByteArray() << false << "";
        // The string "yes" stands where a boolean belongs. It must not be taken as true, so the
        // row expects signed out.
        QTest::newRow("unreadable reply") << 200 << QByteArray(R"({"authenticated":"yes"})") << false << "";
    }

    void restore()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(QString, email);
        service->on("GET", "/auth/session", StandInReply::json(status, body));
        runTask(store->restore());
        QCOMPARE(store->isSignedIn(), signedIn);
        QCOMPARE(store->state().kind, signedIn ? State::Kind::signedIn : State::Kind::signedOut);
        QCOMPARE(store->emailText(), email);
        // Holds for the error rows as well: a restore that fails leaves no message behind.
        QVERIFY(!store->failure().has_value());
    }

    void restoreWithTheServiceDown()
    {
        // The address is copied before the service is destroyed, so the client below calls a URL
        // that nobody answers any more. It needs a client and store of its own to start from that
        // address.
        const QUrl gone = service->baseUrl();
        service.reset();
        QuorvelAPI offline {gone};
        SessionStore offlineStore {AuthAPI(offline)};
        runTask(offlineStore.restore());
        QCOMPARE(offlineStore.state(), State::signedOut());
        QVERIFY(!offlineStore.failure().has_value());
    }

    void signInWithAUser()
    {
        QSignalSpy working(store.get(), &SessionStore::isWorkingChanged);
        signInAs(R"({"user":{"id":"1","email":"ada@b.co"}})");
        QVERIFY(store->isSignedIn());
        QCOMPARE(store->email(), std::optional<QString>("ada@b.co"));
        QVERIFY(!store->isWorking());
        // One change when the work begins and one when it ends. A count of 2 together with
        // isWorking() being false shows that the flag went up and came back down.
        QCOMPARE(working.count(), 2);
    }

    void signInWithoutAUserAsksTheSession()
    {
        service->on(
            "GET", "/auth/session", StandInReply::json(200, R"({"authenticated":true,"user":{"email":"s@b.co"}})"));
        signInAs(R"({"user":null})");
        QCOMPARE(store->email(), std::optional<QString>("s@b.co"));
        QCOMPARE(service->count("GET", "/auth/session"), 1);
    }

    void rejectedSignInShowsFieldErrors()
    {
        // Two of the three details concern the email field, with the password one between them, to
        // check both the grouping by field and the order kept.
        service->on("POST", "/login",
            StandInReply::json(400,
                R"({"message":"Check the form.","details":[)"
                R"({"field":"email","message":"Unknown email."},)"
                R"({"field":"password","message":"Too short."},)"
                R"({"field":"email","message":"Typo?"}]})"));
        runTask(store->signIn("ada@b.co", "pw"));
        // A refused sign-in does not settle the session: a store that was unknown stays unknown
        // and does not become signed out.
        QCOMPARE(store->state(), State::unknown());
        QCOMPARE(store->fieldErrors().size(), 3);
        QCOMPARE(store->messages("email"), (QStringList {"Unknown email.", "Typo?"}));
        // The failure text joins the detail messages by line breaks in the order they came. The
        // general "Check the form." does not appear when there are details.
        QCOMPARE(store->failure(), std::optional<QString>("Unknown email.\nToo short.\nTypo?"));
        QVERIFY(!store->isWorking());

        // A second failure without details clears them.
        service->on("POST", "/login", StandInReply::json(500, "{}"));
        runTask(store->signIn("ada@b.co", "pw"));
        QVERIFY(store->fieldErrors().isEmpty());
        QCOMPARE(store->failure(), std::optional<QString>("The server had a problem. Please try again."));
    }

    void signUpPassesAnEmptyUsernameOn()
    {
        service->on("POST", "/register", StandInReply::json(201, R"({"user":{"email":"ada.l@b.co"}})"));
        runTask(store->signUp("ada.l@b.co", "Secret1!", ""));
        QVERIFY(store->isSignedIn());
        QVERIFY(service->requests("POST", "/register").at(0).body.contains(R"("username":"ada_l")"));
    }

    // The 503 must not keep the user signed in, nor become a failure of its own. The old failure
    // is set after the sign-in, so that only the sign-out can have cleared it.
    void signOutClearsEverythingEvenWhenTheServiceFails()
    {
        signInAs(R"({"user":{"email":"ada@b.co"}})");
        store->setFailure(QString("old"));
        service->on("POST", "/logout", StandInReply::json(503, "{}"));
        runTask(store->signOut());
        QCOMPARE(store->state(), State::signedOut());
        QVERIFY(!store->failure().has_value());
        QVERIFY(store->fieldErrors().isEmpty());
    }

    void markSignedOut()
    {
        store->markSignedOut(true);
        QCOMPARE(store->state(), State::unknown()); // not yet restored: ignored
        QVERIFY(!store->failure().has_value());

        signInAs(R"({"user":{"email":"ada@b.co"}})");
        // Set after the sign-in, so what is checked is markSignedOut alone: with false it ends the
        // session but leaves the present failure as it is.
        store->setFailure(QString("kept"));
        store->markSignedOut(false);
        QCOMPARE(store->state(), State::signedOut());
        QCOMPARE(store->failure(), std::optional<QString>("kept"));

        signInAs(R"({"user":{"email":"ada@b.co"}})");
        store->markSignedOut(true);
        // The text holds a dash outside ASCII, hence the explicit UTF-8 conversion. It must match
        // the store's message character for character.
        const QString ended
            = QString::fromUtf8("Your session ended. Sign in again — every read is still on your account.");
        QCOMPARE(store->failure(), std::optional<QString>(ended));
        // The store is signed out by now, so a second call has no session to end and must not
        // write its message over the newer one.
        store->setFailure(QString("newer"));
        store->markSignedOut(true);
        QCOMPARE(store->failure(), std::optional<QString>("newer"));
    }

    void equalValuesNotifyNobody()
    {
        service->on("GET", "/auth/session", StandInReply::json(200, R"({"authenticated":false})"));
        // Moves the store from unknown to signed out before the spies exist. The second restore
        // then arrives at an equal state, and setting no failure where there is none changes
        // nothing either, so both counts stay 0.
        runTask(store->restore());
        QSignalSpy state(store.get(), &SessionStore::stateChanged);
        QSignalSpy failure(store.get(), &SessionStore::failureChanged);
        runTask(store->restore());
        store->setFailure(std::nullopt);
        QCOMPARE(state.count(), 0);
        QCOMPARE(failure.count(), 0);
        // The first call changes the failure from none to "x" and notifies; the second sets an
        // equal value and does not.
        store->setFailure(QString("x"));
        store->setFailure(QString("x"));
        QCOMPARE(failure.count(), 1);
    }

    // The service is slow to answer a sign-out. The store is signed out at once, and the request
    // goes on with the old session's cookie and token; whenever its answer comes and whatever it
    // says, the next account's sign-in stands, with a session of its own.
    void signOutDoesNotWaitForTheService_data()
    {
        QTest::addColumn<bool>("answeredAfterNextSignIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("endsItsCookie");
        QTest::newRow("answered after the next sign-in, ending its cookie") << true << 200 << true;
        QTest::newRow("answered after the next sign-in, refused") << true << 401 << true;
        QTest::newRow("answered after the next sign-in, failed") << true << 503 << false;
        QTest::newRow("answered before the next sign-in") << false << 200 << true;
    }
    void signOutDoesNotWaitForTheService()
    {
        QFETCH(bool, answeredAfterNextSignIn);
        QFETCH(int, status);
        QFETCH(bool, endsItsCookie);
        serveAccounts(*service);
        StandInReply answer = StandInReply::json(status, "{}");
        if (endsItsCookie)
            answer.headers = {{"Set-Cookie", "sid=; Path=/; Max-Age=0"}};
        // Keeps the logout request unanswered until release() is called, which lets the test
        // choose whether the answer comes before or after Bo's sign-in.
        HeldReply logout(answer);
        service->on("POST", "/logout", logout.handler());
        QSignalSpy expired(&Broadcasts::instance(), &Broadcasts::sessionExpired);

        runTask(store->signIn("ann@b.co", "pw"));
        // The token fetched before Ann had a cookie goes; the next one is hers.
        client->clearCSRFCache();
        // Makes the client fetch a new token while it holds Ann's cookie. The sign-out must carry
        // that token, which the check on "for sid=ann" further down relies on.
        runTask(client->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        // A QCoro task starts running when it is called, so the state can be compared before the
        // event loop has turned and before any answer could have come.
        QCoro::Task<void> signingOut = store->signOut();
        QCOMPARE(store->state(), State::signedOut()); // at once
        // The sign-out must have reached the service before Bo signs in. Otherwise the rows would
        // not test a request that is really under way.
        QTRY_VERIFY_WITH_TIMEOUT(logout.arrived(), stateTimeoutMs);
        if (!answeredAfterNextSignIn) {
            logout.release();
            runTask(std::move(signingOut));
        }
        runTask(store->signIn("bo@b.co", "pw"));
        QCOMPARE(store->email(), std::optional<QString>("bo@b.co"));
        if (answeredAfterNextSignIn) {
            logout.release();
            // Waits for the late answer to be handled, so the checks below see whatever effect it
            // had. The task can only be moved, not copied.
            runTask(std::move(signingOut));
        }

        QCOMPARE(store->email(), std::optional<QString>("bo@b.co"));
        // Matters most for the 401 row: a refusal of Ann's sign-out must not be announced as the
        // end of Bo's session.
        QCOMPARE(expired.count(), 0);
        const StandInRequest sent = service->requests("POST", "/logout").at(0);
        QCOMPARE(sent.header("Cookie"), QByteArray("sid=ann"));
        QCOMPARE(sent.header("X-CSRF-Token"), QByteArray("for sid=ann"));
        // Bo's sign-in carried neither Ann's cookie nor her token, and his session is still his own.
        const StandInRequest bo = service->requests("POST", "/login").at(1);
        QVERIFY(!bo.hasHeader("Cookie"));
        QCOMPARE(bo.header("X-CSRF-Token"), QByteArray("for")); // fetched without a cookie
        // Shows which cookie the client holds now. Had the late Set-Cookie with Max-Age=0 been
        // applied, it would have removed Bo's sid and this request would carry none.
        runTask(client->sendRaw(Endpoint {.path = "whoami"}));
        QCOMPARE(service->requests("GET", "/whoami").at(0).header("Cookie"), QByteArray("sid=bo"));
    }

    // A request of Ann's still waiting for its CSRF token when her session ends never goes out, not
    // even under Bo's session signed in meanwhile, and the token it waited for is not kept for Bo.
    void aRequestOfAnEndedSessionNotYetSentIsNeverSent_data()
    {
        // The two ways Ann's session can end while her request waits: a 401 to another request of
        // hers, or her own sign-out.
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused by the service") << true;
        QTest::newRow("signed out") << false;
    }
    void aRequestOfAnEndedSessionNotYetSentIsNeverSent()
    {
        QFETCH(bool, refused);
        serveAccounts(*service);
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        service->on("GET", "/refused", StandInReply::json(401, "{}"));
        runTask(store->signIn("ann@b.co", "pw"));
        // Drops the token cached during the sign-in, so the POST below has to ask for one and gets
        // stuck on the held reply.
        client->clearCSRFCache();
        HeldReply annsToken(StandInReply::json(200, R"({"csrfToken":"of ann"})"));
        // Only the first token request is held. exchange(false) gives true once and false from
        // then on, so Bo's sign-in gets its token at once instead of waiting too. The flag is
        // shared so that copies of the handler agree on it.
        auto first = std::make_shared<std::atomic<bool>>(true);
        service->on("GET", "/csrf-token", [first, held = annsToken.handler()](const StandInRequest& request) {
            if (first->exchange(false))
                return held(request);
            return tokenNamingItsCookie(request);
        });
        QCoro::Task<QByteArray> post = client->sendRaw(Endpoint {.path = "x", .method = "POST"});
        QTRY_VERIFY_WITH_TIMEOUT(annsToken.arrived(), stateTimeoutMs);
        if (refused)
            runTaskForError(client->sendRaw(Endpoint {.path = "refused"}));
        else
            runTask(store->signOut());
        runTask(store->signIn("bo@b.co", "pw"));
        // Ann's token arrives when Bo is already signed in, the moment at which her waiting POST
        // could wrongly go on.
        annsToken.release();

        QCOMPARE(runTaskExpecting<QuorvelAPIError>(std::move(post)).kind(), QuorvelAPIError::Kind::unauthorized);
        // Checked before Bo posts to the same path, so any request counted here would be Ann's.
        QCOMPARE(service->count("POST", "/x"), 0);
        runTask(client->sendRaw(Endpoint {.path = "x", .method = "POST"}));
        const StandInRequest bo = service->requests("POST", "/x").at(0);
        QCOMPARE(bo.header("Cookie"), QByteArray("sid=bo"));
        // Bo's token was fetched without a cookie and so names none. "of ann" here would mean that
        // the late token had been cached for him.
        QCOMPARE(bo.header("X-CSRF-Token"), QByteArray("for"));
    }

    // A request that the service refused for a stale token is not sent again once its session has
    // ended: not with the next account's token, nor under its cookie.
    void aStaleTokenOfAnEndedSessionIsNotResent()
    {
        serveAccounts(*service);
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        // For a session still alive this refusal makes the client fetch a new token and send
        // again. Held back, it arrives only after Ann's session is over.
        HeldReply stale(StandInReply::json(403, R"({"code":"EBADCSRFTOKEN"})"));
        service->on("POST", "/stale", stale.handler());
        runTask(store->signIn("ann@b.co", "pw"));
        QCoro::Task<QByteArray> post = client->sendRaw(Endpoint {.path = "stale", .method = "POST"});
        QTRY_VERIFY_WITH_TIMEOUT(stale.arrived(), stateTimeoutMs);
        runTask(store->signOut());
        runTask(store->signIn("bo@b.co", "pw"));
        stale.release();

        QCOMPARE(runTaskExpecting<QuorvelAPIError>(std::move(post)).kind(), QuorvelAPIError::Kind::unauthorized);
        // Just the first attempt. A second would mean that Ann's request was repeated under Bo's
        // session.
        QCOMPARE(service->count("POST", "/stale"), 1);
    }

    // A request of the last session that the service refuses after the next account signed in says
    // nothing about the new session: it is not announced as expired.
    void aLateRefusalOfTheLastSessionEndsNothing()
    {
        serveAccounts(*service);
        service->on("POST", "/logout", StandInReply::json(200, "{}"));
        HeldReply refusal(StandInReply::json(401, R"({"message":"Sign in first."})"));
        service->on("GET", "/quorvel/jobs", refusal.handler());
        QSignalSpy expired(&Broadcasts::instance(), &Broadcasts::sessionExpired);

        runTask(store->signIn("ann@b.co", "pw"));
        QCoro::Task<QByteArray> list = client->sendRaw(Endpoint {.path = "quorvel/jobs"});
        QTRY_VERIFY_WITH_TIMEOUT(refusal.arrived(), stateTimeoutMs);
        runTask(store->signOut());
        runTask(store->signIn("bo@b.co", "pw"));
        refusal.release();
        // The caller of the late request still gets its error; only the announcement is withheld.
        QVERIFY(runTaskForError(std::move(list)) != nullptr);
        QCOMPARE(expired.count(), 0);
        QCOMPARE(store->email(), std::optional<QString>("bo@b.co"));

        // A refusal of a request of the session signed in now still announces its end.
        runTaskForError(client->sendRaw(Endpoint {.path = "quorvel/jobs"}));
        // The same path and the same 401, now under Bo's own session, take the count from 0 to 1.
        // This also proves that the spy would have caught a wrong announcement above.
        QCOMPARE(expired.count(), 1);
    }
};

QV_TEST_CLASS(SessionStoreTest)
#include "SessionStoreTest.moc"
