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
        // The stripe is clipped to the plate's own rounding, which rounds only its two ends.
        p.save();
        p.setClipPath(VitrelPaint::roundedRect(QRectF(r.left(), r.top(), 2, r.height()), radius));
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), *edge_);
        p.restore();
    }
    VitrelPaint::fillAndStrokeInside(p, r, radius, Qt::transparent, Vitrel::Palette::stroke, Vitrel::Metrics::hairline);
    if (ticked_)
        VitrelPaint::registrationTicks(p, r);
}

} // namespace qv::VitrelUI
