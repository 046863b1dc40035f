#include "ui/charts/RibbonLayers.h"

#include "core/design/VitrelChartMath.h"
#include "ui/design/chart/ImagePool.h"
#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

namespace qv {

namespace {

// Device columns [from, to) of `source` into `target` (both premultiplied ARGB32 of one size).
void copyColumns(const QImage& source, QImage& target, int from, int to)
{
    if (to <= from)
        return;
    const size_t bytes = size_t(to - from) * 4;
    for (int y = 0; y < target.height(); ++y)
        std::memcpy(target.scanLine(y) + from * 4, source.constScanLine(y) + from * 4, bytes);
}

} // namespace

RibbonLayers::~RibbonLayers()
{
    for (QImage* image : {&m_image, &m_still, &m_faint})
        ImagePool::recycle(std::move(*image));
}

void RibbonLayers::rebuild(const RibbonPainter& painter, const RibbonPainter::Frame& frame, QSize pixels, double ratio)
{
    m_playback = painter.playback();
    m_trend = painter.showsTrend();
    m_insets = painter.insets();
    m_pixels = pixels;
    m_ratio = ratio;
    m_ready = true;
    m_rebuilt = true;
    // A chart is made for every scene: its layers take the memory of the last one's (fresh images of
    // this size would first wait on their page faults).
    for (QImage* image : {&m_image, &m_still, &m_faint}) {
        ImagePool::recycle(std::move(*image));
        *image = QImage();
    }
    m_image = ImagePool::take(pixels, ratio);
    {
        QPainter probe(&m_image);
        m_layered = !frame.blank && LineRaster::on(probe).has_value();
    }
    if (!m_layered)
        return;
    m_still = ImagePool::take(pixels, ratio);
    {
        QPainter still(&m_still);
        RibbonPainter::paintStill(still, frame);
    }
    m_faint = ImagePool::take(pixels, ratio);
    copyColumns(m_still, m_faint, 0, pixels.width());
    {
        QPainter faint(&m_faint);
        RibbonPainter::paintFaintLines(faint, frame);
    }
    // The frame starts as the picture before the progress begins; no column is final yet.
    copyColumns(m_faint, m_image, 0, pixels.width());
    m_settled = 0;
    m_dirtyEnd = 0;
}

bool RibbonLayers::isStale(const RibbonPainter& painter, const QSizeF& size, QSize pixels, double ratio) const
{
    return !m_ready || pixels != m_pixels || ratio != m_ratio || size != m_size || painter.showsTrend() != m_trend
        || !(painter.insets() == m_insets) || !RibbonPainter::samePlayback(painter.playback(), m_playback);
}

const QImage& RibbonLayers::frame(const RibbonPainter& painter, const QSizeF& size, double ratio)
{
    const QSize pixels = (size * ratio).toSize();
    m_rebuilt = false;
    const bool stale = isStale(painter, size, pixels, ratio);
    if (stale) {
        m_layout = painter.still(size);
        m_size = size;
    }
    const RibbonPainter::Frame frame = painter.layout(m_layout);
    if (stale)
        rebuild(painter, frame, pixels, ratio);
    const int width = m_image.width();
    if (!m_layered) {
        m_image.fill(Qt::transparent);
        QPainter whole(&m_image);
        RibbonPainter::paint(whole, frame);
        m_redrawnFrom = 0;
        m_redrawnTo = width;
        return m_image;
    }

    // The columns this frame changes: from a line's reach before the last point the strong lines have
    // passed (or a head's glow before the head, when that is further back) to a head's glow past it.
    // Left of them the strong lines are as they will stay; right of them lie only the still layers.
    int settle = 0, end = 0;
    if (frame.inked) {
        const double lineReach = VitrelChart::leadWidth + 3;
        const double headReach = VitrelChart::headGlowRadius + 2;
        const double headX = frame.progress.headX;
        const double left = std::min(frame.xs[frame.progress.i] - lineReach, headX - headReach);
        settle = std::clamp(int(std::floor(left * ratio)) - 1, 0, width);
        end = std::clamp(int(std::ceil((headX + std::max(lineReach, headReach)) * ratio)) + 1, settle, width);
    }
    const int from = std::min(m_settled, settle);
    const int to = std::max(end, from);
    // Columns the last frame changed (or settled, when the progress went back) past this frame's.
    copyColumns(m_faint, m_image, to, std::max(m_dirtyEnd, m_settled));
    if (to > from) {
        copyColumns(m_still, m_image, from, to);
        QPainter lines(&m_image);
        RibbonPainter::paintLines(lines, frame, QRect(from, 0, to - from, m_image.height()));
    }
    m_settled = settle;
    m_dirtyEnd = to;
    m_redrawnFrom = from;
    m_redrawnTo = to;
    return m_image;
}

} // namespace qv
