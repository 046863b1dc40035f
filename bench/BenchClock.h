#pragma once

// Clocks the benchmarks read beside their own: the calling thread's CPU time, and the longest the
// window thread went without turning its event loop.

#include <benchmark/benchmark.h>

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

// What the window thread (the benchmark's own) pays over the runs of a benchmark: its CPU time and
// its longest busy stretch. A run is measured while the `Run` made for it lives.
class WindowThreadCost
{
public:
    class Run
    {
    public:
        explicit Run(WindowThreadCost& cost)
            : cost_(cost)
        {
        }
        ~Run() { end(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // Ends the run here rather than where it goes, so that what follows is not counted.
        void end()
        {
            if (ended_)
                return;
            ended_ = true;
            cost_.cpuMs_ += threadCpuMs() - before_;
            cost_.longestBusyMs_ = std::max(cost_.longestBusyMs_, busy_.longestMs());
        }

    private:
        WindowThreadCost& cost_;
        BusyWatch busy_;
        double before_ = threadCpuMs();
        bool ended_ = false;
    };

    // window_cpu_ms, the thread's CPU time a run on average, and longest_busy_ms, its longest busy
    // stretch in any run.
    void report(benchmark::State& state) const
    {
        state.counters["window_cpu_ms"] = cpuMs_ / double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["longest_busy_ms"] = double(longestBusyMs_);
    }

private:
    double cpuMs_ = 0;
    qint64 longestBusyMs_ = 0;
};

} // namespace qv::bench
