#pragma once

// The outcome of work done on a pool thread, handed back whole so that an exception of any type reaches
// the awaiting coroutine unchanged: run `offload<T>(work)` on the pool, await its future, then look at
// `error` or call `take()`.

#include <exception>
#include <utility>

namespace qv {

template <typename T> struct Offloaded
{
    T value {};
    std::exception_ptr error;

    // The value, or the work's exception thrown again.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(value);
    }
};

template <typename T, typename Work> Offloaded<T> offload(const Work& work)
{
    Offloaded<T> out;
    try {
        out.value = work();
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

} // namespace qv
