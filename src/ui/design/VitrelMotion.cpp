/*
 * Describes motions as plain values and plays them through QVariantAnimation. setMotion turns a
 * motion into a duration and an easing curve, and interpolated then maps each step's progress to a
 * value. Both have to agree on the kind of motion: a curve is eased by Qt, a spring by
 * interpolated itself.
 */
#include "ui/design/VitrelMotion.h"

#include <cmath>

namespace qv::Vitrel::Motion {

int Animation::durationMs() const
{
    // A spring takes its length from its own settling time and ignores `seconds`.
    const double s = kind == Kind::Spring ? spring.settlingDuration() : seconds;
    // Rounded to whole milliseconds, 0.2 giving 200, and never 0.
    return std::max(1, int(std::lround(s * 1000)));
}

Animation spring(double response, double dampingFraction)
{
    Animation a;
    a.kind = Animation::Kind::Spring;
    a.spring = Vitrel::Spring { response, dampingFraction };
    return a;
}

Animation easeInOut(double seconds)
{
    Animation a;
    a.curve = QEasingCurve::InOutQuad;
    a.seconds = seconds;
    return a;
}

Animation easeOut(double seconds)
{
    Animation a;
    a.curve = QEasingCurve::OutQuad;
    a.seconds = seconds;
    return a;
}

Animation scene()
{
    return spring(0.45, 0.98);
}
Animation control()
{
    return spring(0.28, 0.79);
}
Animation selection()
{
    return spring(0.22, 0.77);
}
Animation arrive()
{
    return spring(0.55, 0.90);
}
Animation progress()
{
    return spring(0.40, 1.0);
}

Animation scene(bool reduceMotion)
{
    return reduceMotion ? easeInOut(0.2) : scene();
}
Animation arrive(bool reduceMotion)
{
    return reduceMotion ? easeInOut(0.2) : arrive();
}

} // namespace qv::Vitrel::Motion

namespace qv {

SpringAnimation::SpringAnimation(QObject* parent)
    : QVariantAnimation(parent)
{
    setMotion(Vitrel::Motion::control());
}

void SpringAnimation::setMotion(const Vitrel::Motion::Animation& motion)
{
    motion_ = motion;
    setDuration(motion.durationMs());
    // A spring needs linear progress, since interpolated reads it as time.
    setEasingCurve(motion.kind == Vitrel::Motion::Animation::Kind::Spring ? QEasingCurve(QEasingCurve::Linear)
                                                                          : QEasingCurve(motion.curve));
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    // Progress has already been through the easing curve here.
    if (motion_.kind != Vitrel::Motion::Animation::Kind::Spring)
        return QVariantAnimation::interpolated(from, to, progress);
    // Linear progress is time; the spring turns time into position (which may pass 1 and come back).
    const double seconds = progress * duration() / 1000.0;
    // At the end the position is set to exactly 1, so the animation lands on its target whatever
    // the spring's value is by then.
    const double position = progress >= 1 ? 1.0 : motion_.spring.value(seconds);
    return QVariantAnimation::interpolated(from, to, position);
}

} // namespace qv
