#include "core/design/ChartTicks.h"

#include "core/design/VitrelChartMath.h"

#include <cmath>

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
    const double spanDays = double(maxMs - minMs) / dayMs;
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
        while (tick.toMSecsSinceEpoch() <= maxMs) {
            ticks.push_back(tick.toMSecsSinceEpoch());
            tick = tick.addDays(step);
        }
        return ticks;
    }
    const double months = spanDays / 30.44;
    int step = 24;
    for (const int k : { 1, 2, 3, 6, 12 }) {
        if (months / k <= target) {
            step = k;
            break;
        }
    }
    const QDate minDate = QDateTime::fromMSecsSinceEpoch(minMs, utc).date();
    QDateTime tick(QDate(minDate.year(), minDate.month(), 1), QTime(0, 0), utc);
    if (tick.toMSecsSinceEpoch() < minMs)
        tick = tick.addMonths(1);
    while ((tick.date().month() - 1) % step != 0)
        tick = tick.addMonths(1);
    while (tick.toMSecsSinceEpoch() <= maxMs) {
        ticks.push_back(tick.toMSecsSinceEpoch());
        tick = tick.addMonths(step);
    }
    return ticks;
}

} // namespace qv::ChartTicks
