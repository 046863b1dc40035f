#pragma once

// One scene's two-sided signal series, as the ribbon chart plays it: a title and subtitle, an optional
// closing note, one time per flow point (missing where a point has no usable time), the ribbons (one
// line per person per measure, 0 to 100 with gaps) and, for the opening scene, labelled time bands.

#include "core/charts/SignalBand.h"
#include "core/charts/SignalRibbon.h"

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv {

struct SceneSignalPlayback
{
    // How the painter picks its vertical scale.
    enum class Profile { standard, taxonomyContrast };

    QString sceneKey; // the canonical scene id the playback was built for
    QString title;
    QString subtitle;
    std::optional<QString> note;
    QList<std::optional<QDateTime>> timestamps; // one per flow point, in order
    QList<SignalRibbon> ribbons; // each holds exactly pointCount() values
    QList<SignalBand> bands;
    Profile profile = Profile::standard;

    qsizetype pointCount() const { return timestamps.size(); }
    // True when some point has no time: the chart then spaces points by position.
    bool isOrdinal() const;

    // Where each point sits along the chart, on a scale from 0 to pointCount() − 1: in proportion to
    // its time when every point has one and the times span a while, else at its position 0, 1, 2, …
    // Never a number the service gave the point, so the last point always lands on the last position.
    QList<double> xPositions() const;
    // The same points in order of time, each ribbon's values moved with their point (points at one
    // instant keep their order), so a chart that cuts its points into pixel columns meets them in the
    // order it draws them. A playback already in order, or spaced by position, comes back as it is.
    SceneSignalPlayback inTimeOrder() const;

    friend bool operator==(const SceneSignalPlayback&, const SceneSignalPlayback&) = default;
};

} // namespace qv
