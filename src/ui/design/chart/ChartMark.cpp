/*
 * Maps the reveal limit to a pixel x, passing either infinity through unchanged instead of scaling
 * it.
 */
#include "ui/design/chart/ChartMark.h"

#include <cmath>

namespace qv {

double ChartMark::revealPixel(const ChartLayout& layout) const
{
    if (std::isinf(revealX_))
        return revealX_ > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return layout.x.map(revealX_);
}

} // namespace qv
