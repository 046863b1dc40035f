#include "core/design/ChartTicks.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartView.h"

#include <benchmark/benchmark.h>

#include <random>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The heaviest scene the signal lab asks for: every one of 142 behaviour labels for both people over two
// years of days (about 207,000 points), thin lines, the other person's dashed, days without messages as
// gaps.
void buildSignalLabScene(qv::ChartScene& scene)
{
    constexpr int labels = 142;
    constexpr int days = 730;
    constexpr qint64 start = 1'672'531'200'000; // 2023-01-01 UTC
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.6, 0.6);
    std::exponential_distribution<double> burst(0.7);
    std::uniform_int_distribution<int> dice(0, 39);
    scene.xAxis().kind = qv::ChartAxis::Kind::Date;
    scene.xAxis().intervals = 6;
    for (int label = 0; label < labels; ++label) {
        for (int side = 0; side < 2; ++side) {
            qv::ChartSeries series;
            series.x.reserve(days);
            series.y.reserve(days);
            // A steady share of the day's messages with noise and the occasional burst, as labels behave.
            const double base = 2 + (label % 12) * 1.5;
            for (int day = 0; day < days; ++day) {
                const int roll = dice(random);
                const double value = std::max(0.0, base + noise(random) + (roll < 4 ? burst(random) * 4 : 0));
                series.append(
                    double(start + day * qv::ChartTicks::dayMs), roll == 39 ? qv::ChartSeries::missing : value);
            }
            qv::LineMark::Style style;
            style.color = side == 0 ? qv::Vitrel::Palette::you : qv::Vitrel::Palette::them;
            style.width = 0.9;
            style.opacity = 0.95;
            if (side == 1)
                style.dash = {6, 4};
            scene.addLine(std::move(series), style);
        }
    }
}

// One frame of the chart widget while the pointer moves over it: the scene is drawn once per layout,
// each frame copies it and draws the crosshair.
void BM_ChartFrame200k(benchmark::State& state)
{
    qv::ChartView view;
    buildSignalLabScene(view.scene());
    view.resize(1600, 900);
    view.relayout();
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    view.render(&image); // the first frame draws the scene
    double x = 0;
    for (auto _ : state) {
        image.fill(qv::Vitrel::Palette::background);
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + x, 400), QPointF(100 + x, 400), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        x = x > 1300 ? 0 : x + 7;
        view.render(&image);
    }
    state.SetLabel("1600x900, 284 lines x 730 days, hover frame");
}
BENCHMARK(BM_ChartFrame200k)->Unit(benchmark::kMillisecond);

// Drawing the whole scene from its geometry: what a resize, new data or a playback step costs.
void BM_ChartFullPaint200k(benchmark::State& state)
{
    qv::ChartScene scene;
    buildSignalLabScene(scene);
    scene.setSize(QSizeF(1600, 900));
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(qv::Vitrel::Palette::background);
        QPainter painter(&image);
        scene.paint(painter);
    }
    state.SetLabel("1600x900, 284 lines x 730 days, full paint");
}
// The scene's long lines are drawn on several threads: the time is the wall clock's, and the CPU time
// is the whole process's, every thread's included.
BENCHMARK(BM_ChartFullPaint200k)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A frame of playback: the lines drawn up to a day that moves on every frame.
void BM_ChartPlaybackPaint200k(benchmark::State& state)
{
    qv::ChartScene scene;
    buildSignalLabScene(scene);
    scene.setSize(QSizeF(1600, 900));
    QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
    const double first = scene.xScale().domainMin, last = scene.xScale().domainMax;
    double at = 0.5;
    for (auto _ : state) {
        scene.setRevealX(first + (last - first) * at);
        at = at > 0.95 ? 0.5 : at + 0.01;
        image.fill(qv::Vitrel::Palette::background);
        QPainter painter(&image);
        scene.paint(painter);
    }
    state.SetLabel("1600x900, 284 lines x 730 days, revealed up to a day from the middle on");
}
BENCHMARK(BM_ChartPlaybackPaint200k)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_ChartRelayoutAfterResize(benchmark::State& state)
{
    qv::ChartScene scene;
    buildSignalLabScene(scene);
    bool wide = false;
    for (auto _ : state) {
        scene.setSize(wide ? QSizeF(1600, 900) : QSizeF(1400, 820));
        wide = !wide;
    }
}
BENCHMARK(BM_ChartRelayoutAfterResize)->Unit(benchmark::kMillisecond);

} // namespace
