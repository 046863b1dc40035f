#pragma once

// Dates written the way the user's locale writes them with an abbreviated month: "Mar 5, 2024" in US
// English, "5. März 2024" in German, "2024年3月5日" in Japanese. The pattern comes from the locale's
// own long date with the weekday left out and the month name shortened, so its order, punctuation
// and literal words stay the locale's.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv::LocaleDates {

// The locale's date pattern with the abbreviated month, the day and the year.
QString abbreviatedPattern(const QLocale& locale = QLocale());
// A day: "Mar 5, 2024".
QString day(const QDate& date, const QLocale& locale = QLocale());
// A day and the locale's short time of day, as given: "Mar 5, 2024, 3:05 PM".
QString dayAndTime(const QDateTime& at, const QLocale& locale = QLocale());

} // namespace qv::LocaleDates
