#include "core/design/ChartTicks.h"

#include "core/design/VitrelChartMath.h"

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QTimeZone>

namespace qv::ChartTicks {

std::vector<double> linear(double min, double max, double fallbackStep, int intervals)
{
    std::vector<double> ticks;
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min) || intervals < 1)
        return ticks;
    return multiples(min, max, VitrelChart::niceStep((max - min) / intervals, fallbackStep));
}

std::vector<double> multiples(double min, double max, double step)
{
    std::vector<double> ticks;
    if (!std::isfinite(min) || !std::isfinite(max) || !(max >= min) || !(step > 0) || !std::isfinite(step))
        return ticks;
    const double limit = max + step * 0.001;
    for (double k = std::ceil(min / step - 1e-9); k * step <= limit && ticks.size() < 1000; k += 1)
        ticks.push_back(k * step == 0 ? 0.0 : k * step);
    return ticks;
}

std::vector<qint64> dates(qint64 minMs, qint64 maxMs, int target)
{
    std::vector<qint64> ticks;
    if (maxMs < minMs || target < 1)
        return ticks;
    const QTimeZone utc = QTimeZone::utc();
    // In doubles: the span of two stamps at the ends of qint64 does not fit in one.
    const double spanDays = (double(maxMs) - double(minMs)) / dayMs;
    // Near the ends of qint64 a date before the first instant is invalid (and reads as the epoch), and
    // one after the last stops at the last instant, not a midnight: either ends the ticks.
    const auto midnight = [](const QDateTime& tick) { return tick.isValid() && tick.time() == QTime(0, 0); };
    const auto more = [&](const QDateTime& tick) {
        return midnight(tick) && tick.toMSecsSinceEpoch() <= maxMs
            && (ticks.empty() || tick.toMSecsSinceEpoch() > ticks.back()) && ticks.size() < size_t(maxDateTicks);
    };
    if (spanDays < 75) {
        int step = 14;
        if (spanDays <= target)
            step = 1;
        else if (spanDays * 0.5 <= target)
            step = 2;
        else if (spanDays / 7 <= target)
            step = 7;
        QDateTime tick(QDateTime::fromMSecsSinceEpoch(minMs, utc).date(), QTime(0, 0), utc);
        if (tick.toMSecsSinceEpoch() < minMs)
            tick = tick.addDays(1);
        while (more(tick)) {
            ticks.push_back(tick.toMSecsSinceEpoch());
            tick = tick.addDays(step);
        }
        return ticks;
    }
    const double months = spanDays / 30.44;
    int step = 24;
    for (const int k : {1, 2, 3, 6, 12}) {
        if (months / k <= target) {
            step = k;
            break;
        }
    }
    const QDate minDate = QDateTime::fromMSecsSinceEpoch(minMs, utc).date();
    QDateTime tick(QDate(minDate.year(), minDate.month(), 1), QTime(0, 0), utc);
    if (tick.toMSecsSinceEpoch() < minMs)
        tick = tick.addMonths(1);
    while (midnight(tick) && (tick.date().month() - 1) % step != 0)
        tick = tick.addMonths(1);
    while (more(tick)) {
        ticks.push_back(tick.toMSecsSinceEpoch());
        tick = tick.addMonths(step);
    }
    return ticks;
}

qint64 saturatedMs(double ms)
{
    // 2^63 is exact in a double; every double below it converts.
    constexpr double top = 9223372036854775808.0;
    if (std::isnan(ms))
        return 0;
    if (ms >= top)
        return std::numeric_limits<qint64>::max();
    if (ms < -top)
        return std::numeric_limits<qint64>::min();
    return qint64(ms);
}

} // namespace qv::ChartTicks
