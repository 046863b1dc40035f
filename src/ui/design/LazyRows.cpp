/*
 * Builds a list or grid of rows from two callbacks, one that makes a row and one that guesses its
 * height. The alike factories supply the guess themselves: they measure the first row, add the
 * difference in text each later row reports, and make the opening rows at once.
 */
#include "ui/design/LazyRows.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv::VitrelUI {

LazyRows::LazyRows(size_t count, double spacing, Make make, Estimate estimate, QWidget* parent)
    : LazyRows(count, Columns(), spacing, std::move(make), std::move(estimate), parent)
{
}

LazyRows::LazyRows(size_t count, Columns columns, double rowSpacing, Make make, Estimate estimate, QWidget* parent)
    : LazyGrid(count, columns.minimum, columns.spacing, rowSpacing, Making::nearScreen, parent)
    , m_make(std::move(make))
    , m_estimate(std::move(estimate))
{
}

LazyRows* LazyRows::alike(size_t count, Columns columns, double rowSpacing, Make make, Extra extra)
{
    // The grid's constructor takes the estimate and the estimate needs the grid, so the lambda
    // reads it from a shared slot filled right after construction.
    auto self = std::make_shared<LazyRows*>(nullptr);
    // The grid estimates every row not made at a width in one pass: the first row and its text are
    // measured once for the pass, not once for each of thousands of rows.
    struct First
    {
        const QWidget* row = nullptr;
        int width = -1;
        int height = 0;
        double extra = 0;
    };
    auto first = std::make_shared<First>();
    Estimate estimate = [self, first, extra = std::move(extra)](size_t index, int cellWidth) {
        const QWidget* row = (*self)->cell(0);
        // Row 0 is null until made and measures 0; once it exists the changed pointer forces a
        // fresh measurement, as does a new width.
        if (first->row != row || first->width != cellWidth) {
            int height = 0;
            if (row) {
                height = row->hasHeightForWidth() ? row->heightForWidth(cellWidth) : -1;
                if (height < 0)
                    height = row->sizeHint().height();
            }
            *first = First {row, cellWidth, height, extra ? extra(0, cellWidth) : 0};
        }
        int height = first->height;
        // With a first row 40 high, extra 12.4 for it and 30.6 for this one, the guess is 40 + 18
        // = 58.
        if (extra && index > 0)
            height += int(std::lround(extra(index, cellWidth) - first->extra));
        return std::max(0, height);
    };
    auto* rows = new LazyRows(count, columns, rowSpacing, std::move(make), std::move(estimate));
    *self = rows;
    rows->makeFirst(madeAtOnce);
    return rows;
}

LazyRows* LazyRows::alike(size_t count, double spacing, Make make, Extra extra)
{
    return alike(count, Columns(), spacing, std::move(make), std::move(extra));
}

void LazyRows::makeFirst(size_t count)
{
    makeNow(0, count);
}

} // namespace qv::VitrelUI
