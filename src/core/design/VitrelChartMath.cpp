/*
 * Pure arithmetic for line charts: eased drawing progress, the cutoff for calling it finished, and
 * axis step rounding.
 */
#include "core/design/VitrelChartMath.h"

#include <cmath>

namespace qv::VitrelChart {

double ink(double sceneProgress)
{
    const double t = sceneProgress / chartMovementEnds;
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0))
        return 0;
    if (t > 1)
        return 1;
    if (t < 0.5)
        return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

bool isSettled(double inked)
{
    return inked >= 0.999;
}

double niceStep(double raw, double fallback)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return fallback;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    double multiplier = 10;
    // A raw step of 23 has magnitude 10 and normalises to 2.3, giving 20.
    if (normalised < 1.5)
        multiplier = 1;
    else if (normalised < 3)
        multiplier = 2;
    else if (normalised < 7)
        multiplier = 5;
    return multiplier * magnitude;
}

} // namespace qv::VitrelChart
