/*
 * Supplies short names, tolerant comparison and readable printing for optional figures and series
 * of them. Series must match in length and entry by entry, gaps included.
 */
#pragma once

// Short ways to write sparse series in test tables: `S{1, none, 3}`.

#include "core/exhibits/ParticipantPair.h"
#include "core/exhibits/SparseMath.h"

#include <cmath>
#include <limits>
#include <optional>

#include <QMetaType>

namespace qv::test {

inline constexpr std::nullopt_t none = std::nullopt;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

using S = SparseSeries;
using Opt = std::optional<double>;

// Two optional figures agree when both are absent or both are present and close.
inline bool near(Opt a, Opt b, double tolerance = 1e-9)
{
    if (!a || !b)
        return !a && !b;
    // NaN never equals itself, so two of them are matched explicitly.
    if (std::isnan(*a) || std::isnan(*b))
        return std::isnan(*a) && std::isnan(*b);
    // The tolerance grows with the expected value but not below 1: by default 1000 allows 1e-6,
    // while 0.5 allows 1e-9.
    return std::fabs(*a - *b) <= tolerance * std::max(1.0, std::fabs(*b));
}

inline bool near(const SparseSeries& a, const SparseSeries& b, double tolerance = 1e-9)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i], tolerance))
            return false;
    }
    return true;
}

inline QString describe(Opt value)
{
    // Seventeen digits are enough to tell any two doubles apart.
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("absent");
}

inline QString describe(const SparseSeries& series)
{
    QStringList parts;
    for (const auto& value : series)
        parts << describe(value);
    return u'[' + parts.join(u", ") + u']';
}

} // namespace qv::test

Q_DECLARE_METATYPE(qv::SparseSeries)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(qv::ParticipantPair)
