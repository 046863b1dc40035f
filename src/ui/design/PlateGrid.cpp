#include "ui/design/PlateGrid.h"

#include "ui/design/GridRows.h"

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
    return VitrelUI::layOutRows(
        items_.size(), columns, cellWidth, spacing_, spacing_, apply,
        [&](size_t i) {
            QWidget* item = items_[i];
            return item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
        },
        [&](size_t i, double x, double y, int h) {
            items_[i]->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(cellWidth)), h);
        });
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
