#pragma once

// An adaptive grid of plates: as many columns at least `minimum` wide as fit, `spacing` apart, sharing the
// width equally; cells align to the top and each row is as tall as its tallest cell.
//
// A plate added at the end is placed after the others without measuring them again, and the grid's
// height at a width is kept until its plates change, so filling a grid of n plates measures each
// plate a bounded number of times, not n times.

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
    // Places the cells for `width`; returns the total height. Moves nothing when `apply` is false.
    int arrange(int width, bool apply) const;
    int cellHeight(size_t index, double cellWidth) const;
    // Forgets what was placed and measured, for plates that changed.
    void forget();

    double minimum_;
    double spacing_;
    std::vector<QWidget*> items_;
    mutable VitrelUI::PlacedRows placed_;
    // The last height worked out by `heightForWidth` and the width and count it holds for.
    mutable int measuredWidth_ = -1;
    mutable size_t measuredCount_ = 0;
    mutable int measuredHeight_ = 0;
};

} // namespace qv
