#pragma once

// Helpers of the stage's view tests: lay a widget out at a width as a parent layout would and grab it
// (saved under QV_SNAPSHOT_DIR when set), and find a child's text.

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
    if (widget.layout())
        widget.layout()->activate();
    const QImage image = widget.grab().toImage();
    saveSnapshot(image, snapshotName);
    return image;
}

// Whether any pixel differs from the colour of the top-left corner.
inline bool hasInk(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != ground)
                return true;
    return false;
}

} // namespace qv::test
