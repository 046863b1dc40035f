/*
 * Feeds item sizes to ChipFlow::arrange and applies the origins it returns. Height for width,
 * natural size and final placement all go through the same arrangement, so the height promised for
 * a width matches the lines laid out at that width. The layout owns its items until takeAt hands
 * them over.
 */
#include "ui/design/ChipFlowLayout.h"

#include <cmath>
#include <limits>

#include <QWidget>

namespace qv {

ChipFlowLayout::ChipFlowLayout(QWidget* parent, double spacing)
    : QLayout(parent)
    , flowSpacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipFlowLayout::~ChipFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ChipFlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* ChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

QSize ChipFlowLayout::itemSize(const QLayoutItem* item, double width)
{
    QSize size = item->sizeHint();
    if (!std::isfinite(width) || size.width() <= width)
        return size;
    // With a hint of 300 and a line of 200, a minimum of 80 gives 200, a minimum of 250 gives 250
    // and still overruns the line, and a minimum of 300 leaves the hint unchanged.
    const int narrowed = std::max(item->minimumSize().width(), int(width));
    if (narrowed < size.width()) {
        size.setWidth(narrowed);
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(narrowed));
    }
    return size;
}

ChipFlow::Arrangement ChipFlowLayout::arrange(double width) const
{
    QList<QSizeF> sizes;
    for (const QLayoutItem* item : items_)
        sizes.append(QSizeF(itemSize(item, width)));
    return ChipFlow::arrange(sizes, width, flowSpacing_);
}

int ChipFlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(arrange(width).height));
}

QSize ChipFlowLayout::sizeHint() const
{
    // An infinite width keeps each item at its hint, since itemSize skips narrowing when the width
    // is not finite.
    const ChipFlow::Arrangement line = arrange(std::numeric_limits<double>::infinity());
    return QSize(int(std::ceil(line.width)), int(std::ceil(line.height)));
}

QSize ChipFlowLayout::minimumSize() const
{
    // As narrow as the chip that can narrow least; the height follows the width.
    QSize widest;
    for (const QLayoutItem* item : items_)
        widest = widest.expandedTo(item->minimumSize());
    return QSize(widest.width(), 0);
}

void ChipFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const ChipFlow::Arrangement arrangement = arrange(rect.width());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QPointF origin = arrangement.origins[i];
        // The size must come from the same width that was given to arrange, or the items would not
        // match their origins.
        items_[i]->setGeometry(QRect(rect.topLeft() + origin.toPoint(), itemSize(items_[i], rect.width())));
    }
}

} // namespace qv
