/*
 * Fills the region between a data series and a baseline with a vertical gradient. A layout pass
 * maps, thins and smooths the points into one top outline per unbroken run, and drops what was
 * derived from the previous pass. Painting then works from those outlines alone, so a layout must
 * come first. A fully revealed area is rasterised straight onto the target where that is possible;
 * otherwise it is drawn once into a pooled image, which later paints copy through a clip at the
 * reveal position.
 */
#include "ui/design/chart/AreaMark.h"

#include "core/design/CatmullRom.h"
#include "core/design/SeriesReducer.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/AreaRaster.h"
#include "ui/design/chart/ImagePool.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>

namespace qv {

AreaMark::AreaMark(ChartSeries series, Style style)
    : AreaMark(SeriesSource(std::move(series)), std::move(style))
{
}

AreaMark::AreaMark(SeriesSource source, Style style)
    : source_(std::move(source))
    , style_(std::move(style))
{
}

AreaMark::~AreaMark()
{
    // The buffer goes back to the pool, from which a later mark can take it.
    ImagePool::recycle(std::move(image_));
}

void AreaMark::layout(const ChartLayout& layout)
{
    layout_ = layout;
    ChartSeries reduced;
    const SeriesSource::Points points = source_.forLayout(layout.x, layout.devicePixelRatio, reduced);
    laidOut_ = points.count;
    std::vector<QPointF> mapped(size_t(points.count));
    for (int i = 0; i < points.count; ++i) {
        const double y = points.y[i];
        mapped[size_t(i)] = QPointF(
            layout.x.map(points.x[i]), std::isfinite(y) ? layout.y.map(y) : std::numeric_limits<double>::quiet_NaN());
    }
    Polylines lines;
    SeriesReducer::reduce(mapped.data(), int(mapped.size()), 1.0 / std::max(1.0, layout.devicePixelRatio), lines);
    // A baseline outside the plot is held to its nearest edge, so the fill closes inside the plot.
    const double base = std::clamp(layout.y.map(style_.baseline), layout.plot.top(), layout.plot.bottom());
    areas_.clear();
    areasReady_ = false;
    imageReady_ = false;
    xs_.clear();
    // Kept in ascending order for the binary search in paint(), which cuts the area at a laid-out
    // point.
    for (const QPointF& q : lines.points)
        xs_.push_back(q.x());
    tops_.clear();
    base_ = base;
    const double ratio = std::max(1.0, layout.devicePixelRatio);
    for (int s = 0; s < lines.segmentCount(); ++s) {
        const QPointF* p = lines.segment(s);
        const int m = lines.segmentSize(s);
        if (m < 2)
            continue; // a lone value has no area
        std::vector<QPointF> top;
        if (style_.smoothed && style_.centripetal && m >= 3) {
            CatmullRom::appendChartPolyline(p, m, 2 / ratio, top);
        } else if (style_.smoothed && m >= 3) {
            QPainterPath path(p[0]);
            const double t = style_.tension;
            for (int k = 0; k + 1 < m; ++k) {
                // Neighbours past either end are replaced by the end point itself. With tension
                // 0.2 and points (0,0), (10,10), (20,10), the first span gets c1 = (2,2) and c2 =
                // (6,8).
                QPointF c1 = p[k] + t * (p[k + 1] - p[std::max(k - 1, 0)]);
                QPointF c2 = p[k + 1] - t * (p[std::min(k + 2, m - 1)] - p[k]);
                // y grows downward, so this stops the curve dipping below the plot between two low
                // points: a cubic stays within the hull of its control points.
                c1.setY(std::min(c1.y(), layout.plot.bottom()));
                c2.setY(std::min(c2.y(), layout.plot.bottom()));
                path.cubicTo(c1, c2, p[k + 1]);
            }
            const QList<QPolygonF> flat = path.toSubpathPolygons();
            if (!flat.isEmpty())
                top.assign(flat.front().cbegin(), flat.front().cend());
        } else {
            top.assign(p, p + m);
        }
        tops_.push_back(std::move(top));
    }
}

// Closed paths, built on the first request after a layout; painting doesn't use them. The next
// layout empties the list behind the returned reference.
const std::vector<QPainterPath>& AreaMark::areas() const
{
    if (!areasReady_) {
        areasReady_ = true;
        areas_.clear();
        for (const std::vector<QPointF>& top : tops_) {
            if (top.empty())
                continue;
            QPainterPath path(top.front());
            for (size_t k = 1; k < top.size(); ++k)
                path.lineTo(top[k]);
            path.lineTo(top.back().x(), base_);
            path.lineTo(top.front().x(), base_);
            path.closeSubpath();
            areas_.push_back(path);
        }
    }
    return areas_;
}

QLinearGradient AreaMark::gradient() const
{
    // Spans the plot, not the curve, so a given height has the same colour under a peak or a dip.
    QLinearGradient gradient(0, layout_.plot.top(), 0, layout_.plot.bottom());
    gradient.setColorAt(0, withOpacity(style_.color, style_.topOpacity));
    gradient.setColorAt(1, withOpacity(style_.color, style_.bottomOpacity));
    return gradient;
}

bool AreaMark::fillsStraight() const
{
    // Only positive infinity means that nothing is hidden.
    const double limit = revealPixel(layout_);
    return isVisible() && !tops_.empty() && std::isinf(limit) && limit > 0;
}

// Adds to the spans from index `used` on. Old entries are reused before the vector grows, and an
// outline that yields nothing leaves its slot for the next.
void AreaMark::prepareStraight(QPainter& painter, std::vector<AreaRaster::Spans>& spans, size_t& used) const
{
    std::optional<AreaRaster> raster = AreaRaster::on(painter);
    if (!raster)
        return;
    if (style_.centripetal)
        raster->setClip(layout_.plot);
    const QLinearGradient g = gradient();
    const QGradientStops stops = g.stops();
    raster->setGradient(stops.front().second.rgba(), g.start().y(), stops.back().second.rgba(), g.finalStop().y());
    for (const std::vector<QPointF>& top : tops_) {
        if (used == spans.size())
            spans.emplace_back();
        if (raster->prepare(top.data(), int(top.size()), base_, spans[used]))
            ++used;
    }
}

void AreaMark::fillInto(AreaRaster& raster, const QLinearGradient& gradient) const
{
    const QGradientStops stops = gradient.stops();
    raster.setGradient(
        stops.front().second.rgba(), gradient.start().y(), stops.back().second.rgba(), gradient.finalStop().y());
    for (const std::vector<QPointF>& top : tops_)
        raster.fill(top.data(), int(top.size()), base_);
}

void AreaMark::paint(QPainter& painter) const
{
    if (!isVisible() || tops_.empty())
        return;
    const QLinearGradient gradient = this->gradient();
    const double ratio = std::max(1.0, layout_.devicePixelRatio);
    double limit = revealPixel(layout_);
    if (std::isinf(limit) && limit > 0) {
        // Nothing hidden: straight into the image when it is a plain one.
        if (auto raster = AreaRaster::on(painter)) {
            if (style_.centripetal)
                raster->setClip(layout_.plot);
            fillInto(*raster, gradient);
            return;
        }
    }
    if (!imageReady_) {
        // Drawn once per layout, then only copied and cut at the reveal.
        imageReady_ = true;
        ImagePool::recycle(std::move(image_));
        // A 300 by 100 plot at ratio 2 takes a 602 by 202 image.
        image_ = ImagePool::take((layout_.plot.size() * ratio).toSize() + QSize(2, 2), ratio);
        // The shift puts the plot's corner at the image's origin; drawing the image at that corner
        // undoes it.
        AreaRaster raster = AreaRaster::into(image_, ratio, -layout_.plot.topLeft() * ratio);
        fillInto(raster, gradient);
    }
    painter.save();
    if (!std::isinf(limit) && style_.endsAtShownPoint) {
        const auto after = std::upper_bound(xs_.begin(), xs_.end(), limit);
        // With points at 0, 10 and 20 and a limit of 14, the area ends at 10. Before the first
        // point the clip has no width and nothing shows.
        limit = after == xs_.begin() ? -1e6 : *(after - 1);
    }
    QRectF clip(QPointF(-1e6, -1e6), QPointF(std::isinf(limit) ? 1e6 : limit, 1e6));
    if (style_.centripetal)
        clip = clip.intersected(layout_.plot);
    if (!std::isinf(limit) || style_.centripetal)
        painter.setClipRect(clip);
    painter.drawImage(layout_.plot.topLeft(), image_);
    painter.restore();
}

} // namespace qv
