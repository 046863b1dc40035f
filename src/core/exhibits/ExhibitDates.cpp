/*
 * Converts between calendar text, civil days and epoch milliseconds, all in UTC and without any
 * time zone or locale lookup. Text enters through parse, which tries dayMs for a plain day, then
 * internetDateTime for a full instant. Both rely on daysFromCivil, while utcDay and isoDay go back
 * through civilFromDays. Plain days carry excess months and days over; instants are range-checked
 * instead.
 */
#include "core/exhibits/ExhibitDates.h"

#include <cmath>
#include <limits>

namespace qv::ExhibitDates {

namespace {

constexpr double kMsPerDay = 86400000.0;
// The range of days a timestamp may name and still get a calendar day.
constexpr double kMaxDays = 100000000.0;

// Rounds towards minus infinity where C++ division truncates towards zero: -1 by 12 gives -1, not
// 0. Month 0 and negative years depend on it.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a proleptic Gregorian date with a month in 1...12.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years start in March here, so a leap day comes last and January and February belong to the
    // year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves day 0 from 1 March of year 0 to
    // 1970-01-01. For that date era is 4 and doe 135080, which gives 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Reverses daysFromCivil. Day 0 gives yoe 369, doy 306 and mp 10, hence 1 January; the March-based
// year 1969 then goes up by one because the month is January or February.
CivilDay civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    return { yoe + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads exactly `length` ASCII digits at `pos`.
std::optional<int> digits(QStringView text, qsizetype pos, qsizetype length)
{
    if (pos + length > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = pos; i < pos + length; ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// The month must already be checked to lie in 1...12, as it indexes the table.
int daysInMonth(int64_t year, int month)
{
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// An internet date-time: YYYY-MM-DDTHH:MM:SS, fractional seconds exactly when `fractional`, then "Z"
// or +hh:mm / -hh:mm. Every field is range-checked; nothing carries over here.
std::optional<double> internetDateTime(QStringView text, bool fractional)
{
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // Reading the seconds proved there are at least 19 characters, so these indexes exist.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59
        || *second > 59)
        return std::nullopt;

    qsizetype pos = 19;
    double fractionMs = 0;
    if (fractional) {
        if (pos >= text.size() || text[pos] != u'.')
            return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        int64_t numerator = 0;
        int64_t denominator = 1;
        while (pos < text.size() && isAsciiDigit(text[pos])) {
            // Beyond nanoseconds further digits change nothing a millisecond can show.
            if (pos - start < 9) {
                numerator = numerator * 10 + (text[pos].unicode() - u'0');
                denominator *= 10;
            }
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        // For .25 this is 25 * 1000 / 100 = 250.
        fractionMs = double(numerator) * 1000.0 / double(denominator);
    }

    if (pos >= text.size())
        return std::nullopt;
    int offsetMinutes = 0;
    if (text[pos] == u'Z') {
        ++pos;
    } else if (text[pos] == u'+' || text[pos] == u'-') {
        const int sign = text[pos] == u'-' ? -1 : 1;
        const auto offsetHours = digits(text, pos + 1, 2);
        const auto offsetMins = digits(text, pos + 4, 2);
        // The colon is read only once both digit pairs were found, which proves its index exists.
        if (!offsetHours || !offsetMins || text[pos + 3] != u':' || *offsetHours > 23 || *offsetMins > 59)
            return std::nullopt;
        offsetMinutes = sign * (*offsetHours * 60 + *offsetMins);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    // The text gives local time, so the offset is subtracted: 12:00+02:00 is 10:00 UTC.
    const int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second
        - int64_t(offsetMinutes) * 60;
    return double(seconds) * 1000.0 + fractionMs;
}

} // namespace

// Month and day may lie outside their usual range and carry over: 2024-13-01 is 1 January 2025,
// 2024-02-30 is 1 March 2024, and month 0 is December of the year before.
double utcMidnightMs(int64_t year, int64_t month, int64_t day)
{
    // Far beyond any calendar the exhibits show; refused before the day arithmetic could overflow.
    constexpr int64_t kLimit = 100000000;
    const auto outside = [](int64_t value) { return value > kLimit || value < -kLimit; };
    if (outside(year) || outside(month) || outside(day))
        return std::numeric_limits<double>::quiet_NaN();
    const int64_t monthIndex = month - 1;
    const int64_t carriedYear = year + floorDiv(monthIndex, 12);
    const int64_t carriedMonth = monthIndex - floorDiv(monthIndex, 12) * 12 + 1;
    return double(daysFromCivil(carriedYear, carriedMonth, 1) + (day - 1)) * kMsPerDay;
}

std::optional<CivilDay> utcDay(double ms)
{
    if (!std::isfinite(ms))
        return std::nullopt;
    // Floor, not truncation, puts -1 ms on 1969-12-31. The bound below also keeps the cast to
    // int64_t defined.
    const double days = std::floor(ms / kMsPerDay);
    if (std::fabs(days) > kMaxDays)
        return std::nullopt;
    return civilFromDays(int64_t(days));
}

std::optional<double> dayMs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    const QStringView day = text.sliced(begin, end - begin);
    // The length test comes first so that both indexes exist.
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-')
        return std::nullopt;
    const auto y = digits(day, 0, 4);
    const auto m = digits(day, 5, 2);
    const auto d = digits(day, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    return utcMidnightMs(*y, *m, *d);
}

QString isoDay(double ms)
{
    // A time without a calendar day is written with CivilDay's default values.
    const CivilDay civil = utcDay(ms).value_or(CivilDay {});
    QString year = QString::number(civil.year);
    // Years are padded to four characters, the minus included: 33 gives 0033, -5 gives -005.
    if (civil.year >= 0)
        year = year.rightJustified(4, u'0');
    else
        year = u'-' + QString::number(-civil.year).rightJustified(3, u'0');
    return year + u'-' + QString::number(civil.month).rightJustified(2, u'0') + u'-'
        + QString::number(civil.day).rightJustified(2, u'0');
}

std::optional<double> parse(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The forms exclude one another: a plain day has ten characters, and the first date-time
    // attempt fails at a fraction's dot.
    if (const auto day = dayMs(trimmed))
        return day;
    if (const auto instant = internetDateTime(trimmed, false))
        return instant;
    return internetDateTime(trimmed, true);
}

} // namespace qv::ExhibitDates
