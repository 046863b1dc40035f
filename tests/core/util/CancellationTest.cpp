#include "RunTask.h"
#include "TestRegistry.h"

#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

class CancellationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbacksRunOnceOnCancel()
    {
        CancellationSource source;
        const CancellationToken token = source.token();
        int calls = 0;
        token.onCancel([&] { ++calls; });
        const int removed = token.onCancel([&] { calls += 100; });
        token.removeCallback(removed);
        QVERIFY(!token.isCancelled());
        source.cancel();
        source.cancel();
        QVERIFY(token.isCancelled());
        QCOMPARE(calls, 1);
        QVERIFY_THROWS_EXCEPTION(Cancelled, token.throwIfCancelled());
        // Registered after the fact: runs at once.
        QCOMPARE(token.onCancel([&] { ++calls; }), 0);
        QCOMPARE(calls, 2);
    }

    void restartCancelsTheLastRunOnly()
    {
        CancellationSource source;
        const CancellationToken first = source.token();
        const CancellationToken second = source.restart();
        QVERIFY(first.isCancelled());
        QVERIFY(!second.isCancelled());
    }

    void ownerGoingAwayCancels()
    {
        CancellationToken token;
        {
            CancellationSource source;
            token = source.token();
        }
        QVERIFY(token.isCancelled());
    }

    void defaultTokenIsNeverCancelled() { QVERIFY(!CancellationToken().isCancelled()); }

    void systemSleeperWaits()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        runTask(Sleeper::system().sleep(30ms));
        QVERIFY(elapsed.elapsed() >= 25);
    }

    void cancelEndsASleepAtOnce()
    {
        CancellationSource source;
        QTimer::singleShot(20ms, [&] { source.cancel(); });
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY_THROWS_EXCEPTION(Cancelled, runTask(Sleeper::system().sleep(20s, source.token())));
        QVERIFY(elapsed.elapsed() < 5000);
    }

    void alreadyCancelledSleepThrows()
    {
        CancellationSource source;
        source.cancel();
        QVERIFY_THROWS_EXCEPTION(Cancelled, runTask(Sleeper::system().sleep(10s, source.token())));
    }
};

QV_TEST_CLASS(CancellationTest)
#include "CancellationTest.moc"
