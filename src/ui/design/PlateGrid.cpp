/*
 * Lays out child widgets in equal columns without a QLayout, computing each cell's geometry
 * itself. Adding an item, a resize or a layout request leads to placing cells, and placed_ records
 * the rows for one width. heightForWidth() answers from that record while it covers the items at
 * the asked width, and otherwise measures without moving anything.
 */
#include "ui/design/PlateGrid.h"

#include <algorithm>
#include <cmath>

#include <QEvent>

namespace qv {

PlateGrid::PlateGrid(double minimum, double spacing, QWidget* parent)
    : PlateGrid(minimum, spacing, spacing, parent)
{
}

PlateGrid::PlateGrid(double minimum, double columnSpacing, double rowSpacing, QWidget* parent)
    : QWidget(parent)
    , minimum_(minimum)
    , columnSpacing_(columnSpacing)
    , rowSpacing_(rowSpacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlateGrid::addItem(QWidget* item)
{
    item->setParent(this);
    // setParent() hides a widget, so it has to be shown again.
    item->show();
    items_.push_back(item);
    const size_t index = items_.size() - 1;
    if (placed_.follows(index, width())) {
        const int columns = columnsFor(width());
        const double cellWidth = cellWidthFor(width(), columns);
        placed_.append(index, columns, cellWidth, columnSpacing_, rowSpacing_, cellHeight(index, cellWidth),
            [&](size_t i, double x, double y, int h) { place(i, x, y, cellWidth, h); });
    } else {
        // The record does not cover the earlier items at this width, so all of them are placed
        // anew.
        arrange(width(), true);
    }
    updateGeometry();
}

void PlateGrid::clear()
{
    for (QWidget* item : items_)
        item->deleteLater();
    // The widgets live until the event loop deletes them, but the grid stops counting them at
    // once.
    items_.clear();
    placed_ = {};
    updateGeometry();
}

int PlateGrid::columnCount() const
{
    return columnsFor(width());
}

int PlateGrid::columnsFor(int width) const
{
    return Vitrel::Metrics::gridColumns(width, minimum_, columnSpacing_);
}

double PlateGrid::cellWidthFor(int width, int columns) const
{
    // A width of 700 with 2 columns 20 apart gives (700 - 20) / 2 = 340. The floor of 1 holds when
    // the gaps use up the width.
    return std::max(1.0, (width - (columns - 1) * columnSpacing_) / columns);
}

int PlateGrid::cellHeight(size_t index, double cellWidth) const
{
    const QWidget* item = items_[index];
    return item->hasHeightForWidth() ? item->heightForWidth(int(cellWidth)) : item->sizeHint().height();
}

void PlateGrid::place(size_t index, double x, double y, double cellWidth, int height) const
{
    items_[index]->setGeometry(int(std::lround(x)), int(std::lround(y)), int(std::lround(cellWidth)), height);
}

int PlateGrid::arrange(int width, bool apply) const
{
    // Dropped before the empty check, so an emptied grid keeps no old rows.
    if (apply)
        placed_ = {};
    if (items_.empty())
        return 0;
    const int columns = columnsFor(width);
    const double cellWidth = cellWidthFor(width, columns);
    return VitrelUI::layOutRows(
        items_.size(), columns, cellWidth, columnSpacing_, rowSpacing_, apply,
        [&](size_t i) { return cellHeight(i, cellWidth); },
        [&](size_t i, double x, double y, int h) {
            place(i, x, y, cellWidth, h);
            // The record is built as cells are placed, under the same width that heightForWidth()
            // later asks about.
            placed_.note(width, i, columns, y, h);
        });
}

int PlateGrid::heightForWidth(int width) const
{
    // Placed at this width, the grid already knows its height.
    if (placed_.follows(items_.size(), width))
        return placed_.total();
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

bool PlateGrid::event(QEvent* event)
{
    // A plate asked for another size: the cells are measured and placed again.
    if (event->type() == QEvent::LayoutRequest) {
        // With no layout here, a child's updateGeometry() arrives as this event. The width may be
        // unchanged, so without a new arrangement heightForWidth() would still answer with the old
        // total.
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

void PlateGrid::resizeEvent(QResizeEvent*)
{
    arrange(width(), true);
}

} // namespace qv
