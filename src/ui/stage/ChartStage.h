#pragma once

// The panel that carries a scene's measured picture through its chart and insight movements: a
// header (the finding's context rail, or "Insight n · scene"), in the insight movement the Exhibit
// and Timeline chips when the scene has an exhibit, and one visual: the exhibit, the signal ribbon
// chart under its title, or the scene's chart panel. The drawing follows the reveal model's scene
// progress; the panel repaints every frame only until the movement has drawn in (or while not
// paused), and never changes the model. A chip choice lasts for the life of the panel, one scene.

#include "core/reveal/RevealModel.h"
#include "core/util/Cancellation.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/stage/StageViews.h"

#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace qv {

class Clock;
class ContextRail;
class Sleeper;

class ChartStage : public QWidget
{
    Q_OBJECT

public:
    enum class Visual { exhibit, ribbon, sceneChart };

    ChartStage(RevealModel& model, const CinematicScene& scene, double chartHeight, bool scrollsExhibit = true,
        StageViews::EvidenceAction onOpenEvidence = {}, Clock* clock = nullptr, Sleeper* sleeper = nullptr,
        QWidget* parent = nullptr);
    ~ChartStage() override;

    // The exhibit's own progress for a scene progress p: 0 at 0.72, 1 at 1.
    static double exhibitProgress(double p);
    // "Insight 3 · the long pause".
    static QString insightLine(int index, const CinematicScene& scene);
    // The settle task's key: index, movement and pause, joined by hyphens ("2-chart-false").
    static QString settleKey(int index, RevealModel::Stage stage, bool paused);

    bool showsExhibit() const;
    bool showsChips() const;
    Visual visual() const;
    bool isSettled() const { return settled_; }
    std::optional<bool> prefersTimeline() const { return prefersTimeline_; }
    // The scene progress as last drawn.
    double progress() const { return progress_; }
    ExhibitChip* exhibitChip() const { return exhibitChip_; }
    ExhibitChip* timelineChip() const { return timelineChip_; }
    QWidget* visualWidget() const { return visualWidget_; }
    bool isFrameClockRunning() const { return frameClock_.isActive(); }

    // Re-reads the progress from the model's clock and moves the drawing to it.
    void tick();

private:
    QString structureKey() const;
    void rebuild();
    void restartSettle();
    void updateClock();
    bool reduceMotion() const;

    RevealModel& model_;
    CinematicScene scene_;
    double chartHeight_;
    bool scrollsExhibit_;
    StageViews::EvidenceAction onOpenEvidence_;
    Clock& clock_;
    Sleeper& sleeper_;

    bool settled_ = false;
    std::optional<bool> prefersTimeline_;
    double progress_ = 0;
    QString builtKey_;
    QString settleKey_;
    // The clock start the settle wait was timed from: a step that restarts the clock within the same
    // movement (skipping to the insight from the insight) draws the movement in again.
    QDateTime settleClock_;
    CancellationSource settleRun_;
    QTimer frameClock_;

    QVBoxLayout* plateLayout_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<ContextRail> rail_;
    QPointer<ExhibitChip> exhibitChip_;
    QPointer<ExhibitChip> timelineChip_;
    QPointer<QWidget> visualWidget_;
    std::function<void(double)> setVisualProgress_;
};

} // namespace qv
