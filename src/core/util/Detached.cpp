/*
 * Awaits the task and swallows whatever it throws, Cancelled included.
 */
#include "core/util/Detached.h"

namespace qv {

QCoro::Task<void> detached(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

} // namespace qv
