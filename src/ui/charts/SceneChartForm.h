#pragma once

// The five chart forms of a scene's chart panel, each grown by a drawn fraction (0 to 1): signal lines
// that advance bucket by bucket inside a fixed frame, two comparison bars that lengthen, a gauge whose
// figure counts up over its track, a bloom of paired bars that open one row after another, and message
// volume areas that grow and rescale as buckets are added. Lines and areas are centripetal Catmull-Rom
// curves through every point, clipped to the plot; points sit at their position 0 … n − 1 along the
// timeline.

#include "core/charts/SceneVisual.h"
#include "core/design/SeriesSource.h"
#include "core/report/MetricsBag.h"
#include "core/report/TimelineSeries.h"
#include "ui/design/KeptLine.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QStringList>
#include <QWidget>

namespace qv {

class ChartView;

class SceneChartForm : public QWidget
{
    Q_OBJECT

public:
    // The form of a visual, or nothing when the data it reads is missing.
    static SceneChartForm* make(const SceneVisual& visual, const std::optional<TimelineSeries>& timeline,
        const MetricsBag& metrics, double chartHeight, QWidget* parent = nullptr);
    ~SceneChartForm() override;

    SceneVisual::Case kind() const { return m_visual.which(); }
    double drawn() const { return m_drawn; }
    void setDrawn(double drawn);

    // The line and volume charts; null for the drawn forms.
    ChartView* chart() const { return m_chart; }

    // Signal lines of more points than this (buckets times keys) are made on a worker thread: eight
    // keys over 100,000 buckets would hold the window thread for tens of milliseconds per chart. Until
    // they arrive the chart stands empty in its frame, its value axis already set. The worker also
    // reduces each line to the chart's pixel columns, so neither a frame of the draw-in nor a paint
    // walks every bucket; a chart laid out at another size or pixel ratio asks for its columns again
    // and draws the ones it has meanwhile.
    static constexpr qsizetype signalPointsMadeAtOnce = 20'000;
    // Whether the signal lines, or their columns at the chart's size, are still being made.
    bool linesPending() const { return m_linesPending; }
    // The texts the form shows at its current drawn fraction, in reading order.
    QStringList texts() const;

    // The steps, open to tests.
    // Buckets the signal lines show: drawn × n rounded half away from zero, at least 1.
    static int shownSignalBuckets(int buckets, double drawn);
    // Buckets the volume chart shows: drawn × n cut down, at least 1.
    static int shownVolumeBuckets(int buckets, double drawn);
    static double bloomRowProgress(double drawn, int rows, int row);
    // The share of the gauge's track a score fills, before the draw-in.
    static double gaugeFraction(double score);
    // A value with two decimals when `reference` is below 10, else none, in the user's locale.
    static QString figure(double value, double reference);
    // The value domain of the signal lines: the keys' widened ranges together, else 0 … 1.
    static std::pair<double, double> signalDomain(const TimelineSeries& timeline, const QStringList& keys);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SceneChartForm(SceneVisual visual, std::optional<TimelineSeries> timeline, MetricsBag metrics, double chartHeight,
        QWidget* parent);

    void rebuildChart();
    void readSignalLines();
    void askForLines();
    void chartLaidOut();
    bool columnsFitChart() const;
    void buildSignalLines();
    void buildVolume();
    void paintComparison(class QPainter& painter) const;
    void paintGauge(class QPainter& painter) const;
    void paintBloom(class QPainter& painter) const;
    int drawnHeight() const;

    SceneVisual m_visual;
    std::optional<TimelineSeries> m_timeline;
    MetricsBag m_metrics;
    double m_chartHeight;
    double m_drawn = 1;
    ChartView* m_chart = nullptr;
    int m_shown = -1; // buckets the chart was last built with
    bool m_heads = false;
    // The drawn forms' data, read once.
    std::pair<double, double> m_pair {0, 0};
    double m_score = 0;
    QList<TimelineSeries::SignalAverage> m_averages;
    // Each average's label, and the label as measured, cut to its column and shaped, kept between paints.
    QStringList m_bloomTexts;
    mutable std::vector<VitrelUI::KeptLine> m_bloomLabels;
    // Each signal key's lines, shared with the timeline; read on first use.
    QList<TimelineSeries::SignalLines> m_signalLines;
    // Those lines reduced to the chart's columns by the worker, one pair per key.
    struct LineColumns
    {
        SeriesSource::Columns you;
        SeriesSource::Columns them;
    };
    QList<LineColumns> m_columns;
    bool m_linesRead = false;
    bool m_linesPending = false;
    bool m_linesAsked = false; // a worker is making them now
    // What the worker making this chart's lines reads: the scale to reduce them at, and whether
    // anybody still waits for them.
    struct LinesAsked;
    std::shared_ptr<LinesAsked> m_asked;
    // The volume chart's series, read from the timeline once per chart: a timeline made without an
    // index works them out on each asking, and every frame of the draw-in shows more of the same.
    std::optional<TimelineSeries::Volume> m_volume;
    std::pair<double, double> m_signalDomain {0, 1};
};

} // namespace qv
