#pragma once

// Reading what the reading tabs show: every text in widget order, selectable texts included.

#include "../dossier/DossierTestSupport.h"

#include "ui/design/EmptyNote.h"
#include "ui/reading/ReadingText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QPointer>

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

// Counts, from its making on, the layout requests that reach `root` or a widget under it and the
// times a selectable text under it is laid out to a new size.
class LayoutWatch : public QObject
{
public:
    explicit LayoutWatch(QWidget& root)
        : m_root(&root)
    {
        qApp->installEventFilter(this);
        for (ReadingText* text : root.findChildren<ReadingText*>())
            connect(text->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { ++m_textLayouts; });
    }
    ~LayoutWatch() override { qApp->removeEventFilter(this); }

    int layoutRequests() const { return m_layoutRequests; }
    int textLayouts() const { return m_textLayouts; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType() && m_root
            && (watched == m_root || m_root->isAncestorOf(static_cast<QWidget*>(watched))))
            ++m_layoutRequests;
        return false;
    }

private:
    QPointer<QWidget> m_root;
    int m_layoutRequests = 0;
    int m_textLayouts = 0;
};

// Lets the event loop go round `turns` times, each time handling what was posted.
inline void turnEventLoop(int turns)
{
    for (int i = 0; i < turns; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace qv::test
