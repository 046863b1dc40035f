/*
 * Converts whole lines to and from their packed hundredths and computes sums and ranges directly
 * on the packed integers, dividing by 100 only at the end.
 */
#include "core/charts/SignalLine.h"

#include <algorithm>

namespace qv {

SignalLine::SignalLine(std::initializer_list<std::optional<double>> values)
{
    m_hundredths.reserve(qsizetype(values.size()));
    for (const std::optional<double>& value : values)
        m_hundredths.append(packed(value));
}

SignalLine::SignalLine(qsizetype count, std::optional<double> value)
    : m_hundredths(count, packed(value))
{
}

SignalLine::SignalLine(const QList<std::optional<double>>& values)
{
    m_hundredths.reserve(values.size());
    for (const std::optional<double>& value : values)
        m_hundredths.append(packed(value));
}

QList<std::optional<double>> SignalLine::toList() const
{
    QList<std::optional<double>> values;
    values.reserve(size());
    for (const std::uint16_t hundredths : m_hundredths)
        values.append(unpacked(hundredths));
    return values;
}

double SignalLine::sumOver(qsizetype from, qsizetype to) const
{
    // Whole hundredths add up exactly.
    std::uint64_t sum = 0;
    const std::uint16_t* at = m_hundredths.constData();
    // The mark for none is not filtered out here: a gap inside the span would add 655.35 to the
    // sum, so callers must pass a span without gaps.
    for (qsizetype i = from; i < to; ++i)
        sum += at[i];
    return double(sum) / 100.0;
}

std::optional<std::pair<double, double>> SignalLine::range() const
{
    // Two passes over 16-bit values, each simple enough to be done many at a time.
    std::uint16_t least = none;
    // The mark for none is the largest 16-bit value, so gaps never win the minimum, and a minimum
    // still equal to it means no reading at all.
    for (const std::uint16_t hundredths : m_hundredths)
        least = std::min(least, hundredths);
    if (least == none)
        return std::nullopt;
    std::uint16_t greatest = 0;
    // Gaps count as 0, which cannot exceed a real reading. Readings 12.5, none, 40 give least 1250
    // and greatest 4000, so 12.5 and 40.
    for (const std::uint16_t hundredths : m_hundredths)
        greatest = std::max<std::uint16_t>(greatest, hundredths == none ? 0 : hundredths);
    return std::pair(least / 100.0, greatest / 100.0);
}

} // namespace qv
