#pragma once

// The ten measured exhibits of one report, built from its raw results by a pure function: the reveal
// runs the build on a background task and keeps the result; the views read it by copy.

#include "core/exhibits/ExhibitScene.h"
#include "core/exhibits/ParticipantNames.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/report/JSONValue.h"

#include <optional>
#include <vector>

#include <QString>

namespace qv {

struct CinematicExhibits
{
    // Ten in a built set, one per ExhibitSceneID, in its order.
    std::vector<ExhibitScene> scenes;
    ParticipantNames names;
    ExhibitProvenance provenance;
    TaxonomyProvenance::Source taxonomySource = TaxonomyProvenance::Source::none;
    // Dated analysis windows.
    int windowCount = 0;

    // Never fails: results that are not an object give the empty set; any missing part of the
    // report shows up as an absent value, an empty list or a scene's reason sentence.
    static CinematicExhibits build(const JSONValue& results);
    // No scenes, generic names: what the reveal holds until the built set arrives.
    static const CinematicExhibits& empty();

    // The exhibit for a story scene of the narrated report, by its id, else the scene at `position`.
    std::optional<ExhibitScene> scene(QStringView storySceneId, qsizetype position) const;

    // The conversation's span in words; none when either end is missing or they are out of order.
    static std::optional<QString> timespanLabel(std::optional<double> startMs, std::optional<double> endMs);
    // The one-sentence claim made from a scene's leading finding.
    static std::optional<QString> measuredClaim(const FindingCandidate& lead);
};

} // namespace qv
