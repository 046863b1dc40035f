#pragma once

// Sums of the lab's counts. A count may be as large as 2^53, so a long list of them could pass the
// 64-bit range; such a sum stays at the end of the range instead of wrapping.

#include <limits>

#include <QList>
#include <QtNumeric>

namespace qv {

inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

inline qint64 countSum(const QList<qint64>& counts)
{
    qint64 total = 0;
    for (const qint64 count : counts)
        total = saturatingAdd(total, count);
    return total;
}

} // namespace qv
