/*
 * Turns optional numbers, instants and window labels into display text. Input is screened for
 * absent and non-finite values first, then a form is chosen by size or unit, and the digits come
 * from fixed or nearestWhole, which carry the different rounding rules. byUnit only dispatches to
 * the other printers, while window and shortWindow try the label as a day through ExhibitDates
 * before treating it as plain words. Nothing is kept between calls, so the printers can be called
 * in any order.
 */
#include "core/exhibits/ExhibitFormat.h"

#include "core/exhibits/ExhibitDates.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qv::ExhibitFormat {

namespace {

// Indexed by month minus one in monthDay, so the order matters.
constexpr const char* kMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

// Once this returns true the caller may dereference x, because an absent value fails before
// isfinite is reached.
bool usable(std::optional<double> x)
{
    return x && std::isfinite(*x);
}

// printf's "%.<precision>f" without the C library, so a comma-decimal LC_NUMERIC (which Qt applies
// through setlocale) cannot change the output. to_chars rounds the exact binary value, ties to even,
// as glibc's printf does.
QString fixed(double x, int precision)
{
    // The exhibits print at most two fraction digits; a wild count from a caller must not ask for
    // a buffer of gigabytes.
    precision = std::clamp(precision, 0, 64);
    // The largest finite double has 309 digits before the point, so 340 leaves room for them, a
    // sign and the point.
    std::string buffer(size_t(340 + precision), '\0');
    const auto result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return missing();
    // to_chars writes no terminator, so the length has to come from result.ptr.
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// Halves away from zero, plain digits; absent when the whole number does not fit a 64-bit integer.
std::optional<QString> nearestWhole(double x)
{
    const double rounded = std::round(x);
    // The bound is 2^63, the first double too large for a signed 64-bit integer. Writing the test
    // as a negated "less than" also turns NaN away, before a cast that would be undefined for it.
    if (!(std::fabs(rounded) < 9223372036854775808.0))
        return std::nullopt;
    return QString::number(static_cast<long long>(rounded));
}

QString monthDay(const ExhibitDates::CivilDay& civil)
{
    return QString::fromLatin1(kMonths[civil.month - 1]) + u' ' + QString::number(civil.day);
}

} // namespace

QString missing()
{
    return QStringLiteral("\u2014");
}

QString grouping(double x)
{
    if (!std::isfinite(x))
        return missing();
    // Rounding comes before grouping so that a carry gets its comma: 999999.5 becomes 1000000,
    // then 1,000,000.
    const QString digits = fixed(x, 0);
    const qsizetype first = digits.startsWith(u'-') ? 1 : 0;
    QString grouped = digits.left(first);
    const qsizetype length = digits.size() - first;
    for (qsizetype i = 0; i < length; ++i) {
        // A comma goes in wherever a multiple of three digits remains. For 12345 that is at i = 2,
        // with three digits left, giving 12,345.
        if (i > 0 && (length - i) % 3 == 0)
            grouped += u',';
        grouped += digits[first + i];
    }
    return grouped;
}

QString count(std::optional<double> x)
{
    if (!usable(x))
        return missing();
    // The branches round halves differently: 10000.5 prints as 10,000, but 100.5 as 101.
    if (*x >= 10000)
        return grouping(*x);
    return nearestWhole(*x).value_or(missing());
}

QString percent(std::optional<double> x, int digits)
{
    // A finite x near the top of the double range can overflow to infinity when multiplied by 100,
    // so the product is tested too.
    if (!usable(x) || !std::isfinite(*x * 100))
        return missing();
    return fixed(*x * 100, digits) + u'%';
}

QString rate(std::optional<double> x)
{
    if (!usable(x) || !std::isfinite(*x * 100))
        return missing();
    // The fraction digits are chosen before rounding, so 0.00999 prints as 1.00% and 0.125 as
    // 12.5%.
    return fixed(*x * 100, *x < 0.01 ? 2 : 1) + u'%';
}

QString minutes(std::optional<double> x)
{
    if (!usable(x))
        return missing();
    if (*x < 1)
        return QStringLiteral("<1 min");
    // The dereference needs no check, since a value from 1 up to 60 fits the integer. 59.6 rounds
    // up and prints as "60 min".
    if (*x < 60)
        return *nearestWhole(*x) + QStringLiteral(" min");
    // From here the unit is hours: 150 minutes give "2.5 hr", 720 give "12 hr", and 4320 make 72
    // hours, hence "3 days".
    const double hours = *x / 60;
    if (hours < 10)
        return fixed(hours, 1) + QStringLiteral(" hr");
    if (hours < 48)
        return fixed(hours, 0) + QStringLiteral(" hr");
    // A span too long for a whole number of days gets no label.
    const auto days = nearestWhole(hours / 24);
    return days ? *days + QStringLiteral(" days") : missing();
}

QString byUnit(std::optional<double> x, SignalUnit unit)
{
    switch (unit) {
    case SignalUnit::count:
        return count(x);
    case SignalUnit::rate:
        return rate(x);
    case SignalUnit::percent:
        return percent(x, 0);
    case SignalUnit::minutes:
        return minutes(x);
    case SignalUnit::score:
        return usable(x) ? nearestWhole(*x).value_or(missing()) : missing();
    case SignalUnit::ratio:
        return usable(x) ? fixed(*x, 2) : missing();
    }
    return missing();
}

QString day(std::optional<double> ms)
{
    if (!usable(ms))
        return missing();
    const auto civil = ExhibitDates::utcDay(*ms);
    if (!civil)
        return missing();
    return monthDay(*civil) + QStringLiteral(", ") + QString::number(civil->year);
}

QString window(const std::optional<QString>& label)
{
    const QString trimmed = label.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return missing();
    // The day test must precede the underscore replacement: "2024-03-05" prints as "Mar 5, 2024",
    // while "last_month" falls through to "last month".
    if (const auto ms = ExhibitDates::dayMs(trimmed))
        return day(*ms);
    return QString(trimmed).replace(u'_', u' ');
}

QString shortWindow(const std::optional<QString>& label)
{
    const QString trimmed = label.value_or(QString()).trimmed();
    // An empty label needs no test of its own: it is not a day, so it falls through and comes back
    // empty.
    if (const auto ms = ExhibitDates::dayMs(trimmed)) {
        const auto civil = ExhibitDates::utcDay(*ms);
        if (!civil)
            return trimmed;
        // "%02d" of the year modulo 100 (2005 gives '05).
        const long long yy = civil->year % 100;
        // The remainder keeps the sign of the year, so a negative one is printed by hand: -5 gives
        // "-5", where 5 gives "05".
        const QString twoDigits = yy < 0 ? u'-' + QString::number(-yy) : QString::number(yy).rightJustified(2, u'0');
        return monthDay(*civil) + QStringLiteral(" '") + twoDigits;
    }
    return QString(trimmed).replace(u'_', u' ');
}

QString glyph(std::optional<double> x)
{
    if (!usable(x))
        return QString();
    // The tolerance keeps tiny rounding residue from showing as a rise or fall.
    if (std::fabs(*x) <= 1e-9)
        return QStringLiteral("\u2194");
    return *x > 0 ? QStringLiteral("\u2191") : QStringLiteral("\u2193");
}

QString confidence(std::optional<double> x)
{
    if (!usable(x))
        return QStringLiteral("confidence not reported");
    if (*x >= 0.75)
        return QStringLiteral("high confidence");
    if (*x >= 0.5)
        return QStringLiteral("moderate confidence");
    return QStringLiteral("low confidence");
}

} // namespace qv::ExhibitFormat
