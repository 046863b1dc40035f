#pragma once

// Clocks the benchmarks read beside their own: the calling thread's CPU time, and the longest the
// window thread went without turning its event loop.

#include <algorithm>
#include <ctime>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace qv::bench {

// The calling thread's CPU time, in milliseconds: what the window thread itself spent, not what
// other threads did for it.
inline double threadCpuMs()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1000.0 + double(at.tv_nsec) / 1e6;
}

// Ticks every millisecond on the thread that makes it, for as long as it lives: the longest gap
// between ticks is the longest that thread was busy.
class BusyWatch
{
public:
    BusyWatch()
    {
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { longest_ = std::max(longest_, since_.restart()); });
        since_.start();
        ticker_.start();
    }
    BusyWatch(const BusyWatch&) = delete;
    BusyWatch& operator=(const BusyWatch&) = delete;

    qint64 longestMs() const { return std::max(longest_, since_.elapsed()); }

private:
    QTimer ticker_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace qv::bench
