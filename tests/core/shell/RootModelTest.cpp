#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "FakeTime.h"
#include "RunTask.h"
#include "SessionFixtures.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "core/api/AccountAPI.h"
#include "core/api/QuorvelAPI.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/ReadNotifier.h"
#include "core/shell/RootModel.h"
#include "core/util/Broadcasts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The default account. Its address returns in the Mail reload, and its id is what a later sign-in
// is compared with.
const QByteArray signedInSession = R"({"authenticated":true,"user":{"id":"1","email":"sam@example.com"}})";

// Claims to be in front and refuses posts, so only badge changes come through.
class BadgeSink : public ReadNotifier::Backend
{
public:
    // Keeps each value in order, so a case can check the latest one.
    QList<int> badges;
    bool isApplicationActive() const override { return true; }
    void requestAttention() override { }
    bool deliver(const ReadNotifier::Notification&) override { return false; }
    void setBadgeCount(int count) override { badges.append(count); }
    void activateApplication() override { }
};

// A desktop in the background that records what is posted and withdrawn.
class NotificationSink : public ReadNotifier::Backend
{
public:
    QStringList delivered;
    QStringList withdrawn;
    int activations = 0;
    // Must be false: the notifier posts nothing while the application is in front.
    bool isApplicationActive() const override { return false; }
    void requestAttention() override { }
    bool deliver(const ReadNotifier::Notification& notification) override
    {
        delivered.append(notification.identifier);
        // Reporting success makes the notifier remember the post, which the later withdrawal and
        // click depend on.
        return true;
    }
    void setBadgeCount(int) override { }
    void activateApplication() override { ++activations; }
    void withdraw(const QString& identifier) override { withdrawn.append(identifier); }
};

// Builds the service's job list from pairs of id and status. The rows share one creation time, so
// a case sets their age as a whole.
QByteArray jobList(const QList<std::pair<QString, QString>>& rows, const QDateTime& created)
{
    QJsonArray jobs;
    for (const auto& [id, status] : rows)
        jobs.append(QJsonObject {{QStringLiteral("jobId"), id}, {QStringLiteral("status"), status},
            {QStringLiteral("createdAt"), created.toString(Qt::ISODate)}});
    return QJsonDocument(QJsonObject {{QStringLiteral("jobs"), jobs}}).toJson(QJsonDocument::Compact);
}

// A root model over a stand-in service, with fake time and a record of what the hooks were asked.
struct Rig
{
    // The members are built in this order and destroyed in reverse, and the order matters: the API
    // needs the service's address, the history needs the API and the clock, and the model refers
    // to the session, the history, the clock and the sleeper.
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    ManualClock clock;
    FakeSleeper sleeper {&clock};
    SessionStore session {AuthAPI(api)};
    HistoryModel history {&api, clock};
    // What the hooks were asked, in order. It stands before the model because the hooks write to
    // it.
    QStringList calls;
    // The hooks only note their names, with the address added for Mail, so no library or mailbox
    // is touched.
    RootModel model {session, history,
        RootModel::Hooks {
            .refreshAccess = [this] { calls << QStringLiteral("access"); },
            .loadLibrary = [this] { calls << QStringLiteral("library"); },
            .loadMail
            = [this](std::optional<QString> email) { calls << QStringLiteral("mail:") + email.value_or(QString()); },
        },
        clock, sleeper};

    Rig(const QByteArray& sessionReply, const QByteArray& jobsReply = R"({"jobs":[]})")
    {
        service.on("GET", QStringLiteral("/auth/session"), StandInReply::json(200, sessionReply));
        service.on("GET", QStringLiteral("/quorvel/jobs"),
            [this, jobsReply](const StandInRequest&) { return StandInReply::json(200, jobsReply); });
        // No case needs active jobs of its own, so this list stays empty and the rows come from
        // the jobs route.
        service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
        service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
        // The sign-out is a POST, and a token is fetched for it.
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("POST", QStringLiteral("/logout"), StandInReply::json(200, "{}"));
    }

    void signIn()
    {
        // Restores the session without the model's start(), so the start-up load of the history
        // does not add to the request counts.
        runTask(session.restore());
        QVERIFY(session.isSignedIn());
    }
};

} // namespace

class RootModelTest : public QObject
{
    Q_OBJECT

    // Usage events go to a stand-in of this test's own, not to the real service.
    std::unique_ptr<test::UsageEventSink> m_events;
    // One sink serves the whole class; init() empties it before each case.
    std::shared_ptr<BadgeSink> sink = std::make_shared<BadgeSink>();

private Q_SLOTS:
    void initTestCase()
    {
        m_events = std::make_unique<test::UsageEventSink>();
        ReadNotifier::shared().setBackend(sink);
    }

    void cleanupTestCase()
    {
        m_events.reset();
        // The notifier lives on after this class and must not keep its sink.
        ReadNotifier::shared().setBackend(nullptr);
    }

    void init() { sink->badges.clear(); }

    void startUpWithASessionLoadsHistoryBeforeCheckingAccess()
    {
        Rig rig(signedInSession);
        // Until start() has asked the service, the model shows progress rather than guessing
        // whether anyone is signed in.
        QCOMPARE(rig.model.screen(), RootModel::Screen::progress);
        QSignalSpy routed(&rig.model, &RootModel::screenChanged);
        runTask(rig.model.start());
        QCOMPARE(rig.model.screen(), RootModel::Screen::signedIn);
        QVERIFY(routed.count() >= 1);
        QCOMPARE(rig.model.tab(), RootModel::Tab::conversations);
        // Exactly one load: signing in during start-up must not set off a second one.
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 1);
        QCOMPARE(rig.calls, QStringList {QStringLiteral("access")});
        // The history was loaded by the time access was checked.
        QVERIFY(rig.history.loadedAt().has_value());
    }

    void startUpWithoutASessionShowsTheFormAndLoadsNothing()
    {
        Rig rig(R"({"authenticated":false})");
        runTask(rig.model.start());
        QCOMPARE(rig.model.screen(), RootModel::Screen::signIn);
        // Without a session there is nobody whose reads could be fetched, so the request is not
        // even sent.
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 0);
        QVERIFY(rig.calls.isEmpty());
    }

    void activationWhileSignedOutChecksAccessOnly()
    {
        Rig rig(R"({"authenticated":false})");
        runTask(rig.model.start());
        rig.model.applicationActivated();
        // Gives a wrongly started load time to reach the service; a count of zero taken at once
        // would prove little.
        QTest::qWait(50);
        // This entry comes from the activation, since start() without a session asks for nothing.
        QCOMPARE(rig.calls, QStringList {QStringLiteral("access")});
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 0);
    }

    void showTab_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<RootModel::Tab>("expected");
        QTest::newRow("exact title") << QStringLiteral("Command Center") << RootModel::Tab::reads;
        // The expected tab in this row and the next is the one a new model starts on, which shows
        // that the command changed nothing.
        QTest::newRow("lower case is ignored") << QStringLiteral("command center") << RootModel::Tab::conversations;
        QTest::newRow("a number is ignored") << QStringLiteral("4") << RootModel::Tab::conversations;
        QTest::newRow("upload") << QStringLiteral("Upload a file") << RootModel::Tab::file;
    }

    void showTab()
    {
        QFETCH(QString, object);
        QFETCH(RootModel::Tab, expected);
        Rig rig(R"({"authenticated":false})");
        // The model has switched by the time the broadcast returns, so no event loop is needed
        // before the check.
        Q_EMIT Broadcasts::instance().commandShowTab(object);
        QCOMPARE(rig.model.tab(), expected);
    }

    void reloadFollowsTheTab_data()
    {
        QTest::addColumn<RootModel::Tab>("tab");
        QTest::addColumn<QStringList>("calls");
        // No hook is called here, but the history is fetched in this row as in the others.
        QTest::newRow("account reloads only the history") << RootModel::Tab::account << QStringList {};
        // The address comes from the signed-in session, not from the command.
        QTest::newRow("email rescans Mail")
            << RootModel::Tab::mail << QStringList {QStringLiteral("mail:sam@example.com")};
        QTest::newRow("messages reloads the library")
            << RootModel::Tab::conversations << QStringList {QStringLiteral("library")};
    }

    void reloadFollowsTheTab()
    {
        QFETCH(RootModel::Tab, tab);
        QFETCH(QStringList, calls);
        Rig rig(signedInSession);
        rig.signIn();
        rig.model.setTab(tab);
        Q_EMIT Broadcasts::instance().commandReload();
        // The reload is asynchronous; loadedAt() was empty until now because signIn() loads no
        // history.
        QTRY_VERIFY(rig.history.loadedAt().has_value());
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 1);
        QCOMPARE(rig.calls, calls);
    }

    void expiredSessionSignsOutWithTheSentenceAndClearsTheBadge()
    {
        Rig rig(signedInSession);
        rig.signIn();
        // Handled before the emit returns: the screen, the message and the badge are checked
        // without running events.
        Q_EMIT Broadcasts::instance().sessionExpired();
        QCOMPARE(rig.model.screen(), RootModel::Screen::signIn);
        QCOMPARE(rig.session.failure(), std::optional(QString::fromUtf8(SessionStore::sessionEndedMessage)));
        // Guards the last() below, which must not be called on an empty list.
        QVERIFY(!sink->badges.isEmpty());
        QCOMPARE(sink->badges.last(), 0);
    }

    // However Ann's session ended (the service refused it, she signed out, she deleted her account),
    // a request of hers that the service answers late, refused, around the time Bo signs in speaks
    // for nobody: Bo stays signed in, nothing is announced, and the cookie it brings is not kept.
    // Bo's sign-in starts clean, and a refusal of Bo's own request still ends Bo's session.
    void aLateRefusalOfAnEndedSessionLeavesTheNextAccountAlone_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("answeredAfterNextSignIn");
        // Three endings with two moments for the late answer make six rows.
        for (const char* ending : {"refused", "signed out", "deleted"}) {
            QTest::addRow("%s, answered after the next sign-in", ending) << QString::fromLatin1(ending) << true;
            QTest::addRow("%s, answered before the next sign-in", ending) << QString::fromLatin1(ending) << false;
        }
    }
    void aLateRefusalOfAnEndedSessionLeavesTheNextAccountAlone()
    {
        QFETCH(QString, ending);
        QFETCH(bool, answeredAfterNextSignIn);
        Rig rig(signedInSession);
        serveAccounts(rig.service);
        // Refuses a request straight away, for Ann's "refused" ending and later for Bo.
        rig.service.on("GET", QStringLiteral("/refused"), StandInReply::json(401, R"({"message":"Sign in."})"));
        rig.service.on("POST", QStringLiteral("/privacy/user-deletion"), StandInReply::json(200, "{}"));
        // The service ends the session and says so on the request's way back.
        StandInReply refusal = StandInReply::json(401, R"({"message":"Sign in."})");
        // If the client kept this cookie, Bo's requests would go out as Ann's. The checks on
        // whoami and on Bo's login look for that.
        refusal.headers = {{"Set-Cookie", "sid=ann; Path=/; Max-Age=3600"}};
        // Holds its answer until release() is called, which lets the case choose on which side of
        // Bo's sign-in it lands.
        HeldReply late(refusal);
        rig.service.on("GET", QStringLiteral("/quorvel/held"), late.handler());
        QSignalSpy expired(&Broadcasts::instance(), &Broadcasts::sessionExpired);

        runTask(rig.session.signIn(QStringLiteral("ann@b.co"), QStringLiteral("pw")));
        QCOMPARE(rig.model.screen(), RootModel::Screen::signedIn);
        // The task starts running when it is created, so the request leaves at once. It has to be
        // kept, because its result is collected further down.
        QCoro::Task<QByteArray> held = rig.api.sendRaw(Endpoint {.path = QStringLiteral("quorvel/held")});
        // The request must have reached the service while Ann was signed in; otherwise it would
        // not be a leftover of her session.
        QTRY_VERIFY_WITH_TIMEOUT(late.arrived(), stateTimeoutMs);
        if (ending == QLatin1String("refused")) {
            QVERIFY(runTaskForError(rig.api.sendRaw(Endpoint {.path = QStringLiteral("refused")})) != nullptr);
            // A refusal of a request from the current session is announced, and only once.
            QCOMPARE(expired.count(), 1);
            QCOMPARE(rig.session.failure(), std::optional(QString::fromUtf8(SessionStore::sessionEndedMessage)));
        } else {
            // Deleting the account only tells the service; the signOut() below ends the session in
            // the application for both endings.
            if (ending == QLatin1String("deleted"))
                runTask(AccountAPI(rig.api).deleteAccount());
            rig.model.signOut();
        }
        QCOMPARE(rig.model.screen(), RootModel::Screen::signIn);
        // A baseline, since the "refused" ending has already announced one expiry. From here on
        // only the difference counts.
        const qsizetype announced = expired.count();

        if (!answeredAfterNextSignIn) {
            late.release();
            // The caller of the late request still gets its own unauthorized error; only the
            // announcement to the whole application is left out.
            QCOMPARE(runTaskExpecting<QuorvelAPIError>(std::move(held)).kind(), QuorvelAPIError::Kind::unauthorized);
        }
        runTask(rig.session.signIn(QStringLiteral("bo@b.co"), QStringLiteral("pw")));
        QCOMPARE(rig.session.email(), std::optional<QString>(QStringLiteral("bo@b.co")));
        if (answeredAfterNextSignIn) {
            late.release();
            QCOMPARE(runTaskExpecting<QuorvelAPIError>(std::move(held)).kind(), QuorvelAPIError::Kind::unauthorized);
        }
        // The late refusal announced nothing, whichever side of the sign-in it came on.
        QCOMPARE(expired.count(), announced);
        QCOMPARE(rig.model.screen(), RootModel::Screen::signedIn);
        QCOMPARE(rig.session.email(), std::optional<QString>(QStringLiteral("bo@b.co")));
        QVERIFY(!rig.session.failure().has_value());

        // Bo's sign-in carried nothing of Ann's: no cookie, and a token fetched without one.
        const StandInRequest bo = rig.service.requests("POST", QStringLiteral("/login")).at(1);
        // Entry 1 is Bo's login, as entry 0 was Ann's.
        QVERIFY(!bo.hasHeader("Cookie"));
        QCOMPARE(bo.header("X-CSRF-Token"), QByteArray("for"));
        // Any request would do here; it is sent to see which cookie the client now attaches.
        runTask(rig.api.sendRaw(Endpoint {.path = QStringLiteral("whoami")}));
        QCOMPARE(rig.service.requests("GET", QStringLiteral("/whoami")).at(0).header("Cookie"), QByteArray("sid=bo"));

        // A refusal of Bo's own request ends Bo's session, and takes its cookie with it.
        QVERIFY(runTaskForError(rig.api.sendRaw(Endpoint {.path = QStringLiteral("refused")})) != nullptr);
        // Ignoring old refusals must not go so far that a current one is missed: this one adds
        // exactly one.
        QCOMPARE(expired.count(), announced + 1);
        QCOMPARE(rig.model.screen(), RootModel::Screen::signIn);
        QCOMPARE(rig.session.failure(), std::optional(QString::fromUtf8(SessionStore::sessionEndedMessage)));
        runTask(rig.api.sendRaw(Endpoint {.path = QStringLiteral("whoami")}));
        // Entry 1 is the second whoami request, sent after Bo's session ended.
        QVERIFY(!rig.service.requests("GET", QStringLiteral("/whoami")).at(1).hasHeader("Cookie"));
    }

    // Whichever way the account ends, its windows are told to close at once: a sign-out does not
    // wait for the service's answer.
    void theAccountEndsOnEveryWayOut_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("signed out") << false;
        QTest::newRow("session expired") << true;
    }
    void theAccountEndsOnEveryWayOut()
    {
        QFETCH(bool, expired);
        Rig rig(signedInSession);
        runTask(rig.model.start());
        // Set up after start(), so a signal sent during start-up is not counted.
        QSignalSpy ended(&rig.model, &RootModel::accountEnded);
        if (expired)
            Q_EMIT Broadcasts::instance().sessionExpired();
        else
            rig.model.signOut();
        // Checked before any event has run, so a sign-out that waited for the service's answer
        // would fail here.
        QVERIFY(ended.count() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.screen(), RootModel::Screen::signIn, stateTimeoutMs);
        // Signed out, a late expiry ends nothing more. (A second sign-out would leave its request
        // in flight when the service goes.)
        const qsizetype count = ended.count();
        // Nobody is signed in any more, so the count has to stay as it was.
        Q_EMIT Broadcasts::instance().sessionExpired();
        QCOMPARE(ended.count(), count);
    }

    // What the window kept over a sign-out (the reads with their badge, a read's title, the read to
    // start over) is there for the same account and gone for another before its screen shows.
    void anotherAccountSigningInFindsNothingOfTheLast_data()
    {
        // The service's answer to the session request after the sign-out; `kept` says whether it
        // names the same account.
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the same account")
            << QByteArray(R"({"authenticated":true,"user":{"id":"1","email":"sam@example.com"}})") << true;
        QTest::newRow("another account") << QByteArray(
            R"({"authenticated":true,"user":{"id":"2","email":"alex@example.com"}})")
                                         << false;
        // Without a user in the answer, nothing shows that it is the same account, so it is
        // treated as another one.
        QTest::newRow("an account the service does not name") << QByteArray(R"({"authenticated":true})") << false;
    }
    void anotherAccountSigningInFindsNothingOfTheLast()
    {
        QFETCH(QByteArray, next);
        QFETCH(bool, kept);
        // Supplies the creation time for the job list, which is needed before the Rig and its own
        // clock exist.
        ManualClock probe;
        Rig rig(signedInSession,
            jobList({{QStringLiteral("sam-1"), QStringLiteral("awaiting_participants")}}, probe.now()));
        runTask(rig.model.start());
        // A read that awaits its participants counts as waiting on the user, which gives the badge
        // of one.
        QCOMPARE(rig.model.waitingCount(), 1);
        // The titles are held in a store for the whole process, so they would outlast the account
        // if nothing cleared them.
        ReadTitles::shared().remember(QStringLiteral("sam-1"), QStringLiteral("Sam Rivera"));
        rig.model.startOverWith(rig.history.jobs().constFirst());
        rig.model.signOut();
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.screen(), RootModel::Screen::signIn, stateTimeoutMs);

        // Replaces the session answer, so the next restore signs in whoever this row names.
        rig.service.on("GET", QStringLiteral("/auth/session"), StandInReply::json(200, next));
        QSignalSpy ended(&rig.model, &RootModel::accountEnded);
        // Optionals, so that a screen that never appeared is told apart from one that showed zero
        // reads.
        std::optional<qsizetype> shownReads;
        std::optional<int> shownBadge;
        // Takes the values at the moment the signed-in screen appears. Checking only afterwards
        // would miss the last account's reads showing briefly before they are cleared.
        connect(&rig.model, &RootModel::screenChanged, &rig.model, [&] {
            if (rig.model.screen() == RootModel::Screen::signedIn) {
                shownReads = rig.history.jobs().size();
                shownBadge = rig.model.waitingCount();
            }
        });
        // Signs in through the session alone; the model has to notice the change by itself.
        runTask(rig.session.restore());
        QCOMPARE(shownReads, std::optional<qsizetype>(kept ? 1 : 0));
        QCOMPARE(shownBadge, std::optional(kept ? 1 : 0));
        QCOMPARE(rig.model.startOver().has_value(), kept);
        QCOMPARE(ReadTitles::shared().title(QStringLiteral("sam-1")).has_value(), kept);
        // A read's window opened in between shows the last account's read.
        QCOMPARE(ended.count(), kept ? 0 : 1);
        // The row with the same account leaves its title behind, and the store is shared with
        // other cases.
        ReadTitles::shared().forgetAll();
    }

    // The account's notifications leave the desktop when it ends, and a click on one still there
    // opens nothing: whichever way the account ended.
    void theAccountsNotificationsGoWithIt_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("signed out") << false;
        QTest::newRow("session expired") << true;
    }
    void theAccountsNotificationsGoWithIt()
    {
        QFETCH(bool, expired);
        auto desktop = std::make_shared<NotificationSink>();
        // The class's usual sink refuses posts, so this case needs a desktop that accepts them.
        ReadNotifier::shared().setBackend(desktop);
        Rig rig(signedInSession);
        // Signs in through start-up, after which the notifier accepts posts for this account.
        runTask(rig.model.start());
        ReadNotifier::shared().readReady(QStringLiteral("sam-2"), QStringLiteral("Sam"));
        QCOMPARE(desktop->delivered, QStringList {QStringLiteral("qv.read.sam-2")});
        if (expired)
            Q_EMIT Broadcasts::instance().sessionExpired();
        else
            rig.model.signOut();
        // Withdrawn at once, without waiting for the service to answer the sign-out.
        QCOMPARE(desktop->withdrawn, QStringList {QStringLiteral("qv.read.sam-2")});

        QSignalSpy opened(&rig.model, &RootModel::openReportWindow);
        // Plays a click on a notification that the desktop still showed.
        ReadNotifier::shared().notificationClicked(QStringLiteral("qv.read.sam-2"));
        // The application comes forward, but no report window is asked for.
        QCOMPARE(desktop->activations, 1);
        QCOMPARE(opened.count(), 0);
        // Nothing of a read is posted while nobody is signed in.
        ReadNotifier::shared().readReady(QStringLiteral("sam-3"), QStringLiteral("Sam"));
        // Still only sam-2, so sam-3 was not posted.
        QCOMPARE(desktop->delivered.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.screen(), RootModel::Screen::signIn, stateTimeoutMs);
        // Gives the shared notifier back the sink that the other cases read their badges from.
        ReadNotifier::shared().setBackend(sink);
    }

    void openReadOpensTheReportWindowInAnyState()
    {
        Rig rig(R"({"authenticated":false})");
        QSignalSpy opened(&rig.model, &RootModel::openReportWindow);
        // start() has not run, so the model is not on the signed-in screen, and the request still
        // goes through to the window.
        Q_EMIT Broadcasts::instance().openRead(QStringLiteral("j1"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("j1"));
    }

    void badgeCountsReadsWaitingOnTheUser()
    {
        // The job list is built before the Rig, so the time comes from a clock of its own.
        ManualClock probe;
        const QByteArray jobs = jobList({{QStringLiteral("a"), QStringLiteral("awaiting_participants")},
                                            {QStringLiteral("b"), QStringLiteral("awaiting_participants")},
                                            {QStringLiteral("c"), QStringLiteral("processing")},
                                            {QStringLiteral("d"), QStringLiteral("completed")}},
            probe.now().addSecs(-20000));
        // The reads are 20000 seconds old, beyond the 14400 of four hours. Two await participants
        // and the processing one counts as interrupted, which makes three; the completed one is
        // not counted.
        Rig rig(signedInSession, jobs);
        runTask(rig.model.start());
        // The processing read is older than four hours: interrupted, waiting, and not polled.
        QCOMPARE(rig.model.waitingCount(), 3);
        QCOMPARE(rig.model.runningCount(), 0);
        QCOMPARE(sink->badges.last(), 3);
        // Polling follows running reads only; waiting ones do not keep it going.
        QVERIFY(!rig.model.isPolling());
        rig.model.signOut();
        QCOMPARE(sink->badges.last(), 0); // at once, before the service answers
        QTRY_COMPARE(rig.model.screen(), RootModel::Screen::signIn);
    }

    void historyReloadsEvery45SecondsWhileReadsRunAndStopsAtZero()
    {
        ManualClock probe;
        // Counts loads. The handler below changes its answer by it, so the read finishes after a
        // known number of polls.
        int served = 0;
        const QDateTime created = probe.now();
        Rig rig(signedInSession);
        // Replaces the Rig's own jobs route before start(), so the first load is already counted.
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), [&served, created](const StandInRequest&) {
            // Running for the first three loads, then finished.
            ++served;
            // Loads 1 to 3 say processing and load 4 says completed.
            const QString status = served <= 3 ? QStringLiteral("processing") : QStringLiteral("completed");
            return StandInReply::json(200, jobList({{QStringLiteral("a"), status}}, created));
        });
        runTask(rig.model.start());
        QCOMPARE(rig.model.runningCount(), 1);
        QVERIFY(rig.model.isPolling());
        // The waits go through the fake sleeper, so the three intervals do not take real minutes.
        QTRY_VERIFY(!rig.model.isPolling());
        // One load from start() and three from polling; the fourth finds nothing running and ends
        // it.
        QCOMPARE(served, 4);
        const std::vector<std::chrono::milliseconds> sleeps = rig.sleeper.sleeps();
        // One sleep before each polled load, and none after the last.
        QCOMPARE(sleeps.size(), size_t(3));
        for (std::chrono::milliseconds sleep : sleeps)
            QCOMPARE(sleep, std::chrono::milliseconds(45000));
        // Leaves room for a stray extra load before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(served, 4);
    }

    void noRunningReadMeansNoPolling()
    {
        ManualClock probe;
        Rig rig(signedInSession, jobList({{QStringLiteral("a"), QStringLiteral("completed")}}, probe.now()));
        runTask(rig.model.start());
        QTest::qWait(50);
        // The sleeper notes each wait, so an empty list means that polling never began.
        QVERIFY(rig.sleeper.sleeps().empty());
    }

    void startOverNote_data()
    {
        QTest::addColumn<std::optional<QString>>("fileName");
        QTest::addColumn<QString>("note");
        QTest::newRow("with a file name")
            << std::optional(QStringLiteral("chat.txt"))
            << QStringLiteral("chat.txt stopped before the server had all of it. Choose the "
                              "same file again to run it \u2014 nothing was analysed.");
        // Without a file name the sentence starts with a general phrase, in lower case as it
        // stands.
        QTest::newRow("without one") << std::optional<QString>()
                                     << QStringLiteral(
                                            "that conversation stopped before the server had all of it. "
                                            "Choose the same file again to run it \u2014 nothing was analysed.");
    }

    void startOverNote()
    {
        QFETCH(std::optional<QString>, fileName);
        QFETCH(QString, note);
        Rig rig(signedInSession);
        JobSummary job;
        job.jobId = QStringLiteral("x");
        job.fileName = fileName;
        rig.model.startOverWith(job);
        // Starting over also moves the user to the upload tab, where the file has to be chosen
        // again.
        QCOMPARE(rig.model.tab(), RootModel::Tab::file);
        QCOMPARE(rig.model.startOverNote(), std::optional(note));
        QSignalSpy opened(&rig.model, &RootModel::openReportWindow);
        // The finished read has an id other than that of the job being started over, and the note
        // is still cleared.
        rig.model.readFinished(QStringLiteral("y"), true);
        QCOMPARE(rig.model.startOverNote(), std::nullopt);
        QCOMPARE(opened.count(), 1);
        // A finished read sets off a reload of the history. Waiting for it keeps the request from
        // being in flight when the Rig goes.
        QTRY_VERIFY(rig.history.loadedAt().has_value());
    }

    void tabsKeepTheirOrderTitlesAndShortcuts()
    {
        QCOMPARE(RootModel::allTabs().size(), 6);
        QCOMPARE(RootModel::title(RootModel::allTabs()[2]), QStringLiteral("Upload a file"));
        // Shortcut numbers count from one: the file tab has index 2 in allTabs() and number 3, and
        // account is the last at 6.
        QCOMPARE(RootModel::shortcutNumber(RootModel::Tab::file), 3);
        QCOMPARE(RootModel::shortcutNumber(RootModel::Tab::account), 6);
    }
};

QV_TEST_CLASS(RootModelTest)
#include "RootModelTest.moc"
