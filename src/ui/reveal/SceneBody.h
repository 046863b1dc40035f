#pragma once

// One scene outside its black screen: the scene's chart panel and, in the insight movement, its story
// copy. On a stage at least 900 points wide the two stand side by side (the chart alone and centred,
// at most 940 wide, in the chart movement; the story column sliding in from the trailing edge on the
// scene spring while the chart widens, in the insight movement); on a narrower stage they stack in
// one scrolling column and the story fades in under the chart. A body belongs to one scene: the
// stage makes a new one for another scene, so nothing of one scene's panel carries over.

#include "core/report/CinematicReport.h"
#include "core/reveal/RevealModel.h"
#include "ui/reveal/RevealServices.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/StageViews.h"
#include "ui/stage/StoryCopy.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qv {

class SpringAnimation;

class SceneBody : public QWidget
{
    Q_OBJECT

public:
    static constexpr double spacing = 22;
    static constexpr double topPadding = 12;
    // Below the chart panel in the wide layout, so it stands clear of the controls under the stage.
    static constexpr double chartBottomPadding = 12;
    static constexpr double maxChartWidth = 940;
    static constexpr double stackedChartHeight = 200;
    static constexpr double storyBottomPadding = 28;

    // Where the wide layout puts the chart panel and the story column on a stage of `size`, with the
    // story column `shown` of the way in (0 in the chart movement, 1 in the insight movement).
    struct WideFrames
    {
        QRectF chart;
        QRectF story;
        double storyOpacity = 0;
    };

    SceneBody(RevealModel& model, const CinematicScene& scene, QSizeF size, StageViews::EvidenceAction onOpenEvidence,
        const RevealServices& services = {}, QWidget* parent = nullptr);

    static bool isWide(double width);
    // h x 0.42 within 180 to 360.
    static double chartHeight(double height);
    // w x 0.46 within 380 to 600.
    static double storyWidth(double width);
    static WideFrames wideFrames(QSizeF size, double shown);

    void setSize(QSizeF size);
    QSizeF size() const { return size_; }
    bool wide() const { return wide_; }
    ChartStage* chart() const { return chart_; }
    StoryCopy* story() const { return story_; }
    // The scroll view that holds the story (wide) or the whole column (stacked).
    QScrollArea* scroller() const { return scroll_; }
    double storyShown() const { return shown_; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildChart();
    void followStage();
    void placeWide();
    void setStoryOpacity(double opacity);

    RevealModel& model_;
    CinematicScene scene_;
    QSizeF size_;
    StageViews::EvidenceAction onOpenEvidence_;
    RevealServices services_;
    bool wide_ = false;
    bool insight_ = false;
    double builtChartHeight_ = 0;
    double shown_ = 0;

    QPointer<ChartStage> chart_;
    QPointer<StoryCopy> story_;
    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> storyBox_;
    QPointer<QVBoxLayout> column_;
    QPointer<QGraphicsOpacityEffect> storyFade_;
    SpringAnimation* slide_;
    QTimer rechart_;
};

} // namespace qv
