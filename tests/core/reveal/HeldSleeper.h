#pragma once

// A sleeper whose waits last until the test lets them go, so a test can act while code is in the
// middle of a wait (close its window, say). A cancelled token ends the wait at once, as the real
// sleeper does; release() ends it as if the time had passed.

#include "core/util/Clock.h"

#include <chrono>
#include <coroutine>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

namespace qv::test {

class HeldSleeper : public Sleeper
{
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) override
    {
        token.throwIfCancelled();
        m_sleeps.push_back(duration);
        Hold hold {this, token};
        co_await hold;
        token.throwIfCancelled();
    }

    bool isHolding() const { return m_waiting.has_value(); }
    const std::vector<std::chrono::milliseconds>& sleeps() const { return m_sleeps; }

    // Ends the wait under way, on the next turn of the event loop.
    void release()
    {
        QMetaObject::invokeMethod(
            qApp, [this] { wake(); }, Qt::QueuedConnection);
    }

private:
    struct Hold
    {
        HeldSleeper* sleeper;
        CancellationToken token;
        int hook = 0;

        bool await_ready() const { return token.isCancelled(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            sleeper->m_waiting = handle;
            HeldSleeper* owner = sleeper;
            hook = token.onCancel([owner] { owner->release(); });
        }
        void await_resume() { token.removeCallback(hook); }
    };

    void wake()
    {
        if (!m_waiting)
            return;
        const std::coroutine_handle<> handle = *m_waiting;
        m_waiting.reset();
        handle.resume();
    }

    std::optional<std::coroutine_handle<>> m_waiting;
    std::vector<std::chrono::milliseconds> m_sleeps;
};

} // namespace qv::test
