#pragma once

// A damped spring given the way designers give it: the response (seconds of one undamped period) and
// the damping fraction (1 is critically damped, below 1 overshoots). Pure math, so the motion curves can
// be checked without a screen; ui/design drives animations with it.

namespace qv::Vitrel {

struct Spring
{
    double response = 0.5;
    double dampingFraction = 0.825;

    // Position from 0 (start) to 1 (rest) `seconds` after release, starting at rest with no velocity.
    double value(double seconds) const;
    // Seconds after which the spring stays within 0.1 % of its rest position.
    double settlingDuration() const;

    bool operator==(const Spring&) const = default;
};

} // namespace qv::Vitrel
