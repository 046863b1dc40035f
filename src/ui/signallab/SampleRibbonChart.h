#pragma once

// An inline chart of the public sample article: a card with "FROM THE REPORT", the chart's title, a
// legend, a day-by-day plot of each ribbon (broken where a value is missing) over three faint grid
// lines and three date labels, and the chart's note.

#include "core/signallab/SampleReport.h"

#include <QList>
#include <QPainterPath>
#include <QWidget>

namespace qv {

class SampleRibbonChart : public QWidget
{
    Q_OBJECT

public:
    SampleRibbonChart(SampleReport::Chart chart, QList<double> dates, QWidget* parent = nullptr);

    // The top of a plot's scale: 1.1 times the largest present value (at least 0.0001), 1.1 when none.
    static double scaleTop(const SampleReport::Chart& chart);
    // One ribbon's path on a plot of width w and height h (the plot runs from y 6 to h − 18).
    static QPainterPath ribbonPath(
        const SampleReport::Ribbon& ribbon, const QList<double>& dates, double top, double w, double h);
    // The three date labels: first, middle and last, "MMM d" in English, UTC.
    static QStringList dateLabels(const QList<double>& dates);
};

} // namespace qv
