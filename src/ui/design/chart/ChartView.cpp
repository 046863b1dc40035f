#include "ui/design/chart/ChartView.h"

#include "ui/design/Vitrel.h"

#include <cmath>

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

namespace qv {

ChartView::ChartView(QWidget* parent)
    : QWidget(parent)
    , crosshair_(withOpacity(Vitrel::Palette::textPrimary, 0.28))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChartView::relayout()
{
    laidOutRatio_ = devicePixelRatioF();
    scene_.setSize(size(), laidOutRatio_);
    layerValid_ = false;
    ++changes_;
    update();
    Q_EMIT laidOut();
}

void ChartView::setRevealX(double x)
{
    scene_.setRevealX(x);
    layerValid_ = false;
    ++changes_;
    update();
}

void ChartView::restyle()
{
    layerValid_ = false;
    ++changes_;
    update();
}

void ChartView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The device painted on decides the pixel density (a screen, or an image rendered at 2x: the
    // painter then names the widget as its device, and its engine the image).
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    const double ratio = (target ? target : this)->devicePixelRatioF();
    if (ratio != laidOutRatio_) {
        laidOutRatio_ = ratio;
        scene_.setSize(size(), ratio);
        layerValid_ = false;
        ++changes_;
        Q_EMIT laidOut();
    }
    const bool changed = changes_ != paintedChanges_;
    // Changed for this frame as for the one before: the chart is moving, and a layer drawn now would
    // only be drawn again for the next frame.
    const bool moving = changed && lastPaintChanged_;
    paintedChanges_ = changes_;
    lastPaintChanged_ = changed;
    if (paintsDirectly_ && moving && !layerValid_) {
        const LineRaster::WidgetTargets straight;
        scene_.paint(p);
    } else if (!layerValid_) {
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (layer_.size() != pixels)
            layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
        layer_.fill(Qt::transparent);
        QPainter layerPainter(&layer_);
        scene_.paint(layerPainter);
        layerValid_ = true;
    }
    if (layerValid_)
        p.drawImage(QPointF(0, 0), layer_);
    if (hoverX_) {
        const QRectF plot = scene_.plot();
        const double x = scene_.xScale().map(*hoverX_);
        p.setPen(QPen(crosshair_, 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
}

void ChartView::setHover(std::optional<double> x)
{
    if (x == hoverX_)
        return;
    hoverX_ = x;
    update();
    Q_EMIT hoverChanged(x);
}

void ChartView::showHover(std::optional<double> x)
{
    if (x == hoverX_)
        return;
    hoverX_ = x;
    update();
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    setHover(scene_.xAtPixel(event->position().x()));
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
    setHover(scene_.xAtPixel(event->position().x()));
}

void ChartView::mouseReleaseEvent(QMouseEvent*)
{
    // A click shows the read-out only while held, as a drag does.
    setHover(std::nullopt);
}

void ChartView::leaveEvent(QEvent*)
{
    setHover(std::nullopt);
}

} // namespace qv
