#pragma once

// The conversation told as a few chapters: the taxonomy's window history split into two to five
// phases at the windows where several behaviour families shift level together, each named by the
// families that run clearly above their own average in it. When no split can be made the model
// holds one sentence saying why instead.

#include "core/exhibits/TaxonomyFamily.h"
#include "core/exhibits/TaxonomyModel.h"

#include <optional>
#include <vector>

#include <QString>

namespace qv {

struct RelationshipPhase
{
    // A family running clearly above its own average in the phase.
    struct Dominant
    {
        TaxonomyFamily family;
        // The family's mean rate over the phase's windows.
        double mean = 0;
        // How far that lies above the family's mean over all windows, as a fraction (0.4 is 40 %).
        double lift = 0;
    };

    // "phase-" and the phase's position before merging, from 1; not renumbered after a merge.
    QString id;
    QString label;
    // First and last window, inclusive, from 0.
    int startIndex = 0;
    int endIndex = 0;
    std::optional<double> startTsMs;
    std::optional<double> endTsMs;
    QString startLabel;
    QString endLabel;
    int windowCount = 0;
    std::optional<double> messageCount;
    // Strongest first, at most three.
    std::vector<Dominant> dominantFamilies;
    // Families that voted for the boundary opening the phase (for the first phase, every measured one).
    int supportingSignalCount = 0;
    // Strength of that boundary in [0, 1]; 0 for the first phase.
    double separation = 0;
};

struct PhaseModel
{
    // Two to five phases in window order, or none and a reason.
    std::vector<RelationshipPhase> phases;
    std::optional<QString> unavailableReason;

    static PhaseModel build(const TaxonomyModel& taxonomy);
};

} // namespace qv
