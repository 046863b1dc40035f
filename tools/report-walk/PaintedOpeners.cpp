#include "PaintedOpeners.h"

#include "LayoutProbe.h"
#include "PaintedText.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>
#include <QToolTip>
#include <QWidget>

namespace qv::probe {

bool PaintedOpeners::insideButton(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* at = widget; at && at != root; at = at->parentWidget())
        if (qobject_cast<const QAbstractButton*>(at))
            return true;
    return false;
}

bool PaintedOpeners::inLazyCell(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* at = widget->parentWidget(); at && at != root; at = at->parentWidget())
        if (at->inherits("qv::VitrelUI::LazyGrid"))
            return true;
    return false;
}

QString PaintedOpeners::alikeLabel(const QString& label)
{
    static const QRegularExpression figures(QStringLiteral("[0-9][0-9.,]*"));
    return QString(label).replace(figures, QStringLiteral("#"));
}

namespace {

bool showsHand(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
}

} // namespace

QString PaintedOpeners::nameOf(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className()).remove(QStringLiteral("qv::"));
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    return name;
}

QRectF PaintedOpeners::shownIn(const QWidget* widget, const QWidget* root)
{
    QRectF shown(widget->mapTo(root, QPoint()), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget())
        shown &= QRectF(up->mapTo(root, QPoint()), up->size());
    return shown & QRectF(root->rect());
}

QList<PaintedOpener> PaintedOpeners::find(QWidget* root)
{
    QList<PaintedOpener> found;
    QSet<QString> keys;
    auto add = [&](PaintedOpener opener) {
        if (keys.contains(opener.key))
            return;
        keys.insert(opener.key);
        found << opener;
    };
    // Each text painted outside a button, hovered at its middle.
    QSet<const QWidget*> handWidgets;
    QHash<const QWidget*, QList<double>> handLines;
    for (const test::PaintedText& text : test::paintedTexts(*root)) {
        QWidget* widget = text.widget;
        if (!widget || widget == root || text.text.trimmed().isEmpty() || !widget->isEnabled()
            || insideButton(widget, root))
            continue;
        const QPointF middle = text.letters.center();
        if (!shownIn(widget, root).contains(middle))
            continue;
        const QPointF local = widget->mapFrom(root, middle.toPoint());
        const QPoint global = widget->mapToGlobal(local.toPoint());
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        const bool hand = showsHand(widget);
        QString tip;
        // A tooltip of the whole widget says nothing about a place in it.
        if (widget->toolTip().isEmpty()) {
            // Only a widget that keeps the event shows a tip of its own (one without a tip ignores it); a
            // tip shown earlier lingers a moment after it is hidden, so its text alone says nothing. The
            // widget is asked itself: the application would hand an ignored tip on to its parents.
            QHelpEvent help(QEvent::ToolTip, local.toPoint(), global);
            QObject* target = widget;
            if (target->event(&help) && help.isAccepted() && QToolTip::isVisible())
                tip = QToolTip::text();
            QToolTip::hideText();
        }
        if (!hand && tip.isEmpty())
            continue;
        if (tip.isEmpty()) {
            // Texts on one line of one widget are one place to click.
            QList<double>& lines = handLines[widget];
            if (std::any_of(lines.cbegin(), lines.cend(), [&](double y) { return std::abs(y - middle.y()) < 4; }))
                continue;
            lines << middle.y();
        }
        handWidgets.insert(widget);
        const QString label = tip.isEmpty() ? LayoutProbe::quote(text.text) : tip;
        const QString kind = inLazyCell(widget, root) ? alikeLabel(label) : label;
        add({widget, local, LayoutProbe::pathOf(widget, root) + QLatin1Char('|') + kind,
            nameOf(widget) + QLatin1Char(' ') + label});
    }
    // A widget that is a hand all over and paints no text (a rail of marks): pressed in its middle.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (handWidgets.contains(widget) || qobject_cast<QAbstractButton*>(widget) || !widget->isEnabled()
            || !widget->isVisibleTo(root) || !showsHand(widget) || insideButton(widget, root))
            continue;
        const QRectF shown = shownIn(widget, root);
        if (shown.isEmpty())
            continue;
        add({widget, widget->mapFrom(root, shown.center().toPoint()), LayoutProbe::pathOf(widget, root),
            nameOf(widget)});
    }
    return found;
}

} // namespace qv::probe
