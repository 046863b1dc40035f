#include "ui/design/ShownOpacity.h"

#include "ui/design/ShownRect.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace qv::VitrelUI {

ShownOpacity::ShownOpacity(QWidget* target, double opacity)
    : QGraphicsEffect(target)
    , target_(target)
    , opacity_(std::clamp(opacity, 0.0, 1.0))
{
    target->setGraphicsEffect(this);
}

void ShownOpacity::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void ShownOpacity::draw(QPainter* painter)
{
    if (opacity_ <= 0)
        return;
    if (opacity_ >= 1 || !target_) {
        drawSource(painter);
        return;
    }
    const QRect shown = shownRect(*target_);
    if (shown.isEmpty())
        return;
    // The shown part is rendered as one layer, so children drawn over each other fade together. While
    // the effect draws, rendering its widget paints it plainly (this is how Qt's own effects get their
    // picture).
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Rounded up, so a fractional scale never cuts the last row or column of pixels.
    QPixmap layer(int(std::ceil(shown.width() * ratio)), int(std::ceil(shown.height() * ratio)));
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    target_->render(&layer, QPoint(), QRegion(shown), QWidget::DrawChildren);
    lastLayerPixels_ = qint64(layer.width()) * layer.height();
    painter->save();
    painter->setOpacity(painter->opacity() * opacity_);
    painter->drawPixmap(shown.topLeft(), layer);
    painter->restore();
}

} // namespace qv::VitrelUI
