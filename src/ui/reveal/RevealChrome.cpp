/*
 * Builds the top bar and keeps its buttons and opacity in step with the model. Clicks on the three
 * buttons leave as signals for the owner to act on. The model's stage and timeline signals both
 * lead to refresh(), which sets which buttons show and, when the target opacity changes, eases the
 * fade effect towards it.
 */
#include "ui/reveal/RevealChrome.h"

#include "core/design/MotionSettings.h"
#include "core/reveal/RevealModel.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RoundIconButton.h"
#include "ui/reveal/SceneRail.h"

#include <cmath>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>

namespace qv {

RevealChrome::RevealChrome(RevealModel& model, double width, bool canRead, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , canRead_(canRead)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_);
    row_ = new QHBoxLayout(content_);
    row_->setSpacing(14);

    close_ = new RoundIconButton(QStringLiteral("xmark"), QStringLiteral("Close the reveal"), content_);
    connect(close_, &QAbstractButton::clicked, this, &RevealChrome::closeRequested);
    row_->addWidget(close_);
    rail_ = new SceneRail(model, content_);
    row_->addWidget(rail_, 1);
    read_ = new RoundIconButton(QStringLiteral("text.alignleft"), QStringLiteral("Read the report"), content_);
    connect(read_, &QAbstractButton::clicked, this, &RevealChrome::readRequested);
    row_->addWidget(read_);
    lab_ = new RoundIconButton(QStringLiteral("chart.xyaxis.line"), QStringLiteral("Build a chart"), content_);
    connect(lab_, &QAbstractButton::clicked, this, &RevealChrome::labRequested);
    row_->addWidget(lab_);

    // The effect sits on the inner widget that holds the whole row, so one opacity value fades all
    // the controls together. The widget owns the effect.
    fade_ = new QGraphicsOpacityEffect(content_);
    content_->setGraphicsEffect(fade_);
    dim_.setDuration(dimMs);
    dim_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(
        &dim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { fade_->setOpacity(v.toDouble()); });

    connect(&model, &RevealModel::stageChanged, this, &RevealChrome::refresh);
    connect(&model, &RevealModel::timelineChanged, this, &RevealChrome::refresh);
    // The opening opacity is set directly, so the refresh() below finds the target unchanged and a
    // bar created during a blackout starts dimmed instead of easing there.
    target_ = model.stage() == RevealModel::Stage::blackout ? dimmed : 1;
    fade_->setOpacity(target_);
    setWidth(width);
    refresh();
}

bool RevealChrome::hasChartableTimeline(const RevealModel& model)
{
    // A timeline that exists but has no buckets counts as none.
    return model.timeline() && !model.timeline()->buckets.isEmpty();
}

void RevealChrome::setWidth(double width)
{
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(width)));
    row_->setContentsMargins(gutter, 14, gutter, 8);
}

void RevealChrome::setCanRead(bool canRead)
{
    canRead_ = canRead;
    refresh();
}

void RevealChrome::refresh()
{
    // The guarded pointer is null once the model is destroyed; the bar then stays as it was.
    if (!model_)
        return;
    read_->setVisible(canRead_);
    lab_->setVisible(hasChartableTimeline(*model_));
    const double target = model_->stage() == RevealModel::Stage::blackout ? dimmed : 1;
    // Calls for a new timeline or setCanRead() end here, leaving an ease already under way
    // undisturbed.
    if (target == target_)
        return;
    target_ = target;
    // Stopped before either path, or a running ease would overwrite the opacity set at once below.
    dim_.stop();
    if (Vitrel::Motion::reduceMotion()) {
        fade_->setOpacity(target);
        return;
    }
    // Begins at the opacity now on screen: turning back at 0.7 eases from 0.7 to 1, over the full
    // duration.
    dim_.setStartValue(fade_->opacity());
    dim_.setEndValue(target);
    dim_.start();
}

} // namespace qv
