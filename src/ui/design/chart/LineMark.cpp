#include "ui/design/chart/LineMark.h"

#include "core/design/CatmullRom.h"
#include "core/design/MonotoneCurve.h"
#include "core/design/PolylineClip.h"

#include "ui/design/Vitrel.h"
#include "ui/design/chart/Blur.h"
#include "ui/design/chart/ImagePool.h"
#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace qv {

namespace {

constexpr size_t premixThreshold = 256;

QColor mixedOver(const QColor& color, const QColor& ground)
{
    const double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + ground.redF() * (1 - a)),
        float(color.greenF() * a + ground.greenF() * (1 - a)), float(color.blueF() * a + ground.blueF() * (1 - a)));
}

} // namespace

LineMark::LineMark(ChartSeries series, Style style, QString label)
    : LineMark(SeriesSource(std::move(series)), std::move(style), std::move(label))
{
}

LineMark::LineMark(SeriesSource source, Style style, QString label)
    : source_(std::move(source))
    , style_(std::move(style))
    , label_(std::move(label))
{
}

LineMark::~LineMark()
{
    ImagePool::recycle(std::move(glowImage_));
}

void LineMark::layout(const ChartLayout& layout)
{
    layout_ = layout;
    const SeriesSource::Points points = source_.forLayout(layout.x, layout.devicePixelRatio, reduced_);
    const int n = points.count;
    mapped_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double y = points.y[i];
        mapped_[size_t(i)] = QPointF(
            layout.x.map(points.x[i]), std::isfinite(y) ? layout.y.map(y) : std::numeric_limits<double>::quiet_NaN());
    }
    lines_.clear();
    const double column = 1.0 / std::max(1.0, layout.devicePixelRatio);
    SeriesReducer::reduce(mapped_.data(), n, column, lines_);
    layoutDevicePoints();

    curves_.clear();
    glowReady_ = false;
    flattened_ = false;
    if (!style_.smoothed)
        return;
    if (style_.centripetal || style_.monotone) {
        // Flattened once into steps of about two device pixels and cut to the plot (a curve may swing
        // past it between points near its edge), then drawn like a straight line: far quicker than
        // stroking the curves, and at that resolution the same picture.
        const double ratio = std::max(1.0, layout.devicePixelRatio);
        Polylines flat;
        for (int s = 0; s < lines_.segmentCount(); ++s) {
            const int start = int(flat.points.size());
            if (style_.monotone)
                MonotoneCurve::appendPolyline(lines_.segment(s), lines_.segmentSize(s), 2 / ratio, flat.points);
            else
                CatmullRom::appendChartPolyline(lines_.segment(s), lines_.segmentSize(s), 2 / ratio, flat.points);
            flat.starts.push_back(start);
        }
        // The stroke reaches half its width past the cut, so it ends about a width outside the plot.
        const double reach = style_.width / 2;
        lines_.clear();
        PolylineClip::clip(flat, layout.plot.adjusted(-reach, -reach, reach, reach), lines_);
        flattened_ = true;
        layoutDevicePoints();
        return;
    }
    if (style_.curveEndsAtShownPoint && lines_.points.size() > premixThreshold) {
        // A dense smoothed line is flattened once into short straight pieces, which the raster draws
        // in a fraction of the time the painter takes to stroke its curves on every frame.
        Polylines flat;
        for (int s = 0; s < lines_.segmentCount(); ++s) {
            const QPainterPath path
                = curveThrough(lines_.segment(s), lines_.segmentSize(s), style_, layout.plot.bottom());
            for (const QPolygonF& polygon : path.toSubpathPolygons()) {
                flat.starts.push_back(int(flat.points.size()));
                flat.points.insert(flat.points.end(), polygon.cbegin(), polygon.cend());
            }
        }
        lines_ = std::move(flat);
        layoutDevicePoints();
        return;
    }
    for (int s = 0; s < lines_.segmentCount(); ++s)
        curves_.push_back(curveThrough(lines_.segment(s), lines_.segmentSize(s), style_, layout.plot.bottom()));
}

QPainterPath LineMark::curveThrough(const QPointF* p, int m, const Style& style, double floorY)
{
    const double t = style.tension;
    QPainterPath path(p[0]);
    if (m < 3) {
        for (int k = 1; k < m; ++k)
            path.lineTo(p[k]);
        if (m == 1)
            path.lineTo(p[0]);
        return path;
    }
    for (int k = 0; k + 1 < m; ++k) {
        const QPointF prev = p[std::max(k - 1, 0)];
        const QPointF next2 = p[std::min(k + 2, m - 1)];
        QPointF c1 = p[k] + t * (p[k + 1] - prev);
        QPointF c2 = p[k + 1] - t * (next2 - p[k]);
        // No control point below the baseline, so a curve never swings under the plot.
        c1.setY(std::min(c1.y(), floorY));
        c2.setY(std::min(c2.y(), floorY));
        path.cubicTo(c1, c2, p[k + 1]);
    }
    return path;
}

std::vector<QPainterPath> LineMark::revealedCurves(double limit) const
{
    if (std::isinf(limit) && limit > 0)
        return curves_;
    std::vector<QPainterPath> out;
    for (int s = 0; s < lines_.segmentCount() && s < int(curves_.size()); ++s) {
        const QPointF* p = lines_.segment(s);
        const int m = lines_.segmentSize(s);
        const int shown
            = int(std::upper_bound(p, p + m, limit, [](double v, const QPointF& q) { return v < q.x(); }) - p);
        if (shown == 0)
            break;
        if (shown == m) {
            out.push_back(curves_[size_t(s)]);
            continue;
        }
        out.push_back(curveThrough(p, shown, style_, layout_.plot.bottom()));
        break;
    }
    return out;
}

void LineMark::paintBlurredGlow(QPainter& painter, const QPen& linePen, double limit) const
{
    const double ratio = std::max(1.0, layout_.devicePixelRatio);
    if (!glowReady_) {
        glowReady_ = true;
        QRectF bounds;
        for (const QPointF& q : lines_.points)
            bounds |= QRectF(q, QSizeF(0.001, 0.001));
        const double margin = style_.width + 3 * style_.glowBlur + 2;
        bounds.adjust(-margin, -margin, margin, margin);
        // Only the halo over the plot can show: a point far outside it (a value the axis leaves out)
        // must not make the image as tall as the distance to it.
        bounds &= layout_.plot.adjusted(-margin, -margin, margin, margin);
        if (bounds.isEmpty()) {
            ImagePool::recycle(std::move(glowImage_));
            glowImage_ = QImage();
            return;
        }
        glowOrigin_ = bounds.topLeft();
        // Sizes rounded up, so that the next layout's glows can take these images again.
        QSize pixels = (bounds.size() * ratio).toSize();
        pixels = QSize((pixels.width() + 127) / 128 * 128, (pixels.height() + 127) / 128 * 128);
        ImagePool::recycle(std::move(glowImage_));
        glowImage_ = ImagePool::take(pixels, ratio);
        QPainter glow(&glowImage_);
        glow.setRenderHint(QPainter::Antialiasing);
        glow.translate(-glowOrigin_);
        // Stroked opaque (a translucent pen takes the painter's slow path) and made translucent when
        // drawn; long straight runs go through the raster.
        QPen pen = linePen;
        QColor color = style_.color;
        color.setAlpha(255);
        pen.setColor(color);
        glow.setPen(pen);
        glow.setBrush(Qt::NoBrush);
        std::optional<LineRaster> raster;
        if (curves_.empty() && lines_.points.size() > premixThreshold)
            raster = LineRaster::on(glow);
        if (raster) {
            raster->setPen(color.rgba(), style_.width, linePen.dashPattern().isEmpty() ? QList<qreal>() : style_.dash,
                style_.cap != Qt::FlatCap);
            for (int s = 0; s < lines_.segmentCount(); ++s) {
                if (lines_.segmentSize(s) == 1)
                    raster->drawDot(lines_.segment(s)[0]);
                else
                    raster->drawPolyline(lines_.segment(s), lines_.segmentSize(s));
            }
        } else if (!curves_.empty()) {
            for (const QPainterPath& path : curves_)
                glow.drawPath(path);
        } else {
            for (int s = 0; s < lines_.segmentCount(); ++s) {
                if (lines_.segmentSize(s) == 1)
                    glow.drawLine(lines_.segment(s)[0], lines_.segment(s)[0]);
                else
                    glow.drawPolyline(lines_.segment(s), lines_.segmentSize(s));
            }
        }
        glow.end();
        blurCoverage(glowImage_, style_.glowBlur * ratio, color.rgb());
    }
    if (glowImage_.isNull())
        return;
    painter.save();
    if (!std::isinf(limit)) {
        const auto last = lastRevealedPoint();
        if (!last) {
            painter.restore();
            return;
        }
        // The halo reaches a blur's width past the last shown point.
        painter.setClipRect(QRectF(QPointF(-1e6, -1e6), QPointF(last->x() + 2 * style_.glowBlur, 1e6)));
    }
    painter.setOpacity(painter.opacity() * style_.glowOpacity);
    painter.drawImage(glowOrigin_, glowImage_);
    painter.restore();
}

void LineMark::layoutDevicePoints()
{
    const double ratio = layout_.devicePixelRatio;
    device_.resize(lines_.points.size());
    for (size_t i = 0; i < device_.size(); ++i)
        device_[i] = {float(lines_.points[i].x() * ratio), float(lines_.points[i].y() * ratio)};
    leftmostFrom_.resize(device_.size());
    float leftmost = std::numeric_limits<float>::infinity();
    for (size_t i = device_.size(); i-- > 0;)
        leftmost = leftmostFrom_[i] = std::min(leftmost, device_[i].x);
    rightmostTo_.resize(device_.size());
    float rightmost = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < device_.size(); ++i)
        rightmost = rightmostTo_[i] = std::max(rightmost, device_[i].x);
    runEnds_.assign(device_.size(), 0);
    for (int s = 0; s < lines_.segmentCount(); ++s) {
        const int start = lines_.starts[size_t(s)];
        runEnds_[size_t(start)] |= 1;
        runEnds_[size_t(start + lines_.segmentSize(s) - 1)] |= 2;
    }
    stripCount_ = 0;
    stripEdges_.clear();
    preparedSize_ = QSize();
    distances_.clear();
    if (style_.dash.isEmpty())
        return;
    distances_.resize(device_.size());
    for (int s = 0; s < lines_.segmentCount(); ++s) {
        const int start = lines_.starts[size_t(s)], end = start + lines_.segmentSize(s);
        double along = 0;
        distances_[size_t(start)] = 0;
        for (int k = start + 1; k < end; ++k) {
            const double dx = double(device_[size_t(k)].x) - device_[size_t(k) - 1].x;
            const double dy = double(device_[size_t(k)].y) - device_[size_t(k) - 1].y;
            along += std::sqrt(dx * dx + dy * dy);
            distances_[size_t(k)] = along;
        }
    }
}

std::optional<QPointF> LineMark::lastRevealedPoint() const
{
    const double limit = revealPixel(layout_);
    for (int s = lines_.segmentCount() - 1; s >= 0; --s) {
        const QPointF* p = lines_.segment(s);
        const int m = lines_.segmentSize(s);
        const int shown
            = int(std::upper_bound(p, p + m, limit, [](double v, const QPointF& q) { return v < q.x(); }) - p);
        if (shown == 0)
            continue;
        if (style_.interpolateReveal && shown < m && !curves_.size()) {
            const QPointF a = p[shown - 1], b = p[shown];
            const double f = b.x() == a.x() ? 0 : (limit - a.x()) / (b.x() - a.x());
            return a + f * (b - a);
        }
        return p[shown - 1];
    }
    return std::nullopt;
}

namespace {

// The revealed part of straight polylines, handed to `draw` (the painter's pen or the raster): whole runs
// up to the limit, the last segment grown up to it when asked, a lone value as a dot.
template <typename Draw> void walkStraight(const Polylines& lines, double limit, bool interpolateReveal, Draw& draw)
{
    const bool all = std::isinf(limit) && limit > 0;
    for (int s = 0; s < lines.segmentCount(); ++s) {
        const QPointF* p = lines.segment(s);
        const int m = lines.segmentSize(s);
        int shown = m;
        if (!all)
            shown = int(std::upper_bound(p, p + m, limit, [](double v, const QPointF& q) { return v < q.x(); }) - p);
        if (shown == 0)
            break; // later segments lie further right
        if (shown == 1 && (m == 1 || !interpolateReveal))
            draw.dot(p[0]);
        else if (shown > 1)
            draw.polyline(p, shown);
        if (shown < m && interpolateReveal) {
            const QPointF a = p[shown - 1], b = p[shown];
            const double f = b.x() == a.x() ? 0 : (limit - a.x()) / (b.x() - a.x());
            draw.line(a, a + f * (b - a));
        }
        if (shown < m)
            break;
    }
}

struct PainterDraw
{
    QPainter& painter;
    void dot(const QPointF& p) { painter.drawLine(p, p); } // a dot through the round cap
    void polyline(const QPointF* p, int n) { painter.drawPolyline(p, n); }
    void line(const QPointF& a, const QPointF& b) { painter.drawLine(a, b); }
};

struct RasterDraw
{
    LineRaster& raster;
    void dot(const QPointF& p) { raster.drawDot(p); }
    void polyline(const QPointF* p, int n) { raster.drawPolyline(p, n); }
    void line(const QPointF& a, const QPointF& b) { raster.drawLine(a, b); }
};

// The raster fed with the points laid out in device pixels (the walk hands out logical points of the
// same polylines, whose index finds them).
struct DeviceDraw
{
    LineRaster& raster;
    const QPointF* logical;
    const LineRaster::DevicePoint* device;
    const double* distances; // null for a solid line
    void dot(const QPointF& p) { raster.drawDeviceDot(device[&p - logical]); }
    void polyline(const QPointF* p, int n)
    {
        const auto at = p - logical;
        raster.drawDevicePolyline(device + at, n, distances ? distances + at : nullptr);
    }
    void line(const QPointF& a, const QPointF& b) { raster.drawLine(a, b); }
};

} // namespace

void LineMark::paintStraight(QPainter& painter, const QPen& pen, double limit) const
{
    painter.setPen(pen);
    PainterDraw draw {painter};
    walkStraight(lines_, limit, style_.interpolateReveal, draw);
}

QColor LineMark::strokeColor() const
{
    QColor color = withOpacity(style_.color, style_.opacity);
    // Qt strokes a translucent pen through its general path rasteriser, which for a long, spiky series
    // costs seconds instead of milliseconds. Long lines are therefore drawn opaque in their colour mixed
    // over the chart's background: the same look except where lines cross.
    if (color.alpha() < 255 && lines_.points.size() > premixThreshold && layout_.background.isValid())
        color = mixedOver(color, layout_.background);
    return color;
}

bool LineMark::usesRaster() const
{
    // Long opaque lines (the premixed ones) and flattened curves are blended straight into the image:
    // the same thin antialiased line without building a stroke outline per polyline.
    return curves_.empty() && (flattened_ || lines_.points.size() > premixThreshold) && strokeColor().alpha() == 255;
}

bool LineMark::paintsInStrips(const LineRaster& raster) const
{
    if (!isVisible() || lines_.segmentCount() == 0 || style_.glow || style_.head || style_.endDot)
        return false;
    return usesRaster() && raster.takesDevicePointsAt(layout_.devicePixelRatio);
}

LineRaster::Pen LineMark::rasterPen(const LineRaster& raster) const
{
    return raster.makePen(strokeColor().rgba(), style_.width, style_.dash, style_.cap != Qt::FlatCap);
}

bool LineMark::mayPaintInStrips() const
{
    return curves_.empty() && (flattened_ || lines_.points.size() > premixThreshold);
}

void LineMark::addColumnWork(std::vector<int>& columnWork) const
{
    const int columns = int(columnWork.size()) - 1;
    if (columns <= 0)
        return;
    for (size_t k = 0; k < device_.size(); ++k) {
        if (runEnds_[k] & 2)
            continue;
        const float a = device_[k].x, b = device_[k + 1].x;
        if (!(std::max(a, b) >= 0 && std::min(a, b) < columns))
            continue;
        // A segment costs its setting up, worth a few rows, and a row for every row it crosses.
        const int column = std::clamp(int(a), 0, columns - 1);
        const int work = 4 + int(std::min(std::abs(device_[k + 1].y - device_[k].y), 10'000.0f));
        columnWork[size_t(column)] += work;
        columnWork[size_t(column) + 1] -= work;
    }
}

void LineMark::planStrips(QSize deviceSize, const std::vector<int>& edges)
{
    stripCount_ = 0;
    stripEdges_.clear();
    preparedSize_ = QSize();
    if (edges.size() < 2 || device_.empty())
        return;
    stripEdges_ = edges;
    stripCount_ = int(edges.size()) - 1;
    if (strips_.size() < size_t(stripCount_))
        strips_.resize(size_t(stripCount_));
    for (int b = 0; b < stripCount_; ++b)
        strips_[size_t(b)].ready = false;
    LineRaster planner = LineRaster::planner(deviceSize, layout_.devicePixelRatio);
    // The colour does not change where the pieces lie.
    planPen_ = planner.makePen(0xff000000, style_.width, style_.dash, style_.cap != Qt::FlatCap);
    planner.setPen(planPen_);
    preparedSize_ = deviceSize;
    preparedWidth_ = planner.reach();
    preparedDash_ = style_.dash;
    preparedCapped_ = style_.cap != Qt::FlatCap;
}

void LineMark::prepareStrip(int strip) const
{
    StripPieces& out = strips_[size_t(strip)];
    out.ready = true;
    out.pieces.clear();
    out.entries.clear();
    const int c0 = stripEdges_[size_t(strip)], c1 = stripEdges_[size_t(strip) + 1];
    LineRaster planner = LineRaster::planner(preparedSize_, layout_.devicePixelRatio);
    planner.setPen(planPen_);
    // A piece lies within a pen's width and its cap of its segment, however it slants.
    const float margin = 2 * planPen_.width + 2;
    // Points run nearly in x order (a flattened curve may step back a little): every segment before the
    // first point reaching the strip lies left of it, every one from the first point after which none
    // comes back to it lies right.
    const auto from = std::lower_bound(rightmostTo_.begin(), rightmostTo_.end(), float(c0) - margin);
    const size_t k0 = size_t(std::max<std::ptrdiff_t>(from - rightmostTo_.begin() - 1, 0));
    const size_t k1 = size_t(
        std::upper_bound(leftmostFrom_.begin(), leftmostFrom_.end(), float(c1) + margin) - leftmostFrom_.begin());
    const bool dashed = !style_.dash.isEmpty() && distances_.size() == device_.size();
    for (size_t k = k0; k < k1; ++k) {
        const quint8 ends = runEnds_[k];
        const size_t before = out.pieces.size();
        if (ends == 3)
            planner.prepareDeviceDot(device_[k], out.pieces);
        else if (!(ends & 2))
            planner.prepareDeviceSegment(
                device_[k], device_[k + 1], ends & 1, runEnds_[k + 1] & 2, dashed ? distances_[k] : 0, out.pieces);
        // Only the pieces that write columns of the strip.
        size_t kept = before;
        for (size_t i = before; i < out.pieces.size(); ++i) {
            const LineRaster::Piece& p = out.pieces[i];
            int left = p.from, right = p.to;
            if (p.steep) {
                const qint64 a = p.v, b = p.v + qint64(p.to - p.from) * p.step;
                left = int(std::min(a, b) >> 16);
                right = int((std::max(a, b) + (qint64(p.span) << 8)) >> 16);
            }
            if (left < c1 && right >= c0)
                out.pieces[kept++] = p;
        }
        out.pieces.resize(kept);
        out.entries.resize(kept, int(k));
    }
}

bool LineMark::piecesFit(const LineRaster& raster) const
{
    return preparedSize_ == raster.size() && preparedWidth_ == raster.reach() && preparedDash_ == style_.dash
        && preparedCapped_ == (style_.cap != Qt::FlatCap) && raster.takesDevicePointsAt(layout_.devicePixelRatio);
}

void LineMark::paintStripPieces(LineRaster& raster, int strip, double limit) const
{
    if (!strips_[size_t(strip)].ready)
        prepareStrip(strip);
    const StripPieces& plan = strips_[size_t(strip)];
    const LineRaster::Piece* pieces = plan.pieces.data();
    const int from = 0, to = int(plan.pieces.size());
    if (std::isinf(limit) && limit > 0) {
        raster.drawPieces(pieces + from, to - from);
        return;
    }
    // The same drawing as walkStraight's: a point is shown up to the reveal, a polyline is capped where
    // its shown part ends, and a run showing a single point is a dot. The pieces were set up for the
    // whole line, so the one segment the reveal cuts short (it ends in a cap, not a join) and a run's
    // first point shown alone are drawn afresh.
    const QPointF* logical = lines_.points.data();
    const size_t count = lines_.points.size();
    auto shown = [&](size_t i) { return logical[i].x() <= limit; };
    int run = from; // pieces [run, i) are drawn together
    for (int i = from; i < to; ++i) {
        const auto k = size_t(plan.entries[size_t(i)]);
        bool draw;
        if (runEnds_[k] == 3) {
            draw = shown(k);
        } else {
            const bool runEnds = runEnds_[k + 1] & 2;
            draw = shown(k + 1) && (runEnds || k + 2 >= count || shown(k + 2));
        }
        if (!draw) {
            raster.drawPieces(pieces + run, i - run);
            run = i + 1;
        }
    }
    raster.drawPieces(pieces + run, to - run);

    const bool dashed = !style_.dash.isEmpty() && distances_.size() == device_.size();
    for (int s = 0; s < lines_.segmentCount(); ++s) {
        const QPointF* p = lines_.segment(s);
        const int m = lines_.segmentSize(s);
        const int n = int(std::upper_bound(p, p + m, limit, [](double v, const QPointF& q) { return v < q.x(); }) - p);
        if (n == 0 || n == m) {
            if (n == 0)
                return; // later runs lie further right
            continue;
        }
        const auto start = size_t(lines_.starts[size_t(s)]);
        if (n >= 2) {
            const size_t k = start + size_t(n) - 2;
            raster.drawDeviceSegment(device_[k], device_[k + 1], n == 2, true, dashed ? distances_[k] : 0);
        } else if (!style_.interpolateReveal) {
            raster.drawDeviceDot(device_[start]);
        }
        if (style_.interpolateReveal) {
            // The part of a segment grown up to the reveal comes last, as a polyline of its own.
            const QPointF a = p[n - 1], b = p[n];
            const double f = b.x() == a.x() ? 0 : (limit - a.x()) / (b.x() - a.x());
            raster.drawLine(a, a + f * (b - a));
        }
        return;
    }
}

void LineMark::paintRaster(LineRaster& raster, int strip) const
{
    paintRasterUpTo(raster, strip, revealPixel(layout_));
}

void LineMark::paintWholeRaster(LineRaster& raster, int strip) const
{
    paintRasterUpTo(raster, strip, std::numeric_limits<double>::infinity());
}

bool LineMark::layersOn(const LineRaster& raster) const
{
    if (!isVisible() || lines_.segmentCount() == 0 || style_.glow || style_.head || style_.interpolateReveal)
        return false;
    return usesRaster() && raster.takesDevicePointsAt(layout_.devicePixelRatio)
        && device_.size() == lines_.points.size();
}

double LineMark::firstColumnTheRevealChanges() const
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double limit = revealPixel(layout_);
    const double ratio = layout_.devicePixelRatio;
    // The pen's pieces reach past their points by at most the raster's reach.
    const double reach = std::max(style_.width, 0.0) * ratio + 2;
    double first = infinity;
    if (!(std::isinf(limit) && limit > 0)) {
        for (int s = 0; s < lines_.segmentCount(); ++s) {
            const QPointF* p = lines_.segment(s);
            const int m = lines_.segmentSize(s);
            const int shown
                = int(std::upper_bound(p, p + m, limit, [](double v, const QPointF& q) { return v < q.x(); }) - p);
            if (shown == m)
                continue;
            // A run cut short draws its segments alike up to the one before the last shown point; that one
            // ends in a cap (or, alone, a dot), and nothing after it is drawn. Points may step back a little
            // in x along a flattened curve, so every later point counts.
            const auto changed = size_t(lines_.starts[size_t(s)] + std::max(shown - 2, 0));
            first = leftmostFrom_[changed] - reach;
            break;
        }
    }
    if (style_.endDot) {
        if (const auto at = lastRevealedPoint()) {
            // The dot's ring reaches half its width past the radius; a pixel more for the antialiasing.
            first = std::min(first, (at->x() - style_.endDotRadius - 0.75) * ratio - 1);
        }
    }
    return std::isinf(first) ? first : std::floor(first);
}

void LineMark::paintEndMark(QPainter& painter) const
{
    if (!isVisible() || lines_.segmentCount() == 0 || !(style_.head || style_.endDot))
        return;
    const double limit = revealPixel(layout_);
    if (limit < layout_.plot.left() - 1 && !std::isinf(limit))
        return;
    const auto at = lastRevealedPoint();
    if (!at)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style_.head) {
        paintChartHead(painter, *at, style_.color);
    } else {
        painter.setPen(QPen(style_.endDotRing.isValid() ? style_.endDotRing : Vitrel::Palette::background, 1.5));
        painter.setBrush(style_.color);
        painter.drawEllipse(*at, style_.endDotRadius, style_.endDotRadius);
    }
    painter.restore();
}

void LineMark::paintRasterUpTo(LineRaster& raster, int strip, double limit) const
{
    if (limit < layout_.plot.left() - 1 && !std::isinf(limit))
        return;
    if (strip >= 0 && strip < stripCount_ && piecesFit(raster)) {
        paintStripPieces(raster, strip, limit);
        return;
    }
    if (raster.takesDevicePointsAt(layout_.devicePixelRatio) && device_.size() == lines_.points.size()) {
        const bool dashed = !style_.dash.isEmpty() && distances_.size() == device_.size();
        DeviceDraw draw {raster, lines_.points.data(), device_.data(), dashed ? distances_.data() : nullptr};
        walkStraight(lines_, limit, style_.interpolateReveal, draw);
    } else {
        RasterDraw draw {raster};
        walkStraight(lines_, limit, style_.interpolateReveal, draw);
    }
}

void LineMark::paint(QPainter& painter) const
{
    if (!isVisible() || lines_.segmentCount() == 0)
        return;
    const double limit = revealPixel(layout_);
    if (limit < layout_.plot.left() - 1 && !std::isinf(limit))
        return;
    const QColor color = strokeColor();
    QPen pen(color, style_.width, Qt::SolidLine, style_.cap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    if (!style_.dash.isEmpty())
        pen.setDashPattern([&] {
            // Qt's dash pattern is in units of the pen width.
            QList<qreal> units;
            for (const qreal d : style_.dash)
                units.append(d / std::max(style_.width, 0.01));
            return units;
        }());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style_.glow && style_.glowBlur > 0)
        paintBlurredGlow(painter, pen, limit);
    if (!curves_.empty()) {
        const bool cut = !style_.curveEndsAtShownPoint && !std::isinf(limit);
        if (cut)
            painter.setClipRect(QRectF(QPointF(-1e6, -1e6), QPointF(limit, 1e6)));
        const std::vector<QPainterPath> shown = style_.curveEndsAtShownPoint ? revealedCurves(limit) : curves_;
        if (style_.glow && style_.glowBlur <= 0) {
            QColor halo = color;
            halo.setAlphaF(0.12f);
            painter.setPen(QPen(halo, style_.width + 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (const QPainterPath& path : shown)
                painter.drawPath(path);
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QPainterPath& path : shown)
            painter.drawPath(path);
        if (cut)
            painter.setClipping(false);
    } else {
        if (style_.glow && style_.glowBlur <= 0) {
            QColor halo = color;
            halo.setAlphaF(0.12f);
            paintStraight(painter, QPen(halo, style_.width + 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), limit);
        }
        std::optional<LineRaster> raster;
        if (usesRaster())
            raster = LineRaster::on(painter);
        if (raster) {
            const LineRaster::Pen rasterPen = this->rasterPen(*raster);
            raster->setPen(rasterPen);
            paintRaster(*raster);
        } else {
            paintStraight(painter, pen, limit);
        }
    }
    painter.restore();
    paintEndMark(painter);
}

void paintChartHead(QPainter& painter, const QPointF& at, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, VitrelChart::headGlowOpacity));
    painter.drawEllipse(at, VitrelChart::headGlowRadius, VitrelChart::headGlowRadius);
    painter.setBrush(color);
    painter.drawEllipse(at, VitrelChart::headRadius, VitrelChart::headRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(VitrelChart::headRing, 1));
    painter.drawEllipse(at, VitrelChart::headRadius, VitrelChart::headRadius);
    painter.restore();
}

} // namespace qv
