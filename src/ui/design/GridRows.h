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

// Where a grid's cells were last placed: at which width, how many, where the last row starts and
// how tall it is. A cell added at the end then goes after them without a walk of the whole grid.
struct PlacedRows
{
    int width = -1;
    size_t count = 0;
    double lastTop = 0;
    int lastHeight = 0;

    // Notes cell `index`, placed at `y` with `height` by a walk at `placedWidth` in `columns`.
    void note(int placedWidth, size_t index, int columns, double y, int height)
    {
        if (index % size_t(columns) == 0) {
            lastTop = y;
            lastHeight = 0;
        }
        width = placedWidth;
        count = index + 1;
        lastHeight = std::max(lastHeight, height);
    }

    // Whether cell `index` comes right after the cells placed at `atWidth`.
    bool follows(size_t index, int atWidth) const { return width == atWidth && count == index; }

    // Places cell `index` (which `follows`) with `height` in `columns` of `cellWidth`, at the end of the
    // last row or at the start of a new one, through `place(i, x, y, height)`.
    template <typename Place>
    void append(
        size_t index, int columns, double cellWidth, double columnSpacing, double rowSpacing, int height, Place&& place)
    {
        const size_t column = index % size_t(columns);
        const double y = column == 0 && index > 0 ? lastTop + lastHeight + rowSpacing : lastTop;
        place(index, double(column) * (cellWidth + columnSpacing), y, height);
        note(width, index, columns, y, height);
    }

    // The height of the placed cells (0 for none).
    int total() const { return count == 0 ? 0 : int(std::lround(lastTop + lastHeight)); }
};

} // namespace qv::VitrelUI
