#include "ui/design/Plate.h"

#include "ui/design/VitrelPaint.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>

namespace qv::VitrelUI {

Plate::Plate(
    QWidget* content, const QColor& fill, bool ticked, std::optional<QColor> edge, double padding, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , ticked_(ticked)
    , edge_(edge)
    , padding_(padding)
{
    auto* layout = new QVBoxLayout(this);
    const int pad = int(std::lround(padding));
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (content)
        setContent(content);
}

void Plate::setContent(QWidget* content)
{
    if (content_) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        static_cast<QVBoxLayout*>(layout())->addWidget(content_, 0, Qt::AlignTop);
}

namespace {

// How far from its top or bottom a plate's rows differ from the rows between: the corner's radius, the
// registration ticks inside it, and the smoothing at the edge of both.
constexpr int cornerRows = int(Vitrel::Radius::card) + 4;

} // namespace

QRect Plate::drawnRect(const QRect& exposed) const
{
    // Every row between the corner rows looks alike, so the rows exposed are drawn by a plate as tall
    // as they are and its two corner rows: at the plate's own ends where those are exposed, else
    // standing just outside what is exposed. The outline is worked out for that much, not for the
    // whole height of a plate thousands of pixels tall.
    const int height = this->height();
    const int top = exposed.top();
    const int bottom = exposed.bottom() + 1;
    int end = std::min(height, bottom + cornerRows);
    const int start = std::max(0, std::min(top - cornerRows, end - 2 * cornerRows));
    end = std::min(height, std::max(end, start + 2 * cornerRows));
    return QRect(0, start, width(), end - start);
}

void Plate::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect drawn = drawnRect(event->rect());
    if (drawn != rect())
        p.setClipRect(event->rect());
    const QRectF r = QRectF(drawn);
    const double radius = Vitrel::Radius::card;
    p.fillPath(VitrelPaint::roundedRect(r, radius), fill_);
    if (edge_) {
        // The stripe runs down the leading edge inside the plate's shape: where the corners round
        // off, so does the stripe, and nothing of it shows outside the card.
        p.save();
        p.setClipPath(VitrelPaint::roundedRect(r, radius), Qt::IntersectClip);
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), *edge_);
        p.restore();
    }
    VitrelPaint::fillAndStrokeInside(p, r, radius, Qt::transparent, Vitrel::Palette::stroke, Vitrel::Metrics::hairline);
    if (ticked_)
        VitrelPaint::registrationTicks(p, r);
}

} // namespace qv::VitrelUI
