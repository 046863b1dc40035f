#include "ui/charts/ChartLabPlot.h"

#include "ui/charts/ChartFrame.h"
#include "ui/design/chart/ChartView.h"

#include <QBoxLayout>

namespace qv {

ChartLabPlot::ChartLabPlot(QWidget* parent)
    : QWidget(parent)
    , m_chart(new ChartView(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(bandHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    const ChartFrame frame;
    frame.dress(m_chart->scene());
    m_chart->setFixedHeight(int(frame.height()));
    m_chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_chart);
    layout->addStretch(1);
}

void ChartLabPlot::setLines(QList<Line> lines, bool normalised, ChartLab::Range x, ChartLab::Range y)
{
    m_lines = std::move(lines);
    m_normalised = normalised;
    ChartScene& scene = m_chart->scene();
    scene.clear();
    scene.xAxis().min = x.low;
    scene.xAxis().max = x.high;
    scene.yAxis().min = normalised ? 0.0 : y.low;
    scene.yAxis().max = normalised ? 1.0 : y.high;
    for (const Line& line : m_lines) {
        ChartSeries series;
        series.x.reserve(size_t(line.points.size()));
        series.y.reserve(size_t(line.points.size()));
        for (const ChartLab::Point& p : line.points)
            series.append(double(p.index), p.value);
        LineMark::Style style;
        style.color = line.colour;
        style.width = lineWidth;
        style.smoothed = true;
        // The scale ends at the lines' own extremes (and at 0 … 1 when each line is stretched across
        // its range), so a curve that swung past its points would be cut there, leaving gaps.
        style.monotone = true;
        scene.addLine(std::move(series), style, line.label);
    }
    m_chart->relayout();
}

} // namespace qv
