#include "ui/reveal/FadeOverlay.h"

#include "ui/design/chart/ImagePool.h"

#include <QPainter>

namespace qv {

FadeOverlay::FadeOverlay(QWidget* host, QImage picture, QRect at)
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
    // The picture is as large as the stage and taken at every step: it is drawn into memory kept from
    // the last one, as a fresh picture of that size would first wait on thousands of page faults.
    const double ratio = leaving->devicePixelRatioF();
    QImage picture = ImagePool::take((QSizeF(leaving->size()) * ratio).toSize(), ratio);
    leaving->render(&picture, QPoint(), QRegion(leaving->rect()),
        QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    auto* overlay = new FadeOverlay(host, std::move(picture), leaving->geometry());
    overlay->show();
    overlay->raise();
    overlay->animation_.setStartValue(1.0);
    overlay->animation_.setEndValue(0.0);
    overlay->animation_.setDuration(ms);
    overlay->animation_.setEasingCurve(curve);
    overlay->animation_.start();
    return overlay;
}

FadeOverlay::~FadeOverlay()
{
    ImagePool::recycle(std::move(picture_));
}

void FadeOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity_);
    p.drawImage(0, 0, picture_);
}

} // namespace qv
