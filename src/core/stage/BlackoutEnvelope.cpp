/*
 * Turns a moment in a black screen's time into opacity and vertical offset. Fade-in and fade-out
 * are worked out separately, and the smaller wins, so overlapping fades never add up.
 */
#include "core/stage/BlackoutEnvelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// NaN, from a clock gone wrong, counts as the start.
double clamp01(double x)
{
    return x > 0 ? std::min(x, 1.0) : 0.0;
}

} // namespace

BlackoutEnvelope BlackoutEnvelope::at(
    double elapsedMs, double silenceMs, double totalMs, double fadeInMs, double fadeOutMs, bool hold, bool reduceMotion)
{
    if (reduceMotion)
        return shown;
    const double elapsed = std::max(elapsedMs, 0.0);
    const double fadeIn = clamp01(fadeInMs >= 1 ? (elapsed - silenceMs) / fadeInMs : elapsed - silenceMs);

    const double total = std::max(totalMs, 1.0);
    const double fadeOut = std::max(fadeOutMs, 1.0);
    const double fadeOutStart = std::max(silenceMs + 240, total - fadeOut);
    const double span = total - fadeOutStart;
    // With a span under 1 ms, even a negative one, the text drops out over the last millisecond
    // instead of dividing by it: silence 500 and total 600 give start 740, span -140.
    const double remaining = hold ? 1.0 : clamp01(span >= 1 ? (total - elapsed) / span : total - elapsed);

    const double in = 1 - std::pow(1 - fadeIn, 3);
    const double out = (1 - std::cos(remaining * std::numbers::pi)) / 2;
    const double visibility = clamp01(std::min(in, out));
    return BlackoutEnvelope {visibility, std::round((1 - visibility) * 28)};
}

} // namespace qv
