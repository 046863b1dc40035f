#include "core/charts/SignalRibbon.h"

#include <algorithm>

namespace qv {

qsizetype SignalRibbon::finiteCount() const
{
    return std::count_if(values.cbegin(), values.cend(), [](const std::optional<double>& v) { return v.has_value(); });
}

} // namespace qv
