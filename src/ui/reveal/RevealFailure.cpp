/*
 * Shows a failed load's message with buttons to try again or close. Closing only emits a signal
 * for the owner, while trying again starts the model's load directly, under the cancellation token
 * handed in at construction.
 */
#include "ui/reveal/RevealFailure.h"

#include "core/reveal/RevealModel.h"
#include "core/util/Detached.h"
#include "ui/design/PlainWidgets.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealTextButton.h"

#include <cmath>

#include <QBoxLayout>
#include <QLabel>

namespace qv {

RevealFailure::RevealFailure(
    RevealModel& model, const QString& message, double width, CancellationToken life, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , life_(std::move(life))
{
    outer_ = new QVBoxLayout(this);
    outer_->setSpacing(18);
    // This stretch and its twin after the last button share the spare height equally, which
    // centres the group.
    outer_->addStretch(1);

    message_ = VitrelUI::plainLabel(message, Vitrel::Typography::body(15), Vitrel::Palette::caution, this);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setTextInteractionFlags(Qt::NoTextInteraction);
    outer_->addWidget(message_);

    tryAgain_ = new RevealTextButton(
        QStringLiteral("Try again"), Vitrel::Typography::label(14, QFont::DemiBold), Vitrel::Palette::accent, this);
    connect(tryAgain_, &QAbstractButton::clicked, this, &RevealFailure::retry);
    outer_->addWidget(tryAgain_, 0, Qt::AlignHCenter);

    close_ = new RevealTextButton(
        QStringLiteral("Close"), Vitrel::Typography::label(14), Vitrel::Palette::textQuaternary, this);
    connect(close_, &QAbstractButton::clicked, this, &RevealFailure::closeRequested);
    outer_->addWidget(close_, 0, Qt::AlignHCenter);
    outer_->addStretch(1);
    setWidth(width);
}

void RevealFailure::setWidth(double width)
{
    // The gutter is rounded because layout margins are whole pixels.
    const int gutter = int(std::round(Vitrel::Metrics::pageGutter(width)));
    outer_->setContentsMargins(gutter, 0, gutter, 0);
}

QString RevealFailure::message() const
{
    return message_->text();
}

// Acts only while the model is still in its failed phase, so a second press after the phase has
// moved on does not start another load.
void RevealFailure::retry()
{
    // The load outlives this panel: its first step swaps the panel for the opening screen.
    if (!model_ || !model_->phase().is(RevealModel::Phase::Kind::failed))
        return;
    // Nothing here waits for the load or reads its result; what comes of it shows through the
    // model.
    detached(model_->load(life_));
}

} // namespace qv
