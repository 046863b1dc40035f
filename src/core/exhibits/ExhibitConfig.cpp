/*
 * Holds the minimum sample sizes by scale in a table built on first use.
 */
#include "core/exhibits/ExhibitConfig.h"

namespace qv::ExhibitConfig::Gates {

const QHash<QString, double>& minSampleSizeByScale()
{
    static const QHash<QString, double> table {{QStringLiteral("episodes"), 2}, {QStringLiteral("episode_rate"), 4}};
    return table;
}

} // namespace qv::ExhibitConfig::Gates
