#include "FocusMove.h"

#include "FocusCheck.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qv::keywalk {

namespace {

bool within(const QWidget* widget, const QWidget* layer)
{
    return widget && layer && (widget == layer || layer->isAncestorOf(widget));
}

// The focus, or nothing where only a window holds it without a widget of its own.
QWidget* focusNow()
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isWindow() && focus->focusPolicy() == Qt::NoFocus ? nullptr : focus;
}

// The layer a widget lies in: the innermost cover sheet holding it, else its window.
QWidget* layerOf(QWidget* widget, const QList<QWidget*>& layers)
{
    QWidget* found = nullptr;
    for (QWidget* layer : layers)
        if (within(widget, layer) && (!found || found->isAncestorOf(layer)))
            found = layer;
    return found;
}

// Whether the focus on `focus` stands for `control` (itself, a part of it, or its proxy).
bool standsFor(const QWidget* focus, const QWidget* control)
{
    if (!focus || !control)
        return false;
    if (within(focus, control))
        return true;
    const QWidget* proxy = control->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy == focus;
}

// The Tab stop `widget` stands for or lies in, or -1.
qsizetype stopOf(const QList<QWidget*>& stops, const QWidget* widget)
{
    for (qsizetype at = 0; at < stops.size(); ++at)
        if (standsFor(widget, stops.at(at)))
            return at;
    return -1;
}

int stopsBetween(const QList<QWidget*>& stops, const QWidget* from, const QWidget* to)
{
    const qsizetype a = stopOf(stops, from);
    const qsizetype b = stopOf(stops, to);
    if (a < 0 || b < 0)
        return 0;
    const qsizetype apart = std::abs(a - b);
    return int(std::min(apart, stops.size() - apart));
}

// Counts every window shown or raised, so that a press can tell a window it brought to the front
// (a report window already open, asked for again) from one that took the keyboard by itself.
class FrontWatch : public QObject
{
public:
    static FrontWatch& shared()
    {
        static QPointer<FrontWatch> watch;
        if (!watch) {
            watch = new FrontWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return *watch;
    }

    quint64 count() const { return m_count; }
    bool broughtSince(const QWidget* window, quint64 since) const { return m_at.value(window) > since; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange) && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            m_at.insert(watched, ++m_count);
        return false;
    }

private:
    using QObject::QObject;

    quint64 m_count = 0;
    QHash<const QObject*, quint64> m_at;
};

// The widget a click gives the focus to, as the toolkit picks it: the first from where it landed up to its
// window that takes a click's focus.
QWidget* clickTaker(QWidget* clicked)
{
    for (QWidget* widget = clicked; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus))
            return widget;
    return nullptr;
}

QString where(QWidget* focus)
{
    if (!focus)
        return QStringLiteral("nothing");
    QString text = FocusCheck::describe(focus);
    if (QWidget* window = focus->window())
        text += QStringLiteral(" in ")
            + QString::fromLatin1(window->metaObject()->className()).remove(QStringLiteral("qv::"));
    return text;
}

} // namespace

QString FocusMove::kindName(Kind kind)
{
    switch (kind) {
    case Kind::stayed:
        return QStringLiteral("stayed");
    case Kind::moved:
        return QStringLiteral("moved");
    case Kind::intoOpened:
        return QStringLiteral("into what opened");
    case Kind::backToOpener:
        return QStringLiteral("back to the opener");
    case Kind::lost:
        return QStringLiteral("lost");
    }
    return {};
}

FocusMove::Before FocusMove::before(QWidget* clicked, const QString& state)
{
    Before before;
    before.focus = focusNow();
    before.clicked = clicked;
    before.click = clicked != nullptr;
    for (QWidget* layer : FocusCheck::layers())
        before.layers.append(Before::Layer {layer, layer});
    before.state = state;
    before.broughtForward = FrontWatch::shared().count();
    return before;
}

FocusMove::Verdict FocusMove::after(const Before& before, const QString& state)
{
    QWidget* focus = focusNow();
    const QList<QWidget*> layers = FocusCheck::layers();
    auto lost = [](const QString& detail) { return Verdict {Kind::lost, detail}; };
    auto hasStops = [](QWidget* layer) { return layer && !FocusCheck::tabStops(layer).isEmpty(); };

    QList<QWidget*> opened;
    for (QWidget* layer : layers)
        if (std::none_of(before.layers.cbegin(), before.layers.cend(),
                [layer](const Before::Layer& was) { return was.alive == layer; }))
            opened << layer;
    QList<QWidget*> closed;
    for (const Before::Layer& was : before.layers)
        if (!was.alive || !layers.contains(was.alive.data()))
            closed << was.at;

    // The control the press came from: a click's, where it takes the focus, else the focus it found.
    QWidget* const taker = clickTaker(before.clicked);
    QWidget* from = taker ? taker : before.focus.data();

    if (!opened.isEmpty()) {
        // The one in front: the window that holds the keyboard, else the last opened.
        QWidget* front = opened.last();
        for (QWidget* layer : opened)
            if (layer == QApplication::activePopupWidget() || layer == QApplication::activeModalWidget()
                || layer == QApplication::activeWindow())
                front = layer;
        // What was opened remembers where it came from, nested cover sheets and windows alike.
        for (QWidget* layer : opened)
            m_openers.insert(layer, from);
        if (std::any_of(opened.cbegin(), opened.cend(), [focus](QWidget* layer) { return within(focus, layer); }))
            return {Kind::intoOpened, {}};
        if (!hasStops(front))
            return {before.focus == focus ? Kind::stayed : Kind::moved, {}};
        return lost(
            QStringLiteral("%1 opened and the focus is on %2").arg(probe::PaintedOpeners::nameOf(front), where(focus)));
    }

    if (!closed.isEmpty()) {
        // Kept after it closed: the same press may be looked at again a moment later.
        QPointer<QWidget> opener;
        for (QWidget* layer : closed)
            if (m_openers.contains(layer)) {
                opener = m_openers.value(layer);
                break;
            }
        if (opener && opener->isVisible() && opener->isEnabled()) {
            if (standsFor(focus, opener))
                return {Kind::backToOpener, {}};
            return lost(QStringLiteral("what it opened closed and the focus is on %1, not back on %2")
                            .arg(where(focus), FocusCheck::describe(opener)));
        }
        if (!focus && hasStops(layerOf(QApplication::activeWindow(), layers)))
            return lost(QStringLiteral("what was open closed and nothing has the focus"));
        return {Kind::moved, {}};
    }

    if (focus == before.focus)
        return {Kind::stayed, {}};
    // A window already open that the press brought to the front (asked for again), the focus with it.
    const bool wasOpen = focus
        && std::any_of(before.layers.cbegin(), before.layers.cend(),
            [focus](const Before::Layer& was) { return was.alive == focus->window(); });
    if (wasOpen && (!before.focus || before.focus->window() != focus->window())
        && FrontWatch::shared().broughtSince(focus->window(), before.broughtForward)) {
        m_openers.insert(focus->window(), from);
        return {Kind::intoOpened, {}};
    }
    if (!focus) {
        QWidget* layer = before.focus ? layerOf(before.focus, layers) : nullptr;
        if (!layer)
            layer = layerOf(QApplication::activeWindow(), layers);
        if (before.focus && hasStops(layer))
            return lost(QStringLiteral("nothing has the focus"));
        return {Kind::moved, {}};
    }
    if (before.focus && before.focus->window() != focus->window()
        && !(before.clicked && before.clicked->window() == focus->window()))
        return lost(QStringLiteral("the focus went to another window: %1").arg(where(focus)));
    // A click gives the focus where it lands (or the control it landed on takes it itself); a screen that
    // changed, or a control the press took away, leaves the focus anywhere on what is shown now.
    if (within(focus, before.clicked) || within(before.clicked, focus) || standsFor(focus, taker)
        || state != before.state)
        return {Kind::moved, {}};
    // How far from where the press was made: the place in the chain a click landed on, else the
    // keyboard's.
    const QList<QWidget*> stops = FocusCheck::tabStops(layerOf(focus, layers));
    // What a click landed on went with the press (a chip removed): there is no place to measure from.
    if (before.click && !before.clicked)
        return {Kind::moved, {}};
    const qsizetype clickedStop = before.clicked ? stopOf(stops, before.clicked) : -1;
    QWidget* place = clickedStop >= 0 ? stops.at(clickedStop) : from;
    if (!place || !place->isVisible())
        return {Kind::moved, {}};
    const int apart = stopsBetween(stops, place, focus);
    if (apart > farStops)
        return lost(QStringLiteral("the focus went %1 Tab stops away, from %2 to %3")
                        .arg(apart)
                        .arg(FocusCheck::describe(place), where(focus)));
    return {Kind::moved, {}};
}

} // namespace qv::keywalk
