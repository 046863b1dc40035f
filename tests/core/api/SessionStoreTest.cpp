#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/SessionStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

using State = SessionStore::State;

class SessionStoreTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<SessionStore> store;

    void signInAs(const QByteArray& loginReply)
    {
        service->on("POST", "/login", StandInReply::json(200, loginReply));
        runTask(store->signIn("ada@b.co", "pw"));
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        store = std::make_unique<SessionStore>(AuthAPI(*client));
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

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
        QVERIFY(!store->failure().has_value());
    }

    void restoreWithTheServiceDown()
    {
        const QUrl gone = service->baseUrl();
        service.reset();
        QuorvelAPI offline { gone };
        SessionStore offlineStore { AuthAPI(offline) };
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
        service->on("POST", "/login",
            StandInReply::json(400,
                R"({"message":"Check the form.","details":[)"
                R"({"field":"email","message":"Unknown email."},)"
                R"({"field":"password","message":"Too short."},)"
                R"({"field":"email","message":"Typo?"}]})"));
        runTask(store->signIn("ada@b.co", "pw"));
        QCOMPARE(store->state(), State::unknown());
        QCOMPARE(store->fieldErrors().size(), 3);
        QCOMPARE(store->messages("email"), (QStringList { "Unknown email.", "Typo?" }));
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
        store->setFailure(QString("kept"));
        store->markSignedOut(false);
        QCOMPARE(store->state(), State::signedOut());
        QCOMPARE(store->failure(), std::optional<QString>("kept"));

        signInAs(R"({"user":{"email":"ada@b.co"}})");
        store->markSignedOut(true);
        const QString ended
            = QString::fromUtf8("Your session ended. Sign in again — every read is still on your account.");
        QCOMPARE(store->failure(), std::optional<QString>(ended));
        store->setFailure(QString("newer"));
        store->markSignedOut(true);
        QCOMPARE(store->failure(), std::optional<QString>("newer"));
    }

    void equalValuesNotifyNobody()
    {
        service->on("GET", "/auth/session", StandInReply::json(200, R"({"authenticated":false})"));
        runTask(store->restore());
        QSignalSpy state(store.get(), &SessionStore::stateChanged);
        QSignalSpy failure(store.get(), &SessionStore::failureChanged);
        runTask(store->restore());
        store->setFailure(std::nullopt);
        QCOMPARE(state.count(), 0);
        QCOMPARE(failure.count(), 0);
        store->setFailure(QString("x"));
        store->setFailure(QString("x"));
        QCOMPARE(failure.count(), 1);
    }
};

QV_TEST_CLASS(SessionStoreTest)
#include "SessionStoreTest.moc"
