/*
 * Shows one leading measure as two figures side by side, then repeats it with its supporting
 * measures as comparison rows. The constructor does all the work, taking the captions from
 * detail() and the rows from comparisons(), both of which are static and need no widget.
 */
#include "ui/exhibits/AsymmetryExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/FigureCell.h"

namespace qv {

QString AsymmetryExhibit::detail(const AsymmetryVisual::Row& primary, std::optional<double> share)
{
    // Tests presence, so a share of 0 still gets its percentage.
    if (!share)
        return primary.label;
    return primary.label + QStringLiteral(" \u00B7 ") + ExhibitFormat::percent(share, 1)
        + QStringLiteral(" of the combined count");
}

std::vector<ExhibitComparison> AsymmetryExhibit::comparisons(const AsymmetryVisual& visual)
{
    std::vector<ExhibitComparison> rows;
    const auto add = [&rows](const AsymmetryVisual::Row& row) {
        rows.push_back({row.id, row.label, row.unit, row.values.you, row.values.partner, std::nullopt});
    };
    // The leading measure goes first, so there is always at least one row, even with no supporting
    // measures.
    add(visual.primary);
    for (const auto& row : visual.supporting)
        add(row);
    return rows;
}

AsymmetryExhibit::AsymmetryExhibit(AsymmetryVisual visual, ParticipantNames names, QWidget* parent)
    : QWidget(parent)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 16);
    auto* figures = new QWidget(this);
    auto* pair = row(figures, 10);
    const auto& primary = visual.primary;
    // A measure without shares gets a default pair, so the two cells need no check of their own.
    const auto share = primary.share.value_or(ParticipantPair {});
    pair->addWidget(new FigureCell(names.you, ExhibitFormat::byUnit(primary.values.you, primary.unit), std::nullopt,
        detail(primary, share.you), ExhibitPalette::you, figures));
    pair->addWidget(new FigureCell(names.partner, ExhibitFormat::byUnit(primary.values.partner, primary.unit),
        std::nullopt, detail(primary, share.partner), ExhibitPalette::partner, figures));
    stack->addWidget(figures);
    stack->addWidget(new ExhibitComparisonRows(
        comparisons(visual), names.you, names.partner, true, ExhibitPalette::you, ExhibitPalette::partner, this));
}

} // namespace qv
