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
    auto self = std::make_shared<LazyRows*>(nullptr);
    Estimate estimate = [self, extra = std::move(extra)](size_t index, int cellWidth) {
        const QWidget* first = (*self)->cell(0);
        int height = 0;
        if (first) {
            height = first->hasHeightForWidth() ? first->heightForWidth(cellWidth) : -1;
            if (height < 0)
                height = first->sizeHint().height();
        }
        if (extra)
            height += int(std::lround(extra(index, cellWidth) - extra(0, cellWidth)));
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
