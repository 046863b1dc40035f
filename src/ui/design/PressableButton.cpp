/*
 * Turns the pressed and released signals into one animated amount, press_, which paintEvent() maps
 * to a shrink and a dim around the subclass's paintFace(). Animation steps only store the amount
 * and request a repaint.
 */
#include "ui/design/PressableButton.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"

#include <QPainter>

namespace qv::VitrelUI {

PressableButton::PressableButton(QWidget* parent, double pressedScale, Haptic haptic)
    : QAbstractButton(parent)
    , pressedScale_(pressedScale)
    , haptic_(haptic)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    FocusMark::install(this, 0, false);
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        press_ = value.toDouble();
        update();
    });
}

bool PressableButton::showsFocus() const
{
    return FocusMark::shows(this);
}

double PressableButton::focusRadius() const
{
    return Vitrel::Radius::control;
}

void PressableButton::animatePress(bool down)
{
    const double target = down ? 1.0 : 0.0;
    // Stopped first, so a running animation cannot overwrite the amount set below.
    animation_.stop();
    if (Vitrel::Motion::reduceMotion()) {
        press_ = target;
        update();
        return;
    }
    animation_.setMotion(Vitrel::Motion::control());
    // Starts from the current amount, so a release halfway through a press does not jump.
    animation_.setStartValue(press_);
    animation_.setEndValue(target);
    animation_.start();
}

void PressableButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = QRectF(rect());
    if (press_ != 0) {
        // With a pressed scale of 0.97 and press_ at 0.5 this is 0.985.
        const double scale = 1 - (1 - pressedScale_) * press_;
        p.translate(r.center());
        p.scale(scale, scale);
        p.translate(-r.center());
        // The scale may follow a spring's overshoot, but the opacity is held between 0.9 and 1.
        p.setOpacity(1 - 0.1 * std::clamp(press_, 0.0, 1.0));
    }
    paintFace(p, r);
    if (showsFocus()) {
        // The face may have lowered the opacity; the mark is drawn at full strength, still shrunk
        // with the face.
        p.setOpacity(1);
        FocusMark::paint(p, r, focusRadius());
    }
}

} // namespace qv::VitrelUI
