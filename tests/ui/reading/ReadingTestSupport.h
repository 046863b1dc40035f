#pragma once

// Reading what the reading tabs show: every text in widget order, selectable texts included.

#include "../dossier/DossierTestSupport.h"

#include "ui/design/EmptyNote.h"
#include "ui/reading/ReadingText.h"

#include <QApplication>

namespace qv::test {

// Like texts(), with the selectable texts of the reading tabs.
inline QStringList shownTexts(const QWidget& root)
{
    return texts(root, [](const QWidget& widget) -> std::optional<QString> {
        if (auto* reading = qobject_cast<const ReadingText*>(&widget))
            return reading->plainText();
        return std::nullopt;
    });
}

// The visible widgets named `name` under `root`.
template <typename T = QWidget> QList<T*> visibleNamed(const QWidget& root, const QString& name)
{
    QList<T*> out;
    for (T* widget : root.findChildren<T*>(name))
        if (!widget->isHidden())
            out.append(widget);
    return out;
}

// Lets queued rebuilds run and lays the view out at its width. A widget that is not on screen
// ignores its layout requests, so the layouts of everything added since the last time are
// activated here, innermost first, as showing the view would.
inline void settle(QWidget& widget, int width)
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QWidget*> all = widget.findChildren<QWidget*>();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if ((*it)->layout())
            (*it)->layout()->activate();
    layOut(widget, width);
}

} // namespace qv::test
