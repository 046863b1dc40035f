/*
 * Draws a widget through a pixmap whose opacity and height both follow one animated amount.
 * setShown picks the motion and starts it, at once or through the delay timer; each animation step
 * stores the amount and asks for a redraw, and draw reads it.
 */
#include "ui/design/Entrance.h"

#include "core/design/MotionSettings.h"
#include "core/design/VitrelValues.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QWidget>

namespace qv::VitrelUI {

Entrance::Entrance(QWidget* target, int position, double distance)
    : QGraphicsEffect(target)
    , position_(position)
    , distance_(distance)
{
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, &animation_, [this] { animation_.start(); });
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        amount_ = value.toDouble();
        update();
    });
    target->setGraphicsEffect(this);
}

double Entrance::offset() const
{
    if (reduced_)
        return 0;
    // With a distance of 10, an amount of 0.25 leaves the content 7.5 lower.
    return (1 - amount_) * distance_;
}

void Entrance::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    reduced_ = Vitrel::Motion::reduceMotion();
    // A start still waiting from the previous call must not fire after this one.
    delay_.stop();
    animation_.stop();
    animation_.setMotion(reduced_ ? Vitrel::Motion::easeOut(0.2) : Vitrel::Motion::arrive());
    // Starts from the present amount, so turning back halfway does not jump.
    animation_.setStartValue(amount_);
    animation_.setEndValue(shown ? 1.0 : 0.0);
    // Seconds to whole milliseconds, for hiding as well as showing: a stagger of 0.09 gives 90.
    const int delayMs = reduced_ ? 0 : int(std::lround(Vitrel::Motion::stagger(position_) * 1000));
    if (delayMs > 0)
        delay_.start(delayMs);
    else
        animation_.start();
}

void Entrance::draw(QPainter* painter)
{
    // Only the opacity is clamped; offset() uses the amount as it is.
    const double opacity = std::clamp(amount_, 0.0, 1.0);
    if (opacity <= 0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin);
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    painter->drawPixmap(QPointF(origin) + QPointF(0, offset()), pixmap);
    painter->restore();
}

} // namespace qv::VitrelUI
