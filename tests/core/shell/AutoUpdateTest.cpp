/*
 * Drives AutoUpdate with a fake backend to pin down when it checks by itself, when it puts a found
 * update to the user, and how it reads build numbers. A case builds a Rig, plays the updater by
 * calling the stored ready callback, and then looks at what the prompt was asked. The prompt comes
 * through the event loop, so a case has to let queued events run before it expects a question. The
 * fake only counts and records calls, so nothing is downloaded or installed.
 */
#include "TestRegistry.h"
#include "UsageEventSink.h"

#include "core/api/QuorvelAPI.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/AutoUpdate.h"

#include <QTest>

using namespace qv;

namespace {

// The switches start as on and the counters at zero, so a case can read a change as the service's
// own doing.
struct FakeUpdater : AutoUpdate::Backend
{
    bool checks = true;
    bool downloads = true;
    int backgroundChecks = 0;
    int userChecks = 0;
    // Set by start(), so the service must have been given this backend before a case calls it to
    // announce an update.
    UpdateReady ready;

    void start(UpdateReady onReady) override { ready = std::move(onReady); }
    bool automaticChecks() const override { return checks; }
    void setAutomaticChecks(bool on) override { checks = on; }
    void setAutomaticDownloads(bool on) override { downloads = on; }
    void checkInBackground() override { ++backgroundChecks; }
    void checkByUser() override { ++userChecks; }
    std::optional<QDateTime> lastChecked() const override { return std::nullopt; }
};

// One service with a fake updater and a prompt that records what it was asked and answers as told.
struct Rig
{
    AutoUpdate updates;
    // Kept raw so that cases can look inside. The constructor hands ownership to `updates`, so
    // nothing here may delete it.
    FakeUpdater* updater = new FakeUpdater;
    QStringList asked;
    bool answer = false;
    int installs = 0;

    explicit Rig(bool automatic = true)
    {
        // Has to come before setBackend, which runs the first background check if automatic checks
        // are on: Rig(true) ends with one check, Rig(false) with none.
        updater->checks = automatic;
        updates.setPrompter([this](const QString& version) {
            asked << version;
            return answer;
        });
        updates.setBackend(std::unique_ptr<AutoUpdate::Backend>(updater));
    }

    void offer(const QString& version)
    {
        updater->ready(version, [this] { ++installs; });
        // The prompt is queued rather than shown inside the callback. The second pass handles
        // events that were posted while the first one ran.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

class AutoUpdateTest : public QObject
{
    Q_OBJECT

    // Usage events go to a stand-in of this test's own, not to the real service.
    std::unique_ptr<test::UsageEventSink> m_events;

private Q_SLOTS:
    void initTestCase() { m_events = std::make_unique<test::UsageEventSink>(); }
    void cleanupTestCase()
    {
        m_events.reset();
    }

    void startsWithABackgroundCheckOnlyWhenAutomatic()
    {
        Rig on(true);
        QCOMPARE(on.updater->backgroundChecks, 1);
        Rig off(false);
        QCOMPARE(off.updater->backgroundChecks, 0);
    }

    void anUpdateFoundDuringAnUploadWaitsForItsEnd()
    {
        Rig rig;
        rig.updates.setLocalWorkInFlight(true);
        rig.offer(QStringLiteral("0.2.0"));
        // The update is held, not lost: nobody has been asked, yet pending() already carries it.
        QVERIFY(rig.asked.isEmpty());
        QVERIFY(rig.updates.pending().has_value());
        rig.updates.setLocalWorkInFlight(false);
        // Never from inside the state change itself.
        QVERIFY(rig.asked.isEmpty());
        rig.settle();
        QCOMPARE(rig.asked, QStringList {QStringLiteral("0.2.0")});
    }

    void laterKeepsThatVersionQuietButANewerOneIsOffered()
    {
        Rig rig;
        rig.offer(QStringLiteral("0.2.0"));
        QCOMPARE(rig.asked.size(), 1);
        // The prompt answered false, which the service keeps as a dismissal of exactly this
        // version.
        QCOMPARE(rig.updates.dismissedVersion(), std::optional(QStringLiteral("0.2.0")));
        // Gives the service another occasion to ask about 0.2.0; the dismissal keeps the count at
        // one.
        rig.updates.setLocalWorkInFlight(false);
        rig.settle();
        QCOMPARE(rig.asked.size(), 1);
        // A dismissal covers one version only, so 0.3.0 is asked about although 0.2.0 was put off.
        rig.offer(QStringLiteral("0.3.0"));
        QCOMPARE(rig.asked, (QStringList {QStringLiteral("0.2.0"), QStringLiteral("0.3.0")}));
    }

    void aRepeatedFalseStillTriesThePrompt()
    {
        Rig rig;
        rig.updates.setLocalWorkInFlight(true);
        rig.offer(QStringLiteral("0.2.0"));
        rig.updates.setLocalWorkInFlight(false);
        rig.updates.setLocalWorkInFlight(false);
        rig.settle();
        QCOMPARE(rig.asked.size(), 1); // offered once, then "Later" holds it
    }

    void acceptingClearsPendingBeforeTakingTheUserToTheUpdate()
    {
        Rig rig;
        rig.answer = true;
        // Starts as true so that the case also fails if the accept callback is never run.
        bool pendingWhenInstalled = true;
        // Calls ready directly instead of offer(), because the callback itself must look at
        // pending() at the moment it runs.
        rig.updater->ready(QStringLiteral("0.2.0"), [&] { pendingWhenInstalled = rig.updates.pending().has_value(); });
        rig.settle();
        QVERIFY(!pendingWhenInstalled);
        QVERIFY(!rig.updates.pending());
    }

    void automaticMovesBothSwitches()
    {
        Rig rig;
        rig.updates.setAutomatic(false);
        QVERIFY(!rig.updater->checks);
        QVERIFY(!rig.updater->downloads);
        QVERIFY(!rig.updates.isAutomatic());
        rig.updates.setAutomatic(true);
        QVERIFY(rig.updater->checks && rig.updater->downloads);
    }

    void checkNowAsksTheBackend()
    {
        Rig rig;
        rig.updates.checkNow();
        rig.updates.checkNow();
        QCOMPARE(rig.updater->userChecks, 2);
    }

    void buildNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("build");
        QTest::newRow("whole number") << QStringLiteral("42") << 42;
        QTest::newRow("leading plus") << QStringLiteral("+7") << 7;
        QTest::newRow("negative") << QStringLiteral("-3") << -3;
        // Text that is not a whole number gives 0 and is not cut short: "1.2" does not become 1.
        QTest::newRow("decimal is no build") << QStringLiteral("1.2") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("words") << QStringLiteral("beta") << 0;
    }

    void buildNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, build);
        QCOMPARE(AutoUpdate::buildNumberFrom(text), build);
    }
};

QV_TEST_CLASS(AutoUpdateTest)
#include "AutoUpdateTest.moc"
