/*
 * Paints a fraction as a bar, or a gliding segment when there is none. refreshDrift() decides from
 * the value and the visibility whether the animation runs, so setValue() and showEvent() both go
 * through it, and a hidden bar costs no ticks. Each tick sets offset_ and asks for a repaint, and
 * paintEvent() draws whatever fillRect() gives at that moment.
 */
#include "ui/design/RowProgress.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv::VitrelUI {

RowProgress::RowProgress(std::optional<double> value, double width, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , width_(width)
{
    setFixedSize(int(std::ceil(width)), 2);
    setAccessibleName(QString());
    // Ease-in-out one way, then the same way back, without end.
    drift_.setStartValue(0.0);
    drift_.setKeyValueAt(0.5, 1.0);
    drift_.setEndValue(0.0);
    drift_.setDuration(3200);
    drift_.setLoopCount(-1);
    // Linear here because the handler eases each half by itself; a curve here would bend the round
    // trip as a whole. At 400 ms t is 0.25 and offset_ about 0.15.
    drift_.setEasingCurve(QEasingCurve::Linear);
    connect(&drift_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        offset_ = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(t);
        update();
    });
}

void RowProgress::setValue(std::optional<double> value)
{
    value_ = value;
    refreshDrift();
    update();
}

void RowProgress::refreshDrift()
{
    if (!value_ && isVisible()) {
        if (drift_.state() != QAbstractAnimation::Running)
            drift_.start();
    } else {
        drift_.stop();
    }
}

void RowProgress::showEvent(QShowEvent*)
{
    refreshDrift();
}

void RowProgress::hideEvent(QHideEvent*)
{
    drift_.stop();
}

QSize RowProgress::sizeHint() const
{
    return QSize(int(std::ceil(width_)), 2);
}

QRectF RowProgress::fillRect() const
{
    if (value_) {
        // NaN would pass through the clamp, so a value that is not finite counts as 0; 1.4 fills
        // the whole width.
        const double f = std::isfinite(*value_) ? std::clamp(*value_, 0.0, 1.0) : 0.0;
        return QRectF(0, 0, f * width_, 2);
    }
    // At 96 wide the segment is 30.72 long and its left edge goes from 0 to 65.28, so its right
    // edge stops exactly at 96.
    return QRectF(0.68 * width_ * offset_, 0, 0.32 * width_, 2);
}

void RowProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(VitrelPaint::roundedRect(QRectF(0, 0, width_, 2), 1), Vitrel::Palette::trackInactive);
    const QRectF fill = fillRect();
    if (fill.width() > 0)
        p.fillPath(VitrelPaint::roundedRect(fill, 1),
            value_ ? Vitrel::Palette::accent : withOpacity(Vitrel::Palette::accent, 0.8));
}

} // namespace qv::VitrelUI
