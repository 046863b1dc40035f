/*
 * Draws a slim scroll bar over a scroll area in place of the platform's own, which is switched off
 * but still holds the range and the value. Changes of that hidden bar move and reveal the thumb,
 * and dragging or clicking here writes back to it, so the position is kept in one place. Revealing
 * fades the thumb in and starts a timer; when the timer runs out the thumb fades away unless the
 * pointer is still over the area or a drag is under way.
 */
#include "ui/design/OverlayScrollBar.h"

#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace qv::VitrelUI {

namespace {
constexpr double inset = 3; // from the area's top, bottom and right edge
constexpr int fadeMs = 180;
} // namespace

OverlayScrollBar* OverlayScrollBar::install(QAbstractScrollArea* area)
{
    return new OverlayScrollBar(area);
}

OverlayScrollBar::OverlayScrollBar(QAbstractScrollArea* area)
    : QWidget(area)
    , area_(area)
    , bar_(area->verticalScrollBar())
{
    setObjectName(QStringLiteral("overlayScrollBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The bar starts unseen, so clicks at the right edge must reach the content beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    // The platform's bar takes room and looks like another application's; this one floats over the
    // content instead.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    fade_.setDuration(fadeMs);
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        visibility_ = value.toDouble();
        // Below 5 percent visibility the mouse passes through again, so a faded bar doesn't
        // swallow clicks meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents, visibility_ < 0.05);
        update();
    });
    linger_.setSingleShot(true);
    linger_.setInterval(lingerMs);
    connect(&linger_, &QTimer::timeout, this, [this] {
        // If the pointer is still here the thumb stays, and leaving the area or the bar starts the
        // timer anew.
        if (!hovered_ && !dragging_ && !pointerOverArea())
            fadeTo(0);
    });

    connect(bar_, &QScrollBar::valueChanged, this, [this] {
        update();
        reveal();
    });
    // Content that grew or shrank may make scrolling possible or needless, which place() turns
    // into shown or hidden.
    connect(bar_, &QScrollBar::rangeChanged, this, [this] {
        place();
        update();
    });
    // The area and its viewport are both watched: either may report the resize, show or pointer
    // event that matters here.
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    place();
}

bool OverlayScrollBar::isScrollable() const
{
    return bar_->maximum() > bar_->minimum();
}

QRectF OverlayScrollBar::thumbRect() const
{
    const double track = height() - 2 * inset;
    const double range = bar_->maximum() - bar_->minimum();
    if (track <= 0 || range <= 0)
        return {};
    const double page = std::max(1, bar_->pageStep());
    // The thumb takes the share of the track that a page takes of the whole content, but no less
    // than minimumThumb. With a track of 200, a page of 200 and a range of 600 that is 200 * 200 /
    // 800 = 50, if the minimum is no larger.
    const double length = std::clamp(track * page / (range + page), double(minimumThumb), track);
    // Only the track left over by the thumb is travelled: in the same case a value 300 above the
    // minimum gives 3 + 150 * 300 / 600 = 78.
    const double top = inset + (track - length) * (bar_->value() - bar_->minimum()) / range;
    const double width = hovered_ || dragging_ ? hoverThumbWidth : thumbWidth;
    // The right edge stays put, so the thumb widens to the left under the pointer.
    return QRectF(this->width() - inset - width, top, width, length);
}

void OverlayScrollBar::place()
{
    const QRect viewport = area_->viewport()->geometry();
    // QRect::right() is the last column inside the rectangle, hence the 1 to reach the true edge.
    setGeometry(viewport.right() + 1 - trackWidth, viewport.top(), trackWidth, viewport.height());
    setVisible(isScrollable());
    // Keeps the bar above the viewport, its sibling in the area.
    raise();
}

void OverlayScrollBar::reveal()
{
    if (!isScrollable())
        return;
    fadeTo(1);
    linger_.start();
}

void OverlayScrollBar::fadeTo(double target)
{
    // A fade already on its way to this target goes on; restarting it at each scroll step would
    // keep putting off its end.
    if (fade_.state() == QAbstractAnimation::Running && fade_.endValue().toDouble() == target)
        return;
    fade_.stop();
    if (visibility_ == target)
        return;
    // Starts from the present strength, so a fade turned round halfway doesn't jump.
    fade_.setStartValue(visibility_);
    fade_.setEndValue(target);
    fade_.start();
}

bool OverlayScrollBar::pointerOverArea() const
{
    return area_->underMouse();
}

bool OverlayScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        place();
        break;
    case QEvent::Enter:
        reveal();
        break;
    case QEvent::Leave:
        // Moving from the viewport onto the bar leaves the viewport but not the area, so only the
        // area's own leave counts.
        if (watched == area_)
            linger_.start();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayScrollBar::paintEvent(QPaintEvent*)
{
    if (visibility_ <= 0 || !isScrollable())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF thumb = thumbRect();
    if (hovered_ || dragging_) {
        // A faint groove while the pointer is on the bar, so the thumb reads as something to hold.
        const QRectF groove(thumb.left(), inset, thumb.width(), height() - 2 * inset);
        p.setBrush(withOpacity(Vitrel::Palette::strokeSoft, visibility_));
        p.drawRoundedRect(groove, groove.width() / 2, groove.width() / 2);
    }
    const double strength = dragging_ ? 0.5 : (hovered_ ? 0.4 : 0.26);
    // The fade scales the strength of each state: hovered at half visibility gives 0.4 * 0.5 =
    // 0.2.
    p.setBrush(withOpacity(Vitrel::Palette::textPrimary, strength * visibility_));
    p.drawRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
}

void OverlayScrollBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QRectF thumb = thumbRect();
    const double y = event->position().y();
    if (y >= thumb.top() && y <= thumb.bottom()) {
        dragging_ = true;
        // Remembers where the thumb was grabbed, so that it doesn't jump to put its top under the
        // pointer.
        dragOffset_ = y - thumb.top();
    } else {
        // A click beside the thumb moves one page towards the pointer and starts no drag.
        bar_->triggerAction(y < thumb.top() ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    }
    reveal();
    update();
}

void OverlayScrollBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QRectF thumb = thumbRect();
    const double travel = height() - 2 * inset - thumb.height();
    if (travel <= 0)
        return;
    // The inverse of thumbRect(): with a travel of 150, a thumb top at 78 gives (78 - 3) / 150 =
    // 0.5, or 300 of a range of 600. Clamping holds the value at the ends when the pointer goes
    // past them.
    const double at = std::clamp((event->position().y() - dragOffset_ - inset) / travel, 0.0, 1.0);
    bar_->setValue(bar_->minimum() + int(std::lround(at * (bar_->maximum() - bar_->minimum()))));
}

void OverlayScrollBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    // The pointer may have left during the drag, so the wait before fading starts afresh here.
    linger_.start();
    update();
}

void OverlayScrollBar::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    reveal();
    update();
    QWidget::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent* event)
{
    hovered_ = false;
    linger_.start();
    update();
    QWidget::leaveEvent(event);
}

} // namespace qv::VitrelUI
