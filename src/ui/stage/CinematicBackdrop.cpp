#include "ui/stage/CinematicBackdrop.h"

#include "core/util/Settings.h"
#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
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
    // One device row: every column of the grid is one colour from top to bottom, so a picture as tall as
    // the window (made again, and masked whole, at every resize) held nothing more.
    const double ratio = devicePixelRatioF();
    const int pixels = (QSizeF(size()) * ratio).toSize().width();
    if (grid_.width() == pixels && grid_.devicePixelRatio() == ratio)
        return grid_;
    grid_ = QImage(pixels, 1, QImage::Format_ARGB32_Premultiplied);
    grid_.setDevicePixelRatio(ratio);
    grid_.fill(Qt::transparent);
    QPainter p(&grid_);
    const double row = 1 / ratio;
    const QColor rule = withOpacity(Vitrel::Palette::Stage::rule, 0.045);
    for (double x : gridLines(width()))
        p.fillRect(QRectF(x, 0, 1, row), rule);
    // Fade the grid out at both sides.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(0, 0, std::max(width(), 1), 0);
    mask.setColorAt(0, QColor(0, 0, 0, 0));
    mask.setColorAt(0.2, QColor(0, 0, 0, 255));
    mask.setColorAt(0.8, QColor(0, 0, 0, 255));
    mask.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, width(), row), mask);
    return grid_;
}

QColor CinematicBackdrop::ground(double darkness)
{
    // The stage's black at `darkness` over the window colour, mixed once rather than blended per pixel.
    const QColor under = Vitrel::Palette::background;
    const QColor over = Vitrel::Palette::Stage::black;
    const double d = std::clamp(darkness, 0.0, 1.0);
    const auto mix = [d](int a, int b) { return int(std::lround(a * (1 - d) + b * d)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

void CinematicBackdrop::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QColor under = ground(darkness_);
    p.fillRect(event->rect(), under);
    const double opacity = 1 - 0.7 * darkness_;
    const QImage& lines = grid();
    const double ratio = lines.devicePixelRatio();
    if (ratio != std::floor(ratio)) {
        p.setOpacity(opacity);
        p.drawImage(QRectF(0, 0, width(), height()), lines);
        return;
    }
    // Only the strips hold ink, and each device column of a strip is one colour from top to bottom: it
    // is mixed over the ground once and filled opaque, where blending the grid's picture would go row
    // by row (and Qt hands a fill of many rows to its thread pool).
    const auto columns = int(ratio);
    for (double x : gridLines(width())) {
        const QRectF strip(x, 0, 1, height());
        if (!strip.intersects(event->rect()))
            continue;
        for (int k = 0; k < columns; ++k) {
            const int column = int(x * ratio) + k;
            if (column >= lines.width())
                break;
            const QRgb ink = reinterpret_cast<const QRgb*>(lines.constScanLine(0))[column]; // premultiplied
            const double a = qAlpha(ink) / 255.0 * opacity;
            const auto mix = [&](int over, int base) { return int(std::lround(over * opacity + base * (1 - a))); };
            const QColor colour(std::min(mix(qRed(ink), under.red()), 255),
                std::min(mix(qGreen(ink), under.green()), 255), std::min(mix(qBlue(ink), under.blue()), 255));
            p.fillRect(QRectF(x + k / ratio, 0, 1 / ratio, height()), colour);
        }
    }
}

} // namespace qv
