/*
 * Arranges child items in wrapping rows. walk() does all the placement arithmetic, and the size
 * hint, the height for a width and setGeometry() all feed it the same idealSizes(), so the height
 * promised to the parent matches the rows laid out. The layout owns its items, and empty ones,
 * such as hidden widgets, take neither room nor gap.
 */
#include "ui/exhibits/ExhibitFlow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QWidget>

namespace qv {

ExhibitFlow::Walk ExhibitFlow::walk(
    const std::vector<QSizeF>& sizes, std::optional<double> width, double spacing, double lineSpacing)
{
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    Walk out;
    out.positions.reserve(sizes.size());
    double x = 0, y = 0, h = 0, widest = 0;
    for (const QSizeF& size : sizes) {
        // `x` already includes the gap. With a width of 100, gaps of 8 and children 40, 40 and 30
        // wide, the third would end at 96 + 30 = 126 and so starts a new row. Requiring `x > 0`
        // keeps an overwide child from leaving an empty row above it.
        if (x > 0 && x + size.width() > available) {
            y += h + lineSpacing;
            x = 0;
            h = 0;
        }
        out.positions.emplace_back(x, y);
        x += size.width() + spacing;
        h = std::max(h, size.height());
        // Takes off the gap added after the last child of the row.
        widest = std::max(widest, x - spacing);
    }
    out.size = QSizeF(width ? *width : widest, y + h);
    return out;
}

ExhibitFlow::ExhibitFlow(QWidget* parent, double spacing, double lineSpacing)
    : QLayout(parent)
    , spacing_(spacing)
    , lineSpacing_(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ExhibitFlow::~ExhibitFlow()
{
    // Deletes the layout items, not the widgets they refer to, which belong to their parent
    // widget.
    qDeleteAll(items_);
}

void ExhibitFlow::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* ExhibitFlow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* ExhibitFlow::takeAt(int index)
{
    // The caller owns the returned item. Null past the end is what stops the usual loop that
    // empties a layout.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

std::vector<QSizeF> ExhibitFlow::idealSizes() const
{
    std::vector<QSizeF> sizes;
    sizes.reserve(size_t(items_.size()));
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            sizes.emplace_back(item->sizeHint());
    return sizes;
}

int ExhibitFlow::heightForWidth(int width) const
{
    // Rounded up so that a fractional gap cannot cut off the last row.
    return int(std::ceil(walk(idealSizes(), double(width), spacing_, lineSpacing_).size.height()));
}

QSize ExhibitFlow::sizeHint() const
{
    return walk(idealSizes(), std::nullopt, spacing_, lineSpacing_).size.toSize();
}

QSize ExhibitFlow::minimumSize() const
{
    // Narrow enough for any parent: a child wider than the flow overflows rather than forcing a width.
    QSize widest(0, 0);
    // Only the height of the tallest child counts; the width stays 0.
    for (const QSizeF& size : idealSizes())
        widest = widest.expandedTo(QSize(0, int(std::ceil(size.height()))));
    return widest;
}

void ExhibitFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Must use the same filter and order as idealSizes(), since index `i` below pairs items with
    // sizes and positions.
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    const std::vector<QSizeF> sizes = idealSizes();
    const Walk placed = walk(sizes, double(rect.width()), spacing_, lineSpacing_);
    for (size_t i = 0; i < shown.size(); ++i) {
        const QPointF at = placed.positions[i] + QPointF(rect.topLeft());
        shown[i]->setGeometry(QRect(QPoint(int(std::round(at.x())), int(std::round(at.y()))), sizes[i].toSize()));
    }
}

} // namespace qv
