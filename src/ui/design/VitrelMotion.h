#pragma once

// The animations of the design: five springs and the short ease curves that replace them when the user
// asked for less motion. A `Vitrel::Motion::Animation` is a value; `SpringAnimation` runs one on any
// animatable value (numbers, points, colours, rectangles).

#include "core/design/MotionSettings.h"
#include "core/design/Spring.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace qv::Vitrel::Motion {

struct Animation
{
    enum class Kind { Spring, Curve };
    Kind kind = Kind::Curve;
    Vitrel::Spring spring;
    QEasingCurve::Type curve = QEasingCurve::InOutQuad;
    double seconds = 0.2;

    // Total running time in milliseconds (a spring runs until it settles).
    int durationMs() const;
    bool operator==(const Animation&) const = default;
};

Animation spring(double response, double dampingFraction);
Animation easeInOut(double seconds);
Animation easeOut(double seconds);

Animation scene();
Animation control();
Animation selection();
Animation arrive();
Animation progress();
// The spring, or a 0.2-second ease-in-out when motion is reduced.
Animation scene(bool reduceMotion);
Animation arrive(bool reduceMotion);

} // namespace qv::Vitrel::Motion

namespace qv {

// A QVariantAnimation that follows a design animation: springs may overshoot their end value and settle
// back, as a spring does.
class SpringAnimation : public QVariantAnimation
{
    Q_OBJECT

public:
    explicit SpringAnimation(QObject* parent = nullptr);

    void setMotion(const Vitrel::Motion::Animation& motion);
    const Vitrel::Motion::Animation& motion() const { return motion_; }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Vitrel::Motion::Animation motion_;
};

} // namespace qv
