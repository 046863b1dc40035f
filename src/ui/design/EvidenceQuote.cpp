/*
 * Stacks a wrapped quote over an optional footer and paints the paper card behind them. The footer
 * is built once, in the constructor, from whichever of the two optional texts were given, so
 * neither can be changed afterwards. Only the line limit of the quote can be.
 */
#include "ui/design/EvidenceQuote.h"

#include "ui/design/Mono.h"
#include "ui/design/SystemLabel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv::VitrelUI {

EvidenceQuote::EvidenceQuote(
    const QString& text, std::optional<QString> meta, std::optional<QString> reference, QWidget* parent)
    : QWidget(parent)
    , quote_(new WrappedText(
          text, Vitrel::Typography::serif(Vitrel::Typography::prose), Vitrel::Palette::Obverse::text, 4))
    , meta_(std::move(meta))
    , reference_(std::move(reference))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(11);
    column->addWidget(quote_);
    // hasFooter() reads the members, since the parameters were moved from above. A text that is
    // present but empty still counts and gets its label.
    if (hasFooter()) {
        auto* footer = new QHBoxLayout;
        footer->setSpacing(10);
        if (meta_) {
            auto* label = new SystemLabel(*meta_, Vitrel::Palette::Obverse::textMuted, Vitrel::Typography::labelSm);
            // The object name lets the label be found among the children, as no member points to
            // it.
            label->setObjectName(QStringLiteral("meta"));
            footer->addWidget(label);
        }
        // Added even without a meta label, so that a lone reference still sits at the trailing
        // edge.
        footer->addStretch(1);
        if (reference_) {
            auto* ref = new Mono(*reference_, Vitrel::Typography::labelSm, 0, Vitrel::Palette::Obverse::textFaint);
            ref->setObjectName(QStringLiteral("reference"));
            ref->setFixed(true);
            footer->addWidget(ref);
        }
        column->addLayout(footer);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString EvidenceQuote::text() const
{
    return quote_->text();
}

void EvidenceQuote::setMaximumLines(int lines)
{
    quote_->setMaximumLines(lines);
}

void EvidenceQuote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QPainterPath shape = VitrelPaint::roundedRect(r, Vitrel::Radius::tick);
    // The clip stays on for the stripe below, whose square corners would otherwise stick out of
    // the rounded card.
    p.setClipPath(shape);
    p.fillPath(shape, Vitrel::Palette::Obverse::raised);
    p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), Vitrel::Palette::Obverse::signal);
}

} // namespace qv::VitrelUI
