#pragma once

// Presenting a reveal model for a picture. A presentation hands the exhibit build to the shared worker
// pool and awaits it at once: a build that is done by then (a busy machine can stall the calling
// thread that long) comes back inside the presentation, any other only through the event loop. A
// sample runs the event loop only where it waits for the build on purpose, so presenting with the pool
// held makes every picture show the model as presented, however busy the machine.

#include "../../tests/support/HeldPool.h"

namespace qv::gallery {

// Runs `work` (a presentation) while the shared worker pool is held, and returns what it returns.
template <typename Work> decltype(auto) withPoolHeld(Work&& work)
{
    const test::HeldPool held;
    return work();
}

} // namespace qv::gallery
