#pragma once

// Runs a task that nobody awaits: started at once, it keeps its own failures, so none escapes into
// the event loop. Work that must stop with its owner checks a cancellation token or a guard itself.

#include <qcoro/qcorotask.h>

namespace qv {

QCoro::Task<void> detached(QCoro::Task<void> task);

} // namespace qv
