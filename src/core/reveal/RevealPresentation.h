#pragma once

// Everything the reveal prepares from a narrated report before it plays: one finding card, one list
// of black-screen beats and one signal playback per scene, in scene order, and the closing lines.
// A pure computation over values, safe on any thread: a fetched report is prepared on a worker
// thread before it is presented; the exhibits and the signal lab's data are built elsewhere.

#include "core/charts/SceneSignalPlayback.h"
#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/FindingFrame.h"

#include <optional>

#include <QList>
#include <QStringList>

namespace qv {

struct RevealPresentation
{
    CinematicReport report;
    QList<std::optional<FindingFrame>> findings;
    QList<QList<CinematicCopy::Beat>> blackoutBeats;
    QStringList finaleLines;
    QList<std::optional<SceneSignalPlayback>> signalPlaybacks;

    // The presentation of `report`, whose job carries `metrics`.
    static RevealPresentation prepare(const CinematicReport& report, const MetricsBag& metrics);

    // Each scene's black-screen lines without those an earlier scene already showed (compared in
    // lower case); a scene left with none shows all of its own again rather than going blank.
    // Every line of a scene counts as shown, whether or not it was fresh.
    static QList<QStringList> freshLines(const QList<QStringList>& linesPerScene);
};

} // namespace qv
