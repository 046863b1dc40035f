#pragma once

// The symbols of the report window that the design kit does not draw (the back chevron, the
// keyboard, the text page, the chart axes and the dotted circle of a step still to come), drawn as
// paths like the kit's own; any other name falls back to the kit.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace qv::RevealSymbol {

// Draws `name` in `box`; false for a name neither this nor the kit knows.
bool paint(QPainter& p, const QString& name, const QRectF& box, const QColor& color, double lineWidth);

} // namespace qv::RevealSymbol
