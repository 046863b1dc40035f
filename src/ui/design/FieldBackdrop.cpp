#include "ui/design/FieldBackdrop.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace qv::VitrelUI {

FieldBackdrop::FieldBackdrop(QWidget* surface, const QColor& colour)
    : QObject(surface)
    , colour_(colour)
{
    setObjectName(QStringLiteral("fieldBackdrop"));
}

FieldBackdrop* FieldBackdrop::install(QWidget* surface, const QColor& colour)
{
    Q_ASSERT(colour.alpha() == 255);
    FieldBackdrop* backdrop = of(surface);
    if (backdrop)
        backdrop->colour_ = colour;
    else
        backdrop = new FieldBackdrop(surface, colour);
    // First among the field's filters, so the backdrop is down before anything else paints.
    surface->installEventFilter(backdrop);
    // The field covers its whole rectangle itself, so nothing beneath it paints for its changes.
    surface->setAttribute(Qt::WA_OpaquePaintEvent);
    surface->update();
    return backdrop;
}

FieldBackdrop* FieldBackdrop::of(const QWidget* surface)
{
    return surface ? surface->findChild<FieldBackdrop*>(QStringLiteral("fieldBackdrop"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

bool FieldBackdrop::eventFilter(QObject* watched, QEvent* event)
{
    // Runs inside the field's paint event, before the field draws its text and caret over it.
    if (event->type() == QEvent::Paint && watched == parent()) {
        QPainter p(static_cast<QWidget*>(watched));
        p.fillRect(static_cast<QPaintEvent*>(event)->rect(), colour_);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::VitrelUI
