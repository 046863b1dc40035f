#include "ui/design/chart/ChartView.h"
#include "ui/signallab/SignalLabChart.h"

#include <benchmark/benchmark.h>

#include <random>

#include <QImage>
#include <QPainter>

namespace {

using qv::SignalLabMath::Line;

constexpr int kDays = 4000;
constexpr double kStart = 1'388'534'400'000; // 2014-01-01 UTC

// Six signals for both people, raw or smoothed the way the lab's series come, with silent stretches.
QList<Line> labLines(int count, bool smoothed)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 2.5);
    QList<Line> lines;
    for (int i = 0; i < count; ++i) {
        Line line;
        line.id = QStringLiteral("label%1:%2").arg(i / 2).arg(i % 2);
        line.name = QStringLiteral("Person \u00B7 Signal %1").arg(i / 2);
        line.signal.label = QStringLiteral("label%1").arg(i / 2);
        line.side = i % 2 ? qv::SignalLabMath::Side::partner : qv::SignalLabMath::Side::you;
        line.slot = i / 2;
        line.tone = qv::SignalLabMath::tone(line.side, line.slot);
        const int stride = smoothed ? 10 : 1; // a smoothed line keeps at most 420 points
        for (int d = 0; d < kDays; d += stride) {
            const bool silent = (d / 300) % 5 == 3 && d % 300 < 40;
            const double value = std::max(0.0, 8 + 5 * std::sin(d / 60.0 + i) + noise(random));
            line.points.append({kStart + d * qv::SignalLabMath::day, silent ? std::nullopt : std::optional(value), d});
            line.counts.append(qint64(value));
            line.denominators.append(100);
        }
        lines.append(line);
    }
    return lines;
}

qv::SignalLabChart::Inputs inputsOf(int count, bool smoothed)
{
    qv::SignalLabChart::Inputs in;
    in.lines = labLines(count, smoothed);
    in.range = {kStart, kStart + kDays * qv::SignalLabMath::day, {}};
    in.live = true;
    in.progress = 0.6;
    in.cutoff = in.range.min + (in.range.max - in.range.min) * 0.6;
    in.smoothed = smoothed;
    in.phases = {{0, QStringLiteral("Early period"), in.range.min, in.range.min + 1500 * qv::SignalLabMath::day},
        {1, QStringLiteral("Strain"), in.range.min + 1500 * qv::SignalLabMath::day, in.range.max}};
    in.silences = {{kStart + 900 * qv::SignalLabMath::day, kStart + 940 * qv::SignalLabMath::day, 40}};
    in.turns = {{kStart + 1500 * qv::SignalLabMath::day, qv::SignalLabData::TurningPoint::Direction::strain}};
    return in;
}

// One frame of the reveal: the reveal point moves and the whole chart is drawn again, antialiased.
void frame(benchmark::State& state, int count, bool smoothed)
{
    qv::SignalLabChart chart;
    chart.resize(1180, 560);
    chart.view()->resize(1180, 560);
    chart.setInputs(inputsOf(count, smoothed));
    QImage image(1180, 560, QImage::Format_ARGB32_Premultiplied);
    {
        // The first frame makes what the layout keeps (areas, glows); it is measured on its own below.
        QPainter painter(&image);
        chart.view()->scene().paint(painter);
    }
    double progress = 0.3;
    for (auto _ : state) {
        progress = progress >= 0.99 ? 0.3 : progress + 0.01;
        const auto& in = chart.inputs();
        chart.setReveal(in.range.min + (in.range.max - in.range.min) * progress, true, progress);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        chart.view()->scene().paint(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_SignalLabChartFrame12Raw(benchmark::State& state)
{
    frame(state, 12, false);
}
void BM_SignalLabChartFrame12Smoothed(benchmark::State& state)
{
    frame(state, 12, true);
}
// Four lines draw areas and blurred glows.
void BM_SignalLabChartFrame4GlowSmoothed(benchmark::State& state)
{
    frame(state, 4, true);
}
void BM_SignalLabChartFrame4GlowRaw(benchmark::State& state)
{
    frame(state, 4, false);
}

// The first frame after a change of selection or size: four raw lines laid out afresh, their areas and
// blurred glows made, and the whole chart drawn once.
void BM_SignalLabChartFirstFrame4GlowRaw(benchmark::State& state)
{
    qv::SignalLabChart chart;
    chart.resize(1180, 560);
    chart.view()->resize(1180, 560);
    const qv::SignalLabChart::Inputs in = inputsOf(4, false);
    QImage image(1180, 560, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.setInputs(in);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        chart.view()->scene().paint(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A hover move: the tooltip's hits are found again and the chart widget repaints from its cached layer
// with the crosshair and the card over it.
void BM_SignalLabChartHoverMove(benchmark::State& state)
{
    qv::SignalLabChart chart;
    chart.resize(1180, 560);
    qv::SignalLabChart::Inputs in = inputsOf(12, false);
    in.live = false;
    in.progress = 1;
    in.cutoff = in.range.max;
    chart.setInputs(in);
    QImage image(1180, 560, QImage::Format_ARGB32_Premultiplied);
    chart.render(&image); // lays the chart out and caches its picture
    double at = in.range.min;
    const double step = (in.range.max - in.range.min) / 997;
    for (auto _ : state) {
        at = at + step >= in.range.max ? in.range.min : at + step;
        chart.setHover(at);
        chart.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_SignalLabChartFrame12Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalLabChartFrame12Smoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalLabChartFrame4GlowSmoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalLabChartFrame4GlowRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalLabChartHoverMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SignalLabChartFirstFrame4GlowRaw)->Unit(benchmark::kMillisecond);
