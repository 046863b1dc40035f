/*
 * Chooses between three outcomes at construction: a plain note when there are no windows, a
 * caution when no value is measured, or a legend above a chart. The choice is not made again
 * later, so new data needs a new widget.
 */
#include "ui/exhibits/ExhibitTrajectory.h"

#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"

#include <cmath>

namespace qv {

const QString ExhibitTrajectory::noWindowsNote
    = QStringLiteral("No dated measurements were available for this signal.");
const QString ExhibitTrajectory::noValuesNote
    = QStringLiteral("This report has no measured window-level rates for this comparison. The lifetime values above "
                     "are available; a trend is not.");

ExhibitTrajectory::ExhibitTrajectory(TaxonomyWindows windows, std::vector<Series> series, std::optional<double> maximum,
    double progress, int height, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = ExhibitBlocks::column(this, 8);
    if (windows.count() == 0) {
        stack->addWidget(new ExhibitNote(noWindowsNote, false, this));
        return;
    }
    // One finite value in one series is enough to draw the chart. Empty entries, NaN and
    // infinities do not count as measured.
    bool measured = false;
    for (const Series& s : series)
        for (const auto& v : s.values)
            measured = measured || (v && std::isfinite(*v));
    if (!measured) {
        stack->addWidget(new ExhibitNote(noValuesNote, true, this));
        return;
    }
    std::vector<ExhibitLegendItem> items;
    std::vector<ExhibitLine> lines;
    // Legend item and line are pushed together with the same colour and dash flag, so the legend
    // cannot disagree with the chart.
    for (size_t i = 0; i < series.size(); ++i) {
        const bool first = i == 0;
        const QColor color = first ? ExhibitPalette::you : ExhibitPalette::partner;
        items.push_back({series[i].name, color, !first, false});
        lines.push_back({series[i].values, color, 2, !first, 1});
    }
    stack->addWidget(new ExhibitLegend(std::move(items), this));
    chart_
        = new ExhibitLineChart(std::move(windows), std::move(lines), {}, std::nullopt, maximum, progress, height, this);
    stack->addWidget(chart_);
}

void ExhibitTrajectory::setProgress(double progress)
{
    // Both note outcomes return before chart_ is set, so progress is ignored there.
    if (chart_)
        chart_->setProgress(progress);
}

} // namespace qv
