/*
 * Keeps spare images in a list per thread: recycle() adds at the back and trims from the front,
 * take() removes the first exact size match or allocates.
 */
#include "ui/design/chart/ImagePool.h"

#include <deque>

namespace qv::ImagePool {

namespace {

constexpr qsizetype keptBytes = 64 * 1024 * 1024;

std::deque<QImage>& kept()
{
    thread_local std::deque<QImage> images;
    return images;
}

} // namespace

QImage take(QSize pixels, double ratio)
{
    std::deque<QImage>& images = kept();
    for (auto it = images.begin(); it != images.end(); ++it) {
        // Size alone decides, since recycle() admits a single format.
        if (it->size() == pixels) {
            QImage image = std::move(*it);
            images.erase(it);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            return image;
        }
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

void recycle(QImage&& image)
{
    // A shared image would be deep-copied by the fill in take(); a refused one stays with the
    // caller.
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied || !image.isDetached())
        return;
    std::deque<QImage>& images = kept();
    images.push_back(std::move(image));
    qsizetype bytes = 0;
    for (const QImage& kept : images)
        bytes += kept.sizeInBytes();
    // An image larger than the whole budget empties the list, itself included.
    while (!images.empty() && bytes > keptBytes) {
        bytes -= images.front().sizeInBytes();
        images.pop_front();
    }
}

} // namespace qv::ImagePool
