/*
 * Switches pages at once and plays the change as two pictures on an overlay above them.
 * showScene() takes one picture before the switch and one after, then starts the animation; its
 * values drive the overlay's progress, and its end hides the overlay and frees the pictures. A
 * stack that is not visible switches without any of this.
 */
#include "ui/design/SceneStack.h"

#include "core/design/MotionSettings.h"

#include <algorithm>

#include <QPainter>

namespace qv::VitrelUI {

// Draws the two snapshots over the stack while the transition runs; it takes no input.
class SceneStack::Overlay : public QWidget
{
public:
    explicit Overlay(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    QPixmap from, to;
    double progress = 0;
    bool slide = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Progress may pass 1, so positions follow it up to 1.2 while opacities stay within 0 to
        // 1. At 500 wide the shift is 60: at 0.25 the old picture stands at -15 with opacity 0.75,
        // the new one at 45 with 0.25.
        const double t = std::clamp(progress, 0.0, 1.2);
        const double shift = slide ? width() * 0.12 : 0;
        p.setOpacity(std::clamp(1 - t, 0.0, 1.0));
        p.drawPixmap(QPointF(-shift * t, 0), from);
        p.setOpacity(std::clamp(t, 0.0, 1.0));
        p.drawPixmap(QPointF(shift * (1 - t), 0), to);
    }
};

SceneStack::SceneStack(QWidget* parent)
    : QStackedWidget(parent)
    , overlay_(new Overlay(this))
{
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        overlay_->progress = value.toDouble();
        overlay_->update();
    });
    connect(&animation_, &QAbstractAnimation::finished, this, [this] {
        overlay_->hide();
        overlay_->from = overlay_->to = QPixmap();
    });
}

void SceneStack::showScene(int index)
{
    if (index == currentIndex() || index < 0 || index >= count())
        return;
    const bool visible = isVisible() && currentWidget();
    // Must come before setCurrentIndex(), while the old page is still current. The grab takes the
    // page alone, so an overlay still running does not get into the picture.
    const QPixmap from = visible ? currentWidget()->grab() : QPixmap();
    setCurrentIndex(index);
    if (!visible)
        return;
    const bool reduced = Vitrel::Motion::reduceMotion();
    overlay_->from = from;
    overlay_->to = currentWidget()->grab();
    overlay_->slide = !reduced;
    overlay_->progress = 0;
    overlay_->setGeometry(rect());
    // Pages added or raised since the overlay was made would otherwise cover it.
    overlay_->raise();
    overlay_->show();
    animation_.stop();
    animation_.setMotion(Vitrel::Motion::scene(reduced));
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.start();
}

} // namespace qv::VitrelUI
