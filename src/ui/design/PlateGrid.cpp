#include "ui/design/PlateGrid.h"

#include <algorithm>
#include <cmath>

namespace qv {

PlateGrid::PlateGrid(double minimum, double spacing, QWidget* parent)
    : QWidget(parent)
    , minimum_(minimum)
    , spacing_(spacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlateGrid::addItem(QWidget* item)
{
    item->setParent(this);
    item->show();
    items_.push_back(item);
    arrange(width(), true);
    updateGeometry();
}

void PlateGrid::clear()
{
    for (QWidget* item : items_)
        item->deleteLater();
    items_.clear();
    updateGeometry();
}

int PlateGrid::columnCount() const
{
    return Vitrel::Metrics::gridColumns(width(), minimum_, spacing_);
}

int PlateGrid::arrange(int width, bool apply) const
{
    if (items_.empty())
        return 0;
    const int columns = Vitrel::Metrics::gridColumns(width, minimum_, spacing_);
    const double cellWidth = (width - (columns - 1) * spacing_) / columns;
    double y = 0;
    for (size_t row = 0; row * size_t(columns) < items_.size(); ++row) {
        int rowHeight = 0;
        const size_t first = row * size_t(columns);
        const size_t last = std::min(items_.size(), first + size_t(columns));
        for (size_t i = first; i < last; ++i) {
            QWidget* item = items_[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        for (size_t i = first; i < last && apply; ++i) {
            QWidget* item = items_[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
            const double x = double(i - first) * (cellWidth + spacing_);
            item->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(cellWidth)), h);
        }
        y += rowHeight + spacing_;
    }
    return int(std::lround(y - spacing_));
}

int PlateGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize PlateGrid::sizeHint() const
{
    const int w = std::max(width(), int(minimum_));
    return QSize(w, heightForWidth(w));
}

QSize PlateGrid::minimumSizeHint() const
{
    return QSize(int(minimum_ / 2), 0);
}

void PlateGrid::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

} // namespace qv
