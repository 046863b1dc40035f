#pragma once

// The lines of the black screens: up to three that open each scene, chosen by the scene's position
// and kind from the narrated report, with the scene's measured sentence added when it has one; and
// up to four closing lines that sum up the whole report. Every line is display copy, without
// repeats (letter case aside).

#include "core/report/CinematicReport.h"

#include <optional>

#include <QStringList>

namespace qv::BlackoutScript {

// One to three lines for the scene at `index` (0 for the first) of `report`. The opening scene
// speaks for the whole report; a scene with a turning point leads with its verdict.
QStringList lines(const CinematicScene& scene, int index, const CinematicReport& report);

// Zero to four closing lines: thesis, hard truth, second insight, projection and why the last scene
// matters, in that order of preference.
QStringList finaleLines(const CinematicReport& report, const std::optional<CinematicScene>& lastScene);

} // namespace qv::BlackoutScript
