/*
 * Builds the whole page in the constructor, then brings it in: enter() waits, and show_() starts
 * the finale lines and the delayed fade of the column. The flag shown_ lets that entrance start
 * once, whether enter() or completeEntrance() gets there first. Independently of it,
 * refreshPlate() replaces the exhibit plate whenever the model's exhibits change, so a plate can
 * arrive before, during or after the fade. The token from life_ ties the waiting coroutine to the
 * widget.
 */
#include "ui/reveal/ClosingRead.h"

#include "core/exhibits/CinematicExhibits.h"
#include "core/reveal/RevealModel.h"
#include "core/stage/CinematicPacing.h"
#include "core/util/Clock.h"
#include "core/util/Detached.h"
#include "ui/design/FocusMark.h"
#include "ui/design/ShownOpacity.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/ActionPlan.h"
#include "ui/reveal/ClosingActions.h"
#include "ui/reveal/FinaleLines.h"
#include "ui/reveal/QuestionAnswer.h"
#include "ui/reveal/ReadPlate.h"

#include <cmath>

#include <QBoxLayout>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QSequentialAnimationGroup>

namespace qv {

ClosingRead::ClosingRead(
    RevealModel& model, double width, QSizeF size, Options options, const RevealServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , options_(std::move(options))
    , services_(services)
    , size_(size)
{
    auto* page = new QWidget;
    page_ = new QVBoxLayout(page);
    page_->setSpacing(38);

    page_->addWidget(
        new VitrelUI::SystemLabel(QStringLiteral("The read"), Vitrel::Palette::accent), 0, Qt::AlignHCenter);
    // The pacing value is in milliseconds, while the finale counts in seconds.
    finale_ = new FinaleLines(
        linesFor(model.finaleLines()), size_, CinematicPacing::finaleFadeInMs / 1000.0, options_.reduceMotion, page);
    page_->addWidget(finale_);

    column_ = new QWidget(page);
    column_->setMaximumWidth(int(columnWidth));
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(22);
    const std::optional<CinematicReport>& report = model.report();
    question_ = new QuestionAnswer(report ? report->questionResponse : std::nullopt, column_);
    columnLayout_->addWidget(question_);
    plan_ = new ActionPlan(report ? report->actionPlan : QStringList(), column_);
    columnLayout_->addWidget(plan_);
    actions_ = new ClosingActions(model, options_.offersLab, column_);
    connect(actions_, &ClosingActions::readRequested, this, &ClosingRead::readRequested);
    connect(actions_, &ClosingActions::labRequested, this, &ClosingRead::labRequested);
    connect(actions_, &ClosingActions::closeRequested, this, &ClosingRead::closeRequested);
    columnLayout_->addWidget(actions_);
    // The column may run to thousands of rows below the window: its fade draws only what is shown.
    columnFade_ = new VitrelUI::ShownOpacity(column_, 0);
    // Centred at up to 680 wide; stretches beside it (not an alignment) keep its height following
    // the width it really gets.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column_, 100);
    row->addStretch(1);
    page_->addLayout(row);
    page_->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (options_.scrollable) {
        // It scrolls by wheel and touchpad alone: the page shows no scroll bar.
        scroll_ = new QScrollArea(this);
        // No stop of its own: Tab goes through its controls, and it scrolls to the one focused.
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidgetResizable(true);
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setWidget(page);
        outer->addWidget(scroll_);
    } else {
        page->setParent(this);
        outer->addWidget(page);
    }
    setWidth(width);
    connect(&model, &RevealModel::exhibitsChanged, this, &ClosingRead::refreshPlate);
    refreshPlate();
    // Comes last because enter() may call show_() before it returns, and that needs finale_ and
    // columnFade_ in place.
    detached(enter());
}

ClosingRead::~ClosingRead()
{
    // A coroutine resumed by this call still finds its QPointer set, as the QObject is not yet
    // gone; the cancelled token is what keeps it from calling show_().
    life_.cancel();
}

int ClosingRead::entranceDelayMs()
{
    // The cast drops a half millisecond: a silence of 1501 would give 750.
    return int(CinematicPacing::finaleSilenceMs * 0.5);
}

QStringList ClosingRead::linesFor(const QStringList& finaleLines)
{
    return finaleLines.isEmpty() ? QStringList {defaultLine} : finaleLines;
}

void ClosingRead::setWidth(double width)
{
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(width)));
    page_->setContentsMargins(gutter, 56, gutter, 56);
}

void ClosingRead::setSize(QSizeF size)
{
    size_ = size;
    finale_->setStageSize(size);
}

bool ClosingRead::isColumnIn() const
{
    // The effect is taken off when the fade ends, so a shown column without one has finished;
    // before show_() the flag alone answers no.
    return shown_ && !column_->graphicsEffect();
}

QCoro::Task<void> ClosingRead::enter()
{
    if (options_.reduceMotion || !options_.scrollable) {
        show_();
        co_return;
    }
    // The guard and the token live in the coroutine's own frame, so they can be read after the
    // wait even when the widget and its members are gone.
    const QPointer<ClosingRead> self(this);
    const CancellationToken life = life_.token();
    Sleeper& sleeper = services_.sleeperOrSystem();
    QCoro::Task<void> wait = sleeper.sleep(std::chrono::milliseconds(entranceDelayMs()), life);
    try {
        // A cancelled sleep throws; it is swallowed here because the check below decides for both
        // outcomes.
        co_await wait;
    } catch (const Cancelled&) {
    }
    // Gone with its window: nothing left to show.
    if (!self || life.isCancelled())
        co_return;
    show_();
}

void ClosingRead::show_()
{
    if (shown_)
        return;
    shown_ = true;
    finale_->setShown(true);
    // The group lasts 1700 ms: opacity stays 0 for 800, is 0.75 at 1250 (half the fade, eased out)
    // and reaches 1 at the end.
    auto* group = new QSequentialAnimationGroup(this);
    group->addPause(800);
    // The last use of columnFade_: taking the effect off the column at the end deletes it.
    auto* fade = new QPropertyAnimation(columnFade_, "opacity", group);
    fade->setDuration(900);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutQuad);
    group->addAnimation(fade);
    // Fully in, the column needs no effect (it would re-render the exhibit on every paint).
    connect(group, &QAbstractAnimation::finished, this, [this] { column_->setGraphicsEffect(nullptr); });
    // The group deletes itself when it stops, so this is a QPointer and reads null afterwards.
    columnIn_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ClosingRead::completeEntrance()
{
    // Needed first: it creates the animation skipped below, and FinaleLines::complete() ignores
    // lines that are not shown. An enter() still waiting later finds shown_ set and does nothing.
    show_();
    // Jumping to the end finishes the group, which also runs the handler that removes the effect.
    if (columnIn_)
        columnIn_->setCurrentTime(columnIn_->totalDuration());
    finale_->complete();
}

void ClosingRead::refreshPlate()
{
    if (!model_)
        return;
    const CinematicExhibits& exhibits = model_->exhibits();
    const ExhibitScene* synthesis = nullptr;
    // Takes the first available scene with this id. The pointer leads into the model's own list,
    // so it is not kept beyond this call.
    for (const ExhibitScene& scene : exhibits.scenes)
        if (scene.id == ExhibitSceneID::theVitrel && scene.available()) {
            synthesis = &scene;
            break;
        }
    // Removed before the test below, so an exhibit that is no longer available takes its plate
    // with it. Deleting null is harmless, and the QPointer clears itself.
    delete plate_;
    chapter_ = 0;
    if (!synthesis)
        return;
    // The chapter is the number of scenes, not this scene's position: among 6 scenes it is 6
    // wherever the scene stands.
    chapter_ = int(exhibits.scenes.size());
    StageViews::ExhibitArgs args;
    args.exhibit = *synthesis;
    args.names = exhibits.names;
    args.provenance = exhibits.provenance;
    args.chapter = chapter_;
    args.progress = 1;
    args.onOpenEvidence = options_.onOpenEvidence;
    const StageViews::ProgressView view = StageViews::makeExhibit(args);
    // The setter may be empty, and calling an empty std::function throws.
    if (view.setProgress)
        view.setProgress(1);
    plate_ = new ReadPlate(view.widget, withOpacity(Vitrel::Palette::surface, 0.55), 24, column_);
    // With the answer at index 0 the plate goes in at 1, moving the plan and the actions down.
    columnLayout_->insertWidget(columnLayout_->indexOf(question_) + 1, plate_);
    // Made after the page, the plate would join the end of the Tab chain: it is read after the answer.
    VitrelUI::FocusMark::placeInChain(question_, plate_);
}

} // namespace qv
