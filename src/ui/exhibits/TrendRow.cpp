/*
 * Adds a stretch and then the pill, which pushes it to the trailing edge, or hides the whole row
 * when the series can't be smoothed.
 */
#include "ui/exhibits/TrendRow.h"

#include "core/exhibits/CinematicSmoothing.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitTrendPill.h"

namespace qv {

TrendRow::TrendRow(const std::vector<SparseSeries>& series, QWidget* parent)
    : QWidget(parent)
{
    // Returning here leaves pill_ null, so callers of pill() must check it.
    if (!CinematicSmoothing::canSmooth(series)) {
        setVisible(false);
        return;
    }
    auto* layout = ExhibitBlocks::row(this, 0);
    layout->addStretch(1);
    pill_ = new ExhibitTrendPill(this);
    layout->addWidget(pill_, 0, Qt::AlignVCenter);
}

} // namespace qv
