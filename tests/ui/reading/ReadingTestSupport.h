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
    QStringList out;
    for (QObject* child : root.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isHidden())
            continue;
        if (auto* line = qobject_cast<VitrelUI::TextLine*>(widget))
            out.append(line->shownText());
        else if (auto* text = qobject_cast<VitrelUI::WrappedText*>(widget))
            out.append(text->text());
        else if (auto* chip = qobject_cast<VitrelUI::BandChip*>(widget))
            out.append(chip->shownText());
        else if (auto* reading = qobject_cast<ReadingText*>(widget)) {
            out.append(reading->plainText());
            continue;
        }
        out.append(shownTexts(*widget));
    }
    return out;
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
