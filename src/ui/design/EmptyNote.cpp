/*
 * Wraps one text widget in an even margin and paints the box behind it.
 */
#include "ui/design/EmptyNote.h"

#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv::VitrelUI {

EmptyNote::EmptyNote(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(new WrappedText(text, Vitrel::Typography::body(Vitrel::Typography::proseSm), Vitrel::Palette::textTertiary))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    // The text was made without a parent; adding it to this widget's layout gives it one, and so
    // an owner.
    layout->addWidget(text_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString EmptyNote::text() const
{
    return text_->text();
}

void EmptyNote::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half opacity lets whatever the parent painted show through the fill.
    VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Vitrel::Radius::control,
        withOpacity(Vitrel::Palette::surface, 0.5), Vitrel::Palette::strokeSoft, Vitrel::Metrics::hairline);
}

} // namespace qv::VitrelUI
