#pragma once

// The stage's grid of fact cells, beats and receipts: the design's plate grid with rows spaced apart
// from columns.

#include "ui/design/PlateGrid.h"

namespace qv {

class AdaptiveGrid : public PlateGrid
{
    Q_OBJECT

public:
    AdaptiveGrid(double minimum, double columnSpacing, double rowSpacing, QWidget* parent = nullptr)
        : PlateGrid(minimum, columnSpacing, rowSpacing, parent)
    {
    }
};

} // namespace qv
