#pragma once

// The chart panel of one scene: a caption row (with the You and Them keys for two-sided visuals), a
// caution card when a time-based chart has no dates to stand on, and the chart form chosen for the
// scene, drawn in over a time taken from the scene's pause so the chart grows while the scene plays.
//
// The cinematic stage creates it for the current scene (animated, at its own chart height); the
// report page's scene cards create it static, drawn complete at once. The draw-in starts when the
// panel is created and runs only while it is on screen; once the panel has left the screen, or the
// draw-in time has passed, the form stays complete.

#include "core/charts/SceneVisual.h"
#include "core/report/CinematicReport.h"
#include "core/report/MetricsBag.h"
#include "core/report/TimelineSeries.h"

#include <chrono>
#include <optional>

#include <QTimer>
#include <QWidget>

namespace qv {

class Clock;
class SceneChartForm;

class SceneChartView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double defaultChartHeight = 132;

    SceneChartView(const CinematicScene& scene, std::optional<TimelineSeries> timeline, MetricsBag metrics,
        std::optional<SceneVisual> previous = std::nullopt, int sceneIndex = 0, bool isStatic = false,
        double chartHeight = defaultChartHeight, QWidget* parent = nullptr);
    // The same on a clock of the caller's (tests); the clock outlives the panel.
    SceneChartView(const CinematicScene& scene, std::optional<TimelineSeries> timeline, MetricsBag metrics,
        std::optional<SceneVisual> previous, int sceneIndex, bool isStatic, double chartHeight, const Clock& clock,
        QWidget* parent = nullptr);

    const SceneVisual& visual() const { return m_visual; }
    QString caption() const { return m_visual.caption(); }
    bool showsKeys() const { return m_visual.hasDuotone(); }
    bool showsTimestampNote() const { return m_note != nullptr; }
    // The chart form; null when its data is missing.
    SceneChartForm* form() const { return m_form; }

    // Whether the form draws in frame by frame (not static, motion not reduced).
    bool isAnimated() const { return m_animated; }
    bool isSwept() const { return m_swept; }
    double drawInSeconds() const { return m_duration; }
    // How much of the form is drawn now: 1 when static, reduced or swept.
    double drawn() const;
    // Moves the form to the current time (each animation frame does this).
    void advanceFrame();

    // The steps, open to tests.
    static double drawInSeconds(std::chrono::milliseconds pause);
    static double drawnFraction(double elapsedSeconds, double durationSeconds);

    static const QString noTimestampsText;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sweep();

    const Clock& m_clock;
    SceneVisual m_visual;
    bool m_animated;
    double m_duration;
    std::chrono::milliseconds m_startedAt;
    bool m_swept = false;
    SceneChartForm* m_form = nullptr;
    QWidget* m_note = nullptr;
    QTimer m_frames; // redraws while drawing in, at most 60 a second
    QTimer m_sweep; // ends the draw-in
};

} // namespace qv
