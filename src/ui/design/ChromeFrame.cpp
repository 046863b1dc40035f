/*
 * Three wrappers that hold one content widget in a zero-margin layout; two paint chrome behind it
 * and the third recomputes its side margins at each resize. Since children paint over their
 * parent, opaque content hides the chrome it covers.
 */
#include "ui/design/ChromeFrame.h"

#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace qv::VitrelUI {

namespace {
void holdContent(QWidget* frame, QWidget* content)
{
    // The layout exists even for null content, which lets GutteredPage::resizeEvent use layout()
    // unchecked. Adding the content makes the frame its parent and so its owner.
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
}
} // namespace

CardFrame::CardFrame(QWidget* content, const QColor& fill, double radius, const QColor& stroke, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , radius_(radius)
    , stroke_(stroke)
{
    holdContent(this, content);
}

void CardFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VitrelPaint::card(p, QRectF(rect()), fill_, radius_, stroke_);
}

PlateFrame::PlateFrame(QWidget* content, const QColor& fill, double radius, bool ticked, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , radius_(radius)
    , ticked_(ticked)
{
    holdContent(this, content);
}

void PlateFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VitrelPaint::plate(p, QRectF(rect()), fill_, radius_, ticked_);
}

GutteredPage::GutteredPage(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    holdContent(this, content);
}

void GutteredPage::resizeEvent(QResizeEvent* event)
{
    const int gutter = int(std::lround(Vitrel::Metrics::pageGutter(event->size().width())));
    layout()->setContentsMargins(gutter, 0, gutter, 0);
}

} // namespace qv::VitrelUI
