/*
 * Puts the lifetime comparison of each dimension first, then splits the dimensions by whether they
 * have trajectories: those that do get a chart inside a disclosure, those that don't get a
 * one-line note. The charts are given one maximum from sharedMaximum(), so their heights can be
 * compared across dimensions as well as between the two people. Only the trajectories are
 * remembered after construction, because setProgress() has to reach them.
 */
#include "ui/exhibits/ReciprocityExhibit.h"

#include "ui/design/Vitrel.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitTrajectory.h"
#include "ui/exhibits/WindowSpan.h"

namespace qv {

const QString ReciprocityExhibit::noTrendNote = QStringLiteral(
    "This report carries lifetime reciprocity figures but no per-window trend, so the rows show totals only.");

// Scans both people's values in each dated dimension. If one chart peaks at 0.2 and another at
// 0.5, both are given 0.5. Starting from 0 means that rates of nothing but 0 give no maximum,
// rather than a scale of zero height.
std::optional<double> ReciprocityExhibit::sharedMaximum(const ReciprocityVisual& visual)
{
    double maximum = 0;
    for (const auto& dimension : visual.dimensions) {
        if (!dimension.trajectories)
            continue;
        for (const SparseSeries* series : {&dimension.trajectories->you, &dimension.trajectories->partner})
            for (const double v : SparseMath::defined(*series))
                maximum = std::max(maximum, v);
    }
    if (maximum > 0)
        return maximum;
    return std::nullopt;
}

QString ReciprocityExhibit::scaleNote(const ParticipantNames& names)
{
    return QStringLiteral("Dated charts show average behaviour-label rates in the related family, not the lifetime "
                          "units above. Both participants share the same rate scale. Solid: ")
        + names.you + QStringLiteral(". Dashed: ") + names.partner + QLatin1Char('.');
}

ReciprocityExhibit::ReciprocityExhibit(
    ReciprocityVisual visual, ParticipantNames names, double progress, QWidget* parent)
    : QWidget(parent)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    std::vector<ExhibitComparison> rows;
    // Each row carries its own dimension's unit, as the lifetime figures need not share one; the
    // charts further down plot rates instead.
    for (const auto& dimension : visual.dimensions)
        rows.push_back({dimension.id, dimension.label, dimension.unit, dimension.lifetime.you,
            dimension.lifetime.partner, std::nullopt});
    stack->addWidget(new ExhibitComparisonRows(
        std::move(rows), names.you, names.partner, true, ExhibitPalette::you, ExhibitPalette::partner, this));
    stack->addWidget(new WindowSpan(visual.windows, this));
    stack->addWidget(line(
        QStringLiteral("Did that balance change?"), Vitrel::Typography::title(15), Vitrel::Palette::textShell, this));
    stack->addWidget(new ExhibitNote(scaleNote(names), false, this));
    bool anyDated = false;
    for (const auto& dimension : visual.dimensions)
        anyDated = anyDated || dimension.trajectories.has_value();
    if (!anyDated)
        stack->addWidget(new ExhibitNote(noTrendNote, false, this));
    const auto maximum = sharedMaximum(visual);
    // Cleared only after a dated dimension, so an undated one ahead of it doesn't use up the open
    // state: with the first undated and the next two dated, the second starts open and the third
    // closed.
    bool first = true;
    for (const auto& dimension : visual.dimensions) {
        if (!dimension.trajectories)
            continue;
        auto* trajectory = new ExhibitTrajectory(visual.windows,
            {{names.you, dimension.trajectories->you}, {names.partner, dimension.trajectories->partner}}, maximum,
            progress);
        trajectories_.push_back(trajectory);
        auto* disclosure = new ExhibitDisclosure(
            dimension.label + QStringLiteral(" \u2014 inspect both trajectories"), first, trajectory, this);
        // A dimension gets either a disclosure or a note, never both, so its id can name whichever
        // widget stands for it.
        disclosure->setObjectName(dimension.id);
        stack->addWidget(disclosure);
        first = false;
    }
    // A second pass keeps these notes together below the charts, whatever the order of the
    // dimensions.
    for (const auto& dimension : visual.dimensions)
        if (!dimension.trajectories) {
            auto* note = new ExhibitNote(
                dimension.label + QStringLiteral(": lifetime figure only; no dated trend was measured."), false, this);
            note->setObjectName(dimension.id);
            stack->addWidget(note);
        }
}

void ReciprocityExhibit::setProgress(double progress)
{
    // Trajectories in closed disclosures are updated too, so one that is opened later already has
    // the current progress.
    for (ExhibitTrajectory* trajectory : trajectories_)
        trajectory->setProgress(progress);
}

} // namespace qv
