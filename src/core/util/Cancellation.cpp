/*
 * Each source and its tokens share one State, so a token stays usable after its source is gone.
 * Cancelling sets the flag once and then drains the callback map. Registration tests that flag
 * under the same mutex, so a callback is either stored for the drain or run at once by the thread
 * registering it.
 */
#include "core/util/Cancellation.h"

#include <atomic>
#include <map>
#include <mutex>

namespace qv {

const char* Cancelled::what() const noexcept
{
    return "The operation was cancelled.";
}

struct CancellationToken::State
{
    std::atomic<bool> cancelled {false};
    std::mutex mutex;
    std::map<int, std::function<void()>> callbacks;
    // Starts at 1, leaving 0 to mean "already ran"; rising handles make the map drain in order of
    // registration.
    int nextHandle = 1;

    // Callbacks run one at a time, each taken out under the lock just before it runs: a callback
    // can end work whose own callback is still registered, and that one must then not run.
    void cancel()
    {
        {
            std::lock_guard lock(mutex);
            // A second cancel stops here, even while the first is still draining.
            if (cancelled.exchange(true))
                return;
        }
        for (;;) {
            std::function<void()> callback;
            {
                std::lock_guard lock(mutex);
                if (callbacks.empty())
                    return;
                auto first = callbacks.begin();
                callback = std::move(first->second);
                callbacks.erase(first);
            }
            // Runs with the mutex released, so a callback may itself call onCancel() or
            // removeCallback() on this token without deadlock.
            callback();
        }
    }
};

CancellationToken::CancellationToken()
    : m_state(std::make_shared<State>())
{
}

CancellationToken::CancellationToken(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

bool CancellationToken::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancellationToken::throwIfCancelled() const
{
    if (isCancelled())
        throw Cancelled();
}

int CancellationToken::onCancel(std::function<void()> callback) const
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->cancelled.load()) {
            const int handle = m_state->nextHandle++;
            m_state->callbacks.emplace(handle, std::move(callback));
            return handle;
        }
    }
    callback();
    return 0;
}

void CancellationToken::removeCallback(int handle) const
{
    std::lock_guard lock(m_state->mutex);
    // Handle 0, or one whose callback was already taken out, matches nothing.
    m_state->callbacks.erase(handle);
}

CancellationSource::CancellationSource()
    : m_state(std::make_shared<CancellationToken::State>())
{
}

// An owner that goes away ends the work it started.
CancellationSource::~CancellationSource()
{
    cancel();
}

CancellationToken CancellationSource::token() const
{
    return CancellationToken(m_state);
}

bool CancellationSource::isCancelled() const
{
    return m_state->cancelled.load();
}

void CancellationSource::cancel()
{
    m_state->cancel();
}

CancellationToken CancellationSource::restart()
{
    // The new state goes in before the old one is cancelled, so a callback that asks this source
    // for a token gets the fresh one.
    auto previous = std::exchange(m_state, std::make_shared<CancellationToken::State>());
    previous->cancel();
    return token();
}

} // namespace qv
