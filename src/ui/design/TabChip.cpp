/*
 * Draws a chip whose active state is separate from the button's own pressed and checked states. A
 * click does not change it here: only setActive() does, and that repaints without a new layout
 * because both states have the same size.
 */
#include "ui/design/TabChip.h"

#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

namespace qv::VitrelUI {

TabChip::TabChip(const QString& label, bool isActive, QWidget* parent)
    : QAbstractButton(parent)
    , active_(isActive)
{
    setText(label);
    setFont(Vitrel::Typography::label(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusMark::install(this, Vitrel::Radius::tick);
}

void TabChip::setActive(bool active)
{
    active_ = active;
    update();
}

void TabChip::setLabelFont(const QFont& font)
{
    setFont(font);
    updateGeometry();
}

QSize TabChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The 22 and 14 are twice the 11 and 7 that paintEvent() takes off each side, so they must
    // change together. Text 40.5 wide and 15 high gives a chip of 63 by 29.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 22)), int(std::ceil(metrics.height() + 14)));
}

void TabChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (active_)
        p.fillPath(VitrelPaint::roundedRect(QRectF(rect()), Vitrel::Radius::tick), Vitrel::Palette::accent);
    p.setFont(font());
    p.setPen(active_ ? Vitrel::Palette::accentInk : Vitrel::Palette::textTertiary);
    p.drawText(QRectF(rect()).adjusted(11, 7, -11, -7), Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace qv::VitrelUI
