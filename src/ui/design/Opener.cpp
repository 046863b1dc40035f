#include "ui/design/Opener.h"

#include "ui/design/FocusMark.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

namespace qv::VitrelUI {

namespace {

QString nameOf(const QWidget* control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return control->objectName();
}

// A control that Tab could reach in a shown window: nothing between them was hidden on purpose.
bool canTake(const QWidget* control)
{
    return control && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)
        && control->window()->isVisible() && !FocusMark::hiddenOnPurpose(control, control->window());
}

} // namespace

Opener::Opener()
    : Opener(QApplication::focusWidget())
{
}

Opener::Opener(QWidget* control)
    : control_(control)
{
    if (!control)
        return;
    window_ = control->window();
    for (QWidget* up = window_->parentWidget(); up; up = up->parentWidget()) {
        up = up->window();
        under_ << up;
    }
    marked_ = FocusMark::shows(control);
    kind_ = control->metaObject()->className();
    name_ = nameOf(control);
}

void Opener::giveBack(Window window, QWidget* fallback) const
{
    if (isEmpty())
        return;
    QWidget* target = canTake(control_) ? control_.data() : nullptr;
    if (!target && window_ && !name_.isEmpty()) {
        for (QWidget* widget : window_->findChildren<QWidget*>())
            if (widget->metaObject()->className() == kind_ && nameOf(widget) == name_ && canTake(widget)) {
                target = widget;
                break;
            }
    }
    // The control went for good, here or with its window (a sheet whose last button opened another
    // window): the keyboard goes on from where it went meanwhile.
    if (!target && !fallback) {
        QList<QPointer<QWidget>> windows {window_};
        windows += under_;
        const auto shown = std::find_if(
            windows.cbegin(), windows.cend(), [](const QPointer<QWidget>& w) { return w && w->isVisible(); });
        if (shown != windows.cend() && canTake((*shown)->focusWidget()))
            target = (*shown)->focusWidget();
    }
    if (!target && !fallback)
        return;
    // Asked even when the window still reads as active: a sheet that just closed can take the activation
    // with it after this runs, and asking again costs nothing.
    QWidget* top = (target ? target : fallback)->window();
    if (window == Window::toFront)
        top->activateWindow();
    if (target)
        FocusMark::giveFocus(target, marked_);
    else
        FocusMark::focusFirst(fallback, marked_);
}

void Opener::giveBackOnceClosed() const
{
    if (isEmpty())
        return;
    // A tip or a menu up at the time is no window the user opened.
    const auto windowsShown = [] {
        QList<QWidget*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() != Qt::ToolTip && top->windowType() != Qt::Popup)
                shown << top;
        return shown;
    };
    QList<QPointer<QWidget>> before;
    for (QWidget* top : windowsShown())
        before << top;
    QMetaObject::invokeMethod(
        qApp,
        [opener = *this, before, windowsShown] {
            bool opened = false;
            for (QWidget* top : windowsShown())
                opened = opened || std::none_of(before.cbegin(), before.cend(), [top](const QPointer<QWidget>& was) {
                    return was.data() == top;
                });
            opener.giveBack(opened ? Window::asItComes : Window::toFront);
        },
        Qt::QueuedConnection);
}

} // namespace qv::VitrelUI
