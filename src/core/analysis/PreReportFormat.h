#pragma once

// The texts of the pre-report card: the quick figures of a running read written for the user. A
// figure that cannot be written as a whole number (not finite, or beyond a 64-bit integer once
// rounded) is left out, never printed as nonsense.

#include "core/api/PreReport.h"

#include <optional>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace qv::PreReportFormat {

// x rounded half away from zero, when that fits a 64-bit signed integer.
std::optional<qint64> wholeNumber(double x);

// Minutes as "under a minute", "12 min", "3 hr" or "7 days".
std::optional<QString> duration(double minutes);
// A fraction as a whole percentage, "63%".
std::optional<QString> percent(double fraction);

// "412 days" in the header, when the span is above 0 days.
std::optional<QString> daysText(const PreReport& report, const QLocale& locale = QLocale());
// "1,234 messages", when there is at least one.
std::optional<QString> messageCountText(const PreReport& report, const QLocale& locale = QLocale());

// The two shares of the bar and legend: the owner's (0 when missing), and the other's (its own, else
// what the owner leaves, not below 0). None without both participants.
struct Shares
{
    double owner = 0;
    double other = 0;
    friend bool operator==(const Shares&, const Shares&) = default;
};
std::optional<Shares> shares(const PreReport& report);
// "You 63%" for one side of the legend; the name as given.
QString legendText(const QString& name, double share);

// The fact sentences in card order; the names lower-cased.
QStringList facts(const PreReport& report, const QString& ownerName, const QString& counterpartyName,
    const QLocale& locale = QLocale());

} // namespace qv::PreReportFormat
