/*
 * Checks what ReadNotifier posts, when it stays quiet, and what a click on a notification leads
 * to. A fake desktop stands behind the notifier and records attention requests, posts,
 * withdrawals, badges and activations. The notifier is one object shared by the cases: it gets a
 * fresh desktop before each case but may still remember earlier posts and the account state, so
 * cases that depend on those set them first and put them back.
 */
#include "TestRegistry.h"

#include "core/shell/ReadNotifier.h"
#include "core/util/Broadcasts.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Its answers steer the notifier: `active` says whether the application is in front,
// `serviceThere` whether a post succeeds.
class FakeDesktop : public ReadNotifier::Backend
{
public:
    bool active = false;
    bool serviceThere = true;
    int attention = 0;
    int activations = 0;
    QList<int> badges;
    QList<ReadNotifier::Notification> delivered;

    bool isApplicationActive() const override { return active; }
    void requestAttention() override { ++attention; }
    bool deliver(const ReadNotifier::Notification& notification) override
    {
        // Without a service nothing is recorded and false is returned, which tells the notifier
        // that the post did not reach the desktop.
        if (serviceThere)
            delivered.append(notification);
        return serviceThere;
    }
    void setBadgeCount(int count) override { badges.append(count); }
    void activateApplication() override { ++activations; }
    QStringList withdrawn;
    void withdraw(const QString& identifier) override { withdrawn.append(identifier); }
};

} // namespace

class ReadNotifierTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeDesktop> desktop;
    ReadNotifier& notifier = ReadNotifier::shared();

private Q_SLOTS:
    void init()
    {
        // Starts the counters and lists at zero for each case; the job ids differ between many
        // cases because the notifier itself is not renewed.
        desktop = std::make_shared<FakeDesktop>();
        notifier.setBackend(desktop);
    }

    // The shared notifier outlives this class, so it must let go of the fake desktop.
    void cleanupTestCase() { notifier.setBackend(nullptr); }

    void nothingWhileInFront()
    {
        desktop->active = true;
        notifier.readReady(QStringLiteral("j1"), QStringLiteral("Sam"));
        notifier.needsParticipants(QStringLiteral("j1"), QStringLiteral("Sam"));
        QVERIFY(desktop->delivered.isEmpty());
        QCOMPARE(desktop->attention, 0);
    }

    void questionThenReadyReplaceEachOther()
    {
        notifier.needsParticipants(QStringLiteral("j1"), QStringLiteral("Sam"));
        notifier.readReady(QStringLiteral("j1"), QStringLiteral("Sam"));
        QCOMPARE(desktop->attention, 2);
        QCOMPARE(desktop->delivered.size(), 2);
        // Both notifications carry the identifier qv.read.j1, built from the job id, so the later
        // one can take the place of the earlier one instead of standing beside it.
        const ReadNotifier::Notification question {QStringLiteral("qv.read.j1"),
            QStringLiteral("One question before your read runs"),
            QStringLiteral("Sam: confirm who is who and the analysis carries on."), QStringLiteral("j1")};
        const ReadNotifier::Notification ready {QStringLiteral("qv.read.j1"), QStringLiteral("Your read is ready"),
            QStringLiteral("Sam — open it when you have a quiet minute."), QStringLiteral("j1")};
        QCOMPARE(desktop->delivered[0], question);
        QCOMPARE(desktop->delivered[1], ready);
    }

    void clickOpensTheReadOnce()
    {
        // A click is announced twice over, by the notifier's own signal and by the
        // application-wide broadcast. Watching both shows that neither is sent a second time.
        QSignalSpy opened(&notifier, &ReadNotifier::openRead);
        QSignalSpy broadcast(&Broadcasts::instance(), &Broadcasts::openRead);
        notifier.readReady(QStringLiteral("j7"), QStringLiteral("Robin"));
        // The click brings only the identifier; the notifier has to find job j7 from it.
        notifier.notificationClicked(QStringLiteral("qv.read.j7"));
        QCOMPARE(desktop->activations, 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), QStringLiteral("j7"));
        QCOMPARE(broadcast.size(), 1);
        QCOMPARE(broadcast.at(0).at(0).toString(), QStringLiteral("j7"));
    }

    void clickOnAnUnknownNotificationOnlyActivates()
    {
        QSignalSpy opened(&notifier, &ReadNotifier::openRead);
        // The identifier has the right form but was never posted. The notifier goes by what it
        // posted, not by cutting the job id out of the text.
        notifier.notificationClicked(QStringLiteral("qv.read.never-posted"));
        QCOMPARE(desktop->activations, 1);
        QCOMPARE(opened.size(), 0);
    }

    void withoutANotificationServiceNothingFails()
    {
        desktop->serviceThere = false;
        QSignalSpy opened(&notifier, &ReadNotifier::openRead);
        notifier.readReady(QStringLiteral("j9"), QStringLiteral("Ana"));
        // Attention is still asked for, although the post itself fails.
        QCOMPARE(desktop->attention, 1);
        // A post that failed is not remembered, so its identifier opens nothing.
        notifier.notificationClicked(QStringLiteral("qv.read.j9"));
        QCOMPARE(opened.size(), 0);
    }

    void badgeCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("three waiting") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative reads as none") << -1 << 0;
    }

    void badgeCounts()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        // A static call that reaches the desktop through the shared notifier's backend.
        ReadNotifier::setDockBadge(count);
        QCOMPARE(desktop->badges, QList<int> {shown});
    }

    // A read's notification opens its report only for the account it was posted for, while that
    // account is signed in; when the account ends, its notifications leave the desktop, and a
    // click on one still there only brings the application forward.
    void aClickOpensTheReadOnlyForItsAccount_data()
    {
        // Account steps taken between the post and the click, separated by commas: "out,in" is a
        // sign-out followed by another sign-in.
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("withdrawn");
        QTest::newRow("still signed in") << QString() << true << QStringList();
        QTest::newRow("after a sign-out") << QStringLiteral("out") << false << QStringList {"qv.read.j3"};
        QTest::newRow("after another account signed in")
            << QStringLiteral("out,in") << false << QStringList {"qv.read.j3"};
    }
    void aClickOpensTheReadOnlyForItsAccount()
    {
        QFETCH(QString, between);
        QFETCH(bool, opens);
        QFETCH(QStringList, withdrawn);
        // What earlier cases posted goes first.
        notifier.accountSignedOut();
        // The sign-out above may have withdrawn notifications of earlier cases; only what happens
        // from here on should count.
        desktop->withdrawn.clear();
        // Must come before the post, since nothing is posted while signed out.
        notifier.accountSignedIn();
        notifier.readReady(QStringLiteral("j3"), QStringLiteral("Sam"));
        for (const QString& step : between.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("out"))
                notifier.accountSignedOut();
            else
                notifier.accountSignedIn();
        }
        QSignalSpy opened(&notifier, &ReadNotifier::openRead);
        QSignalSpy broadcast(&Broadcasts::instance(), &Broadcasts::openRead);
        notifier.notificationClicked(QStringLiteral("qv.read.j3"));
        // The application comes forward in each row, whether or not the read opens.
        QCOMPARE(desktop->activations, 1);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        QCOMPARE(broadcast.size(), opens ? 1 : 0);
        // Signing in again withdraws nothing more: "out,in" leaves the same single entry as "out".
        QCOMPARE(desktop->withdrawn, withdrawn);
        // The "out" row ends signed out, and other cases post without signing in first.
        notifier.accountSignedIn();
    }

    void nothingIsPostedWhileSignedOut()
    {
        notifier.accountSignedOut();
        notifier.readReady(QStringLiteral("j4"), QStringLiteral("Sam"));
        notifier.needsParticipants(QStringLiteral("j4"), QStringLiteral("Sam"));
        QVERIFY(desktop->delivered.isEmpty());
        QCOMPARE(desktop->attention, 0);
        notifier.accountSignedIn();
        notifier.readReady(QStringLiteral("j4"), QStringLiteral("Sam"));
        // One post, not three: what came while signed out was dropped rather than kept for later.
        QCOMPARE(desktop->delivered.size(), 1);
    }
};

QV_TEST_CLASS(ReadNotifierTest)
#include "ReadNotifierTest.moc"
