#pragma once

// How the dossier's panels write their figures: percentages of fractions, grouped counts, the
// overall reading out of 100, signal scores, pattern deltas, durations of silence, analyzer pairs,
// run dates, and the tone (which palette role) a figure or a direction takes. Every function takes
// any double, infinite and huge ones included, and answers "—" where no figure can be written.

#include "core/report/ReportDossier.h"

#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>

namespace qv {

// The palette role of a figure or a mark; the views map it to a colour.
enum class DossierTone { accent, positive, caution, textTertiary };

namespace DossierFormat {

// The text written for a value that cannot be shown.
QString missing();

// A fraction in the current locale's percent style with `digits` fraction digits (0.72 gives 72%).
QString percent(double fraction, int digits = 0);
// A count with the current locale's digit grouping.
QString grouped(qint64 count);
// A count in plain digits, no grouping.
QString plain(qint64 count);
// A value rounded to a whole number in the current locale (grouped), for figures out of 100.
QString whole(double value);
// A position counted from 1, at least two digits ("01", "10", "100").
QString position(qint64 oneBased);

// The overall reading on a 0–100 scale: a score of at most 1 is a fraction and is scaled up.
double healthOutOf100(double score);
// The band of a reading out of 100: caution below 40, accent below 65, otherwise positive.
DossierTone healthTone(double outOf100);

// A named signal's score: 0 to 1 inclusive as a percentage, anything else as a plain figure.
QString signalScore(double score);
// The colour of a named signal's direction word: rising words positive, falling words caution.
DossierTone signalDirectionTone(const std::optional<QString>& direction);

// The colour of a run-over-run direction: exactly up/improving/rising positive, exactly
// down/worsening/falling caution, anything else (or none) accent.
DossierTone directionTone(const std::optional<QString>& direction);
// The size of a delta without its sign: a magnitude of at most 1 as a percentage with one fraction
// digit, anything larger as a plain figure.
QString deltaAmount(double value);
DossierTone deltaTone(double value);
// "minus", "arrow.up" or "arrow.down".
QString deltaSymbol(double value);

// A number of seconds in abbreviated units, at most two: days and hours from a day up, hours and
// minutes from an hour up, otherwise minutes and seconds; zero units are left out ("1h 30m", "1d 1h",
// "45s"). "—" when there is nothing sensible to write.
QString duration(double seconds);

// The run plate's date, abbreviated, without the time ("Mar 4, 2025").
QString runDate(const QDateTime& at);

// The writer of both sides of an analyzer's split: whole percentages when the sides add up to
// 100 (within 0.5), otherwise the general number format.
std::function<QString(double)> pairFormat(const AnalyzerResult::Pair& pair);

} // namespace DossierFormat

} // namespace qv
