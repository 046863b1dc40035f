/*
 * Places child widgets in columns of equal width, as many as the width allows, and reports the
 * height they take. A single routine, arrange(), both measures and places: Qt's height queries run
 * it without moving anything, while adding an item or resizing applies the result. The two passes
 * therefore share one set of arithmetic and agree.
 */
#include "ui/stage/AdaptiveGrid.h"

#include "ui/design/GridRows.h"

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
    // n columns take n minimums and n - 1 gaps, so one extra gap is added to the width before
    // dividing: minimum 200, spacing 20 and width 640 give 660 / 220 = 3. The floor of 1 keeps the
    // later division valid.
    return std::max(1, int(std::floor((width + columnSpacing_) / (minimum_ + columnSpacing_))));
}

int AdaptiveGrid::arrange(int width, bool apply) const
{
    if (items_.empty())
        return 0;
    const int columns = columnsFor(width);
    const double cellWidth = std::max(1.0, (width - (columns - 1) * columnSpacing_) / columns);
    return VitrelUI::layOutRows(
        items_.size(), columns, cellWidth, columnSpacing_, rowSpacing_, apply,
        [&](size_t i) {
            QWidget* item = items_[i];
            return item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
        },
        [&](size_t i, double x, double y, int h) {
            items_[i]->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(cellWidth)), h);
        });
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
