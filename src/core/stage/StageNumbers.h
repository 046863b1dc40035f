#pragma once

// The number forms of the stage's copy and finding cards, in US English whatever the user's locale:
// whole numbers in sentences, grouped counts and whole percentages. A value that no real count or
// share can take (not finite, or beyond a 64-bit integer once rounded) prints as "—".

#include <optional>

#include <QString>

namespace qv::StageNumbers {

// x rounded half away from zero; none when not finite or too large for a 64-bit integer.
std::optional<qint64> nearestWhole(double x);
// Plain digits of nearestWhole: "1204".
std::optional<QString> plainWhole(double x);
// nearestWhole with thousands separators: "1,204".
QString count(double x);
// A value already in percent, rounded half to even to a whole number, grouped, with "%": "62%".
QString percent(double x);

} // namespace qv::StageNumbers
