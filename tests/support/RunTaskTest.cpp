/*
 * Checks that a coroutine task run from an ordinary test function hands back its value, its
 * exception or a time-out, and that a fake sleeper and clock replace real waiting. Small
 * coroutines supply the cases, and each test asserts only after runTask has returned.
 */
#include "RunTask.h"
#include "FakeTime.h"
#include "TestRegistry.h"

#include <stdexcept>

#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace qv::test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> answerLater(int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5ms);
    // Suspends the task, so runTask has to enter its event loop instead of finding the outcome
    // already there.
    co_await timer;
    co_return value;
}

QCoro::Task<int> failLater()
{
    // The wait comes first so that the exception is thrown while runTask's loop is running.
    co_await answerLater(0);
    throw std::logic_error("failed after a wait");
}

// Waits for `release` to fire, which the test makes it do; then notes that it ended.
QCoro::Task<void> waitFor(QTimer& release, bool& ended)
{
    co_await release;
    ended = true;
}

QCoro::Task<std::vector<std::chrono::milliseconds>> backOff(qv::Sleeper& sleeper, qv::Clock& clock, QDateTime* ended)
{
    std::vector<std::chrono::milliseconds> waits;
    for (auto wait : {1s, 2s, 4s, 8s}) {
        co_await sleeper.sleep(wait);
        waits.push_back(wait);
    }
    *ended = clock.now();
    co_return waits;
}

} // namespace

class RunTaskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnsTheValue() { QCOMPARE(runTask(answerLater(42)), 42); }

    void rethrowsInsteadOfHanging()
    {
        // A time-out would throw std::runtime_error, which is no std::logic_error, so a hang fails
        // here too.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, runTask(failLater()));
        const auto error = runTaskExpecting<std::logic_error>(failLater());
        QCOMPARE(QByteArray(error.what()), QByteArray("failed after a wait"));
    }

    void givesUpAfterItsTimeout()
    {
        // The task waits for as long as the test says, so only the time-out can end the run.
        QTimer release;
        release.setSingleShot(true);
        release.start(std::chrono::hours(1));
        bool ended = false;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(waitFor(release, ended), 50ms));
        QVERIFY(!ended);
        // The abandoned task still ends on its own, without touching the finished runTask.
        release.start(0ms);
        // The suspended task holds references to `release` and `ended`, so it has to end before
        // they go out of scope.
        QTRY_VERIFY(ended);
    }

    void fakeSleeperMovesTheClockWithoutWaiting()
    {
        ManualClock clock;
        FakeSleeper sleeper(&clock);
        const QDateTime start = clock.now();
        QDateTime ended;
        const auto waits = runTask(backOff(sleeper, clock, &ended));
        QCOMPARE(waits.size(), size_t(4));
        QCOMPARE(sleeper.total(), 15s);
        // 1 + 2 + 4 + 8 = 15 seconds, all of them on the fake clock.
        QCOMPARE(start.secsTo(ended), 15);
        QCOMPARE(clock.monotonic(), 15s);
    }

    void fakeSleeperHonoursCancellation()
    {
        FakeSleeper sleeper;
        qv::CancellationSource source;
        // Cancelled before the sleep is asked for, so it throws and no sleep is recorded.
        source.cancel();
        QVERIFY_THROWS_EXCEPTION(qv::Cancelled, runTask(sleeper.sleep(1s, source.token())));
        QVERIFY(sleeper.sleeps().empty());
    }
};

QV_TEST_CLASS(RunTaskTest)
#include "RunTaskTest.moc"
