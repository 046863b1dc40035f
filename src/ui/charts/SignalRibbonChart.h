#pragma once

// One scene's two-sided signal series as a paced line chart inside the reveal: a legend and the trend
// switch above the canvas (drawn by RibbonPainter up to the scene's progress), then a disclosure that
// lists every reading as a number. The trend switch is the stored "qv.reveal.chartTrend" choice shared
// with the exhibit charts: it is followed while the chart lives and written when pressed.
//
// The cinematic stage builds it with the scene's playback and moves setProgress() as the scene plays.

#include "core/charts/SceneSignalPlayback.h"
#include "ui/design/KeptLine.h"

#include <optional>
#include <vector>

#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QAbstractScrollArea;

namespace qv {

class SignalRibbonChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultHeight = 300;
    // The least the canvas is drawn at when its panel has less room than the height asked for.
    static constexpr int minimumCanvasHeight = 120;

    explicit SignalRibbonChart(
        SceneSignalPlayback playback, double progress = 0, double height = defaultHeight, QWidget* parent = nullptr);

    const SceneSignalPlayback& playback() const { return m_playback; }
    double progress() const { return m_progress; }
    // Scene progress, 0 to 1; redraws the canvas.
    void setProgress(double progress);
    double canvasHeight() const { return m_height; }

    // Some ribbon has five present readings in a row: only then is there a trend to switch.
    bool canSmooth() const;
    static bool canSmooth(const SceneSignalPlayback& playback);
    // Whether the canvas draws the trend: the stored choice, when there is a trend to draw.
    bool drawsTrend() const;
    bool showsExact() const { return m_showsExact; }
    void setShowsExact(bool open);

    // What assistive technologies read for the canvas.
    static QString canvasDescription(const SceneSignalPlayback& playback);
    // The first cell of a table row: the point's local date and time in the user's locale ("Mar 4,
    // 2024, 3:05 PM" in US English), or "Reading " and its number.
    static QString stamp(const std::optional<QDateTime>& when, int index);
    static QStringList tableHeader(const SceneSignalPlayback& playback);
    static QStringList tableRow(const SceneSignalPlayback& playback, int index);

    // Where each legend entry stands in a legend `width` wide: on `row` (0 the first), its swatch at
    // `x`, "You" or "Them" at `ownerX`, and the measure at `metricX`. An entry that does not fit after
    // the others on a row starts the next; only one wider than the whole legend is shortened.
    struct LegendItem
    {
        int row = 0;
        double x = 0;
        double ownerX = 0;
        double metricX = 0;
        double metricWidth = 0;
        QString metric;
        double end() const { return metricX + metricWidth; }
    };
    static constexpr double legendSwatchWidth = 18;
    static constexpr double legendInnerSpacing = 7;
    static constexpr double legendItemSpacing = 14;
    static constexpr int legendRowHeight = 18;
    static QFont legendOwnerFont();
    static QFont legendMetricFont();
    // Only the start of a measure is measured; `kept`, one per ribbon when given, keeps each measure
    // as measured and cut between calls.
    static QList<LegendItem> legendItems(
        const QList<SignalRibbon>& ribbons, double width, std::vector<VitrelUI::KeptLine>* kept = nullptr);

    QAbstractButton* trendButton() const { return m_trendButton; }
    QAbstractButton* exactToggle() const { return m_exactToggle; }
    QWidget* canvas() const { return m_canvas; }
    QAbstractScrollArea* exactTable() const { return m_table; }

private:
    void refreshTrend();

    SceneSignalPlayback m_playback;
    double m_progress;
    double m_height;
    bool m_showsExact = false;
    QWidget* m_canvas = nullptr;
    QAbstractButton* m_trendButton = nullptr;
    QAbstractButton* m_exactToggle = nullptr;
    QAbstractScrollArea* m_table = nullptr;
};

} // namespace qv
