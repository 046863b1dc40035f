#pragma once

// Time as the rest of the code sees it. Retries, polling, deadlines and pacing read the time through
// a Clock and wait through a Sleeper, both passed in, so a test can run a three-hour deadline in
// milliseconds with the fakes from tests/support.

#include "core/util/Cancellation.h"

#include <chrono>

#include <QDateTime>
#include <qcoro/qcorotask.h>

namespace qv {

class Clock
{
public:
    virtual ~Clock();

    // Wall-clock time, for deadlines measured against the calendar and for display.
    virtual QDateTime now() const = 0;
    // A continuous clock that never jumps, from an arbitrary origin.
    virtual std::chrono::milliseconds monotonic() const = 0;

    // The real clock, shared by the whole process.
    static Clock& system();
};

class Sleeper
{
public:
    virtual ~Sleeper();

    // Waits for `duration`. Throws Cancelled when the token is cancelled before or during the wait;
    // a cancel ends the wait at once instead of at its end.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, CancellationToken token = {}) = 0;

    // The real sleeper: a precise timer on the calling thread's event loop.
    static Sleeper& system();
};

} // namespace qv
