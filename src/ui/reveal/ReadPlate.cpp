/*
 * Wraps a content widget in a padded layout, which takes ownership of it, and paints the plate
 * behind it.
 */
#include "ui/reveal/ReadPlate.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QBoxLayout>
#include <QPainter>

namespace qv {

ReadPlate::ReadPlate(QWidget* content, const QColor& fill, double padding, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , fill_(fill)
{
    auto* layout = new QVBoxLayout(this);
    // Layout margins are whole pixels, so a padding of 14.5 becomes 15.
    const int pad = int(std::round(padding));
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(content);
}

void ReadPlate::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, the outline runs through pixel centres.
    VitrelPaint::plate(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fill_, Vitrel::Space::plateTight, true);
}

} // namespace qv
