/*
 * Implements the clock and the sleepers that let tests run timed code quickly. The sleepers are
 * coroutines that suspend on a timer, so the event loop has to run for them to finish, and a
 * cancelled token ends them with an exception.
 */
#include "FakeTime.h"

#include <algorithm>
#include <numeric>

#include <QScopeGuard>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace qv::test {

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{
}

QDateTime ManualClock::now() const
{
    return m_now;
}

std::chrono::milliseconds ManualClock::monotonic() const
{
    return m_monotonic;
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    m_now = m_now.addMSecs(by.count());
    m_monotonic += by;
}

void ManualClock::setNow(const QDateTime& now)
{
    // Moves the wall clock only; monotonic time stays, as when a user changes the system time.
    m_now = now;
}

FakeSleeper::FakeSleeper(ManualClock* clock)
    : m_clock(clock)
{
}

QCoro::Task<void> FakeSleeper::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    // Checked before recording, so a sleep cancelled beforehand leaves no entry.
    token.throwIfCancelled();
    m_sleeps.push_back(duration);
    // One turn of the event loop, so that replies and other coroutines can run meanwhile.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    if (m_clock)
        m_clock->advance(duration);
    // A cancel during the turn still throws, though the clock has already moved.
    token.throwIfCancelled();
}

std::chrono::milliseconds FakeSleeper::total() const
{
    return std::accumulate(m_sleeps.begin(), m_sleeps.end(), std::chrono::milliseconds(0));
}

ClockSleeper::ClockSleeper(ManualClock& clock)
    : m_clock(clock)
{
}

QCoro::Task<void> ClockSleeper::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    token.throwIfCancelled();
    m_sleeps.push_back(duration);
    ++m_waiting;
    // Also runs when a cancel throws, so the count can't stay too high.
    const auto done = qScopeGuard([this] { --m_waiting; });
    // A duration of zero is due at once and returns without suspending.
    const QDateTime due = m_clock.now().addMSecs(duration.count());
    while (m_clock.now() < due) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(2);
        co_await timer;
        token.throwIfCancelled();
    }
}

// At least 1, which rules out dividing by zero.
ScaledSleeper::ScaledSleeper(int divisor)
    : m_divisor(std::max(1, divisor))
{
}

// With a divisor of 20, 1000 ms become 50 ms, and anything under 20 ms becomes 0.
QCoro::Task<void> ScaledSleeper::sleep(std::chrono::milliseconds duration, CancellationToken token)
{
    // The real sleeper, so that a cancel ends the wait at once as it does in the application.
    QCoro::Task<void> nap = Sleeper::system().sleep(duration / m_divisor, std::move(token));
    co_await nap;
}

} // namespace qv::test
