#include "ui/reveal/SceneStage.h"

#include "core/design/MotionSettings.h"
#include "ui/design/ReadingOrder.h"
#include "ui/reveal/FadeOverlay.h"
#include "ui/reveal/SceneBody.h"
#include "ui/stage/BlackoutStage.h"

#include <QScopeGuard>

namespace qv {

SceneStage::SceneStage(RevealModel& model, QSizeF size, StageViews::EvidenceAction onOpenEvidence,
    const RevealServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , size_(size)
    , onOpenEvidence_(std::move(onOpenEvidence))
    , services_(services)
{
    // A step sets the scene and the movement one after the other and ends by announcing a new clock
    // key. The stage lets go of what leaves at once (so its picture is taken as it was) and makes what
    // comes once, at the end, never for a state the model only passes through.
    for (auto signal : {&RevealModel::stageChanged, &RevealModel::indexChanged})
        connect(&model_, signal, this, &SceneStage::release);
    connect(&model_, &RevealModel::clockKeyChanged, this, [this] {
        if (pending_)
            sync();
    });
    connect(&model_, &RevealModel::reportChanged, this, &SceneStage::sync);
    lastIndex_ = model_.index();
    wasBlackout_ = model_.stage() == RevealModel::Stage::blackout;
    sync();
}

QString SceneStage::bodyKey(int index, const CinematicScene& scene)
{
    return QString::number(index) + QLatin1Char('-') + scene.id;
}

void SceneStage::setSize(QSizeF size)
{
    size_ = size;
    if (body_)
        body_->setSize(size_);
}

void SceneStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SceneStage::place()
{
    if (blackout_)
        blackout_->setGeometry(rect());
    if (body_)
        body_->setGeometry(rect());
}

void SceneStage::fadeOut(QWidget* leaving)
{
    const int ms = Vitrel::Motion::reduceMotion() ? 200 : crossFadeMs;
    FadeOverlay::over(this, leaving, ms);
}

bool SceneStage::takeStep()
{
    const bool isBlackout = model_.stage() == RevealModel::Stage::blackout;
    const int index = model_.index();
    const bool animate = isBlackout != wasBlackout_ || index != lastIndex_;
    wasBlackout_ = isBlackout;
    lastIndex_ = index;
    return animate;
}

void SceneStage::dropBody(bool animate)
{
    if (!body_)
        return;
    if (animate)
        fadeOut(body_);
    delete body_;
    bodyKey_.clear();
}

void SceneStage::dropScreen(bool animate)
{
    QWidget* leaving = blackout_ ? static_cast<QWidget*>(blackout_) : static_cast<QWidget*>(body_);
    if (leaving && animate)
        fadeOut(leaving);
    delete blackout_;
    delete body_;
    bodyKey_.clear();
}

void SceneStage::release()
{
    if (!keeper_)
        keeper_.emplace(parentWidget() ? parentWidget() : this);
    const bool animate = takeStep();
    pending_ = true;

    if (model_.stage() == RevealModel::Stage::blackout) {
        // The black screen stays while the scene changes under it.
        dropBody(animate);
        return;
    }
    const std::optional<CinematicScene> scene = model_.current();
    if (body_ && scene && bodyKey(model_.index(), *scene) == bodyKey_)
        return;
    dropScreen(animate);
}

void SceneStage::sync()
{
    pending_ = false;
    if (!keeper_)
        keeper_.emplace(parentWidget() ? parentWidget() : this);
    // Whatever this turn shows, the keyboard goes to its first control if the scene it was on went.
    const auto handOver = qScopeGuard([this] {
        if (keeper_)
            keeper_->handOver(body_ ? static_cast<QWidget*>(body_.data()) : this);
        keeper_.reset();
    });
    const bool animate = takeStep();
    const int index = model_.index();

    if (model_.stage() == RevealModel::Stage::blackout) {
        dropBody(animate);
        if (!blackout_) {
            blackout_ = new BlackoutStage(model_, services_.clockOrSystem(), services_.intro, this);
            blackout_->setGeometry(rect());
            blackout_->show();
        }
        return;
    }

    const std::optional<CinematicScene> scene = model_.current();
    if (!scene) {
        dropScreen(false);
        return;
    }
    const QString key = bodyKey(index, *scene);
    if (body_ && key == bodyKey_)
        return;
    dropScreen(animate);
    body_ = new SceneBody(model_, *scene, size_, onOpenEvidence_, services_, this);
    bodyKey_ = key;
    body_->setGeometry(rect());
    body_->show();
    body_->lower();
    // Made after the window, a scene would be read after the controls below it.
    VitrelUI::ReadingOrder::place(body_);
}

} // namespace qv
