#pragma once

// What the chart builder shows, without a screen: the lines the user picked from the report's
// bucketed timeline (a side's message count, or any signal the analysis tracked, for one person), at
// most four in all; each line's points, range, colour and label; whether counts and signals are mixed
// (then every line is drawn across its own range on a 0 … 1 scale); the part of the timeline the
// playhead has reached; and the dates it spans.
//
// The scales are the whole timeline's, so nothing moves while the lines grow during playback.

#include "core/report/TimelineSeries.h"

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct ChartLabSelection
{
    enum class Side { you, them };

    // "__messages": stands for a side's message count in each bucket.
    static QString messages();

    QString signal;
    Side side = Side::you;

    // The signal, "-" and the side's raw value ("__messages-you").
    QString id() const;
    // "Messages · You", "Reply Speed · Them".
    QString label() const;
    static QString rawValue(Side side);
    static QString displayLabel(const QString& signal);

    friend bool operator==(const ChartLabSelection&, const ChartLabSelection&) = default;
};

class ChartLab
{
public:
    static constexpr int maxSeries = 4;

    // Each side's first line takes the side's colour; any later line of that side its second colour.
    enum class Colour { youFirst, youSecond, themFirst, themSecond };

    struct Point
    {
        qint64 index = 0; // the bucket's index
        double value = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Line
    {
        QString id;
        QString label;
        Colour colour = Colour::youFirst;
        QList<Point> points;
    };
    struct Range
    {
        double low = 0;
        double high = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    explicit ChartLab(TimelineSeries timeline = {});

    const TimelineSeries& timeline() const { return m_timeline; }
    int bucketCount() const { return int(m_timeline.buckets.size()); }

    // The lines, in the order they were added.
    const QList<ChartLabSelection>& selected() const { return m_selected; }
    // When nothing is selected: the given lines (used as they are, even when empty), else the two
    // message-count lines. A selection already made is kept.
    void open(const std::optional<QList<ChartLabSelection>>& initial = std::nullopt);
    bool isOn(const ChartLabSelection& selection) const;
    bool limitReached() const { return m_selected.size() >= maxSeries; }
    // A side toggle that is off while the limit is reached.
    bool isDisabled(const ChartLabSelection& selection) const { return limitReached() && !isOn(selection); }
    // A tap on a side toggle: removes the line when on, adds it at the end while there is room; true
    // when the selection changed.
    bool toggle(const ChartLabSelection& selection);
    void remove(const ChartLabSelection& selection);

    // The picker offers at most this many signals besides "__messages": a timeline may name tens of
    // thousands, far more than a list of rows can offer.
    static constexpr int maxPickerSignals = 120;

    // "__messages" and then the signals of the timeline, in ascending order: every one while there are
    // at most maxPickerSignals, else the most variable of them (those a chart shows moving) and any
    // already selected, so a chosen line can still be turned off.
    QStringList pickerSignals() const;

    QList<Point> points(const ChartLabSelection& selection) const;
    Range bounds(const ChartLabSelection& selection) const;
    // Message counts drawn together with at least one signal.
    bool isMixed() const;
    // Buckets shown at a playhead: at least 1.
    int shownBuckets(double playhead) const;
    Colour colour(const ChartLabSelection& selection) const;
    // "Mar 4, 2024 – Jun 1, 2024": the first bucket's start to the end of the last shown bucket, local
    // days in the user's locale.
    std::optional<QString> dateRange(double playhead) const;
    // "12 – 87" for message counts, "12% – 87%" for signals, over the whole timeline.
    QString rangeText(const ChartLabSelection& selection) const;

    // The plot's lines at a playhead: normalised when mixed, cut to the shown buckets.
    QList<Line> lines(double playhead) const;
    // The plot's scales over the whole timeline: x across every bucket index; y 0 … 1 when mixed,
    // else from min(0, lowest) to the highest value of the chosen lines, rounded out to the axis step.
    Range xDomain() const;
    Range yDomain() const;
    static constexpr int yIntervals = 3;

private:
    // A line's points and range, worked out once per chart: every frame of the playback asks for them
    // again, and a timeline made without an index would walk every bucket's signals each time.
    struct Worked
    {
        QList<Point> points;
        Range range;
    };
    const Worked& worked(const ChartLabSelection& selection) const;

    TimelineSeries m_timeline;
    QList<ChartLabSelection> m_selected;
    // Only the lines selected now (and the last one asked for) are kept.
    mutable QHash<QString, Worked> m_worked;
    mutable std::optional<Range> m_xDomain;
};

} // namespace qv
