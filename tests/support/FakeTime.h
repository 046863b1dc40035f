#pragma once

// Time that tests control. A ManualClock moves only when told; a FakeSleeper returns from every
// sleep after one turn of the event loop and moves its clock forward by the time asked for, so a
// retry schedule or a three-hour deadline runs in milliseconds and can be read back.

#include "core/util/Clock.h"

#include <chrono>
#include <vector>

#include <QDateTime>

namespace qv::test {

class ManualClock : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC));

    QDateTime now() const override;
    std::chrono::milliseconds monotonic() const override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime& now);

private:
    QDateTime m_now;
    std::chrono::milliseconds m_monotonic {0};
};

class FakeSleeper : public Sleeper
{
public:
    explicit FakeSleeper(ManualClock* clock = nullptr);

    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;

    // Every duration asked for, in order.
    const std::vector<std::chrono::milliseconds>& sleeps() const { return m_sleeps; }
    std::chrono::milliseconds total() const;
    void clear() { m_sleeps.clear(); }

private:
    ManualClock* m_clock;
    std::vector<std::chrono::milliseconds> m_sleeps;
};

// Waits that end when their ManualClock has been moved to their end, for views that keep a wait of
// their own beside the model's clock: the test moves the clock and waits for the state it expects.
// Each wait looks at the clock and its token on a short timer of its own, so a cancelled wait ends at
// its next look; `waiting()` tells how many have not ended yet, for a test to wait for none before the
// clock goes.
class ClockSleeper : public Sleeper
{
public:
    explicit ClockSleeper(ManualClock& clock);

    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;

    const std::vector<std::chrono::milliseconds>& sleeps() const { return m_sleeps; }
    int waiting() const { return m_waiting; }

private:
    ManualClock& m_clock;
    std::vector<std::chrono::milliseconds> m_sleeps;
    int m_waiting = 0;
};

// Real waits, `divisor` times shorter: for code that waits on a stand-in service whose work moves
// on in real time, so that a poll still finds the work further along than the last one did.
class ScaledSleeper : public Sleeper
{
public:
    explicit ScaledSleeper(int divisor = 20);
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override;

private:
    int m_divisor;
};

} // namespace qv::test
