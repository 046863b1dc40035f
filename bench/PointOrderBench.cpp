// Points in any order: 140,000 readings whose times run in order, backwards, shuffled, zigzag between the
// first and the last minute, or all at one instant. A chart cuts its points into pixel columns, which
// only holds a long series to the plot's width when the points come in order along x: one frame of the
// ribbon chart as a reveal step draws it whole, and one line of the chart layer laid out and painted.

#include "core/charts/SceneSignalPlayback.h"
#include "ui/charts/RibbonPainter.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTimeZone>

namespace {

constexpr int pointCount = 140'000;
constexpr qint64 firstMs = 1'704'067'200'000; // 2024-01-01 UTC
constexpr qint64 spanMs = 30LL * 24 * 3600 * 1000;
const QSizeF plotSize(848, 265);

enum class Order { inOrder, reversed, shuffled, zigzag, allEqual };

const char* orderName(Order order)
{
    switch (order) {
    case Order::inOrder:
        return "in order";
    case Order::reversed:
        return "reversed";
    case Order::shuffled:
        return "shuffled";
    case Order::zigzag:
        return "zigzag between the first and last minute";
    case Order::allEqual:
        return "all at one instant";
    }
    return "";
}

// Milliseconds since 1970 for each point.
std::vector<qint64> timesIn(Order order)
{
    std::vector<qint64> times(pointCount);
    for (int i = 0; i < pointCount; ++i)
        times[size_t(i)] = firstMs + spanMs * i / (pointCount - 1);
    switch (order) {
    case Order::inOrder:
        break;
    case Order::reversed:
        std::reverse(times.begin(), times.end());
        break;
    case Order::shuffled:
        std::shuffle(times.begin(), times.end(), std::mt19937(11));
        break;
    case Order::zigzag:
        // Even points within the first minute, odd ones within the last.
        for (int i = 0; i < pointCount; ++i)
            times[size_t(i)] = i % 2 ? firstMs + spanMs - 60'000 + i % 60'000 : firstMs + i % 60'000;
        break;
    case Order::allEqual:
        std::fill(times.begin(), times.end(), firstMs);
        break;
    }
    return times;
}

double reading(qint64 ms, int ribbon)
{
    return 50 + 30 * std::sin(double(ms - firstMs) / 3.6e6 / 24 + ribbon);
}

qv::SceneSignalPlayback playbackIn(Order order)
{
    const std::vector<qint64> times = timesIn(order);
    qv::SceneSignalPlayback playback;
    playback.timestamps.reserve(pointCount);
    for (const qint64 ms : times)
        playback.timestamps.append(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    for (int r = 0; r < 4; ++r) {
        qv::SignalRibbon ribbon;
        ribbon.owner = r % 2 ? qv::SignalRibbon::Owner::them : qv::SignalRibbon::Owner::you;
        ribbon.pairIndex = r / 2;
        ribbon.id = QString::number(r);
        ribbon.values.reserve(pointCount);
        for (const qint64 ms : times)
            ribbon.values.append(reading(ms, r));
        playback.ribbons.append(ribbon);
    }
    return playback;
}

// A step of the reveal that brings a scene's ribbon chart on: laid out from every reading and painted
// whole, part-way through its draw-in.
void BM_RibbonPointOrder(benchmark::State& state)
{
    const auto order = Order(state.range(0));
    const qv::SceneSignalPlayback playback = playbackIn(order);
    QImage image(plotSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(qv::Vitrel::Palette::background);
        QPainter painter(&image);
        qv::RibbonPainter(playback, 0.4, false).draw(painter, plotSize);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(orderName(order));
}
BENCHMARK(BM_RibbonPointOrder)->DenseRange(0, 4)->ArgName("order")->Unit(benchmark::kMillisecond);

// One line of the chart layer over the same points (x in milliseconds), laid out and painted.
void BM_ChartLinePointOrder(benchmark::State& state)
{
    const auto order = Order(state.range(0));
    const std::vector<qint64> times = timesIn(order);
    qv::ChartSeries series;
    for (const qint64 ms : times)
        series.append(double(ms), reading(ms, 0));
    QImage image(plotSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        qv::ChartScene scene;
        qv::LineMark::Style style;
        style.color = qv::Vitrel::Palette::you;
        style.width = 1.5;
        scene.addLine(series, style);
        scene.setSize(plotSize);
        image.fill(qv::Vitrel::Palette::background);
        QPainter painter(&image);
        scene.paint(painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(orderName(order));
}
BENCHMARK(BM_ChartLinePointOrder)->DenseRange(0, 4)->ArgName("order")->Unit(benchmark::kMillisecond);

} // namespace
