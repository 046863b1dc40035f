#pragma once

// An adaptive grid of plates: as many columns at least `minimum` wide as fit, `columnSpacing` apart,
// sharing the width equally; cells align to the top, each row is as tall as its tallest cell, and rows
// are `rowSpacing` apart (the column spacing unless given).
//
// A plate added at the end is placed after the others without measuring them again, and the grid
// placed at a width knows its height there, so filling a grid of n plates measures each plate a
// few times, not n times.

#include "ui/design/GridRows.h"
#include "ui/design/Vitrel.h"

#include <vector>

#include <QWidget>

namespace qv {

class PlateGrid : public QWidget
{
    Q_OBJECT

public:
    explicit PlateGrid(
        double minimum = Vitrel::Space::column, double spacing = Vitrel::Space::grid, QWidget* parent = nullptr);
    PlateGrid(double minimum, double columnSpacing, double rowSpacing, QWidget* parent = nullptr);

    void addItem(QWidget* item);
    void clear();
    int count() const { return int(items_.size()); }
    int columnCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;
    double cellWidthFor(int width, int columns) const;
    // Places the cells for `width`; returns the total height. Moves nothing when `apply` is false.
    int arrange(int width, bool apply) const;
    int cellHeight(size_t index, double cellWidth) const;
    void place(size_t index, double x, double y, double cellWidth, int height) const;

    double minimum_;
    double columnSpacing_;
    double rowSpacing_;
    std::vector<QWidget*> items_;
    mutable VitrelUI::PlacedRows placed_;
};

} // namespace qv
