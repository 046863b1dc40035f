#include "RunTask.h"
#include "TestRegistry.h"

#include "core/util/Cancellation.h"
#include "core/util/Clock.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <thread>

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
        // Far longer than a task may take, so only the cancel can end it.
        QVERIFY_THROWS_EXCEPTION(Cancelled, runTask(Sleeper::system().sleep(std::chrono::hours(1), source.token())));
    }

    // A cancel queues the wake-up; a timeout due in the same turn wakes the sleeper first and the
    // coroutine runs on past the sleep. The queued wake-up must then find nothing to do.
    void cancelAndTimeoutInOneTurnResumeOnce()
    {
        CancellationSource source;
        int resumed = 0;
        bool cancelled = false;
        const auto sleepOnce = [&]() -> QCoro::Task<void> {
            try {
                co_await Sleeper::system().sleep(1ms, source.token());
            } catch (const Cancelled&) {
                cancelled = true;
            }
            ++resumed;
        };
        QTimer::singleShot(1ms, Qt::PreciseTimer, [&] { source.cancel(); });
        auto task = sleepOnce();
        // Both timers are overdue when the loop next looks, so they fire in one pass.
        std::this_thread::sleep_for(20ms);
        QTRY_COMPARE(resumed, 1);
        // Whatever the cancel queued was posted before this and runs before it.
        bool drained = false;
        QMetaObject::invokeMethod(this, [&] { drained = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(drained);
        QCOMPARE(resumed, 1);
        QVERIFY(cancelled);
    }

    // Cancelling can end work (and so remove its callback) from inside an earlier callback.
    void aCallbackRemovedDuringCancelDoesNotRun()
    {
        CancellationSource source;
        const CancellationToken token = source.token();
        int second = 0;
        int secondHandle = 0;
        token.onCancel([&] { token.removeCallback(secondHandle); });
        secondHandle = token.onCancel([&] { ++second; });
        source.cancel();
        QCOMPARE(second, 0);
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
