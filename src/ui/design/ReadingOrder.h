#pragma once

// The order a reader meets the controls of a window: down the widget tree, the widgets of a layout in
// the layout's order (a grid's and a form's row by row), the rest as they stand on screen, top to
// bottom and left to right. Widgets made after their window join the end of its Tab chain; a part
// built or rebuilt in a shown window is put back where it is read with place().

#include <QList>

class QWidget;

namespace qv::VitrelUI::ReadingOrder {

// The children of `parent` that are widgets of its window, in reading order.
QList<QWidget*> children(const QWidget* parent);
// The widgets inside `part` (not `part` itself) that Tab stops on, in reading order; hidden ones too
// (they take their place when shown).
QList<QWidget*> controls(const QWidget* part);
// The last control read before `part` in its window outside the holders of it, or null when the part is
// read first. (place() puts a part with a holder of it that takes Tab, so no holder is ever the answer.)
QWidget* controlBefore(const QWidget* part);
// Puts `part` and its controls into the Tab chain in reading order, after the control read before it.
void place(QWidget* part);

} // namespace qv::VitrelUI::ReadingOrder
