#pragma once

// Turns the report's flow points into one two-sided signal series per narrated scene: the opening
// scene contrasts honeymoon warmth with rupture pressure, and each measured scene follows its own
// measures (empathy, blame shifting, who restarts after silences, escalation, insults, de-escalation,
// boundaries against control, repair readiness, reply gaps) for both people. A scene whose series lack
// two readings on either side gets no chart. Pure functions over values and constant tables, safe on
// any thread.

#include "core/charts/SceneSignalPlayback.h"
#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace qv {

class SceneSignalModel
{
public:
    struct Config
    {
        QString title;
        QString subtitle;
        std::optional<QString> note;
        bool lockTitle = false; // the title never gives way to one built from the scene's metric bindings
        SceneSignalPlayback::Profile profile = SceneSignalPlayback::Profile::standard;

        friend bool operator==(const Config&, const Config&) = default;
    };

    struct Spec
    {
        struct Metric
        {
            QString key; // the measure as a flow point computes it, or one of the two timing measures
            QString slug; // used in ribbon ids
            QString label; // the ribbons' metric text
        };
        QString scene; // canonical scene id
        QList<Metric> metrics;
    };

    SceneSignalModel() = delete;

    // One entry per scene, in scene order; none where the scene has no signal chart.
    static QList<std::optional<SceneSignalPlayback>> playbacks(
        const MetricsBag& metrics, const QList<CinematicScene>& scenes);

    // The id trimmed of spaces and tabs and lower-cased, mapped from the narrated report's own scene
    // names to the chart's; an unknown id comes back trimmed and lower-cased.
    static QString canonicalSceneId(QStringView id);

    static const QHash<QString, QString>& modelNativeToCanonical();
    static const QHash<QString, Config>& configs();
    // The measured scenes in their fixed order; the opening scene has fixed ribbons of its own.
    static const QList<Spec>& specs();

    // Steps of the build, open to tests.
    // A centre-weighted moving average inside runs of at least 18 readings, leaving ends and gaps as
    // they are.
    static SignalRibbon smoothed(const SignalRibbon& ribbon);
    static QString subtitle(
        const CinematicScene& scene, const Config& config, const QList<std::optional<QDateTime>>& timestamps);
    // The opening scene's first six months, the next six and the rest, cut to the dated span.
    static QList<SignalBand> hookBands(const QList<std::optional<QDateTime>>& timestamps);
};

} // namespace qv
