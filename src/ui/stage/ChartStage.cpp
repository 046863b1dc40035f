/*
 * Keeps one scene's panel in step with the reveal model. Model signals compare structureKey() with
 * the key of the body in place and call rebuild() only when they differ; tick() then passes the
 * current scene progress to the rail and the visual. A 16 ms timer drives tick() while the
 * movement draws in, and a cancellable wait marks the panel settled and stops the timer. Clock,
 * sleeper and model are held by reference and must outlive the panel.
 */
#include "ui/stage/ChartStage.h"

#include "core/stage/StageText.h"
#include "core/util/Clock.h"
#include "core/util/Settings.h"
#include "ui/design/ChromeFrame.h"
#include "ui/design/OverlayScrollBar.h"
#include "ui/design/ReadingOrder.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/ChartTitle.h"
#include "ui/stage/ContextRail.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QBoxLayout>
#include <QScrollArea>
#include <qcoro/qcorotask.h>

namespace qv {

namespace {

// Waits `ms` (none when not above 0), then runs `then` unless the wait was called off.
QCoro::Task<void> settleAfter(Sleeper& sleeper, double ms, CancellationToken token, std::function<void()> then)
{
    if (ms > 0) {
        try {
            // The cast drops fractions of a millisecond. The coroutine keeps only a reference to
            // the sleeper, which must outlive the wait; the token is its own copy.
            co_await sleeper.sleep(std::chrono::milliseconds(qint64(ms)), token);
        } catch (const Cancelled&) {
            co_return;
        }
    }
    // Checked again because the branch without a wait never meets the sleeper's cancellation. In
    // that branch nothing suspends, so `then` runs before the caller gets control back.
    if (!token.isCancelled())
        then();
}

// The exhibit's scroll view asks for the exhibit's whole height, so that the panel takes all the room
// the stage has before it scrolls (a plain scroll view caps its hint at a couple of dozen lines).
class ExhibitScroll : public QScrollArea
{
public:
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const QSize hint = widget()->sizeHint();
        // Not yet placed, the view's width is a new widget's first one (100 points), not one it will
        // have: its exhibit is measured at its own width.
        const int at = testAttribute(Qt::WA_Resized) ? width() : hint.width();
        return QSize(hint.width(), hasHeightForWidth() ? heightForWidth(at) : hint.height());
    }
    // Passes the exhibit's own answer on, so a layout asks the scroll view for a height at a given
    // width just as it would ask the exhibit.
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return widget() ? widget()->heightForWidth(width) : -1; }
};

} // namespace

ChartStage::ChartStage(RevealModel& model, const CinematicScene& scene, double chartHeight, bool scrollsExhibit,
    StageViews::EvidenceAction onOpenEvidence, Clock* clock, Sleeper* sleeper, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , scene_(scene)
    , chartHeight_(chartHeight)
    , scrollsExhibit_(scrollsExhibit)
    , onOpenEvidence_(std::move(onOpenEvidence))
    , clock_(clock ? *clock : Clock::system())
    , sleeper_(sleeper ? *sleeper : Sleeper::system())
{
    auto* inner = new QWidget;
    plateLayout_ = new QVBoxLayout(inner);
    plateLayout_->setContentsMargins(0, 0, 0, 0);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VitrelUI::PlateFrame(inner, withOpacity(Vitrel::Palette::surface, 0.55)));

    frameClock_.setInterval(16);
    // A coarse timer may be off by 5 percent of its interval; the precise one keeps frames evenly
    // spaced.
    frameClock_.setTimerType(Qt::PreciseTimer);
    connect(&frameClock_, &QTimer::timeout, this, &ChartStage::tick);

    // A step, a pause or a resume changes the movement and the clock one after the other and ends by
    // announcing the clock key: the panel follows it then, so the settle wait is timed from the clock
    // of the movement it belongs to, never from the one being left.
    connect(&model_, &RevealModel::clockKeyChanged, this, [this] {
        // The body is replaced before the tick below, so the new visual gets the current progress
        // at once.
        if (structureKey() != builtKey_)
            rebuild();
        if (settleKey(model_.index(), model_.stage(), model_.isPaused()) != settleKey_
            || model_.clockStartedAt() != settleClock_)
            restartSettle();
        tick();
    });
    // Late data can change what the body shows but not when the movement began, so the settle wait
    // is left running here.
    for (auto signal :
        {&RevealModel::exhibitsChanged, &RevealModel::findingsChanged, &RevealModel::signalPlaybacksChanged})
        connect(&model_, signal, this, [this] {
            if (structureKey() != builtKey_)
                rebuild();
            tick();
        });
    // Turning reduced motion on stops the frame timer at once; turning it off starts the timer
    // again only if the movement has not settled.
    Settings::shared().follow(Settings::reduceMotionKey, this, [this] {
        updateClock();
        tick();
    });
    // rebuild() draws with progress_ still at 0; the closing tick() moves the drawing to where the
    // model's clock stands.
    rebuild();
    restartSettle();
    tick();
}

ChartStage::~ChartStage()
{
    // The pending wait holds a callback that captures this panel, so it must be called off before
    // the members go.
    settleRun_.cancel();
}

double ChartStage::exhibitProgress(double p)
{
    // The exhibit draws in over the last 28 percent of the scene: p = 0.86 gives 0.14 / 0.28 =
    // 0.5, and p below 0.72 is held at 0.
    return std::clamp((p - 0.72) / 0.28, 0.0, 1.0);
}

QString ChartStage::insightLine(int index, const CinematicScene& scene)
{
    // The index counts from 0 and the label from 1, so index 2 reads "Insight 3".
    return QStringLiteral("Insight ") + QString::number(index + 1) + QStringLiteral(" \u00B7 ") + scene.label();
}

QString ChartStage::settleKey(int index, RevealModel::Stage stage, bool paused)
{
    return QString::number(index) + QLatin1Char('-') + RevealModel::stageName(stage) + QLatin1Char('-')
        + (paused ? QStringLiteral("true") : QStringLiteral("false"));
}

bool ChartStage::showsExhibit() const
{
    if (model_.stage() != RevealModel::Stage::insight)
        return false;
    const std::optional<ExhibitScene> exhibit = model_.currentExhibit();
    if (!exhibit)
        return false;
    // Until a chip is clicked, the exhibit shows only if it is available; after that the reader's
    // choice wins, even for an exhibit that is not.
    return prefersTimeline_ ? !*prefersTimeline_ : exhibit->available();
}

bool ChartStage::showsChips() const
{
    return model_.stage() == RevealModel::Stage::insight && model_.currentExhibit().has_value();
}

ChartStage::Visual ChartStage::visual() const
{
    // The order is the priority: a chosen exhibit hides the ribbon, and with the timeline chosen
    // the ribbon still comes before the scene chart.
    if (showsExhibit())
        return Visual::exhibit;
    if (model_.currentPlayback())
        return Visual::ribbon;
    return Visual::sceneChart;
}

bool ChartStage::reduceMotion() const
{
    return Settings::shared().reduceMotion();
}

QString ChartStage::structureKey() const
{
    // Records which parts the body has, not their contents: index 2 in the chart movement with a
    // playback, no finding and 4 exhibits gives "2chart00104". Progress stays out of it, so
    // drawing in never causes a rebuild.
    const auto flag = [](bool b) { return b ? QLatin1Char('1') : QLatin1Char('0'); };
    QString key = QString::number(model_.index()) + RevealModel::stageName(model_.stage());
    key += flag(showsExhibit());
    key += flag(showsChips());
    key += flag(model_.currentPlayback().has_value());
    key += flag(model_.currentFinding().has_value());
    key += QString::number(model_.exhibits().scenes.size());
    return key;
}

void ChartStage::rebuild()
{
    builtKey_ = structureKey();
    // Deletion waits for the event loop because a chip inside this body may be the sender of the
    // click that led here.
    if (body_)
        body_->deleteLater();
    body_ = nullptr;
    // The old function may point into the old visual, and the scene chart case below sets no new
    // one.
    setVisualProgress_ = nullptr;

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(18);

    if (const std::optional<FindingFrame> finding = model_.currentFinding()) {
        rail_ = new ContextRail(*finding, progress_);
        stack->addWidget(rail_);
    } else {
        // The old rail lives until the deferred deletion, so its QPointer would not be null yet
        // and tick() would go on driving it.
        rail_ = nullptr;
        auto* header = new QHBoxLayout;
        auto* line = new VitrelUI::SystemLabel(insightLine(model_.index(), scene_));
        line->setObjectName(QStringLiteral("insightLine"));
        header->addWidget(line);
        header->addStretch(1);
        stack->addLayout(header);
    }

    exhibitChip_ = nullptr;
    timelineChip_ = nullptr;
    if (showsChips()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        const auto chip = [](const QString& text, bool selected) {
            auto* label = new VitrelUI::TextLine(StageText::shown(text, StageText::labelLength));
            label->setTextFont(Vitrel::Typography::label(11.5, QFont::Medium));
            label->setFixed(true);
            auto* made = new ExhibitChip(selected, label);
            made->setObjectName(text);
            return made;
        };
        // The chips follow what is shown, not the stored choice, so one is lit even before any
        // click.
        auto* exhibit = chip(QStringLiteral("Exhibit"), showsExhibit());
        auto* timeline = chip(QStringLiteral("Timeline"), !showsExhibit());
        // The rebuild replaces the chips as well, this one included. The tick is needed because
        // the frame timer may have stopped, leaving progress_ at the last drawn value.
        connect(exhibit, &QAbstractButton::clicked, this, [this] {
            prefersTimeline_ = false;
            rebuild();
            tick();
        });
        connect(timeline, &QAbstractButton::clicked, this, [this] {
            prefersTimeline_ = true;
            rebuild();
            tick();
        });
        chips->addWidget(exhibit, 0, Qt::AlignVCenter);
        chips->addWidget(timeline, 0, Qt::AlignVCenter);
        chips->addStretch(1);
        stack->addLayout(chips);
        exhibitChip_ = exhibit;
        timelineChip_ = timeline;
    }

    switch (visual()) {
    case Visual::exhibit: {
        StageViews::ExhibitArgs args;
        // This case is reached only when showsExhibit() has found an exhibit, so the optional
        // holds a value.
        args.exhibit = *model_.currentExhibit();
        args.names = model_.exhibits().names;
        args.provenance = model_.exhibits().provenance;
        args.chapter = model_.index() + 1;
        args.progress = exhibitProgress(progress_);
        args.onOpenEvidence = onOpenEvidence_;
        const StageViews::ProgressView view = StageViews::makeExhibit(args);
        visualWidget_ = view.widget;
        // tick() sends scene progress to every visual; the exhibit's is rescaled here, while the
        // ribbon takes it as it is.
        setVisualProgress_ = [set = view.setProgress](double p) {
            if (set)
                set(exhibitProgress(p));
        };
        stack->addWidget(view.widget);
        break;
    }
    case Visual::ribbon: {
        const SceneSignalPlayback playback = *model_.currentPlayback();
        stack->addWidget(new ChartTitle(playback));
        const StageViews::ProgressView view = StageViews::makeRibbonChart({playback, progress_, chartHeight_});
        visualWidget_ = view.widget;
        setVisualProgress_ = view.setProgress;
        stack->addWidget(view.widget);
        // The note belongs to the chart movement; the ribbon in the insight movement goes without
        // it.
        if (model_.stage() == RevealModel::Stage::chart && playback.note) {
            auto* note = new VitrelUI::WrappedText(
                StageText::shown(*playback.note), Vitrel::Typography::body(13), Vitrel::Palette::textTertiary, 4);
            note->setObjectName(QStringLiteral("note"));
            stack->addWidget(note);
        }
        break;
    }
    case Visual::sceneChart: {
        StageViews::SceneChartArgs args;
        args.scene = scene_;
        args.timeline = model_.timeline();
        args.metrics = model_.metrics();
        args.previous = model_.previousVisual();
        args.sceneIndex = model_.index();
        args.isStatic = false;
        args.chartHeight = chartHeight_;
        // The scene chart gets the clock in place of a progress function, so setVisualProgress_
        // stays empty and tick() moves only the rail.
        args.clock = &clock_;
        visualWidget_ = StageViews::makeSceneChart(args);
        stack->addWidget(visualWidget_);
        break;
    }
    }
    stack->addStretch(1);

    if (showsExhibit() && scrollsExhibit_) {
        auto* scroll = new ExhibitScroll;
        // Tab passes over the scroll view, while a click still gives it the focus.
        scroll->setFocusPolicy(Qt::ClickFocus);
        scroll->setObjectName(QStringLiteral("exhibitScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, which matters because there is no horizontal
        // bar to reach anything wider.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        scroll->setWidget(content);
        VitrelUI::OverlayScrollBar::install(scroll);
        body_ = scroll;
    } else {
        body_ = content;
    }
    plateLayout_->addWidget(body_);
    // Made again in a shown window (the exhibit chosen, the chart's data in), the body would be read after
    // everything else in it.
    VitrelUI::ReadingOrder::place(body_);
}

void ChartStage::restartSettle()
{
    settleKey_ = settleKey(model_.index(), model_.stage(), model_.isPaused());
    settleClock_ = model_.clockStartedAt();
    settled_ = false;
    const CancellationToken token = settleRun_.restart();
    // A paused movement has nothing left to animate, so it counts as settled without a wait. A
    // resume changes the settle key and comes back here.
    if (model_.isPaused()) {
        settled_ = true;
        updateClock();
        return;
    }
    updateClock();
    // Seconds become milliseconds, with 0.1 s added so the last tick falls after the end: settling
    // at 2.4 s with 1.0 s elapsed waits 1500 ms. A movement already past its end gives 0 or less
    // and settles at once.
    const double waitMs = (model_.chartSettlesAfter() - model_.elapsed(clock_.now()) + 0.1) * 1000;
    // The last tick draws the finished state before the timer stops. With reduced motion the timer
    // never ran, and this tick still comes.
    settleAfter(sleeper_, waitMs, token, [this] {
        settled_ = true;
        tick();
        updateClock();
    });
}

void ChartStage::updateClock()
{
    if (!settled_ && !reduceMotion())
        frameClock_.start();
    else
        frameClock_.stop();
}

void ChartStage::tick()
{
    // Progress is read afresh from the clock rather than added up, so late or skipped ticks do not
    // slow the drawing.
    progress_ = model_.sceneProgress(clock_.now(), reduceMotion());
    if (rail_)
        rail_->setProgress(progress_);
    if (setVisualProgress_)
        setVisualProgress_(progress_);
}

} // namespace qv
