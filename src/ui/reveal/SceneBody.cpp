/*
 * Lays out one scene's chart and story for the stage's size and movement. build() makes the
 * widgets on construction and again whenever the width crosses the wide breakpoint, in one of two
 * trees: the chart and a story scroller as separate children, or both inside one scroller. In the
 * wide tree shown_ drives the motion: followStage() animates it, and its values go through
 * placeWide() and wideFrames() to become geometry and opacity. The stacked tree leaves placing to
 * its layout and fades the story on its own. insight_ keeps the movement last followed, so a
 * rebuild lands straight in it.
 */
#include "ui/reveal/SceneBody.h"

#include "core/design/MotionSettings.h"
#include "ui/design/PageScroll.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelMotion.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/StoryCopy.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

namespace qv {

namespace {

// Here t is not clamped: past 1 the result goes beyond b.
QRectF lerp(const QRectF& a, const QRectF& b, double t)
{
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QRectF(mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height()));
}

} // namespace

SceneBody::SceneBody(RevealModel& model, const CinematicScene& scene, QSizeF size,
    StageViews::EvidenceAction onOpenEvidence, const RevealServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scene_(scene)
    , size_(size)
    , onOpenEvidence_(std::move(onOpenEvidence))
    , services_(services)
    , slide_(new SpringAnimation(this))
{
    insight_ = model_.stage() == RevealModel::Stage::insight;
    shown_ = insight_ ? 1 : 0;
    wide_ = isWide(size_.width());
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        placeWide();
    });
    // The story stays visible while it slides out and is hidden only at rest; after sliding in,
    // insight_ is true and it stays.
    connect(slide_, &QVariantAnimation::finished, this, [this] {
        if (!insight_ && storyBox_)
            storyBox_->hide();
    });
    // setSize() restarts this timer, so a run of resizes rebuilds the chart once, 120 ms after the
    // last. By then the layout may be stacked or the height back within a pixel of the built one,
    // and nothing is rebuilt.
    rechart_.setSingleShot(true);
    rechart_.setInterval(120);
    connect(&rechart_, &QTimer::timeout, this, [this] {
        if (wide_ && std::abs(chartHeight(size_.height()) - builtChartHeight_) >= 1) {
            buildChart();
            placeWide();
        }
    });
    connect(&model_, &RevealModel::stageChanged, this, &SceneBody::followStage);
    // Last, because it stops slide_ and reads insight_, wide_ and size_.
    build();
}

bool SceneBody::isWide(double width)
{
    return width >= Vitrel::Metrics::railBreakpoint;
}

double SceneBody::chartHeight(double height)
{
    // A height of 600 gives 252; 300 would give 126 and is raised to 180; 900 would give 378 and
    // is cut to 360.
    return std::max(180.0, std::min(height * 0.42, 360.0));
}

double SceneBody::storyWidth(double width)
{
    // A width of 1000 gives 460, while 1400 would give 644 and is cut to 600.
    return std::max(380.0, std::min(width * 0.46, 600.0));
}

SceneBody::WideFrames SceneBody::wideFrames(QSizeF size, double shown)
{
    const double w = size.width();
    const double h = size.height();
    const double gutter = Vitrel::Metrics::pageGutter(w);
    const double inner = std::max(0.0, w - 2 * gutter);
    const double s = storyWidth(w);
    const double top = topPadding;
    const double tall = std::max(0.0, h - top);

    const double chartTall = std::max(0.0, tall - chartBottomPadding);
    const double alone = std::min(maxChartWidth, inner);
    const QRectF chartAlone(gutter + (inner - alone) / 2, top, alone, chartTall);
    const QRectF chartBeside(gutter, top, std::max(0.0, inner - s - spacing), chartTall);
    // Only the opacity takes the clamped share. The frames take shown as it is, so a value past 1
    // carries them a little beyond their resting places. At 0 the story's left edge is gutter +
    // inner + gutter, which is the stage's full width, so it starts just out of sight.
    const double t = std::clamp(shown, 0.0, 1.0);
    WideFrames frames;
    frames.chart = lerp(chartAlone, chartBeside, shown);
    // The story column comes in from beyond the trailing edge.
    frames.story = QRectF(gutter + inner - s + (1 - shown) * (s + gutter), top, s, tall);
    frames.storyOpacity = t;
    return frames;
}

void SceneBody::setSize(QSizeF size)
{
    if (size == size_)
        return;
    const bool wasWide = wide_;
    size_ = size;
    wide_ = isWide(size_.width());
    // The two layouts have different widget trees, so crossing the breakpoint needs a full
    // rebuild; within one layout the widgets are kept and adjusted.
    if (wide_ != wasWide) {
        build();
        // Its columns are made apart from the window and put in it after its other controls: they go
        // back where they are read, the left column, then the right, before the controls below.
        VitrelUI::ReadingOrder::place(this);
        return;
    }
    if (wide_) {
        if (story_)
            story_->setWidth(storyWidth(size_.width()));
        rechart_.start();
        placeWide();
    } else {
        const int gutter = int(std::round(Vitrel::Metrics::pageGutter(size_.width())));
        if (column_)
            column_->setContentsMargins(gutter, int(topPadding), gutter, int(topPadding));
        if (story_)
            story_->setWidth(size_.width());
    }
}

// The chart panel rebuilds its content when the movement changes (an exhibit comes in with the insight),
// after the body placed it: its new height asks for a new place.
bool SceneBody::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && wide_)
        placeWide();
    return QWidget::event(event);
}

void SceneBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (wide_)
        placeWide();
    else if (scroll_)
        scroll_->setGeometry(rect());
}

void SceneBody::build()
{
    // A slide still running would go on changing shown_ after it is set to its resting value
    // below.
    slide_->stop();
    // In the stacked tree this also deletes the chart and the story inside it. The guarded
    // pointers then read null, so the deletes that follow do nothing.
    delete scroll_;
    delete chart_;
    delete storyBox_;
    storyFade_ = nullptr;
    shown_ = insight_ ? 1 : 0;

    if (wide_) {
        // scroll_ is null at this point, so the placing inside buildChart() moves the chart alone;
        // the story is placed at the end of this branch.
        buildChart();
        storyBox_ = new QWidget;
        auto* storyColumn = new QVBoxLayout(storyBox_);
        storyColumn->setContentsMargins(0, 0, 0, int(storyBottomPadding));
        story_ = new StoryCopy(model_, scene_, storyWidth(size_.width()), storyBox_);
        storyColumn->addWidget(story_);
        storyColumn->addStretch(1);
        scroll_ = VitrelUI::pageScroll(storyBox_, this);
        scroll_->setVisible(insight_);
        // From here storyBox_ means the scroller rather than its content, so hiding and fading act
        // on the whole column.
        storyBox_ = scroll_;
        placeWide();
        return;
    }

    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(size_.width())));
    column_->setContentsMargins(gutter, int(topPadding), gutter, int(topPadding));
    column_->setSpacing(int(spacing));
    chart_ = new ChartStage(
        model_, scene_, stackedChartHeight, false, onOpenEvidence_, services_.clock, services_.sleeper, content);
    // The stacked chart keeps this height whatever the stage's, so the rebuild timer is not
    // started for it.
    builtChartHeight_ = stackedChartHeight;
    column_->addWidget(chart_);
    story_ = new StoryCopy(model_, scene_, size_.width(), content);
    column_->addWidget(story_);
    column_->addStretch(1);
    story_->setVisible(insight_);
    storyBox_ = story_;
    scroll_ = VitrelUI::pageScroll(content, this);
    scroll_->setGeometry(rect());
    scroll_->show();
}

void SceneBody::buildChart()
{
    delete chart_;
    builtChartHeight_ = chartHeight(size_.height());
    chart_ = new ChartStage(
        model_, scene_, builtChartHeight_, true, onOpenEvidence_, services_.clock, services_.sleeper, this);
    // Placed before it is shown: shown at a new child's first size (100 by 30), it would lay every text of
    // its exhibit out in a few points' width, a line for each letter or two.
    placeWide();
    chart_->show();
    // A chart rebuilt after a resize is newer than the story column, yet has to be read before it.
    VitrelUI::ReadingOrder::place(chart_);
}

void SceneBody::placeWide()
{
    if (!wide_ || !chart_)
        return;
    const WideFrames frames = wideFrames(QSizeF(width(), height()), shown_);
    const QRectF chart = frames.chart;
    // The frame's height is only a limit: a chart that needs 300 in a frame of 500 gets 300 and is
    // not stretched.
    const int natural
        = chart_->hasHeightForWidth() ? chart_->heightForWidth(int(chart.width())) : chart_->sizeHint().height();
    chart_->setGeometry(
        QRectF(chart.x(), chart.y(), chart.width(), std::min(chart.height(), double(natural))).toAlignedRect());
    if (scroll_) {
        scroll_->setGeometry(frames.story.toAlignedRect());
        setStoryOpacity(frames.storyOpacity);
    }
}

void SceneBody::setStoryOpacity(double opacity)
{
    QWidget* target = storyBox_;
    if (!target)
        return;
    if (opacity >= 1) {
        // Qt deletes the old effect here, and the resting story paints without one. The next value
        // below 1 makes a new effect.
        target->setGraphicsEffect(nullptr);
        storyFade_ = nullptr;
        return;
    }
    if (!storyFade_) {
        storyFade_ = new QGraphicsOpacityEffect(target);
        target->setGraphicsEffect(storyFade_);
    }
    storyFade_->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

void SceneBody::followStage()
{
    const bool insight = model_.stage() == RevealModel::Stage::insight;
    // A blackout is neither movement: without this test, going from the insight to black would
    // count as leaving it and slide the story out.
    if (insight == insight_ || model_.stage() == RevealModel::Stage::blackout)
        return;
    insight_ = insight;
    const bool reduce = Vitrel::Motion::reduceMotion();
    if (wide_) {
        // The end of an earlier slide out may have hidden it.
        if (insight_)
            scroll_->show();
        slide_->stop();
        slide_->setMotion(Vitrel::Motion::scene(reduce));
        // Starting from the present share lets a change of movement midway, say at 0.4, turn back
        // from there without a jump.
        slide_->setStartValue(shown_);
        slide_->setEndValue(insight_ ? 1.0 : 0.0);
        slide_->start();
        return;
    }
    // The stacked column only fades its story in or out.
    story_->setVisible(true);
    auto* fade = new QGraphicsOpacityEffect(story_);
    // Setting the new effect deletes the previous one and the animation it owns, so an interrupted
    // fade cannot finish later and change the story's visibility.
    story_->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(reduce ? 200 : 350);
    animation->setStartValue(insight_ ? 0.0 : 1.0);
    animation->setEndValue(insight_ ? 1.0 : 0.0);
    connect(animation, &QPropertyAnimation::finished, story_, [this, story = QPointer<StoryCopy>(story_)] {
        if (!story)
            return;
        story->setGraphicsEffect(nullptr);
        story->setVisible(insight_);
    });
    animation->start();
}

} // namespace qv
