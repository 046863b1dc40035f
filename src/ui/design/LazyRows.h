#pragma once

// Rows of a page made by `make` when they come near the screen (see LazyGrid); until then a row takes
// the height `estimate` gives it at the cell's width. A list of a report may be a handful of rows or
// thousands: the first few can be made at once, so a short list stands whole as soon as it is made.
// Given columns at least `minimumColumn` wide, the rows are cells of an adaptive grid.

#include "ui/design/LazyGrid.h"

#include <functional>

namespace qv::VitrelUI {

class LazyRows : public LazyGrid
{
    Q_OBJECT

public:
    using Make = std::function<QWidget*(size_t)>;
    using Estimate = std::function<int(size_t, int)>;

    struct Columns
    {
        double minimum = 0;
        double spacing = 0;
    };

    LazyRows(size_t count, double spacing, Make make, Estimate estimate, QWidget* parent = nullptr);
    LazyRows(size_t count, Columns columns, double rowSpacing, Make make, Estimate estimate, QWidget* parent = nullptr);

    // How many rows of a list of alike rows are made at once.
    static constexpr size_t madeAtOnce = 16;
    // Rows alike but for their texts: the first `madeAtOnce` are made at once, and a row not made yet
    // is expected as tall as the first, plus what `extra(index, cellWidth)` says its own text adds over
    // the first row's (0 when none is given).
    using Extra = std::function<double(size_t, int)>;
    static LazyRows* alike(size_t count, Columns columns, double rowSpacing, Make make, Extra extra = {});
    static LazyRows* alike(size_t count, double spacing, Make make, Extra extra = {});

    // Makes the first `count` rows now, in order.
    void makeFirst(size_t count);

protected:
    QWidget* makeCell(size_t index) override { return m_make(index); }
    int estimatedHeight(size_t index, int cellWidth) const override { return m_estimate(index, cellWidth); }

private:
    Make m_make;
    Estimate m_estimate;
};

} // namespace qv::VitrelUI
