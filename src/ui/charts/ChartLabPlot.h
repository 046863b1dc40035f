#pragma once

// The chart inside the chart builder: the builder's prepared lines (labelled, coloured, normalised
// when scales are mixed, cut to the playhead) as smooth curves that never swing past their points, in
// the quiet chart frame, in a band 250 points high. The scales are the whole timeline's, handed in,
// so the frame stays still while the lines grow.

#include "core/charts/ChartLab.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace qv {

class ChartView;

class ChartLabPlot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandHeight = 250;
    static constexpr double lineWidth = 1.8;

    struct Line
    {
        QString id;
        QString label;
        QColor colour;
        QList<ChartLab::Point> points;
    };

    explicit ChartLabPlot(QWidget* parent = nullptr);

    // `normalised` pins the value scale to 0 … 1; otherwise `y` is used.
    void setLines(QList<Line> lines, bool normalised, ChartLab::Range x, ChartLab::Range y);
    const QList<Line>& lines() const { return m_lines; }
    bool isNormalised() const { return m_normalised; }
    ChartView* chart() const { return m_chart; }

private:
    ChartView* m_chart;
    QList<Line> m_lines;
    bool m_normalised = false;
};

} // namespace qv
