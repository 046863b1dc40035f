#pragma once

namespace qv::test {

// How long a test waits for a state before it calls it lost. A wait ends as soon as its state holds;
// the bound only catches a hang, so it is generous enough for a sanitizer build on a machine busy
// with other work.
inline constexpr int stateTimeoutMs = 120000;

} // namespace qv::test
