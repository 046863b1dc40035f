#pragma once

// The one line chart of the exhibits: window series with optional bands and marker on a percent grid,
// revealed from left to right as the exhibit's progress grows. It follows the stored trend choice
// ("qv.reveal.chartTrend"): when on and some line has five measured windows in a row, every line shows
// its display-only moving average. Moving the progress never rebuilds the drawing, only its reveal.

#include "ui/exhibits/ExhibitLinePainter.h"

#include <optional>
#include <vector>

#include <QImage>
#include <QWidget>

namespace qv {

class ExhibitLineChart : public QWidget
{
    Q_OBJECT

public:
    ExhibitLineChart(TaxonomyWindows windows, std::vector<ExhibitLine> lines, std::vector<ExhibitBand> bands = {},
        std::optional<ExhibitMarker> marker = std::nullopt, std::optional<double> maximum = std::nullopt,
        double progress = 1, int height = 220, QWidget* parent = nullptr);
    ~ExhibitLineChart() override;

    double progress() const { return progress_; }
    void setProgress(double progress);
    const std::vector<ExhibitLine>& lines() const { return lines_; }
    void setLines(std::vector<ExhibitLine> lines);
    const std::vector<ExhibitBand>& bands() const { return bands_; }
    void setBands(std::vector<ExhibitBand> bands);
    // Whether the lines are drawn smoothed now: the stored choice is on and the data allows it.
    bool smoothed() const;

    // The drawing for the current size and data, laid out (for tests and benchmarks).
    const ExhibitLinePainter& painter();

    QSize sizeHint() const override { return QSize(480, height()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void invalidate();
    ExhibitLinePainter& ensurePainter(double ratio);

    TaxonomyWindows windows_;
    std::vector<ExhibitLine> lines_;
    std::vector<ExhibitBand> bands_;
    std::optional<ExhibitMarker> marker_;
    std::optional<double> maximum_;
    double progress_;
    std::optional<ExhibitLinePainter> painter_;
    // What does not move with the progress, drawn once per layout, and the frame built over it (lines are
    // drawn straight into image pixels, which a widget's own painter cannot offer).
    QImage still_;
    QImage frame_;
};

} // namespace qv
