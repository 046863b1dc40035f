#include "ui/stage/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace qv {

AdaptiveGrid::AdaptiveGrid(double minimum, double columnSpacing, double rowSpacing, QWidget* parent)
    : QWidget(parent)
    , minimum_(minimum)
    , columnSpacing_(columnSpacing)
    , rowSpacing_(rowSpacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveGrid::addItem(QWidget* item)
{
    item->setParent(this);
    item->show();
    items_.push_back(item);
    arrange(width(), true);
    updateGeometry();
}

int AdaptiveGrid::columnsFor(double width) const
{
    return std::max(1, int(std::floor((width + columnSpacing_) / (minimum_ + columnSpacing_))));
}

int AdaptiveGrid::arrange(int width, bool apply) const
{
    if (items_.empty())
        return 0;
    const int columns = columnsFor(width);
    const double cellWidth = std::max(1.0, (width - (columns - 1) * columnSpacing_) / columns);
    const auto heightOf = [cellWidth](QWidget* item) {
        return item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
    };
    double y = 0;
    for (size_t first = 0; first < items_.size(); first += size_t(columns)) {
        const size_t last = std::min(items_.size(), first + size_t(columns));
        int rowHeight = 0;
        for (size_t i = first; i < last; ++i) {
            const int h = heightOf(items_[i]);
            rowHeight = std::max(rowHeight, h);
            if (apply) {
                const double x = double(i - first) * (cellWidth + columnSpacing_);
                items_[i]->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(cellWidth)), h);
            }
        }
        y += rowHeight + rowSpacing_;
    }
    return int(std::lround(y - rowSpacing_));
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize AdaptiveGrid::sizeHint() const
{
    const int w = std::max(width(), int(minimum_));
    return QSize(w, heightForWidth(w));
}

QSize AdaptiveGrid::minimumSizeHint() const
{
    return QSize(int(minimum_ / 2), 0);
}

void AdaptiveGrid::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

} // namespace qv
