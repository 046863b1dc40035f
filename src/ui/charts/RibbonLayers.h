#pragma once

// The ribbon chart canvas's picture, kept from one redraw to the next. While a scene plays only the
// playhead, the strong lines and the heads move: the bands, the grid and the axis (and, over them, the
// faint lines) are drawn once per size, pixel ratio, playback and trend into images of their own. A
// frame copies those in and draws again only the device columns around the head; the columns the strong
// lines have passed for good stay as the last frame left them. Every frame is the same, pixel for
// pixel, as the painter's whole drawing on a clear image.

#include "core/charts/SceneSignalPlayback.h"
#include "ui/charts/RibbonPainter.h"

#include <QImage>
#include <QSize>

namespace qv {

class RibbonLayers
{
public:
    RibbonLayers() = default;
    RibbonLayers(const RibbonLayers&) = default;
    RibbonLayers& operator=(const RibbonLayers&) = default;
    ~RibbonLayers();

    // The frame `painter` draws at `size` (logical) on an image of `ratio` device pixels a point, on a
    // clear background. The image holds until the next call.
    const QImage& frame(const RibbonPainter& painter, const QSizeF& size, double ratio);

    // The device columns the last frame drew or copied in (for tests): [first, end).
    int redrawnFrom() const { return m_redrawnFrom; }
    int redrawnTo() const { return m_redrawnTo; }
    // Whether the last frame drew its still layers afresh.
    bool rebuiltStill() const { return m_rebuilt; }

private:
    void rebuild(const RibbonPainter& painter, const RibbonPainter::Frame& frame, QSize pixels, double ratio);
    bool isStale(const RibbonPainter& painter, const QSizeF& size, QSize pixels, double ratio) const;

    // What the still layers were drawn for, and its layout: while only the progress moves, a frame
    // is made from it without walking the readings again.
    SceneSignalPlayback m_playback;
    RibbonPainter::Still m_layout;
    QSizeF m_size;
    bool m_trend = false;
    RibbonPainter::Insets m_insets;
    QSize m_pixels;
    double m_ratio = 0;
    bool m_ready = false;
    // False when the image is one the raster cannot draw on: each frame is then drawn whole.
    bool m_layered = false;

    QImage m_still; // bands, grid and axis
    QImage m_faint; // the same with every faint line over it: the picture before the progress begins
    QImage m_image; // the frame
    // Device columns [0, m_settled) of the frame are final: the strong lines have passed them. Columns
    // from m_dirtyEnd on hold m_faint; those between are the last frame's.
    int m_settled = 0;
    int m_dirtyEnd = 0;
    int m_redrawnFrom = 0;
    int m_redrawnTo = 0;
    bool m_rebuilt = false;
};

} // namespace qv
