#include "ui/design/Plate.h"

#include "ui/design/VitrelPaint.h"

#include <cmath>

#include <QBoxLayout>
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

void Plate::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = Vitrel::Radius::card;
    p.fillPath(VitrelPaint::roundedRect(r, radius), fill_);
    if (edge_) {
        // The stripe runs down the leading edge inside the plate's shape: where the corners round
        // off, so does the stripe, and nothing of it shows outside the card.
        p.save();
        p.setClipPath(VitrelPaint::roundedRect(r, radius));
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), *edge_);
        p.restore();
    }
    VitrelPaint::fillAndStrokeInside(p, r, radius, Qt::transparent, Vitrel::Palette::stroke, Vitrel::Metrics::hairline);
    if (ticked_)
        VitrelPaint::registrationTicks(p, r);
}

} // namespace qv::VitrelUI
