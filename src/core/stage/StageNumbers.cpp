#include "core/stage/StageNumbers.h"

#include "core/exhibits/ExhibitDates.h"
#include "core/exhibits/ExhibitFormat.h"
#include "core/util/LocaleDates.h"

#include <cmath>
#include <limits>

#include <QDate>

namespace qv::StageNumbers {

namespace {

bool fitsWhole(double rounded)
{
    return std::fabs(rounded) < 9223372036854775808.0;
}

} // namespace

std::optional<qint64> nearestWhole(double x)
{
    const double rounded = std::round(x);
    if (!fitsWhole(rounded))
        return std::nullopt;
    return qint64(rounded);
}

std::optional<QString> plainWhole(double x)
{
    const std::optional<qint64> whole = nearestWhole(x);
    if (!whole)
        return std::nullopt;
    return QString::number(*whole);
}

QString count(double x, const QLocale& locale)
{
    const std::optional<qint64> whole = nearestWhole(x);
    if (!whole)
        return ExhibitFormat::missing();
    return locale.toString(*whole);
}

QString percent(double x, const QLocale& locale)
{
    // nearbyint rounds in the default mode, to nearest with halves to even, as a number formatter does.
    const double rounded = std::nearbyint(x);
    if (!fitsWhole(rounded))
        return ExhibitFormat::missing();
    // Written as a whole number, so a share a hair below zero prints "0%", never "-0%".
    return locale.toString(qint64(rounded)) + u'%';
}

QString day(double ms, const QLocale& locale)
{
    const std::optional<ExhibitDates::CivilDay> civil = ExhibitDates::utcDay(ms);
    if (!civil || civil->year < std::numeric_limits<int>::min() || civil->year > std::numeric_limits<int>::max())
        return ExhibitFormat::missing();
    const QDate date(int(civil->year), civil->month, civil->day);
    return date.isValid() ? LocaleDates::day(date, locale) : ExhibitFormat::missing();
}

} // namespace qv::StageNumbers
