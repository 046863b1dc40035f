#pragma once

// Where the chart stage gets the views that other areas draw: the scene's chart panel, its signal
// ribbon chart and its measured exhibit. Each is a factory that those areas install once at start-up
// (setSceneChart, setRibbonChart, setExhibit); until then a plain placeholder panel stands in, naming
// what would be there. A view whose drawing follows the scene's progress comes with a setter for it.

#include "core/charts/SceneSignalPlayback.h"
#include "core/charts/SceneVisual.h"
#include "core/exhibits/CinematicExhibits.h"
#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"
#include "core/report/TimelineSeries.h"

#include <functional>
#include <optional>

#include <QStringList>

class QWidget;

namespace qv {
class Clock;
}

namespace qv::StageViews {

// The reveal's evidence action: the references behind a measurement and its label.
using EvidenceAction = std::function<void(const QStringList& refs, const QString& label)>;

// A view and, for one drawn along the scene's progress, how to move it (0 to 1).
struct ProgressView
{
    QWidget* widget = nullptr;
    std::function<void(double)> setProgress;
};

struct SceneChartArgs
{
    CinematicScene scene;
    std::optional<TimelineSeries> timeline;
    MetricsBag metrics;
    std::optional<SceneVisual> previous;
    int sceneIndex = 0;
    bool isStatic = false;
    double chartHeight = 0;
    // The stage's clock, which the panel draws in on (the real clock when null).
    const Clock* clock = nullptr;
};

struct RibbonArgs
{
    SceneSignalPlayback playback;
    double progress = 0;
    double height = 0;
};

struct ExhibitArgs
{
    ExhibitScene exhibit;
    ParticipantNames names;
    ExhibitProvenance provenance;
    int chapter = 1;
    double progress = 1;
    EvidenceAction onOpenEvidence;
};

using SceneChartFactory = std::function<QWidget*(const SceneChartArgs&)>;
using RibbonFactory = std::function<ProgressView(const RibbonArgs&)>;
using ExhibitFactory = std::function<ProgressView(const ExhibitArgs&)>;

// Installs a factory; an empty one brings the placeholder back.
void setSceneChart(SceneChartFactory factory);
void setRibbonChart(RibbonFactory factory);
void setExhibit(ExhibitFactory factory);

// A new view from the installed factory, or the placeholder.
QWidget* makeSceneChart(const SceneChartArgs& args);
ProgressView makeRibbonChart(const RibbonArgs& args);
ProgressView makeExhibit(const ExhibitArgs& args);

} // namespace qv::StageViews
