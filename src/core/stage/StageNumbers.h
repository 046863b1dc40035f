#pragma once

// The number and date forms of the stage's copy, finding cards and readouts. Whole numbers inside
// sentences are plain digits; counts, percentages and days are written in the user's locale (its
// grouping separators and its way of writing a date). A value that no real count or share can take
// (not finite, or beyond a 64-bit integer once rounded) prints as "—".

#include <optional>

#include <QLocale>
#include <QString>

namespace qv::StageNumbers {

// x rounded half away from zero; none when not finite or too large for a 64-bit integer.
std::optional<qint64> nearestWhole(double x);
// Plain digits of nearestWhole: "1204".
std::optional<QString> plainWhole(double x);
// nearestWhole with the locale's grouping separators: "1,204" in US English, "1.204" in German.
QString count(double x, const QLocale& locale = QLocale());
// A value already in percent, rounded half to even to a whole number, in the locale's digits and
// grouping, with "%": "62%".
QString percent(double x, const QLocale& locale = QLocale());
// The UTC day holding `ms` (milliseconds since 1970) with the abbreviated month, in the locale:
// "Mar 5, 2024" in US English, "5. März 2024" in German.
QString day(double ms, const QLocale& locale = QLocale());

} // namespace qv::StageNumbers
