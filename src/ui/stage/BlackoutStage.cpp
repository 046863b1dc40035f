/*
 * Stacks the intro clip behind the frame view and turns left clicks into steps of the reveal. Each
 * change of scene or beat runs followIntro(), which creates or removes the clip; the clip's own
 * ended signal runs endIntro(), which fades it out. introDone_ separates the two ways out: once
 * set, the fading clip is left to finish and no new one is made.
 */
#include "ui/stage/BlackoutStage.h"

#include "core/reveal/RevealModel.h"
#include "core/util/Clock.h"
#include "ui/stage/BlackoutFrameView.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>

namespace qv {

BlackoutStage::BlackoutStage(RevealModel& model, QWidget* parent)
    : BlackoutStage(model, Clock::system(), {}, parent)
{
}

BlackoutStage::BlackoutStage(RevealModel& model, Clock& clock, const IntroVideo::Services& intro, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , services_(intro)
    , frame_(new BlackoutFrameView(model, clock, this))
{
    setAccessibleName(QStringLiteral("Black screen"));
    setAccessibleDescription(hint);
    setCursor(Qt::PointingHandCursor);
    connect(&model_, &RevealModel::indexChanged, this, &BlackoutStage::followIntro);
    connect(&model_, &RevealModel::beatIndexChanged, this, &BlackoutStage::followIntro);
    followIntro();
}

void BlackoutStage::followIntro()
{
    const bool wanted = model_.index() == 0 && model_.beatIndex() == 0 && !introDone_;
    // The QPointer empties itself when the clip is deleted, so returning to the first beat before
    // the intro has ended makes a new clip.
    if (wanted && !intro_) {
        intro_ = new IntroVideo(services_, this);
        intro_->setGeometry(rect());
        // The frame view already exists as a child, so the new clip would otherwise cover it.
        intro_->lower();
        intro_->show();
        connect(intro_, &IntroVideo::ended, this, &BlackoutStage::endIntro);
    } else if (!wanted && intro_ && !introDone_) {
        // Leaving the first beat takes the clip away without ending the intro.
        delete intro_;
    }
}

void BlackoutStage::endIntro()
{
    if (introDone_ || !intro_)
        return;
    // Set before the fade starts, so leaving the beat during the fade does not delete the clip
    // midway.
    introDone_ = true;
    auto* effect = new QGraphicsOpacityEffect(intro_);
    effect->setOpacity(1);
    intro_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", intro_);
    fade->setDuration(introFadeOutMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // The clip owns both effect and animation. Its deletion waits for the event loop, as the
    // animation is still emitting its signal here.
    connect(fade, &QPropertyAnimation::finished, intro_, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void BlackoutStage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Clicks over the frame arrive here because that view is transparent for mouse events.
    model_.advance();
}

void BlackoutStage::resizeEvent(QResizeEvent*)
{
    frame_->setGeometry(rect());
    if (intro_)
        intro_->setGeometry(rect());
}

} // namespace qv
