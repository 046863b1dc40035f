#pragma once

// The working state of one exhibit build: the report's taxonomy, counted signals, chosen findings and
// phases, filled once per report. It answers each scene's visual and each scene's you-versus-partner
// rows; every answer starts from this record alone, so the calls may come in any order.

#include "core/exhibits/DeterministicModel.h"
#include "core/exhibits/ExhibitScene.h"
#include "core/exhibits/ExhibitVisual.h"
#include "core/exhibits/PhaseModel.h"
#include "core/exhibits/SceneSelection.h"
#include "core/exhibits/TaxonomyModel.h"

#include <optional>
#include <vector>

#include <QString>

namespace qv {

struct Builder
{
    // A person's detections of one label over chosen windows, against their messages there.
    struct WindowRate
    {
        double value = 0;
        double count = 0;
        double denominator = 0;
    };

    TaxonomyModel taxonomy;
    DeterministicModel deterministic;
    SceneSelection selection;
    PhaseModel phases;

    // The scene's visual, or none when the report does not carry what it is drawn from.
    std::optional<ExhibitVisual> visual(ExhibitSceneID scene) const;
    // The rows shown under the scene, given the visual visual() gave it.
    std::vector<ExhibitComparison> comparisons(ExhibitSceneID scene, const std::optional<ExhibitVisual>& visual) const;

    // Absent when a window's counts cannot be trusted or the person sent nothing in them.
    std::optional<WindowRate> windowRate(const TaxonomyLabel& label, const std::vector<int>& windows, bool you) const;
    // The two labels of the families whose rates differ most between the two people.
    std::vector<ExhibitComparison> strongestRows(const std::vector<TaxonomyFamily>& families,
        const std::vector<int>& windows, const QString& idSuffix, const QString& scope) const;
    // The two leading asymmetry findings over the whole history.
    std::vector<ExhibitComparison> fullHistoryAsymmetry() const;

    // The builders of the ten visuals.
    std::optional<FingerprintVisual> fingerprint() const;
    std::optional<TurnVisual> turn() const;
    std::optional<AsymmetryVisual> asymmetry() const;
    std::optional<LoopVisual> loop() const;
    std::optional<PhaseVisual> phaseMap() const;
    std::optional<GenomeVisual> genome() const;
    std::optional<ReciprocityVisual> reciprocity() const;
    std::optional<ConflictVisual> conflict() const;
    std::optional<OutcomeVisual> outcome() const;
    std::optional<VitrelVisual> vitrel() const;

private:
    std::vector<ExhibitComparison> turnRows(const std::optional<ExhibitVisual>& visual) const;
    std::vector<ExhibitComparison> loopRows(const std::optional<ExhibitVisual>& visual) const;
    std::vector<ExhibitComparison> phaseRows(const std::optional<ExhibitVisual>& visual) const;
    std::vector<int> allWindows() const;
};

} // namespace qv
