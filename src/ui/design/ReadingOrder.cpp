#include "ui/design/ReadingOrder.h"

#include <algorithm>
#include <functional>

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QPair>
#include <QWidget>

namespace qv::VitrelUI::ReadingOrder {

namespace {

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->isWindow();
}

// Top to bottom, and what stands side by side (a column beside another) left to right: widgets are
// taken by their tops into bands of those that overlap one another down the page, each band read left to
// right.
void sortAsShown(QList<QWidget*>& widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(),
        [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    for (qsizetype start = 0; start < widgets.size();) {
        qsizetype end = start + 1;
        int bottom = widgets.at(start)->geometry().bottom();
        while (end < widgets.size() && widgets.at(end)->geometry().top() <= bottom) {
            bottom = std::max(bottom, widgets.at(end)->geometry().bottom());
            ++end;
        }
        std::stable_sort(widgets.begin() + start, widgets.begin() + end,
            [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        start = end;
    }
}

void fromLayout(const QLayout* layout, const QWidget* parent, QList<QWidget*>& into)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items << layout->itemAt(i);
    if (qobject_cast<const QGridLayout*>(layout) || qobject_cast<const QFormLayout*>(layout)) {
        // Their items stand in the order they were added: read them by where they are placed.
        std::stable_sort(items.begin(), items.end(), [](QLayoutItem* a, QLayoutItem* b) {
            const QRect one = a->geometry();
            const QRect two = b->geometry();
            return one.top() != two.top() ? one.top() < two.top() : one.left() < two.left();
        });
    } else if (auto* box = qobject_cast<const QBoxLayout*>(layout);
               box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)) {
        std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : items) {
        if (QWidget* widget = item->widget()) {
            if (widget->parentWidget() == parent && !into.contains(widget))
                into << widget;
        } else if (const QLayout* inner = item->layout()) {
            fromLayout(inner, parent, into);
        }
    }
}

void collect(const QWidget* part, QList<QWidget*>& into)
{
    for (QWidget* child : children(part)) {
        if (takesTab(child))
            into << child;
        collect(child, into);
    }
}

// The last control inside `widget` or `widget` itself, reading backwards.
QWidget* lastIn(const QWidget* widget)
{
    const QList<QWidget*> inside = children(widget);
    for (auto at = inside.crbegin(); at != inside.crend(); ++at)
        if (QWidget* found = lastIn(*at))
            return found;
    return takesTab(widget) ? const_cast<QWidget*>(widget) : nullptr;
}

} // namespace

QList<QWidget*> children(const QWidget* parent)
{
    QList<QWidget*> ordered;
    if (const QLayout* layout = parent->layout())
        fromLayout(layout, parent, ordered);
    QList<QWidget*> rest;
    for (QObject* object : parent->children())
        if (auto* widget = qobject_cast<QWidget*>(object); widget && !widget->isWindow() && !ordered.contains(widget))
            rest << widget;
    sortAsShown(rest);
    return ordered + rest;
}

QList<QWidget*> controls(const QWidget* part)
{
    QList<QWidget*> found;
    if (part)
        collect(part, found);
    return found;
}

QWidget* controlBefore(const QWidget* part)
{
    for (const QWidget* at = part; at && !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (!parent)
            break;
        const QList<QWidget*> siblings = children(parent);
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) - 1; i >= 0; --i)
            if (QWidget* found = lastIn(siblings.at(i)))
                return found;
    }
    return nullptr;
}

void place(QWidget* part)
{
    if (!part || part->isWindow())
        return;
    // A holder that takes Tab itself is read first, its controls after it: the part is put in place with
    // it. (The toolkit moves a widget together with the controls that follow it inside it, so a part
    // moved after a holder of its own would be spliced after a piece of itself.)
    for (QWidget* up = part->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (takesTab(up))
            part = up;
    // The part itself stands first: a list that makes its rows later puts them right after it.
    QList<QWidget*> list = controls(part);
    list.prepend(part);
    QWidget* after = controlBefore(part);
    if (!after)
        after = part->window();
    // The toolkit orders only widgets that take focus; the window, or a part that takes none, takes
    // it for the moves that put it in place.
    QList<QPair<QWidget*, Qt::FocusPolicy>> lent;
    for (QWidget* widget : {after, part})
        if (widget->focusPolicy() == Qt::NoFocus) {
            lent.append({widget, widget->focusPolicy()});
            widget->setFocusPolicy(Qt::TabFocus);
        }
    QWidget::setTabOrder(after, part);
    for (qsizetype i = 1; i < list.size(); ++i)
        QWidget::setTabOrder(list.at(i - 1), list.at(i));
    for (const auto& [widget, policy] : lent)
        widget->setFocusPolicy(policy);
}

} // namespace qv::VitrelUI::ReadingOrder
