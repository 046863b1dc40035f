#pragma once

// Where a row of chips goes (the relationship form's choices, the chat's suggestions): left to right in
// order, a chip that would pass the line's width starting the next line below the tallest chip of the
// line above. The same spacing separates chips on a line and the lines. Pure geometry, so the layout
// and its tests share it.

#include <QList>
#include <QPointF>
#include <QSizeF>

namespace qv::ChipFlow {

inline constexpr double defaultSpacing = 6;

struct Arrangement
{
    // The top-left corner of each chip, in the order given.
    QList<QPointF> origins;
    // The widest line, and the total height.
    double width = 0;
    double height = 0;
};

// `maxWidth` may be infinite: everything then stands on one line. A chip wider than the line still
// gets a line of its own.
Arrangement arrange(const QList<QSizeF>& sizes, double maxWidth, double spacing = defaultSpacing);

} // namespace qv::ChipFlow
