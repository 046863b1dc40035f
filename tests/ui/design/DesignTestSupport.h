#pragma once

// Small helpers of the design tests: lay a widget out at a width the way a parent layout would, grab
// it, and save the picture when QV_SNAPSHOT_DIR is set.

#include "Snapshot.h"

#include <QImage>
#include <QLayout>
#include <QWidget>

namespace qv::test {

// Resizes `widget` to `width` and the height its layout asks for at that width, then grabs it.
inline QImage layOutAndGrab(QWidget& widget, int width, const QString& snapshotName = {})
{
    if (widget.layout())
        widget.layout()->activate();
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, std::max(height, 1));
    const QImage image = widget.grab().toImage();
    saveSnapshot(image, snapshotName);
    return image;
}

// Renders `widget` at its current size onto a transparent image, without a window background, so tests can
// tell drawn pixels from empty ones.
inline QImage renderTransparent(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether an image has any pixel that is not fully transparent.
inline bool hasInk(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace qv::test
