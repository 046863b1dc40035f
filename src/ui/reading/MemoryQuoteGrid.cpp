/*
 * Passes the quotes on to QuoteGrid with the lane's fixed layout settings.
 */
#include "ui/reading/MemoryQuoteGrid.h"

#include "ui/design/Vitrel.h"

namespace qv {

MemoryQuoteGrid::MemoryQuoteGrid(std::vector<Quote> quotes, QWidget* parent)
    : QuoteGrid(std::move(quotes), 300, Vitrel::Space::grid, Making::inOrder, parent)
{
}

} // namespace qv
