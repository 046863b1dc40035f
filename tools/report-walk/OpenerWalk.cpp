/*
 * Walks a window by pressing its openers one at a time and recording what each brings up and how
 * much processor time that takes. A walk hovers the tips of a frame first, then collects its
 * openers, presses the first one not yet pressed and collects again. A press that opens something
 * walks the inside of it by the same loop, one level deeper, before closing it and bringing the
 * frame back to its earlier state. The pressed and hovered keys are kept across screens, so a part
 * shared by several screens is tried once. An application-wide event filter keeps a press from
 * closing the window or hanging in a modal dialog.
 */
#include "OpenerWalk.h"

#include "LayoutProbe.h"
#include "PaintedOpeners.h"
#include "PaintedText.h"

#include "ui/design/CoverSheet.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace qv::probe {

namespace {

// Processor time of the calling thread in milliseconds, so waiting and the work of other threads
// do not count. Only differences between two calls mean anything: 2 s and 500000000 ns read as
// 2500.
double threadMs()
{
    timespec at {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) * 1e3 + double(at.tv_nsec) / 1e6;
}

// The tooltip shown now: the toolkit's one tip window, when it is up.
QWidget* shownTip()
{
    // Matched by class name because the toolkit keeps its tip class private, so there is no type
    // to cast to.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QTipLabel"))
            return top;
    return nullptr;
}

// A tip is put away at once (hiding it waits a moment), so that what shows after a hover is its own.
void putAwayTip()
{
    if (QWidget* tip = shownTip())
        tip->hide();
}

QImage& canvas(QSize size)
{
    // Kept between calls, so a render into an unchanged size pays for no allocation. All callers
    // share the one picture: a call with another size replaces it, and old pixels are not cleared.
    static QImage image;
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

OpenerWalk::OpenerWalk(QWidget* window, std::function<double(int)> pass)
    : m_window(window)
    , m_pass(std::move(pass))
{
    // Installed on the application rather than on the window, so that dialogs created later,
    // during a press, pass through eventFilter too.
    qApp->installEventFilter(this);
}

OpenerWalk::~OpenerWalk()
{
    qApp->removeEventFilter(this);
}

// Puts a script named xdg-open first on the PATH, so that a link or file opened through that
// command is written to the log instead of starting a program. Returns false, with the PATH
// unchanged, when the script cannot be opened for writing.
bool OpenerWalk::installStandInOpener(const QString& folder, const QString& log)
{
    QFile script(QDir(folder).filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // Appends the first argument as one line per call. Going through %s keeps percent signs in an
    // address from being read as a format.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + log.toLocal8Bit() + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In front of the old value, so this folder is searched first. It holds for this process and
    // for children started afterwards.
    qputenv("PATH", folder.toLocal8Bit() + ':' + qgetenv("PATH"));
    return true;
}

bool OpenerWalk::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_window) {
        // A press that would close the window: refused, so the walk goes on.
        event->ignore();
        ++m_closes;
        return true;
    }
    // m_inPress is set only around the click in press(), so windows shown at other times are left
    // alone.
    if (event->type() == QEvent::Show && m_inPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget != m_window) {
            // A dialog run modally holds the press inside its own loop: closed from there, as a user
            // who cancels it would.
            const QPointer<QWidget> shown(widget);
            // Runs once an event loop turns. For a modal dialog that is its own loop, inside the
            // click, and m_inPress is still set. A window shown without a loop lets the click
            // return first; the flag is then down, and press() finds the window among the
            // overlays. With the widget as context, the timer dies with it.
            QTimer::singleShot(0, widget, [this, shown] {
                if (!shown || !m_inPress || !shown->isVisible())
                    return;
                m_dialogs << PaintedOpeners::nameOf(shown);
                if (auto* dialog = qobject_cast<QDialog*>(shown.data()))
                    dialog->reject();
                else
                    shown->close();
            });
        }
    }
    return false;
}

// Finds the screen's tally or appends an empty one. The reference points into the list, so do not
// hold it across a call that may add another screen.
OpenerWalk::Tips& OpenerWalk::tips(const QString& screen)
{
    for (Tips& each : m_tips)
        if (each.screen == screen)
            return each;
    Tips fresh;
    fresh.screen = screen;
    m_tips.append(fresh);
    return m_tips.last();
}

// Gathers the places first and hovers them afterwards, since answering a tip may change or delete
// widgets; the guarded pointers let vanished ones be skipped.
void OpenerWalk::hoverTips(QWidget* root, const QString& screen)
{
    struct Place
    {
        QPointer<QWidget> widget;
        QPoint at;
        QString label;
    };
    QList<Place> places;
    const auto add = [&](QWidget* widget, QPoint at, const QString& what) {
        // The key outlives this call, so a place with the same path and text is not hovered again
        // on a later screen or after a panel opens.
        const QString key = LayoutProbe::pathOf(widget, root) + QLatin1Char('|') + what;
        if (m_hovered.contains(key))
            return;
        m_hovered.insert(key);
        places << Place {widget, at, PaintedOpeners::nameOf(widget) + QLatin1Char(' ') + what};
    };
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->toolTip().isEmpty() || !widget->isVisibleTo(root) || widget->window() != root->window())
            continue;
        // The hover goes to the middle of the part in view, not of the whole widget, which may be
        // partly scrolled away.
        const QRectF shown = PaintedOpeners::shownIn(widget, root);
        if (!shown.isEmpty())
            add(widget, widget->mapFrom(root, shown.center().toPoint()), LayoutProbe::quote(widget->toolTip()));
    }
    // A place a view paints answers a tip of its own, or its widget's (a widget with a tooltip was
    // hovered above) and those around it.
    const auto painted = [&](QWidget* widget, QPointF middle, const QString& what) {
        if (!widget || !widget->isEnabled() || !widget->toolTip().isEmpty()
            || PaintedOpeners::insideButton(widget, root) || !PaintedOpeners::shownIn(widget, root).contains(middle))
            return;
        add(widget, widget->mapFrom(root, middle.toPoint()),
            PaintedOpeners::inLazyCell(widget, root) ? PaintedOpeners::alikeLabel(what) : what);
    };
    const test::Painted drawn = test::painted(*root);
    for (const test::PaintedText& text : drawn.texts)
        if (!text.text.trimmed().isEmpty())
            painted(text.widget, text.letters.center(), LayoutProbe::quote(text.text));
    for (const test::PaintedMark& mark : drawn.marks) {
        // A mark may have no widget, and this mapping comes before the null check inside
        // `painted`. Having no text, a mark is told apart by its position in its widget.
        const QPoint at = mark.widget ? mark.widget->mapFrom(root, mark.box.center().toPoint()) : QPoint();
        painted(mark.widget, mark.box.center(), QStringLiteral("mark at %1,%2").arg(at.x()).arg(at.y()));
    }

    Tips& tally = tips(screen);
    for (const Place& place : std::as_const(places)) {
        QWidget* widget = place.widget;
        if (!widget)
            continue;
        // Counts the places tried; `shown` below counts only those that raised a tip.
        ++tally.hovered;
        putAwayTip();
        // Sent as the application sends it: to the place, then up to its parents while none takes it.
        const double start = threadMs();
        QHelpEvent help(QEvent::ToolTip, place.at, widget->mapToGlobal(place.at));
        QApplication::sendEvent(widget, &help);
        const double showMs = threadMs() - start;
        QWidget* tip = shownTip();
        if (!tip)
            continue;
        // Its window's paint, whole, into a picture of its size: what the window would hold.
        const double at = threadMs();
        {
            QImage picture(tip->size(), QImage::Format_ARGB32_Premultiplied);
            tip->render(&picture);
        }
        const double paintMs = threadMs() - at;
        putAwayTip();
        ++tally.shown;
        // The slowest show and the slowest paint are kept apart, each with its own place, so the
        // two labels may differ.
        if (showMs > tally.showMs) {
            tally.showMs = showMs;
            tally.showAt = place.label;
        }
        if (paintMs > tally.paintMs) {
            tally.paintMs = paintMs;
            tally.paintAt = place.label;
        }
        // Compared by area, in 64 bits so the product cannot overflow: 300x40 (12000) beats
        // 100x100 (10000).
        if (qint64(tip->width()) * tip->height() > qint64(tally.largest.width()) * tally.largest.height())
            tally.largest = tip->size();
    }
    QCoreApplication::processEvents();
}

OpenerWalk::Count& OpenerWalk::count(const QString& screen)
{
    for (Count& each : m_counts)
        if (each.screen == screen)
            return each;
    m_counts.append({screen, 0, 0});
    return m_counts.last();
}

// What lies over the window's content: other visible top-level windows except tips, then the
// visible cover sheets inside the window. press() compares this list before and after a click to
// learn what opened.
QList<QWidget*> OpenerWalk::overlays() const
{
    QList<QWidget*> up;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != m_window && top->isVisible() && qstrcmp(top->metaObject()->className(), "QTipLabel") != 0)
            up << top;
    for (auto* sheet : m_window->findChildren<VitrelUI::CoverSheet*>())
        if (sheet->isVisible())
            up << sheet;
    return up;
}

// Buttons come before painted places, and the first opener with a given key wins, so two buttons
// with the same path and label count as one.
QList<OpenerWalk::Opener> OpenerWalk::collect(QWidget* root) const
{
    QList<Opener> found;
    QSet<QString> keys;
    auto add = [&](Opener opener) {
        if (keys.contains(opener.key))
            return;
        keys.insert(opener.key);
        found << opener;
    };
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isEnabled() || !button->isVisibleTo(root) || button->window() != root->window())
            continue;
        if (PaintedOpeners::shownIn(button, root).isEmpty())
            continue;
        // A button without text is known by its accessible name, failing that by its tooltip. The
        // label is part of the key, so a button whose text changes counts as a new opener.
        QString label = button->text();
        if (label.isEmpty())
            label = button->accessibleName();
        if (label.isEmpty())
            label = button->toolTip();
        const QString path = LayoutProbe::pathOf(button, root);
        add({button, QPointF(), false, path + QLatin1Char('|') + label,
            PaintedOpeners::nameOf(button) + QLatin1Char(' ') + label});
    }
    for (const PaintedOpener& painted : PaintedOpeners::find(root))
        add({painted.widget, painted.at, true, painted.key, painted.label});
    return found;
}

void OpenerWalk::click(const Opener& opener)
{
    QWidget* widget = opener.widget;
    if (!widget)
        return;
    if (!opener.painted) {
        // The cast relies on collect(), which leaves `painted` false for buttons only.
        static_cast<QAbstractButton*>(widget)->click();
        return;
    }
    const QPoint global = widget->mapToGlobal(opener.at.toPoint());
    QMouseEvent down(QEvent::MouseButtonPress, opener.at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // The press alone may have deleted the widget, so the release is sent only if it is still
    // there.
    if (!opener.widget)
        return;
    QMouseEvent up(QEvent::MouseButtonRelease, opener.at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

void OpenerWalk::walk(const Screen& screen)
{
    // Renewed for each screen and shared by all nested levels of its walk. The pressed keys are
    // not reset.
    m_budget = maxPresses;
    QWidget* window = m_window;
    const Frame frame {screen.name, [window] { return window; }, screen.state, screen.restore};
    walkIn(frame, 0, {});
}

// `known` holds the openers that were there before something opened in place; skipping them limits
// the nested walk to what the press brought.
void OpenerWalk::walkIn(const Frame& frame, int depth, const QSet<QString>& known)
{
    // One press at a time, the openers found again after each: a press may make, move or remove
    // others (a panel opened in place, a sheet made again).
    QSet<QString> tried;
    if (QWidget* root = frame.root())
        hoverTips(root, frame.screen);
    while (m_budget > 0) {
        QWidget* root = frame.root();
        if (!root)
            return;
        const QList<Opener> openers = collect(root);
        std::optional<Opener> next;
        for (const Opener& opener : openers) {
            if (known.contains(opener.key) || tried.contains(opener.key))
                continue;
            // Checked for the whole list, even once `next` is chosen, so openers that the budget
            // never reaches are still counted. A key counts for the first screen that meets it.
            if (!m_foundKeys.contains(opener.key)) {
                m_foundKeys.insert(opener.key);
                ++count(frame.screen).found;
            }
            if (!next && !m_pressed.contains(opener.key))
                next = opener;
        }
        if (!next)
            return;
        tried.insert(next->key);
        // Marked before the press, because press() may walk this same frame again and must not
        // meet the opener as a fresh one.
        m_pressed.insert(next->key);
        --m_budget;
        ++count(frame.screen).pressed;
        press(*next, frame, depth);
    }
}

void OpenerWalk::press(const Opener& opener, const Frame& frame, int depth)
{
    QWidget* root = frame.root();
    // The frame's state is a string compared before and after; a difference means the press led
    // elsewhere and restore() is needed.
    const QString before = frame.state();
    const QList<QWidget*> upBefore = overlays();
    QSet<QString> keysBefore;
    for (const Opener& each : collect(root))
        keysBefore.insert(each.key);
    auto* button = opener.painted ? nullptr : qobject_cast<QAbstractButton*>(opener.widget.data());
    const bool wasChecked = button && button->isChecked();

    const double start = threadMs();
    // Lets eventFilter cancel a modal dialog, without which the click would not return.
    m_inPress = true;
    click(opener);
    m_inPress = false;
    QCoreApplication::processEvents();
    QList<QPointer<QWidget>> opened;
    for (QWidget* up : overlays())
        if (!upBefore.contains(up))
            opened << up;
    // What is shown now: a window that came up, else the window (a cover sheet is part of it).
    QWidget* shown = m_window;
    for (const QPointer<QWidget>& up : opened)
        if (up->isWindow())
            shown = up;
    const QPointer<QWidget> shownNow(shown);
    shown->render(&canvas(shown->size()));
    // The time covers the click, the events it caused and the first render. The two later paints
    // go into paintMs, which keeps the slower one.
    Opening opening {frame.screen, opener.label, {}, threadMs() - start, 0};
    const auto paint = [&] {
        if (!shownNow)
            return;
        const double at = threadMs();
        shownNow->render(&canvas(shownNow->size()));
        opening.paintMs = std::max(opening.paintMs, threadMs() - at);
    };
    paint();
    // The larger value stands: 12 ms measured here and 30 from the pass give 30.
    opening.openMs = std::max(opening.openMs, m_pass(settleMs));
    paint();
    const QString after = frame.state();
    opening.opened = !opened.isEmpty() ? PaintedOpeners::nameOf(opened.first())
        : after != before              ? QString(QStringLiteral("left: ") + after)
                                       : QStringLiteral("in place");
    m_openings << opening;

    if (!opened.isEmpty()) {
        // The opening's own openers, then it is closed. A press inside it that closes it (its close
        // button) is followed by the opener pressed again.
        for (const QPointer<QWidget>& up : std::as_const(opened)) {
            if (!up || depth + 1 > maxDepth)
                continue;
            // Shared by the three functions below, so that when restore opens the overlay again,
            // root and state follow the new widget.
            auto current = std::make_shared<QPointer<QWidget>>(up);
            const QString upName = PaintedOpeners::nameOf(up);
            Frame inside {frame.screen, [current] { return current->data(); },
                [current] {
                    return *current && (*current)->isVisible() ? QStringLiteral("open") : QStringLiteral("closed");
                },
                [this, current, opener, upName] {
                    // Only an overlay that was not up before the click and bears the same name is
                    // taken. If none comes, `current` stays null, root() gives null and the nested
                    // walk ends.
                    const QList<QWidget*> was = overlays();
                    click(opener);
                    QCoreApplication::processEvents();
                    *current = nullptr;
                    for (QWidget* again : overlays())
                        if (!was.contains(again) && PaintedOpeners::nameOf(again) == upName)
                            *current = again;
                    m_pass(settleMs);
                }};
            walkIn(inside, depth + 1, {});
            if (*current)
                closeOverlay(*current);
        }
        // Closes what the loop above left up, such as overlays skipped for their depth.
        for (const QPointer<QWidget>& up : std::as_const(opened))
            if (up && up->isVisible())
                closeOverlay(up);
    } else if (after == before && depth + 1 <= maxDepth) {
        // Opened in place: what it brought is walked before it is closed again.
        walkIn(frame, depth + 1, keysBefore);
    }
    // Restoring replaces the second click below, which would land on a frame that has already
    // changed.
    if (frame.state() != before) {
        ++m_restores;
        frame.restore();
        QCoreApplication::processEvents();
        return;
    }
    if (!opened.isEmpty() || !opener.widget)
        return;
    // Back as it was: a toggle pressed again, a painted place clicked again (an expander closes).
    if (button && button->isCheckable() && button->isChecked() != wasChecked)
        click(opener);
    else if (opener.painted)
        click(opener);
    QCoreApplication::processEvents();
    // The closing click may itself lead away, so the state is compared once more.
    if (frame.state() != before) {
        ++m_restores;
        frame.restore();
        QCoreApplication::processEvents();
    }
}

// Closes an overlay and lets the window settle. The widget may be deleted on return, so callers
// keep guarded pointers.
void OpenerWalk::closeOverlay(QWidget* overlay)
{
    const QPointer<QWidget> up(overlay);
    if (auto* dialog = qobject_cast<QDialog*>(overlay))
        dialog->reject();
    else
        overlay->close();
    QCoreApplication::processEvents();
    // processEvents() does not deliver deferred deletes, so they are sent here; otherwise a closed
    // overlay would linger as a live object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (up && up->isVisible()) {
        // An overlay that refuses to close is noted and hidden, so it does not cover the presses
        // that follow.
        m_stuck << PaintedOpeners::nameOf(up);
        up->hide();
    }
    m_pass(settleMs);
}

} // namespace qv::probe
