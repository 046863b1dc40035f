/*
 * Turns an arc with an endless animation that writes the angle and asks for a repaint at each
 * value. The animation runs only between the show and hide events, so a hidden spinner causes no
 * repaints.
 */
#include "ui/design/Spinner.h"

#include <algorithm>

#include <QPainter>

namespace qv::VitrelUI {

Spinner::Spinner(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Two points stay free on each side, room for the half of the 2.2 pen that falls outside the
    // box.
    const double s = std::min(width(), height()) - 4;
    const QRectF box(QRectF(rect()).center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    QColor track = m_color;
    track.setAlphaF(0.18f);
    p.setPen(QPen(track, 2.2));
    p.drawEllipse(box);
    // A hundred degrees of arc, from twelve o'clock at the start of a turn.
    p.setPen(QPen(m_color, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree anticlockwise from three o'clock: angle 0 starts at 90, the
    // top, and angle 90 at 0, the right. The negative span runs clockwise.
    p.drawArc(box, int((90 - m_angle) * 16), -100 * 16);
}

void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

} // namespace qv::VitrelUI
