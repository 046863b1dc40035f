/*
 * Scrolls a row by driving a horizontal scroll bar that is itself hidden. Wheel turns and the kept
 * child move that bar, and its signals, like a resize, lead to placeFades(), which lays an overlay
 * on either edge and shows it only while content is hidden on that side. The bar is thus the one
 * record of how far the row has scrolled.
 */
#include "ui/design/SidewaysScroll.h"

#include "ui/design/Vitrel.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace qv::VitrelUI {

namespace {

class Fade : public QWidget
{
public:
    Fade(bool leading, const QColor& behind, QWidget* parent)
        : QWidget(parent)
        , m_leading(leading)
        , m_behind(behind)
    {
        // Without this the overlay would take the clicks and wheel turns meant for the row beneath
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Both fades run from the outer edge inward, the trailing one from width() back to 0, so
        // the solid colour sits at the edge on either side.
        QLinearGradient fade(m_leading ? 0 : width(), 0, m_leading ? width() : 0, 0);
        fade.setColorAt(0, m_behind);
        fade.setColorAt(1, withOpacity(m_behind, 0));
        p.fillRect(rect(), fade);
    }

private:
    bool m_leading;
    QColor m_behind;
};

} // namespace

SidewaysScroll::SidewaysScroll(const QColor& behind, QWidget* parent)
    : QScrollArea(parent)
    , m_leadingFade(new Fade(true, behind, this))
    , m_trailingFade(new Fade(false, behind, this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SidewaysScroll::placeFades);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // The range follows the layout, so a scroll asked for before the first layout is repeated
        // here once there is room to scroll. m_kept turns null if the child is deleted.
        if (m_kept)
            ensureWidgetVisible(m_kept, fadeWidth, 0);
        placeFades();
    });
}

void SidewaysScroll::keepInView(QWidget* child)
{
    m_kept = child;
    if (child)
        ensureWidgetVisible(child, fadeWidth, 0);
}

void SidewaysScroll::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = horizontalScrollBar();
    // Pixel deltas are used as they are; otherwise a wheel notch of 120 units becomes 30 pixels.
    // The axis that moved further decides, the vertical one on a tie.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // A row with nothing hidden, or a wheel at its end, leaves the turn to the page around it.
    const bool atEnd = (step > 0 && bar->value() == bar->minimum()) || (step < 0 && bar->value() == bar->maximum());
    if (bar->maximum() == 0 || step == 0 || atEnd) {
        event->ignore();
        return;
    }
    // A positive step moves towards the start of the row; the bar keeps the value within its
    // range.
    bar->setValue(bar->value() - step);
    event->accept();
}

void SidewaysScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeFades();
}

void SidewaysScroll::placeFades()
{
    const QScrollBar* bar = horizontalScrollBar();
    // A third of the width at most, so the fades never meet: a row 60 wide gets 20 on each side
    // and 20 clear between them.
    const int w = std::min(fadeWidth, width() / 3);
    m_leadingFade->setGeometry(0, 0, w, height());
    m_trailingFade->setGeometry(width() - w, 0, w, height());
    m_leadingFade->setVisible(bar->value() > bar->minimum());
    m_trailingFade->setVisible(bar->value() < bar->maximum());
    // The fades are siblings of the viewport, so they have to stand above it to be seen.
    m_leadingFade->raise();
    m_trailingFade->raise();
}

} // namespace qv::VitrelUI
