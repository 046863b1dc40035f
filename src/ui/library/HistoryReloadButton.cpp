/*
 * Two animations drive one angle: an endless linear turn while loading and a short eased one that
 * brings the symbol back to zero. setSpinning() keeps them from running together, and paintEvent()
 * only draws the symbol at the current angle.
 */
#include "ui/library/HistoryReloadButton.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QPainter>

namespace qv {

HistoryReloadButton::HistoryReloadButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setFocusPolicy(Qt::TabFocus);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    m_spin.setLoopCount(-1);
    m_spin.setEasingCurve(QEasingCurve::Linear);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
    m_settle.setDuration(350);
    m_settle.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toDouble();
        update();
    });
}

void HistoryReloadButton::setSpinning(bool spinning)
{
    // Set before the early return, so the enabled state follows every call even when the spin
    // state is unchanged.
    setEnabled(!spinning);
    if (spinning == isSpinning())
        return;
    if (spinning) {
        // Both animations write m_angle, so the settling one must stop before the turn starts.
        m_settle.stop();
        m_spin.start();
        return;
    }
    // The angle stays where the turn stopped and settling starts there: 270 becomes -90 and runs
    // forward to 0, while 90 runs back to 0.
    m_spin.stop();
    // Back to rest the short way round.
    m_settle.setStartValue(m_angle > 180 ? m_angle - 360 : m_angle);
    m_settle.setEndValue(0.0);
    m_settle.start();
}

void HistoryReloadButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.rotate(m_angle);
    p.translate(-centre);
    QColor color = Vitrel::Palette::textTertiary;
    if (underMouse() && isEnabled())
        color = Vitrel::Palette::textSecondary;
    VitrelPaint::symbol(p, QStringLiteral("arrow.clockwise"), QRectF(6, 6, 12, 12), color, 1.6);
}

} // namespace qv
