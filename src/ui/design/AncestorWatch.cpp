/*
 * Filters the events of one widget and its ancestors, and calls moved_ when one may have shifted
 * it. The widget is watched from construction, its ancestors only once rewatch() has run.
 */
#include "ui/design/AncestorWatch.h"

#include <QEvent>
#include <QWidget>

namespace qv::VitrelUI {

AncestorWatch::AncestorWatch(QWidget& widget, std::function<void()> moved)
    : widget_(widget)
    , moved_(std::move(moved))
{
    widget_.installEventFilter(this);
}

AncestorWatch::~AncestorWatch()
{
    widget_.removeEventFilter(this);
    unwatch();
}

void AncestorWatch::unwatch()
{
    // An ancestor may have been destroyed since; its QPointer is then null.
    for (const QPointer<QWidget>& w : watched_)
        if (w)
            w->removeEventFilter(this);
    watched_.clear();
}

void AncestorWatch::rewatch()
{
    unwatch();
    // The window itself is watched, then the walk stops.
    for (QWidget* w = widget_.parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        watched_.emplace_back(w);
    }
}

bool AncestorWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Done first, so moved_ runs with the new chain already watched.
        rewatch();
        moved_();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        moved_();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::VitrelUI
