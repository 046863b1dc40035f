// Frames of the cinematic stage: the black screen mid-fade with its glowing lines over the backdrop, at
// 1x and on a 2x screen, and a scene body (its chart stage beside the story copy, as on a wide stage)
// while the chart draws in. Layout and glows are made outside the timed loop, as they are once per
// layout on screen; a frame is what a repaint of the moving part costs.

#include "ScratchSettings.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Clock.h"
#include "ui/report/ReportViews.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/CinematicBackdrop.h"
#include "ui/stage/StoryCopy.h"

#include <benchmark/benchmark.h>

#include <QBoxLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

namespace {

class StillClock : public qv::Clock
{
public:
    QDateTime now() const override { return now_; }
    std::chrono::milliseconds monotonic() const override { return std::chrono::milliseconds(now_.toMSecsSinceEpoch()); }
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_ = QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);
};

// The sample report at its second scene (the first has the intro clip behind its first beat); without
// finding cards every scene opens on its lines.
std::unique_ptr<qv::RevealModel> sampleModel(StillClock& clock, bool cards)
{
    static const qv::JobReport job = qv::ReportAPI::sample();
    qv::RevealPresentation presentation = qv::RevealPresentation::prepare(*job.report, job.metrics);
    if (!cards)
        for (auto& finding : presentation.findings)
            finding.reset();
    auto model = std::make_unique<qv::RevealModel>(QStringLiteral("sample"), qv::ReportAPI(), clock);
    model->present(job, presentation, 1);
    return model;
}

// Puts a top-level window on the screen of that density (bench/main.cpp adds a 2x screen offscreen).
bool placeOnScreen(QWidget& window, double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio) {
            window.setScreen(screen);
            window.move(screen->geometry().topLeft()); // so that showing it keeps it there
            return window.devicePixelRatioF() == ratio;
        }
    return false;
}

// A scene's first beat: its lines begin to appear 2.2 s into the step and are in 2.8 s later.
constexpr qint64 fadeStartsMs = 2200;
constexpr qint64 fadeEndsMs = 5000;

// A frame repaints the whole window: the backdrop, the top glow and the fading lines.
void BM_BlackoutFrameDuringFade(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    qv::test::ScratchSettings settings;
    StillClock clock;
    auto model = sampleModel(clock, false);
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    if (!placeOnScreen(window, ratio)) {
        state.SkipWithError("No screen at that device pixel ratio");
        return;
    }
    auto* backdrop = new qv::CinematicBackdrop(true, &window);
    qv::IntroVideo::Services offline;
    offline.makePlayer = {};
    auto* stage = new qv::BlackoutStage(*model, clock, offline, &window);
    window.resize(1600, 1000);
    backdrop->setGeometry(window.rect());
    stage->setGeometry(window.rect());
    window.show(); // not on screen, but shown, so the window paints only what its opaque backdrop leaves
    if (window.devicePixelRatioF() != ratio) {
        state.SkipWithError("The window left the screen of that density");
        return;
    }
    QImage image((QSizeF(1600, 1000) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Enters the beat afresh (a new frame, hidden until its lead has passed) and draws it once, which
    // lays the lines out and blurs their glows; then moves to just after the fade has begun.
    const auto enterBeat = [&] {
        model->jump(2);
        model->jump(1);
        window.render(&image);
        clock.advance(fadeStartsMs + 100);
    };
    enterBeat();
    qint64 intoStep = fadeStartsMs + 100;
    for (auto _ : state) {
        clock.advance(16);
        intoStep += 16;
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        if (intoStep >= fadeEndsMs - 100) {
            state.PauseTiming();
            enterBeat();
            intoStep = fadeStartsMs + 100;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BlackoutFrameDuringFade)
    ->ArgName("ratio")
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The scene body on a wide stage of 1600 x 1000: the chart stage (its height 0.42 of the stage, at
// most 360) alone in the chart movement, beside the 600-point story column in the insight movement.
// A frame repaints the chart stage, the part that moves.
void BM_SceneBodyFrameWhileChartDraws(benchmark::State& state)
{
    const bool insight = state.range(0) == 1;
    qv::test::ScratchSettings settings;
    qv::ReportViews::install();
    StillClock clock;
    auto model = sampleModel(clock, true);
    model->advance(); // the chart movement
    if (insight)
        model->advance();
    QWidget body;
    body.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&body);
    row->setContentsMargins(60, 12, 60, 0);
    row->setSpacing(22);
    const qv::CinematicScene scene = model->current().value();
    auto* chart = new qv::ChartStage(*model, scene, 360, true, {}, &clock);
    if (insight) {
        row->addWidget(chart, 1, Qt::AlignTop);
        auto* story = new qv::StoryCopy(*model, scene, 600);
        story->setFixedWidth(600);
        row->addWidget(story, 0, Qt::AlignTop);
    } else {
        chart->setMaximumWidth(940);
        row->addWidget(chart, 1, Qt::AlignTop | Qt::AlignHCenter);
    }
    body.resize(1600, 1000);
    body.show();
    body.layout()->activate();
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    body.render(&image);
    // The draw-in of the movement: 3.2 s in the chart movement, 1.8 s in the insight movement.
    const qint64 drawInMs = insight ? 1800 : 3200;
    qint64 intoStep = 0;
    const QRegion moving(chart->geometry());
    for (auto _ : state) {
        clock.advance(16);
        intoStep += 16;
        if (intoStep >= drawInMs) {
            clock.advance(-intoStep); // back to the start of the draw-in
            intoStep = 0;
        }
        chart->tick();
        body.render(&image, chart->pos(), moving);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SceneBodyFrameWhileChartDraws)
    ->ArgName("insight")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
