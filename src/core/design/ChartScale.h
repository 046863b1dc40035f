#pragma once

// A linear mapping from data values to pixels along one axis, used by the chart layer for values and for
// times (epoch milliseconds as doubles). A domain of zero width maps everything to the start of the range.

namespace qv {

struct ChartScale
{
    double domainMin = 0;
    double domainMax = 1;
    double rangeMin = 0;
    double rangeMax = 1;

    double map(double value) const
    {
        const double span = domainMax - domainMin;
        if (span == 0)
            return rangeMin;
        return rangeMin + (value - domainMin) / span * (rangeMax - rangeMin);
    }

    // The data value at a pixel, held inside the domain.
    double invert(double pixel) const;

    bool operator==(const ChartScale&) const = default;
};

} // namespace qv
