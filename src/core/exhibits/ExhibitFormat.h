#pragma once

// The printers of every measured value, date and window label the exhibits show, so that a figure
// reads the same in a claim, a comparison note and a chart. The output is fixed English with US
// digit grouping and "." as the decimal point, and dates are UTC days, whatever the user's locale
// and time zone. A missing or non-finite input prints as a fixed placeholder.
//
// Three rounding rules meet here: grouped counts (10000 and up) round halves to even; the "nearest
// whole number" of smaller counts, minutes, days and scores rounds halves away from zero; the fixed
// fraction formats ("%.1f" and the like) round the exact binary value, ties to even. A nearest whole
// number too large for a 64-bit integer has no text and prints as missing.

#include "core/exhibits/SignalUnit.h"

#include <optional>

#include <QString>

namespace qv::ExhibitFormat {

// The text of a missing value: one em dash.
QString missing();

// x rounded half to even to a whole number, with comma thousands separators (12,345); missing when x
// is not finite.
QString grouping(double x);
// Whole counts: grouped from 10000 on, plain digits below (negatives included).
QString count(std::optional<double> x);
// x × 100 with `digits` fraction digits and a percent sign (0.4567, 1 digit: 45.7%).
QString percent(std::optional<double> x, int digits);
// A fraction as a percentage, two fraction digits below 1 % (0.50%), else one (25.0%).
QString rate(std::optional<double> x);
// A duration in minutes: "<1 min", "45 min", "2.5 hr", "12 hr" or "3 days".
QString minutes(std::optional<double> x);
QString byUnit(std::optional<double> x, SignalUnit unit);
// A UTC day such as "Mar 5, 2024".
QString day(std::optional<double> ms);
// A window label: a day prints as `day` does, any other label with "_" as spaces.
QString window(const std::optional<QString>& label);
// As `window`, but a day prints short ("Mar 5 '24") and an empty label prints as the empty text.
QString shortWindow(const std::optional<QString>& label);
// "↑", "↓" or "↔" for the sign of a change; the empty text when unusable.
QString glyph(std::optional<double> x);
// "high confidence", "moderate confidence", "low confidence" or "confidence not reported".
QString confidence(std::optional<double> x);

} // namespace qv::ExhibitFormat
