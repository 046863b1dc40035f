/*
 * Width-driven layout arithmetic and a capped entrance delay, all pure functions of their
 * arguments.
 */
#include "core/design/VitrelValues.h"

#include <algorithm>
#include <cmath>

namespace qv::Vitrel {

double Metrics::clamp(double minimum, double vw, double maximum, double width)
{
    const double v = vw * width / 100.0;
    return std::min(std::max(minimum, v), maximum);
}

double Metrics::pageGutter(double width)
{
    return clamp(20, 5.2, 60, width);
}

int Metrics::gridColumns(double width, double minimum, double spacing)
{
    if (!(minimum > 0) || !std::isfinite(width))
        return 1;
    // n columns need n * minimum + (n - 1) * spacing.
    const double n = std::floor((width + spacing) / (minimum + spacing));
    // At width 1000 with the default 236 and 12, 1012 / 248 is about 4.08, giving 4; the cap keeps
    // the int conversion in range.
    return n < 1 ? 1 : int(std::min(n, 1000.0));
}

double Motion::stagger(int index, double step, double cap)
{
    return std::min(step * index, cap);
}

} // namespace qv::Vitrel
