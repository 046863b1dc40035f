/*
 * Frames a text field and a drop zone, each painted from one flag: focused or targeted. The
 * field's frame watches focus events through event filters on the field and its inner widgets, and
 * repaints when the flag is set. The drop plate watches nothing itself: its owner sets the flag
 * through setTargeted.
 */
#include "ui/design/FieldChrome.h"

#include "ui/design/FieldBackdrop.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace qv::VitrelUI {

FieldChrome::FieldChrome(QWidget* field, QWidget* parent)
    : QWidget(parent)
    , field_(field)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 8, 11, 8);
    layout->addWidget(field_);
    // The line edit gives up its own frame and base colour, so that only the chrome's edge and
    // surface are seen.
    if (auto* edit = qobject_cast<QLineEdit*>(field_)) {
        edit->setFrame(false);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        edit->setPalette(palette);
    }
    // Every edit in the chrome (the field, or the field of a search row) stands on the chrome's
    // surface, painted by the edit itself so that its caret repaints nothing else.
    QList<QLineEdit*> edits = field_->findChildren<QLineEdit*>();
    // findChildren leaves out the object it is called on, so a field that is itself a line edit is
    // added here.
    if (auto* edit = qobject_cast<QLineEdit*>(field_))
        edits.prepend(edit);
    for (QLineEdit* edit : edits)
        FieldBackdrop::install(edit, Vitrel::Palette::surface);
    field_->installEventFilter(this);
    // Focus events go to the widget that gets the focus, not to its parents, so each inner widget
    // that can take it needs the filter. Widgets added to the field later are not watched.
    for (QWidget* inner : field_->findChildren<QWidget*>())
        if (inner->focusPolicy() != Qt::NoFocus)
            inner->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A value set by the caller lasts until the next focus event inside the field.
void FieldChrome::setFocused(bool focused)
{
    focused_ = focused;
    update();
}

QColor FieldChrome::focusedBorder()
{
    return withOpacity(Vitrel::Palette::cool, 0.5);
}

QColor FieldChrome::borderColor() const
{
    return focused_ ? focusedBorder() : withOpacity(Vitrel::Palette::rim, idleRimOpacity);
}

bool FieldChrome::eventFilter(QObject* watched, QEvent* event)
{
    const bool inside = watched == field_ || field_->isAncestorOf(qobject_cast<QWidget*>(watched));
    // When focus moves between two inner widgets, the first one's FocusOut clears the flag and the
    // second one's FocusIn sets it again, so the edge ends up focused.
    if (inside && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void FieldChrome::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    VitrelPaint::fillAndStrokeInside(
        p, QRectF(rect()), Vitrel::Radius::tick, Vitrel::Palette::surface, borderColor(), Vitrel::Metrics::hairline);
}

DropPlate::DropPlate(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
}

void DropPlate::setTargeted(bool targeted)
{
    targeted_ = targeted;
    update();
}

QColor DropPlate::fillColor() const
{
    return targeted_ ? Vitrel::Palette::accentSoft : Vitrel::Palette::surface;
}

QColor DropPlate::borderColor() const
{
    return targeted_ ? Vitrel::Palette::accent : Vitrel::Palette::rim;
}

void DropPlate::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    p.fillPath(VitrelPaint::roundedRect(r, Vitrel::Radius::control), fillColor());
    // Qt measures dashes in pen widths, not points. Flat caps keep each dash at its given length,
    // where square caps would eat into the gaps.
    QPen pen(borderColor(), Vitrel::Metrics::hairline, Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({6, 5});
    pen.setDashOffset(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Moved in by half a point on each side, with the radius cut by the same half so that the
    // corners stay parallel to the fill's.
    p.drawPath(VitrelPaint::roundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), Vitrel::Radius::control - 0.5));
}

} // namespace qv::VitrelUI
