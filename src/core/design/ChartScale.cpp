/*
 * Maps a pixel back to a data value; a zero-width range or a non-finite result gives the start of
 * the domain.
 */
#include "core/design/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace qv {

double ChartScale::invert(double pixel) const
{
    const double span = rangeMax - rangeMin;
    double fraction = span == 0 ? 0 : (pixel - rangeMin) / span;
    if (!std::isfinite(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    return domainMin + fraction * (domainMax - domainMin);
}

} // namespace qv
