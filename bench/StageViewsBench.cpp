// Frames of the cinematic stage: the black screen mid-fade with its glowing lines, at 1x and 2x, and
// a scene's chart stage and story column while the chart draws in. Layout and glows are made before
// the loop, as they are once per layout on screen; a frame is what a repaint costs.

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Clock.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/CinematicBackdrop.h"
#include "ui/stage/StoryCopy.h"

#include <benchmark/benchmark.h>

#include <QBoxLayout>
#include <QImage>
#include <QPainter>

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

// The sample report without finding cards, so every scene opens on its lines.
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

void BM_BlackoutFrameDuringFade(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    StillClock clock;
    auto model = sampleModel(clock, false);
    clock.advance(3200); // a second into the fade-in
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* backdrop = new qv::CinematicBackdrop(true, &window);
    qv::IntroVideo::Services offline;
    offline.makePlayer = {};
    auto* stage = new qv::BlackoutStage(*model, clock, offline, &window);
    window.resize(1600, 1000);
    backdrop->setGeometry(window.rect());
    stage->setGeometry(window.rect());
    QImage image((QSizeF(1600, 1000) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    window.render(&image); // the first frame lays the lines out and blurs their glows
    for (auto _ : state) {
        clock.advance(16);
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BlackoutFrameDuringFade)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SceneBodyFrameWhileChartDraws(benchmark::State& state)
{
    StillClock clock;
    auto model = sampleModel(clock, true);
    model->advance(); // the chart movement
    QWidget body;
    body.setAttribute(Qt::WA_DontShowOnScreen);
    auto* row = new QHBoxLayout(&body);
    const qv::CinematicScene scene = model->current().value();
    auto* chart = new qv::ChartStage(*model, scene, 300, true, {}, &clock);
    row->addWidget(chart, 11);
    row->addWidget(new qv::StoryCopy(*model, scene, 640), 10);
    body.resize(1600, 1000);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    body.render(&image);
    for (auto _ : state) {
        clock.advance(16);
        chart->tick();
        body.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SceneBodyFrameWhileChartDraws)->Unit(benchmark::kMillisecond);

} // namespace
