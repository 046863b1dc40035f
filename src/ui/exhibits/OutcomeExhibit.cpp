/*
 * Lays out two count cells, a note on reading the percentages, one comparison row per signal, the
 * claim and, when possible, a button that opens the evidence. The constructor builds all of it
 * once and keeps nothing of the visual, so new data needs a new widget. The two label functions
 * name the sides of the comparison with the same counts that the cells show.
 */
#include "ui/exhibits/OutcomeExhibit.h"

#include "core/exhibits/ExhibitFormat.h"
#include "ui/design/RowButton.h"
#include "ui/exhibits/ExhibitBlocks.h"
#include "ui/exhibits/ExhibitComparisonRows.h"
#include "ui/exhibits/ExhibitNote.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/FigureCell.h"

namespace qv {

namespace {

// Widens the count while keeping an absent one absent, so that it isn't formatted as 0: 12 becomes
// 12.0, none stays none.
std::optional<double> asNumber(std::optional<int> count)
{
    return count ? std::optional<double>(*count) : std::nullopt;
}

} // namespace

const QString OutcomeExhibit::shareNote
    = QStringLiteral("Each percentage is the share of episodes in that group carrying "
                     "the signal. These are episode outcomes, not scores for either "
                     "partner.");
const QString OutcomeExhibit::evidenceTitle = QStringLiteral("Episode comparison");

QString OutcomeExhibit::settledLabel(const OutcomeVisual& visual)
{
    return QStringLiteral("Settled \u00B7 ") + ExhibitFormat::count(asNumber(visual.resolvedCount))
        + QStringLiteral(" episodes");
}

QString OutcomeExhibit::cameBackLabel(const OutcomeVisual& visual)
{
    return QStringLiteral("Came back \u00B7 ") + ExhibitFormat::count(asNumber(visual.repeatedCount))
        + QStringLiteral(" episodes");
}

OutcomeExhibit::OutcomeExhibit(OutcomeVisual visual, ExhibitEvidenceAction onOpenEvidence, QWidget* parent)
    : QWidget(parent)
{
    using namespace ExhibitBlocks;
    auto* stack = column(this, 14);
    auto* figures = new QWidget(this);
    auto* pair = row(figures, 10);
    pair->addWidget(
        new FigureCell(QStringLiteral("Episodes that settled"), ExhibitFormat::count(asNumber(visual.resolvedCount)),
            std::nullopt, std::nullopt, ExhibitPalette::success, figures));
    pair->addWidget(
        new FigureCell(QStringLiteral("Episodes that came back"), ExhibitFormat::count(asNumber(visual.repeatedCount)),
            std::nullopt, std::nullopt, ExhibitPalette::danger, figures));
    stack->addWidget(figures);
    stack->addWidget(new ExhibitNote(shareNote, false, this));
    std::vector<ExhibitComparison> rows;
    // The resolved rate goes first and the repeated rate second, matching the order of the labels
    // and colours passed below; swapping one pair alone would mislabel the rates.
    for (const auto& comparison : visual.comparisons)
        rows.push_back({comparison.signal, comparison.label, SignalUnit::rate, comparison.resolvedRate,
            comparison.repeatedRate, std::nullopt});
    stack->addWidget(new ExhibitComparisonRows(std::move(rows), settledLabel(visual), cameBackLabel(visual), true,
        ExhibitPalette::success, ExhibitPalette::danger, this));
    stack->addWidget(new ExhibitNote(OutcomeVisual::claim(), false, this));
    // The button needs both a callback and at least one reference, otherwise a click would have
    // nothing to call or to show.
    if (onOpenEvidence && !visual.evidenceRefs.isEmpty()) {
        auto* button = new VitrelUI::RowButton(QStringLiteral("Inspect the episodes behind this comparison"),
            VitrelUI::RowButton::Kind::Quiet, QStringLiteral("quote.opening"), this);
        // The click comes after the constructor has returned and its visual is gone, so the lambda
        // holds its own copies.
        const QStringList refs = visual.evidenceRefs;
        connect(
            button, &QAbstractButton::clicked, this, [onOpenEvidence, refs] { onOpenEvidence(refs, evidenceTitle); });
        stack->addWidget(button, 0, Qt::AlignLeft);
    }
}

} // namespace qv
