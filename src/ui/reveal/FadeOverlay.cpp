#include "ui/reveal/FadeOverlay.h"

#include <QPainter>

namespace qv {

FadeOverlay::FadeOverlay(QWidget* host, QPixmap picture, QRect at)
    : QWidget(host)
    , picture_(std::move(picture))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(at);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    connect(&animation_, &QVariantAnimation::finished, this, &QObject::deleteLater);
}

FadeOverlay* FadeOverlay::over(QWidget* host, QWidget* leaving, int ms, QEasingCurve curve)
{
    if (!host || !leaving || ms <= 0 || !leaving->isVisible() || leaving->size().isEmpty())
        return nullptr;
    auto* overlay = new FadeOverlay(host, leaving->grab(), leaving->geometry());
    overlay->show();
    overlay->raise();
    overlay->animation_.setStartValue(1.0);
    overlay->animation_.setEndValue(0.0);
    overlay->animation_.setDuration(ms);
    overlay->animation_.setEasingCurve(curve);
    overlay->animation_.start();
    return overlay;
}

void FadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawPixmap(0, 0, picture_);
}

} // namespace qv
