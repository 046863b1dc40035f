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
    if (watched != parent())
        return QObject::eventFilter(watched, event);
    auto* surface = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::StyleChange:
        // A style sheet's polish clears the mark, before the first show and at each change of style.
        surface->setAttribute(Qt::WA_OpaquePaintEvent);
        break;
    case QEvent::Paint: {
        // Inside the field's paint event, before the field draws its text and caret over it.
        QPainter p(surface);
        p.fillRect(static_cast<QPaintEvent*>(event)->rect(), colour_);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::VitrelUI
