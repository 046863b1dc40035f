#include "ui/design/FocusMark.h"

#include "ui/design/ReadingOrder.h"
#include "ui/design/Vitrel.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace qv::VitrelUI {

namespace {

bool isClickKey(const QKeyEvent* key, bool spaceOnly)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier
        && (key->key() == Qt::Key_Space
            || (!spaceOnly && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)));
}

// Whether a control shows with its window: nothing between them was hidden on purpose. A part just
// put in a shown layout counts, though the layout shows it only on the next turn of the event loop.
bool showsWith(const QWidget* control, const QWidget* top)
{
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
        if (w == top || w->isWindow())
            break;
    }
    return true;
}

// The controls inside `area` that Tab reaches, in Tab order: the area first when it is one itself.
QList<QWidget*> stopsIn(QWidget* area)
{
    QList<QWidget*> stops;
    if ((area->focusPolicy() & Qt::TabFocus) && showsWith(area, area->window()) && area->isEnabled()
        && !area->focusProxy())
        stops << area;
    for (QWidget* next = area->nextInFocusChain(); next && next != area; next = next->nextInFocusChain())
        if (area->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && showsWith(next, area->window())
            && next->isEnabled() && !next->focusProxy() && !stops.contains(next))
            stops << next;
    return stops;
}

QString nameOf(const QWidget* control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return control->objectName();
}

// Keeps the control the keyboard is on (or `shown`, a part round it) in view while the page it sits in
// grows or shrinks round it (a part above it laid out later, data come in), until the focus leaves it or
// the user scrolls the page.
class ViewFollower : public QObject
{
public:
    ViewFollower(QWidget* control, QWidget* shown)
        : QObject(control)
        , control_(control)
        , shown_(shown)
    {
        setObjectName(QString::fromLatin1(name));
        control->installEventFilter(this);
        for (QWidget* up = control->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()) {
                scroll->widget()->installEventFilter(this);
                pages_ << scroll->widget();
                for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()})
                    connect(bar, &QAbstractSlider::actionTriggered, this, [this] {
                        stopped_ = true;
                        deleteLater();
                    });
            }
    }

    ~ViewFollower() override
    {
        for (const QPointer<QWidget>& page : std::as_const(pages_))
            if (page)
                page->removeEventFilter(this);
    }

    static constexpr const char* name = "viewFollower";

    bool follows() const { return !pages_.isEmpty(); }

    // Once the layouts pending have run, unless the user scrolled meanwhile.
    void bring()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!stopped_ && shown_)
                    FocusMark::showInScrollAreas(shown_);
            },
            Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_) {
            // The focus left for another control (not for a popup or another window, after which it
            // comes back).
            if (event->type() == QEvent::FocusOut) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                    stopped_ = true;
                    deleteLater();
                }
            }
            return false;
        }
        if (event->type() == QEvent::Resize && watched->isWidgetType())
            bring();
        return false;
    }

private:
    QWidget* control_;
    QPointer<QWidget> shown_;
    QList<QPointer<QWidget>> pages_;
    // The user scrolled: the page stays where they put it.
    bool stopped_ = false;
};

} // namespace

FocusMark::FocusMark(QWidget* control, double radius, bool paints, QWidget* face)
    : QObject(control)
    , control_(control)
    , face_(face ? face : control)
    , radius_(radius)
    , paints_(paints)
{
    control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(this);
    if (face_.data() != control_)
        face_->installEventFilter(this);
}

FocusMark* FocusMark::install(QWidget* control, double radius, bool paints)
{
    if (FocusMark* mark = of(control)) {
        mark->radius_ = radius;
        return mark;
    }
    return new FocusMark(control, radius, paints, nullptr);
}

FocusMark* FocusMark::install(QWidget* control, double radius, QWidget* face)
{
    if (FocusMark* mark = of(control)) {
        mark->radius_ = radius;
        return mark;
    }
    return new FocusMark(control, radius, true, face);
}

FocusMark* FocusMark::of(const QWidget* control)
{
    return control ? control->findChild<FocusMark*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusMark::leaveReturnToWindow(QWidget* control)
{
    if (FocusMark* mark = of(control))
        mark->spaceOnly_ = true;
}

bool FocusMark::pressMarked(QWidget* area)
{
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!button || !area || !area->isAncestorOf(button) || !shows(button))
        return false;
    button->click();
    return true;
}

bool FocusMark::hiddenOnPurpose(const QWidget* control, const QWidget* top)
{
    for (const QWidget* w = control; w && w != top; w = w->parentWidget())
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    return false;
}

bool FocusMark::shows(const QWidget* control)
{
    const FocusMark* mark = of(control);
    return mark && mark->keyboard_ && control->hasFocus();
}

void FocusMark::paint(QPainter& painter, const QRectF& rect, double radius)
{
    if (radius == underline) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(rect.left(), rect.bottom() - width, rect.width(), width), Vitrel::Palette::cool);
        painter.restore();
        return;
    }
    const QRectF ring = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const double round = std::clamp(radius - width / 2, 0.0, std::min(ring.width(), ring.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Vitrel::Palette::cool, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, round, round);
    painter.restore();
}

void FocusMark::placeInChain(QWidget* after, QWidget* part, Anchor anchor)
{
    if (!after || !part)
        return;
    // The chain runs through the whole window: each walk stops once it has met every control it looks
    // for, which for a part just built lie right after it, so a long list of rows costs each row its own.
    auto stopsOf = [](QWidget* holder, QWidget* besides) {
        qsizetype count = 0;
        for (QWidget* child : holder->findChildren<QWidget*>())
            if ((child->focusPolicy() & Qt::TabFocus) && (!besides || !besides->isAncestorOf(child)))
                ++count;
        return count;
    };
    // After the last control `after` holds (read from `after` on), never among the part's own.
    bool holdsNone = true;
    if (anchor == Anchor::afterItsControls) {
        QWidget* last = after;
        qsizetype left = stopsOf(after, part);
        for (QWidget* next = after->nextInFocusChain(); left > 0 && next && next != after;
             next = next->nextInFocusChain())
            if ((next->focusPolicy() & Qt::TabFocus) && after->isAncestorOf(next) && !part->isAncestorOf(next)) {
                last = next;
                --left;
            }
        holdsNone = last == after;
        after = last;
    }
    // A part that takes Tab itself (a row that is one button) is read before what it holds.
    QList<QWidget*> controls;
    if (part->focusPolicy() & Qt::TabFocus)
        controls << part;
    qsizetype left = stopsOf(part, nullptr);
    for (QWidget* next = part->nextInFocusChain(); left > 0 && next && next != part; next = next->nextInFocusChain())
        if (part->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !controls.contains(next)) {
            controls << next;
            --left;
        }
    if (controls.isEmpty())
        return;
    // A holder that takes no Tab and holds no control stands in the chain where it was made, which a part
    // put in place since may have left far behind: the part follows the control read before the holder.
    if (holdsNone && !(after->focusPolicy() & Qt::TabFocus) && !after->isWindow()) {
        after = ReadingOrder::controlBefore(after);
        if (!after)
            after = part->window();
    }
    // The toolkit orders only widgets that take focus, yet a container that takes none still stands
    // in the chain where it was made: it takes focus for the one move that puts the first control
    // right after it.
    const Qt::FocusPolicy policy = after->focusPolicy();
    const bool lends = policy == Qt::NoFocus && !after->focusProxy();
    if (lends)
        after->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(after, controls.first());
    if (lends)
        after->setFocusPolicy(policy);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

void FocusMark::giveFocus(QWidget* control, bool marked)
{
    // A part just put in a shown layout is shown now rather than on the next turn of the event loop,
    // so that it can take the focus.
    QList<QWidget*> pending;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            pending.prepend(w);
    if (!pending.isEmpty() && control->window()->isVisible())
        for (QWidget* w : pending)
            w->show();
    control->setFocus(Qt::OtherFocusReason);
    // A window not yet in front keeps the focus for the control until it comes: the mark waits with it.
    if (FocusMark* mark = of(control); mark && (control->hasFocus() || control->window()->focusWidget() == control)) {
        mark->keyboard_ = marked;
        if (mark->face_)
            mark->face_->update();
    }
}

bool FocusMark::focusFirst(QWidget* area, bool marked)
{
    const QList<QWidget*> stops = area ? stopsIn(area) : QList<QWidget*> {};
    if (stops.isEmpty())
        return false;
    giveFocus(stops.first(), marked);
    return true;
}

void FocusMark::showInScrollAreas(QWidget* control)
{
    for (QWidget* up = control->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up);
            scroll && scroll->widget() && scroll->widget()->isAncestorOf(control)) {
            // Laid out as it now stands, so a part rebuilt above the control has moved it already.
            if (QLayout* layout = scroll->widget()->layout())
                layout->activate();
            scroll->ensureWidgetVisible(control, 8, 8);
        }
}

void FocusMark::bringIntoView(QWidget* control)
{
    if (!control)
        return;
    // Once the layouts the change posted have run.
    QMetaObject::invokeMethod(
        control, [control] { showInScrollAreas(control); }, Qt::QueuedConnection);
}

void FocusMark::keepInView(QWidget* control, QWidget* shown)
{
    if (!control)
        return;
    delete control->findChild<QObject*>(QString::fromLatin1(ViewFollower::name), Qt::FindDirectChildrenOnly);
    if (auto* follower = new ViewFollower(control, shown ? shown : control); follower->follows())
        follower->bring();
    else
        delete follower;
}

bool FocusMark::focusLast(QWidget* area, bool marked)
{
    const QList<QWidget*> stops = area ? stopsIn(area) : QList<QWidget*> {};
    if (stops.isEmpty())
        return false;
    giveFocus(stops.last(), marked);
    return true;
}

FocusMark::Place::Place(QWidget* area)
{
    QWidget* focused = QApplication::focusWidget();
    if (!area || !area->isAncestorOf(focused))
        return;
    had_ = true;
    marked_ = shows(focused);
    kind_ = focused->metaObject()->className();
    name_ = nameOf(focused);
    for (const QWidget* stop : stopsIn(area)) {
        if (stop == focused)
            break;
        if (stop->metaObject()->className() == kind_ && nameOf(stop) == name_)
            ++nth_;
    }
}

void FocusMark::Place::restore(QWidget* area) const
{
    if (!had_ || !area)
        return;
    int seen = 0;
    for (QWidget* stop : stopsIn(area))
        if (stop->metaObject()->className() == kind_ && nameOf(stop) == name_ && seen++ == nth_) {
            giveFocus(stop, marked_);
            return;
        }
    focusFirst(area, marked_);
}

FocusMark::Keeper::Keeper(QWidget* area)
    : area_(area)
{
    // The window's own focus: a window behind another keeps it for when it comes to the front.
    QWidget* focused = area ? area->window()->focusWidget() : nullptr;
    had_ = area && area->isAncestorOf(focused);
    if (had_) {
        focused_ = focused;
        marked_ = shows(focused);
    }
}

void FocusMark::Keeper::handOver(QWidget* replacement) const
{
    // The keyboard was elsewhere, or stays on a control still shown.
    if (!had_ || !area_
        || (focused_ && showsWith(focused_, area_->window())
            && (focused_->hasFocus() || focused_->window()->focusWidget() == focused_)))
        return;
    if (!focusFirst(replacement, marked_))
        focusFirst(area_, marked_);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == face_.data() && event->type() == QEvent::Paint) {
        if (paints_ && !facePainting_ && shows(control_)) {
            // The face paints first, through every filter it has (a list's viewport is painted by its
            // view's filter); the mark goes over it.
            facePainting_ = true;
            QCoreApplication::sendEvent(face_.data(), event);
            facePainting_ = false;
            QPainter painter(face_.data());
            paint(painter, QRectF(face_->rect()), radius_);
            return true;
        }
        return false;
    }
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            keyboard_ = true;
            // Now, and again once the layouts still pending in the page have run: a part below the
            // fold laid out later moves the control after it was brought into view.
            showInScrollAreas(control_);
            keepInView(control_);
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            // The window or a popover over it closed: the focus looks as it did before it.
            break;
        default:
            keyboard_ = false;
            break;
        }
        if (face_)
            face_->update();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            keyboard_ = false;
        }
        if (face_)
            face_->update();
        break;
    }
    case QEvent::ShortcutOverride:
        if (qobject_cast<QAbstractButton*>(control_) && shows(control_)
            && isClickKey(static_cast<QKeyEvent*>(event), spaceOnly_)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab where it finds no other stop leaves the focus where it was: it shows it all the same.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !keyboard_) {
            keyboard_ = true;
            if (face_)
                face_->update();
        }
        auto* button = qobject_cast<QAbstractButton*>(control_);
        if (!button || !isClickKey(key, spaceOnly_))
            break;
        if (!shows(control_)) {
            // Focus nobody can see presses nothing: the key goes on to the control's parents.
            if (key->key() == Qt::Key_Space) {
                key->ignore();
                return true;
            }
            break;
        }
        // Space presses on the key and clicks on its release, as the button does itself.
        if (key->key() != Qt::Key_Space) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace qv::VitrelUI
