#include "ui/stage/CinematicBackdrop.h"

#include "core/util/Settings.h"
#include "ui/design/Vitrel.h"

#include <QPainter>

namespace qv {

CinematicBackdrop::CinematicBackdrop(bool dark, QWidget* parent)
    : QWidget(parent)
    , dark_(dark)
    , darkness_(dark ? 1 : 0)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    animation_.setDuration(darkenMs);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        darkness_ = value.toDouble();
        update();
    });
}

void CinematicBackdrop::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    animation_.stop();
    if (Settings::shared().reduceMotion() || !isVisible()) {
        darkness_ = dark ? 1 : 0;
        update();
        return;
    }
    animation_.setStartValue(darkness_);
    animation_.setEndValue(dark ? 1.0 : 0.0);
    animation_.start();
}

QList<double> CinematicBackdrop::gridLines(double width)
{
    QList<double> xs;
    for (double x = 0; x < width; x += gridStep)
        xs << x;
    return xs;
}

const QImage& CinematicBackdrop::grid()
{
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (grid_.size() == pixels && grid_.devicePixelRatio() == ratio)
        return grid_;
    grid_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    grid_.setDevicePixelRatio(ratio);
    grid_.fill(Qt::transparent);
    QPainter p(&grid_);
    const QColor rule = withOpacity(Vitrel::Palette::Stage::rule, 0.045);
    for (double x : gridLines(width()))
        p.fillRect(QRectF(x, 0, 1, height()), rule);
    // Fade the grid out at both sides.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, std::max(width(), 1), 0);
    mask.setColorAt(0, QColor(0, 0, 0, 0));
    mask.setColorAt(0.2, QColor(0, 0, 0, 255));
    mask.setColorAt(0.8, QColor(0, 0, 0, 255));
    mask.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(rect(), mask);
    return grid_;
}

void CinematicBackdrop::resizeEvent(QResizeEvent*)
{
    grid_ = QImage();
}

void CinematicBackdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Vitrel::Palette::background);
    if (darkness_ > 0)
        p.fillRect(rect(), withOpacity(Vitrel::Palette::Stage::black, darkness_));
    p.setOpacity(1 - 0.7 * darkness_);
    p.drawImage(QPointF(0, 0), grid());
}

} // namespace qv
