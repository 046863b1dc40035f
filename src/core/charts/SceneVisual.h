#pragma once

// The visual a scene's chart panel shows: lines of chosen timeline signals, a you-versus-them
// comparison or a gauge of one metric, a balance bloom of all signals, or message volume over time.
// resolve() picks one from the scene's signal keys, metric bindings and visual hint, the report's
// timeline and metrics, and the visual of the scene before, so that two scenes in a row do not show
// the same chart while another is available. A pure function: the reveal model and the panel
// resolving the same scene get the same visual.

#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"
#include "core/report/TimelineSeries.h"

#include <optional>

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qv {

class SceneVisual
{
public:
    enum class Case { signalLines, comparison, gauge, bloom, volume };

    // The visual hint a narrated scene may carry; only these exact raw values count.
    enum class Kind {
        signalBloom,
        weightedSignalBloom,
        pulseOrbit,
        reciprocalOrbit,
        fractureCurve,
        thresholdGate,
        changepointAxis,
    };

    static SceneVisual signalLines(const QStringList& keys);
    static SceneVisual comparison(const QString& metric);
    static SceneVisual gauge(const QString& metric);
    static SceneVisual bloom();
    static SceneVisual volume();

    Case which() const { return m_case; }
    // The keys of signalLines; empty for the others.
    const QStringList& signalKeys() const { return m_keys; }
    // The metric of comparison and gauge; empty for the others.
    const QString& metric() const { return m_metric; }

    // The panel's title line: display labels of the keys or the metric, "Signal balance" or
    // "Messages over time".
    QString caption() const;
    bool isTimeSeries() const;
    // Every visual but the gauge shows the two people in their two colours.
    bool hasDuotone() const;

    static std::optional<Kind> kindFromRawValue(QStringView rawValue);
    static QString rawValue(Kind kind);

    // The most keys a scene's own signal lines take. Every key draws its pair of lines in the same two
    // colours, each over every bucket, so a scene that names thousands (or one key thousands of times)
    // would draw that many lines across the whole timeline with nothing to tell them apart.
    static constexpr qsizetype maxSceneSignals = 8;

    // The visual of the scene at `sceneIndex`, given the one shown before it (none for the first).
    static SceneVisual resolve(const CinematicScene& scene, const std::optional<TimelineSeries>& timeline,
        const MetricsBag& metrics, const std::optional<SceneVisual>& previous, int sceneIndex);

    friend bool operator==(const SceneVisual&, const SceneVisual&) = default;

private:
    SceneVisual(Case which, QStringList keys, QString metric);

    Case m_case = Case::volume;
    QStringList m_keys;
    QString m_metric;
};

} // namespace qv
