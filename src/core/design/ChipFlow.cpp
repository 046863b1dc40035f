/*
 * Fills lines greedily in one pass: x and y hold where the next chip goes, and lineHeight the
 * tallest chip so far on the current line.
 */
#include "core/design/ChipFlow.h"

#include <algorithm>

namespace qv::ChipFlow {

Arrangement arrange(const QList<QSizeF>& sizes, double maxWidth, double spacing)
{
    Arrangement result;
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (const QSizeF& size : sizes) {
        // At x 0 a chip is placed whatever its width, so a too wide one leaves no empty line
        // before it.
        if (x > 0 && x + size.width() > maxWidth) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        result.origins.append(QPointF(x, y));
        x += size.width() + spacing;
        result.width = std::max(result.width, x - spacing);
        lineHeight = std::max(lineHeight, size.height());
    }
    result.height = y + lineHeight;
    return result;
}

} // namespace qv::ChipFlow
