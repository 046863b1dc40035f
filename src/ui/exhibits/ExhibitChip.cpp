/*
 * Wraps a label widget from the caller in a button and keeps the look in step with one flag,
 * `selected_`. The constructor adopts the label and then runs setSelected(), which recolours the
 * texts found inside, while paintEvent() reads the same flag for fill and border.
 */
#include "ui/exhibits/ExhibitChip.h"

#include "ui/design/FocusMark.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QBoxLayout>
#include <QPainter>

namespace qv {

ExhibitChip::ExhibitChip(bool selected, QWidget* label, QWidget* parent)
    : QAbstractButton(parent)
    , selected_(selected)
{
    VitrelUI::FocusMark::install(this, Vitrel::Radius::tick);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(0);
    label->setParent(this);
    // Presses over the label reach the chip itself, so the whole rectangle acts as one button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    for (auto* text : label->findChildren<VitrelUI::TextLine*>())
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must come after the label is reparented, because setSelected() finds the texts by searching
    // the chip's descendants.
    setSelected(selected);
}

QColor ExhibitChip::foreground() const
{
    return selected_ ? Vitrel::Palette::textPrimary : Vitrel::Palette::textTertiary;
}

void ExhibitChip::setSelected(bool selected)
{
    selected_ = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    QList<VitrelUI::TextLine*> texts = findChildren<VitrelUI::TextLine*>();
    for (VitrelUI::TextLine* text : texts)
        text->setColor(foreground());
    // Fill and border are chosen at paint time, so a state change needs a repaint.
    update();
}

QSize ExhibitChip::sizeHint() const
{
    return layout()->sizeHint();
}

void ExhibitChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VitrelPaint::fillAndStrokeInside(p, QRectF(rect()), Vitrel::Radius::tick,
        selected_ ? Vitrel::Palette::accentSoft : QColor(Qt::transparent),
        selected_ ? withOpacity(Vitrel::Palette::accent, 0.6) : Vitrel::Palette::strokeStrong);
}

} // namespace qv
