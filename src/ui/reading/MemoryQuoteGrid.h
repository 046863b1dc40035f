#pragma once

// The memory lane's quotes in an adaptive grid (columns at least 300 points wide, 12 apart, cells at
// the top of their row) that makes a quote only when its row comes near the screen. A reply may hold
// hundreds of memories; opening the tab builds the first screenful, and scrolling builds the rest in
// order, so everything above what is shown is always made and measured.

#include "ui/design/QuoteGrid.h"

namespace qv {

class MemoryQuoteGrid : public VitrelUI::QuoteGrid
{
    Q_OBJECT

public:
    using Quote = VitrelUI::QuoteGrid::Quote;

    explicit MemoryQuoteGrid(std::vector<Quote> quotes, QWidget* parent = nullptr);
};

} // namespace qv
