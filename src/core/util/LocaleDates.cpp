#include "core/util/LocaleDates.h"

#include <QRegularExpression>

namespace qv::LocaleDates {

QString abbreviatedPattern(const QLocale& locale)
{
    // The weekday ("ddd" or "dddd", never the day's "d" or "dd") goes with the separator that joins it
    // to the rest; the Arabic comma counts as one.
    static const QRegularExpression trailingWeekday(QStringLiteral("[\\s,\u060C]*(?<!d)d{3,4}$"));
    static const QRegularExpression weekday(QStringLiteral("(?<!d)d{3,4}(?!d)[\\s,\u060C]*"));
    static const QRegularExpression fullMonth(QStringLiteral("(?<!M)M{4}(?!M)"));
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(trailingWeekday);
    pattern.remove(weekday);
    pattern.replace(fullMonth, QStringLiteral("MMM"));
    return pattern.trimmed();
}

QString day(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, abbreviatedPattern(locale));
}

QString dayAndTime(const QDateTime& at, const QLocale& locale)
{
    return day(at.date(), locale) + QStringLiteral(", ") + locale.toString(at.time(), QLocale::ShortFormat);
}

} // namespace qv::LocaleDates
