#pragma once

// Days and timestamps of the exhibits, always in the UTC Gregorian calendar and in milliseconds since
// 1970-01-01T00:00:00Z, whatever the user's time zone. The calendar arithmetic is our own so that a
// day label reads the same on every machine.

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace qv::ExhibitDates {

// A day of the proleptic Gregorian calendar.
struct CivilDay
{
    int64_t year = 1970;
    int month = 1;
    int day = 1;

    friend bool operator==(const CivilDay&, const CivilDay&) = default;
};

// UTC midnight of year/month/day in milliseconds. Month and day carry over leniently: month 13 is
// January of the next year, 30 February is 1 or 2 March, day 0 is the last day of the month before.
// NaN for arguments beyond 100 million in magnitude.
double utcMidnightMs(int64_t year, int64_t month, int64_t day);

// The UTC day holding the instant `ms`; absent when `ms` is not finite or lies more than 100 million
// days from 1970, where no calendar day can be read.
std::optional<CivilDay> utcDay(double ms);

// UTC midnight of a day written YYYY-MM-DD (spaces and tabs around it allowed), or absent.
std::optional<double> dayMs(QStringView text);
// The UTC day of `ms` as YYYY-MM-DD; an instant without a readable day prints as 1970-01-01.
QString isoDay(double ms);
// A day (YYYY-MM-DD) or an internet date-time with a "Z" or "+hh:mm" zone, with or without fractional
// seconds, in milliseconds; absent for any other text.
std::optional<double> parse(QStringView text);

} // namespace qv::ExhibitDates
