/*
 * Creates the buttons and wires their clicks once, in the constructor, either to a signal of this
 * class or to a call on the model. The chart button is the one optional part: without it lab_
 * stays null, which users of labButton() must allow for.
 */
#include "ui/reveal/ClosingActions.h"

#include "core/reveal/RevealModel.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealTextButton.h"

#include <QBoxLayout>

namespace qv {

ClosingActions::ClosingActions(RevealModel& model, bool offersLab, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    read_ = new VitrelUI::PrimaryButton(
        QStringLiteral("Open the full report"), QStringLiteral("arrow.right"), false, true, this);
    connect(read_, &QAbstractButton::clicked, this, &ClosingActions::readRequested);
    column->addWidget(read_);

    auto* row = new QHBoxLayout;
    row->setSpacing(22);
    const QFont font = Vitrel::Typography::label(14);
    if (offersLab) {
        lab_ = new RevealTextButton(QStringLiteral("Build a chart"), font, Vitrel::Palette::textSecondary, this);
        connect(lab_, &QAbstractButton::clicked, this, &ClosingActions::labRequested);
        row->addWidget(lab_);
    }
    replay_ = new RevealTextButton(QStringLiteral("Replay"), font, Vitrel::Palette::accent, this);
    // The context object ends this connection with the widget; the check covers the other order, a
    // model destroyed first.
    connect(replay_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->replay();
    });
    row->addWidget(replay_);
    back_ = new RevealTextButton(QStringLiteral("Back to the last scene"), font, Vitrel::Palette::textSecondary, this);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->previous();
    });
    row->addWidget(back_);
    // The stretch takes the spare width, which pushes the button added after it to the far end.
    row->addStretch(1);
    done_ = new RevealTextButton(QStringLiteral("Done"), font, Vitrel::Palette::textQuaternary, this);
    connect(done_, &QAbstractButton::clicked, this, &ClosingActions::closeRequested);
    row->addWidget(done_);
    column->addLayout(row);
}

QStringList ClosingActions::rowTitles() const
{
    QStringList titles;
    // This list repeats the order in which the row was filled, so the two must change together.
    // Without a chart button the result is "Replay", "Back to the last scene", "Done".
    for (const RevealTextButton* button : {lab_, replay_, back_, done_})
        if (button)
            titles << button->text();
    return titles;
}

} // namespace qv
