#pragma once

// Cooperative cancellation. A long operation takes a CancellationToken and checks it after each
// await and before it changes state; whoever started the operation cancels it through the
// CancellationSource. A new run of the same kind cancels the last with `restart()`.
//
// Cancel on the thread whose coroutines await the token: callbacks run on the cancelling thread.

#include <exception>
#include <functional>
#include <memory>

namespace qv {

// Thrown when an operation notices that it was cancelled. Callers treat it as a quiet end, never
// as a failure to show.
class Cancelled : public std::exception
{
public:
    const char* what() const noexcept override;
};

class CancellationToken
{
public:
    // A token that nothing can cancel.
    CancellationToken();

    bool isCancelled() const;
    void throwIfCancelled() const;

    // Runs `callback` once when the token is cancelled, or right away if it already is.
    // Returns a handle for removeCallback(); 0 when the callback already ran.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int handle) const;

private:
    friend class CancellationSource;
    struct State;
    explicit CancellationToken(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

class CancellationSource
{
public:
    CancellationSource();
    ~CancellationSource();
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;

    CancellationToken token() const;
    bool isCancelled() const;
    void cancel();

    // Cancels the current token and hands out a fresh one for the next run.
    CancellationToken restart();

private:
    std::shared_ptr<CancellationToken::State> m_state;
};

} // namespace qv
