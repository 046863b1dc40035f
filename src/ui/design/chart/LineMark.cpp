#include "ui/design/chart/LineMark.h"

#include "ui/design/Vitrel.h"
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
    : series_(std::move(series))
    , style_(std::move(style))
    , label_(std::move(label))
{
}

void LineMark::layout(const ChartLayout& layout)
{
    layout_ = layout;
    const int n = series_.size();
    mapped_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double y = series_.y[size_t(i)];
        mapped_[size_t(i)] = QPointF(layout.x.map(series_.x[size_t(i)]),
            std::isfinite(y) ? layout.y.map(y) : std::numeric_limits<double>::quiet_NaN());
    }
    lines_.clear();
    const double column = 1.0 / std::max(1.0, layout.devicePixelRatio);
    SeriesReducer::reduce(mapped_.data(), n, column, lines_);

    curves_.clear();
    if (!style_.smoothed)
        return;
    const double floorY = layout.plot.bottom();
    const double t = style_.tension;
    for (int s = 0; s < lines_.segmentCount(); ++s) {
        const QPointF* p = lines_.segment(s);
        const int m = lines_.segmentSize(s);
        QPainterPath path(p[0]);
        if (m < 3) {
            for (int k = 1; k < m; ++k)
                path.lineTo(p[k]);
            if (m == 1)
                path.lineTo(p[0]);
        } else {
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
        }
        curves_.push_back(path);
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

} // namespace

void LineMark::paintStraight(QPainter& painter, const QPen& pen, double limit) const
{
    painter.setPen(pen);
    PainterDraw draw { painter };
    walkStraight(lines_, limit, style_.interpolateReveal, draw);
}

void LineMark::paint(QPainter& painter) const
{
    if (!isVisible() || lines_.segmentCount() == 0)
        return;
    const double limit = revealPixel(layout_);
    if (limit < layout_.plot.left() - 1 && !std::isinf(limit))
        return;
    QColor color = withOpacity(style_.color, style_.opacity);
    // Qt strokes a translucent pen through its general path rasteriser, which for a long, spiky series
    // costs seconds instead of milliseconds. Long lines are therefore drawn opaque in their colour mixed
    // over the chart's background: the same look except where lines cross.
    if (color.alpha() < 255 && lines_.points.size() > premixThreshold && layout_.background.isValid())
        color = mixedOver(color, layout_.background);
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
    if (!curves_.empty()) {
        if (!std::isinf(limit))
            painter.setClipRect(QRectF(QPointF(-1e6, -1e6), QPointF(limit, 1e6)));
        if (style_.glow) {
            QColor halo = color;
            halo.setAlphaF(0.12f);
            painter.setPen(QPen(halo, style_.width + 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (const QPainterPath& path : curves_)
                painter.drawPath(path);
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        for (const QPainterPath& path : curves_)
            painter.drawPath(path);
        painter.setClipping(false);
    } else {
        if (style_.glow) {
            QColor halo = color;
            halo.setAlphaF(0.12f);
            paintStraight(painter, QPen(halo, style_.width + 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), limit);
        }
        // Long opaque lines (the premixed ones) are blended straight into the image: the same thin
        // antialiased line without building a stroke outline per polyline.
        std::optional<LineRaster> raster;
        if (color.alpha() == 255 && lines_.points.size() > premixThreshold)
            raster = LineRaster::on(painter);
        if (raster) {
            raster->setPen(color.rgba(), style_.width, style_.dash, style_.cap != Qt::FlatCap);
            RasterDraw draw { *raster };
            walkStraight(lines_, limit, style_.interpolateReveal, draw);
        } else {
            paintStraight(painter, pen, limit);
        }
    }
    if (style_.head || style_.endDot) {
        if (const auto at = lastRevealedPoint()) {
            if (style_.head) {
                paintChartHead(painter, *at, style_.color);
            } else {
                painter.setPen(
                    QPen(style_.endDotRing.isValid() ? style_.endDotRing : Vitrel::Palette::background, 1.5));
                painter.setBrush(style_.color);
                painter.drawEllipse(*at, style_.endDotRadius, style_.endDotRadius);
            }
        }
    }
    painter.restore();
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
