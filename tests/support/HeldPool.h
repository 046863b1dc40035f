#pragma once

// The global pool cut to one thread and that thread kept busy until released: work handed to the
// pool waits meanwhile, while work done on the calling thread does not. The pool is restored after.

#include <QSemaphore>
#include <QThreadPool>

namespace qv::test {

struct HeldPool
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    QSemaphore held;

    HeldPool()
    {
        pool.waitForDone();
        pool.setMaxThreadCount(1);
        pool.start([this] { held.acquire(); });
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;
    void release() { held.release(); }
    ~HeldPool()
    {
        held.release();
        pool.waitForDone();
        pool.setMaxThreadCount(threads);
    }
};

} // namespace qv::test
