#pragma once

// The places a window paints that say they can be clicked, outside any button: the pointer turns to
// a hand over a text there, or the widget answers a tooltip of its own at it (an analyzer's plate, a
// tree's expander), or a widget is a hand all over and paints no text (a rail of marks). Found by
// hovering each text the window paints at its middle, as a user's pointer would. The report probe
// presses them (OpenerWalk); the key walk asks whether the keyboard reaches and opens them too.

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

class QWidget;

namespace qv::probe {

struct PaintedOpener
{
    QPointer<QWidget> widget;
    QPointF at; // in the widget
    // The same place to press across rebuilds: its path in the window and its label (rows of a lazy
    // list that differ only by their figures are one place).
    QString key;
    QString label;
};

class PaintedOpeners
{
public:
    static QList<PaintedOpener> find(QWidget* root);

    // The widget's class (without the namespace) and its object name.
    static QString nameOf(const QWidget* widget);
    // The part of `root` that `widget` shows, in root's coordinates: cut by every widget between them.
    static QRectF shownIn(const QWidget* widget, const QWidget* root);
    static bool insideButton(const QWidget* widget, const QWidget* root);
    // Whether `widget` lies in a cell of a lazy list: its cells are alike rows, made from one pattern.
    static bool inLazyCell(const QWidget* widget, const QWidget* root);
    // A painted opener's label as its kind: the rows of a lazy list that differ only by their figures
    // (a plan's step numbers, a count) are one place to press, however many thousands of rows there are.
    static QString alikeLabel(const QString& label);
};

} // namespace qv::probe
