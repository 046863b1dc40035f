#pragma once

// The numbers behind the two timeline forms of a scene's chart panel, the signal lines and the
// message volume, at a drawn fraction of their draw-in: which buckets are shown, where each point
// sits and the value domain.
//
// A point's x is its position among the buckets, 0 to n - 1, never the bucket number the service
// wrote: those may start at 1 or skip, which would push the last points past a 0 to n - 1 frame.
// Pure and cheap: the panel rebuilds a form on every frame of the draw-in, and each form passes over
// the shown buckets once (the value domain once over all of them).

#include "core/design/ChartSeries.h"
#include "core/report/TimelineSeries.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::SceneChartForms {

// The x or y extent of a chart.
struct Domain
{
    double lower = 0;
    double upper = 1;
    friend bool operator==(const Domain&, const Domain&) = default;
};

// One signal key's two lines over the shown buckets: the user's sent values and the other person's
// received values.
struct SignalLine
{
    QString key;
    ChartSeries you;
    ChartSeries them;
};

struct SignalLines
{
    // One entry per key, in the order given.
    QList<SignalLine> lines;
    // Whether the last shown point of each line wears a head: while the draw-in runs.
    bool heads = false;
    // 0 to n - 1 (0 to 1 for a single bucket), fixed from the start so the lines grow inside it.
    Domain x;
    // From the smallest to the largest widened range of the keys; 0 to 1 when none has one.
    Domain y;
};

struct Volume
{
    // Messages per day when the timeline's rates are usable, else each bucket's message counts; a
    // bucket without a rate (its span ends before it starts) is a gap.
    ChartSeries you;
    ChartSeries them;
    bool usesRates = false;
};

// How many buckets the signal lines show: drawn × n rounded half away from zero, at least 1.
qsizetype signalLinesShown(qsizetype buckets, double drawn);
// How many buckets the volume chart shows: drawn × n with the fraction dropped, at least 1.
qsizetype volumeShown(qsizetype buckets, double drawn);

// `drawn` is held within 0 to 1; a value that is not a number counts as 0.
SignalLines signalLines(const TimelineSeries& timeline, const QStringList& keys, double drawn);
Volume volume(const TimelineSeries& timeline, double drawn);

} // namespace qv::SceneChartForms
