#include "LayoutProbe.h"

#include "PaintedText.h"

#include "ui/design/SidewaysScroll.h"
#include "ui/design/TextLine.h"
#include "ui/design/WrappedText.h"
#include "ui/stage/ClampedText.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace qv::probe {

namespace {

// Whether `widget` is the viewport of a scroll area.
bool isViewport(const QWidget* widget)
{
    const auto* area = widget ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// Whether `widget` is the viewport of a scroll area that has something to scroll.
bool scrolls(const QWidget* widget)
{
    if (!isViewport(widget))
        return false;
    const auto* area = static_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0
        || qobject_cast<const VitrelUI::SidewaysScroll*>(area);
}

// What of the window a widget that paints shows: `visible`, the part its own widget and every
// widget up to the window leave in view; `fixed`, the part the widgets between it and the window that
// do not scroll leave: a scroll area's edge cuts what is scrolled past it, which the reader scrolls to
// see.
struct Shown
{
    QRectF visible;
    QRectF fixed;
};

Shown shownPart(QWidget* widget, QWidget* window)
{
    QRectF shown(widget->mapTo(window, QPoint()), widget->size());
    QRectF fixed = shown;
    bool scrolled = scrolls(widget);
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        const QRectF box(up->mapTo(window, QPoint()), up->size());
        shown &= box;
        scrolled = scrolled || scrolls(up);
        if (!scrolled)
            fixed &= box;
    }
    const QRectF visible = shown & QRectF(window->rect());
    return {visible, scrolled ? fixed : visible};
}

// Whether `widget` sits in a scroll area that may move it sideways (its content may be wider).
bool scrollsSideways(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return false;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent
        && (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            || qobject_cast<const VitrelUI::SidewaysScroll*>(area));
}

// Whether `widget` sits anywhere inside a scroll area, which may move it out of the window.
bool insideScrollArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        if (isViewport(up))
            return true;
    return false;
}

QString describeBox(const QRectF& box)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(std::lround(box.width()))
        .arg(std::lround(box.height()))
        .arg(std::lround(box.x()))
        .arg(std::lround(box.y()));
}

} // namespace

QString LayoutProbe::quote(const QString& text)
{
    QString flat = text.simplified();
    if (flat.size() > quoted)
        flat = flat.left(quoted) + QChar(0x2026);
    return QLatin1Char('"') + flat + QLatin1Char('"');
}

QString LayoutProbe::pathOf(const QWidget* widget, const QWidget* window)
{
    QStringList names;
    for (const QWidget* at = widget; at && at != window; at = at->parentWidget()) {
        const QString name = QString::fromLatin1(at->metaObject()->className()).remove(QStringLiteral("qv::"));
        // Only named widgets and the widget itself: a path of every layout box says little.
        if (at == widget || !at->objectName().isEmpty() || at->metaObject()->className()[0] == 'q')
            names.prepend(at->objectName().isEmpty() ? name : name + QLatin1Char('#') + at->objectName());
    }
    return names.join(QLatin1Char('/'));
}

void LayoutProbe::add(const Finding& finding, const QString& place)
{
    last_.append(finding);
    const QString key = finding.key();
    if (const auto it = index_.constFind(key); it != index_.cend()) {
        if (!seen_[*it].places.contains(place))
            seen_[*it].places.append(place);
        return;
    }
    index_.insert(key, seen_.size());
    seen_.append({finding, {place}});
}

void LayoutProbe::check(QWidget* window, const QString& place)
{
    ++places_;
    last_.clear();
    QList<Finding> found = checkWidgets(window);
    found.append(checkPaintedText(window));
    for (const Finding& finding : std::as_const(found))
        add(finding, place);
}

QList<Finding> LayoutProbe::checkWidgets(QWidget* window)
{
    QList<Finding> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        if (qobject_cast<QScrollBar*>(widget))
            continue;
        const QString where = pathOf(widget, window);
        if (auto* line = qobject_cast<VitrelUI::TextLine*>(widget); line && line->isCut())
            found.append({QStringLiteral("elided"), where, quote(line->shownText())});
        if (auto* wrapped = qobject_cast<VitrelUI::WrappedText*>(widget)) {
            const int needs = wrapped->heightForWidth(wrapped->width());
            if (wrapped->height() + slack < needs)
                found.append({QStringLiteral("clipped"), where,
                    quote(wrapped->text()) + QStringLiteral(" needs %1 px, has %2").arg(needs).arg(wrapped->height())});
        }
        if (auto* clamped = qobject_cast<ClampedText*>(widget)) {
            const int needs = clamped->heightForWidth(clamped->width());
            if (clamped->height() + slack < needs)
                found.append({QStringLiteral("clipped"), where,
                    quote(clamped->text()) + QStringLiteral(" needs %1 px, has %2").arg(needs).arg(clamped->height())});
            const QStringList lines = clamped->linesAt(clamped->width());
            if (!lines.isEmpty() && lines.last().endsWith(QChar(0x2026)) && !clamped->text().endsWith(QChar(0x2026)))
                found.append({QStringLiteral("elided"), where, quote(lines.join(QLatin1Char(' ')))});
        }
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const bool cut = label->wordWrap() ? label->height() + slack < label->heightForWidth(label->width())
                                               : label->sizeHint().width() > label->width() + slack;
            if (cut)
                found.append({QStringLiteral("clipped"), where, quote(label->text())});
        }

        QWidget* parent = widget->parentWidget();
        if (!parent || scrollsSideways(widget))
            continue;
        const QRect box = widget->geometry();
        // A child parked wholly outside (a page slid away) is not seen; one that overlaps is.
        if (!box.intersects(parent->rect()))
            continue;
        if (box.left() < -slack || box.right() + 1 > parent->width() + slack) {
            found.append({QStringLiteral("wider"), where,
                QStringLiteral("%1 px wide at x %2 in %3 px of %4")
                    .arg(box.width())
                    .arg(box.x())
                    .arg(parent->width())
                    .arg(pathOf(parent, window))});
            continue;
        }
        const QRect inWindow(widget->mapTo(window, QPoint()), widget->size());
        if (!insideScrollArea(widget, window)
            && (inWindow.left() < -slack || inWindow.right() + 1 > window->width() + slack))
            found.append({QStringLiteral("outside"), where,
                QStringLiteral("%1 in a window %2 px wide").arg(describeBox(inWindow)).arg(window->width())});
    }
    return found;
}

QList<Finding> LayoutProbe::checkPaintedText(QWidget* window)
{
    // Each text with the part of the window its widget shows.
    struct DrawnText
    {
        QString text;
        QRectF box; // the letters
        QRectF visible;
        QRectF fixed;
        QPointer<QWidget> widget;
    };
    QHash<const QWidget*, Shown> shown;
    QList<DrawnText> texts;
    for (const qv::test::PaintedText& painted : qv::test::paintedTexts(*window)) {
        if (painted.text.trimmed().isEmpty() || !painted.widget)
            continue;
        auto part = shown.constFind(painted.widget.data());
        if (part == shown.cend())
            part = shown.insert(painted.widget.data(), shownPart(painted.widget, window));
        texts.append({painted.text, painted.letters, part->visible, part->fixed, painted.widget});
    }
    QList<Finding> found;
    for (const DrawnText& drawn : texts) {
        if (!drawn.widget)
            continue;
        const QString where = pathOf(drawn.widget, window);
        // TextLine and ClampedText report their own cuts above.
        const bool reportsItself = qobject_cast<VitrelUI::TextLine*>(drawn.widget)
            || qobject_cast<ClampedText*>(drawn.widget) || qobject_cast<VitrelUI::WrappedText*>(drawn.widget);
        // A button titled with an ellipsis ("Choose a file…") says more follows; it is not cut.
        const auto* button = qobject_cast<QAbstractButton*>(drawn.widget);
        const bool written = button && button->text().trimmed() == drawn.text.trimmed();
        if (!reportsItself && !written && drawn.text.trimmed().endsWith(QChar(0x2026)))
            found.append({QStringLiteral("elided"), where, quote(drawn.text)});
        // Only a text at least partly shown: one scrolled wholly away is not seen. Its cut is measured
        // against what does not scroll.
        if (!drawn.box.intersects(drawn.visible))
            continue;
        const QRectF& v = drawn.fixed;
        if (drawn.box.left() < v.left() - slack || drawn.box.right() > v.right() + slack
            || drawn.box.top() < v.top() - slack || drawn.box.bottom() > v.bottom() + slack)
            found.append({QStringLiteral("clipped"), where,
                quote(drawn.text)
                    + QStringLiteral(" at %1, shown %2").arg(describeBox(drawn.box), describeBox(drawn.visible))});
    }
    // Two texts whose letters land on each other. A text drawn twice in the same place (a shadow) is one.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const DrawnText& a = texts[i];
        const QRectF aShown = a.box & a.visible;
        if (aShown.isEmpty() || !a.widget)
            continue;
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const DrawnText& b = texts[j];
            const QRectF bShown = b.box & b.visible;
            if (bShown.isEmpty() || !b.widget)
                continue;
            const QRectF both = aShown & bShown;
            if (both.width() < overlapAtLeast || both.height() < overlapAtLeast)
                continue;
            if (a.text == b.text && std::abs(a.box.x() - b.box.x()) < 3 && std::abs(a.box.y() - b.box.y()) < 3)
                continue;
            found.append({QStringLiteral("overlap"), pathOf(a.widget, window),
                quote(a.text) + QStringLiteral(" under ") + quote(b.text) + QStringLiteral(" of ")
                    + pathOf(b.widget, window)});
        }
    }
    return found;
}

} // namespace qv::probe
