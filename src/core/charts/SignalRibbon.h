#pragma once

// One person's line of one measure in a scene's signal series: a reading from 0 to 100 (two decimals)
// per flow point, missing until that side has its first reading.

#include "core/charts/SignalLine.h"

#include <QString>

namespace qv {

struct SignalRibbon
{
    enum class Owner { you, them };

    QString id; // unique within its playback
    Owner owner = Owner::you;
    QString metric; // the measure's display name, shown in legends and table headers
    int pairIndex = 0; // the two ribbons of one measure share it, counted from 0 in the scene's order
    SignalLine values;

    // The number of present values.
    qsizetype finiteCount() const;

    friend bool operator==(const SignalRibbon&, const SignalRibbon&) = default;
};

} // namespace qv
