/*
 * Starts from the widget's own rectangle and intersects it with each ancestor's, which the summed
 * positions first move into the widget's coordinates.
 */
#include "ui/design/ShownRect.h"

#include <QWidget>

namespace qv::VitrelUI {

QRect shownRect(const QWidget& widget)
{
    QRect shown = widget.rect();
    QPoint offset;
    for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        shown &= w->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

} // namespace qv::VitrelUI
