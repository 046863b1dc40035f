#pragma once

// The signal lab's computations over its data set: the window of a preset, the per-day rate lines
// (raw or rolling-smoothed) with the colour and dash of each, and the context around them:
// silences, phases, sparklines for the finder, the overview's volume strip, span wording and the
// replay's easing. Every function is pure and may run on any thread; the constant tables are built
// once.

#include "core/signallab/SignalLabData.h"

#include <array>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv::SignalLabMath {

// Milliseconds in a day.
inline constexpr double day = 86400000.0;
// The most points a smoothed line keeps (the stride rule of series()).
inline constexpr int maxSmoothPoints = 420;
// A jump of this many days or more between two drawn points breaks the line.
inline constexpr double breakGapDays = 21;

// A window of the relationship: min <= t < max, and the positions of the data set's days inside it.
struct WindowRange
{
    double min = 0;
    double max = 0;
    // Ascending.
    QList<int> indices;

    friend bool operator==(const WindowRange&, const WindowRange&) = default;
};

// Whose behaviour a line shows.
enum class Side { you, partner };

// Both sides, the user's first.
const std::array<Side, 2>& allSides();
// "you" or "partner".
QString rawValue(Side side);
// The side named exactly `rawValue`, or none.
std::optional<Side> sideFromRawValue(QStringView rawValue);
inline size_t qHash(Side side, size_t seed = 0) noexcept
{
    return ::qHash(int(side), seed);
}

// How a line is drawn.
struct Tone
{
    // Opaque 0xRRGGBB.
    quint32 color = 0;
    // Dash and gap lengths in points; empty for a solid line.
    QList<double> dash;

    friend bool operator==(const Tone&, const Tone&) = default;
};

struct Point
{
    // Milliseconds since 1970-01-01 UTC.
    double ts = 0;
    // A percentage of the side's messages; none where nothing can be measured and at break markers.
    std::optional<double> value;
    // The position within the window (0 for its first day), or -1 for a break marker.
    int index = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// One side's rate of one signal over a window, identified by `id`.
struct Line
{
    // The label, ":" and the side ("act.apologize:partner").
    QString id;
    // The person, " · " and the signal's name.
    QString name;
    SignalLabData::Signal signal;
    Side side = Side::you;
    // The label's position in the selection, shared by both sides of a label.
    int slot = 0;
    Tone tone;
    // The side's count of the label and the side's messages on each day of the window.
    QList<qint64> counts;
    QList<qint64> denominators;
    // In time order, break markers included.
    QList<Point> points;
    // The sum of counts.
    qint64 total = 0;

    friend bool operator==(const Line&, const Line&) = default;
};

// The six colours of each side, in slot order: cool tones for the user, warm ones for the other
// person; the first of each is the lab's own colour for that person.
const std::array<quint32, 6>& tones(Side side);
// Solid, [7, 5] and [2, 5].
const std::array<QList<double>, 3>& dashes();

// The window of a preset id ("first_week", "all", "last_6_months", ...); an unknown id gives the
// whole span. The timestamps are a data set's, which always has a day.
WindowRange range(const QList<double>& timestamps, QStringView preset);
// Colour by slot within the side's six, dash by each further round of six.
Tone tone(Side side, int slot);
// The lines of the selected labels (in slot order) for each of `sides` (in order) over a window: the
// share of that person's messages carrying the label per day, in percent, or smoothed over the days
// around. A label the data set lacks draws nothing but keeps its slot.
QList<Line> series(const SignalLabData& data, const QStringList& selected, const QList<Side>& sides,
    const WindowRange& range, bool smoothed);
// For each position, the counts over the denominators within `radius` positions either side, cut
// short at both ends; none where those denominators add up to less than 1.
QList<std::optional<double>> rollingRate(const QList<qint64>& counts, const QList<qint64>& denominators, int radius);

// A stretch without any listed day: from the start of the first silent day to the start of the next
// day of data, identified by its start.
struct Silence
{
    double start = 0;
    double end = 0;
    qint64 days = 0;

    friend bool operator==(const Silence&, const Silence&) = default;
};

// A stretch of the relationship between two turning points, identified by its index (0 first).
struct Phase
{
    int index = 0;
    // "Early period", then "Recovery" or "Strain" after the turning point that opens it.
    QString name;
    double start = 0;
    double end = 0;

    friend bool operator==(const Phase&, const Phase&) = default;
};

// A signal's small two-sided trend for the finder: one ratio per bucket of listed days.
struct Sparkline
{
    QList<double> you;
    QList<double> them;
    // The largest value of both lists, 0 when all are 0.
    double peak = 0;
    // The signal's total count over the whole data set.
    qint64 total = 0;

    friend bool operator==(const Sparkline&, const Sparkline&) = default;
};

// The gaps of at least `minDays` between consecutive listed days, in time order. Listed days without
// messages are not silent.
QList<Silence> silences(const QList<double>& timestamps, double minDays);
// The relationship cut at the turning points strictly inside it, taken in list order (not sorted).
// Without turning points: one "Early period" over the whole span.
QList<Phase> phases(const QList<double>& timestamps, const QList<SignalLabData::TurningPoint>& turns);
// For every library signal, per bucket of listed days (by position, not by date), each side's count
// over its messages; 0 where a bucket has no day or no message.
QHash<QString, Sparkline> sparklines(const SignalLabData& data, int buckets = 28);
// Both people's messages in buckets spread over time from the first day to the end of the last,
// scaled so that the busiest bucket is 1; a silence shows as empty buckets.
QList<double> volumeStrip(const SignalLabData& data, int buckets = 120);
// A length of time in words: "1 day", "5 days", "3 weeks", "24 months", "2.7 years".
QString formatSpan(double ms);
// The replay's ease: cubic in and out, 0 at 0, 0.5 at 0.5, 1 at 1.
double easeInOut(double x);

} // namespace qv::SignalLabMath
