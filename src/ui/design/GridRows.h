#pragma once

// The row walk the design's adaptive grids share: cells in equal columns, left to right and row by
// row, each row as tall as its tallest cell, rows and columns apart by their spacings.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qv::VitrelUI {

// Walks `count` cells in `columns` columns of `cellWidth`. `heightOf(i)` is cell i's height; when
// `apply`, `place(i, x, y, height)` puts cell i at its column's left edge and its row's top.
// Returns the grid's total height (0 for no cells).
template <typename HeightOf, typename Place>
int layOutRows(size_t count, int columns, double cellWidth, double columnSpacing, double rowSpacing, bool apply,
    HeightOf&& heightOf, Place&& place)
{
    if (count == 0)
        return 0;
    std::vector<int> heights(static_cast<size_t>(columns));
    double y = 0;
    for (size_t first = 0; first < count; first += size_t(columns)) {
        const size_t last = std::min(count, first + size_t(columns));
        int rowHeight = 0;
        for (size_t i = first; i < last; ++i) {
            heights[i - first] = heightOf(i);
            rowHeight = std::max(rowHeight, heights[i - first]);
        }
        for (size_t i = first; i < last && apply; ++i)
            place(i, double(i - first) * (cellWidth + columnSpacing), y, heights[i - first]);
        y += rowHeight + rowSpacing;
    }
    return int(std::lround(y - rowSpacing));
}

} // namespace qv::VitrelUI
