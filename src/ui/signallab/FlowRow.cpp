/*
 * Lays items out in wrapping rows. The height queries and the final placement run the same static
 * arrange over the items' size hints, so the height reported for a width matches the rows
 * setGeometry builds at that width. The layout owns its items until takeAt hands one back.
 */
#include "ui/signallab/FlowRow.h"

#include <algorithm>
#include <cmath>

#include <QWidget>

namespace qv {

FlowRow::FlowRow(double spacing, QWidget* parent)
    : QLayout(parent)
    , spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    // takeAt removes the item from the list, which is what ends this loop. Deleting a layout item
    // does not delete the widget it manages.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// With width 100, spacing 8 and items 40, 40 and 30 wide, all 20 high, the first two sit at x 0
// and 48. The third would end at 126, so it starts a row at y 28, and the total height is 48.
FlowRow::Arrangement FlowRow::arrange(const QList<QSizeF>& sizes, std::optional<double> width, double spacing)
{
    const double available = width.value_or(320);
    Arrangement out;
    double x = 0, y = 0, rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x + size.width() > available && x > 0) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        out.origins.append(QPointF(x, y));
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    out.size = QSizeF(available, y + rowHeight);
    return out;
}

void FlowRow::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowRow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowRow::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSizeF> FlowRow::itemSizes() const
{
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : items_)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

QSize FlowRow::sizeHint() const
{
    const Arrangement a = arrange(itemSizes(), std::nullopt, spacing_);
    return QSize(int(std::ceil(a.size.width())), int(std::ceil(a.size.height())));
}

QSize FlowRow::minimumSize() const
{
    // The zero width lets the row be narrowed freely; the height follows the current width, or 320
    // before any geometry is set.
    return QSize(0, heightForWidth(geometry().width() > 0 ? geometry().width() : 320));
}

int FlowRow::heightForWidth(int width) const
{
    return int(std::ceil(arrange(itemSizes(), double(width), spacing_).size.height()));
}

void FlowRow::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that minimumSize reads back through geometry().
    QLayout::setGeometry(rect);
    const QList<QSizeF> sizes = itemSizes();
    const Arrangement a = arrange(sizes, double(rect.width()), spacing_);
    for (qsizetype i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(QRect((rect.topLeft() + a.origins[i]).toPoint(), sizes[i].toSize()));
}

} // namespace qv
