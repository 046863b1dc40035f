#pragma once

// A grid whose columns adapt to its width: as many columns at least `minimum` wide as fit, sharing the
// width equally, `columnSpacing` and `rowSpacing` apart; each cell sits at the top leading corner of its
// slot and each row is as tall as its tallest cell. The stage's fact cells, beats and receipts use it.
// A cell added at the end is placed after the others without measuring them again.

#include "ui/design/GridRows.h"

#include <vector>

#include <QWidget>

namespace qv {

class AdaptiveGrid : public QWidget
{
    Q_OBJECT

public:
    AdaptiveGrid(double minimum, double columnSpacing, double rowSpacing, QWidget* parent = nullptr);

    void addItem(QWidget* item);
    int count() const { return int(items_.size()); }
    QWidget* item(int i) const { return items_.at(size_t(i)); }
    // How many columns fit in `width` (at least one).
    int columnsFor(double width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    double cellWidthFor(int width, int columns) const;
    int cellHeight(size_t index, double cellWidth) const;

    double minimum_;
    double columnSpacing_;
    double rowSpacing_;
    std::vector<QWidget*> items_;
    mutable VitrelUI::PlacedRows placed_;
};

} // namespace qv
