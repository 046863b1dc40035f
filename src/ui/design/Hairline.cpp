/*
 * Fills its whole rectangle with one palette colour, at a fixed height of 1 so that layouts
 * stretch it only sideways.
 */
#include "ui/design/Hairline.h"

#include "ui/design/Vitrel.h"

#include <QPainter>

namespace qv::VitrelUI {

Hairline::Hairline(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Vitrel::Palette::hairline);
}

} // namespace qv::VitrelUI
