#pragma once

// How one measured signal moved across the dated windows for each side: a legend over a line chart,
// the first series solid in the user's colour, every further one dashed in the other person's. Without
// windows, or without one measured value, it says so in a note instead of drawing an empty chart.

#include "core/exhibits/TaxonomyModel.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace qv {

class ExhibitLineChart;

class ExhibitTrajectory : public QWidget
{
    Q_OBJECT

public:
    struct Series
    {
        QString name;
        SparseSeries values;
    };

    ExhibitTrajectory(TaxonomyWindows windows, std::vector<Series> series, std::optional<double> maximum = std::nullopt,
        double progress = 1, int height = 190, QWidget* parent = nullptr);

    static const QString noWindowsNote;
    static const QString noValuesNote;

    void setProgress(double progress);
    // The chart, when one is drawn.
    ExhibitLineChart* chart() const { return chart_; }

private:
    ExhibitLineChart* chart_ = nullptr;
};

} // namespace qv
