/*
 * Remembers the focused control as an item index, a key and a position among the item's Tab stops,
 * which still mean something once the old widgets are gone. The constructor records them before
 * the rebuild, and restore() turns them back into a widget of the new list. Both count stops with
 * the same walk, so the positions match.
 */
#include "ui/design/KeptFocus.h"

#include "ui/design/FocusMark.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

namespace qv::VitrelUI {

namespace {

// The Tab stops of an item, itself first when it is one.
QList<QWidget*> stopsOf(QWidget* item)
{
    QList<QWidget*> stops;
    if (item->focusPolicy() & Qt::TabFocus)
        stops << item;
    // The focus chain is a ring, so the walk ends on coming back to the item.
    for (QWidget* next = item->nextInFocusChain(); next && next != item; next = next->nextInFocusChain())
        if (item->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !stops.contains(next))
            stops << next;
    return stops;
}

} // namespace

KeptFocus::KeptFocus(QWidget* area, qsizetype count, const Item& item, const Key& key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!area || !focus || !area->isAncestorOf(focus))
        return;
    had_ = true;
    focused_ = focus;
    marked_ = FocusMark::shows(focus);
    for (qsizetype i = 0; i < count; ++i) {
        QWidget* made = item(i);
        if (!made || (made != focus && !made->isAncestorOf(focus)))
            continue;
        index_ = i;
        key_ = key(i);
        // indexOf gives -1 when the focused widget is not a Tab stop; the item's first stop then
        // stands in for it.
        stop_ = std::max<qsizetype>(0, stopsOf(made).indexOf(focus));
        return;
    }
}

void KeptFocus::release() const
{
    if (had_ && focused_)
        focused_->clearFocus();
}

void KeptFocus::restore(qsizetype count, const Item& item, const Key& key, QWidget* fallback) const
{
    if (!had_)
        return;
    if (count <= 0) {
        if (fallback)
            FocusMark::giveFocus(fallback, marked_);
        return;
    }
    // Used when no key matches: index 4 in a list now of 3 becomes 2, and focus that was in the
    // area but on no item goes to the first.
    qsizetype at = index_ < 0 ? 0 : std::min(index_, count - 1);
    if (index_ >= 0)
        for (qsizetype i = 0; i < count; ++i)
            if (key(i) == key_) {
                at = i;
                break;
            }
    QWidget* made = item(at);
    if (!made) {
        if (fallback)
            FocusMark::giveFocus(fallback, marked_);
        return;
    }
    const QList<QWidget*> stops = stopsOf(made);
    QWidget* target = stops.isEmpty() ? made : stops.at(std::min(stop_, stops.size() - 1));
    FocusMark::giveFocus(target, marked_);
    FocusMark::bringIntoView(target);
}

} // namespace qv::VitrelUI
