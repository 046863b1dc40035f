#pragma once

// Walks a window's Tab chain as a keyboard user does: Tab (or Shift+Tab) pressed on whatever has the
// focus, until the focus comes back to the first stop it reached.

#include "ui/design/FocusMark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRect>
#include <QTest>
#include <QWidget>

namespace qv::test {

// What a stop is called: its accessible name, else a button's text, else its object name.
inline QString stopName(const QWidget* stop)
{
    if (!stop)
        return QStringLiteral("(nothing)");
    if (!stop->accessibleName().isEmpty())
        return stop->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(stop); button && !button->text().isEmpty())
        return button->text();
    if (!stop->objectName().isEmpty())
        return stop->objectName();
    return QString::fromLatin1(stop->metaObject()->className());
}

struct TabWalk
{
    // Every stop in the order reached, starting with the first after the focus the walk began on.
    QStringList stops;
    // Whether the focus came back to the first stop within the walk.
    bool cameRound = false;
    // Controls of the design that took the focus without showing the mark.
    QStringList unmarked;
    // The stops themselves.
    QList<const QWidget*> reached;
};

// Walks from the top of the window's chain: the focus is cleared first, so the first stop is the
// first control Tab reaches in the window.
inline TabWalk walkTabs(QWidget* window, bool backwards = false, int limit = 200)
{
    TabWalk walk;
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    const QWidget* first = nullptr;
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        if (now == first) {
            walk.cameRound = true;
            break;
        }
        if (!first)
            first = now;
        walk.stops << stopName(now);
        walk.reached << now;
        if (VitrelUI::FocusMark::of(now) && !VitrelUI::FocusMark::shows(now))
            walk.unmarked << stopName(now);
    }
    return walk;
}

// The controls under `root` that Tab should reach (shown, enabled, taking focus from Tab) and the walk
// never did.
inline QStringList neverReached(const QWidget* root, const TabWalk& walk)
{
    QStringList missed;
    for (const QWidget* control : root->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || control->focusProxy())
            continue;
        if (!control->isVisible() || !control->isEnabled() || walk.reached.contains(control))
            continue;
        missed << stopName(control);
    }
    return missed;
}

// Tabs from the window's focus to the stop called `name`; false when a whole round never reaches it.
// Whether any of `widget` shows inside `within`: neither scrolled nor clipped away by what holds it.
inline bool inView(const QWidget* widget, const QWidget* within)
{
    QRect shown(widget->mapTo(within, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != within; up = up->parentWidget())
        shown &= QRect(up->mapTo(within, QPoint(0, 0)), up->size());
    return !(shown & within->rect()).isEmpty();
}

inline bool tabTo(QWidget* window, const QString& name, int limit = 200)
{
    for (int i = 0; i < limit; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && stopName(focus) == name && VitrelUI::FocusMark::shows(focus))
            return true;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return false;
}

} // namespace qv::test
