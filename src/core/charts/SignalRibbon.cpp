/*
 * Counts a ribbon's readings by testing each packed value for the gap mark.
 */
#include "core/charts/SignalRibbon.h"

namespace qv {

qsizetype SignalRibbon::finiteCount() const
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < values.size(); ++i)
        count += values.has(i) ? 1 : 0;
    return count;
}

} // namespace qv
