// One frame of the reveal's scene charts while they draw in, at 1600 × 1000: the signal ribbon chart
// and each form of the scene chart panel; and one frame of the chart builder playing four lines over
// two years of daily buckets.

#include "core/charts/SceneSignalPlayback.h"
#include "core/util/Clock.h"
#include "ui/charts/ChartLabView.h"
#include "ui/charts/RibbonLayers.h"
#include "ui/charts/RibbonPainter.h"
#include "ui/charts/SceneChartForm.h"
#include "ui/design/Vitrel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>

#include <malloc.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QTimeZone>

namespace {

const QSize frameSize(1600, 1000);

// A long scene: a reading every other day for three years, four ribbons with a few gaps.
qv::SceneSignalPlayback longPlayback()
{
    qv::SceneSignalPlayback p;
    const QDateTime first(QDate(2022, 1, 1), QTime(12, 0), QTimeZone::utc());
    const int n = 550;
    for (int i = 0; i < n; ++i)
        p.timestamps.append(first.addDays(i * 2));
    for (int r = 0; r < 4; ++r) {
        qv::SignalRibbon ribbon;
        ribbon.owner = r % 2 ? qv::SignalRibbon::Owner::them : qv::SignalRibbon::Owner::you;
        ribbon.pairIndex = r / 2;
        ribbon.metric = QStringLiteral("Measure %1").arg(r / 2);
        ribbon.id = QString::number(r);
        for (int i = 0; i < n; ++i) {
            const bool gap = (i + r * 37) % 97 < 3;
            ribbon.values.append(
                gap ? std::nullopt : std::optional<double>(50 + 30 * std::sin(i / 17.0 + r) + (i * 7 % 11)));
        }
        p.ribbons.append(ribbon);
    }
    p.bands = {{QStringLiteral("First six months"), first, first.addMonths(6), qv::SignalBand::Tone::strength}};
    return p;
}

qv::TimelineSeries dailyTimeline(int days)
{
    qv::TimelineSeries series;
    for (int d = 0; d < days; ++d) {
        qv::TimelineBucket bucket;
        bucket.index = d;
        bucket.start = QDateTime(QDate(2023, 1, 1).addDays(d), QTime(0, 0));
        bucket.end = bucket.start->addDays(1);
        bucket.sent = 20 + (d * 13) % 50;
        bucket.received = 15 + (d * 29) % 60;
        bucket.sentSignals = {{"warmth", 0.4 + 0.3 * std::sin(d / 20.0)}, {"blame", 0.1 + 0.05 * (d % 7)}};
        bucket.receivedSignals = {{"warmth", 0.5 + 0.2 * std::cos(d / 15.0)}, {"blame", 0.2 + 0.03 * (d % 5)}};
        series.buckets.append(bucket);
    }
    return series;
}

// The buckets read as the report reads a reply's timeline: from JSON, times in UTC, the signals indexed
// once. The first bucket names `names` more signals on the user's side, as a service that sends every
// word it counted as a signal might.
qv::TimelineSeries readAsTheReportDoes(const qv::TimelineSeries& made, int names = 0)
{
    QJsonArray buckets;
    for (const qv::TimelineBucket& bucket : made.buckets) {
        QJsonObject sent;
        QJsonObject received;
        for (auto it = bucket.sentSignals.cbegin(); it != bucket.sentSignals.cend(); ++it)
            sent.insert(it.key(), it.value());
        for (auto it = bucket.receivedSignals.cbegin(); it != bucket.receivedSignals.cend(); ++it)
            received.insert(it.key(), it.value());
        if (buckets.isEmpty()) {
            for (int i = 0; i < names; ++i)
                sent.insert(QStringLiteral("signal_%1").arg(i), (i % 997) / 997.0);
        }
        QJsonObject object {{"index", bucket.index},
            {"participant_message_count", QJsonObject {{"sent", bucket.sent}, {"received", bucket.received}}},
            {"participant_signals", QJsonObject {{"sent", sent}, {"received", received}}}};
        if (bucket.start)
            object.insert("start_ts_ms", bucket.start->toMSecsSinceEpoch());
        if (bucket.end)
            object.insert("end_ts_ms", bucket.end->toMSecsSinceEpoch());
        buckets.append(object);
    }
    return qv::TimelineSeries::decode(QJsonObject {{"buckets", buckets}}).value_or(qv::TimelineSeries());
}

// A year of daily buckets read as the report reads it, whose first bucket names `names` signals.
qv::TimelineSeries timelineNaming(int names)
{
    return readAsTheReportDoes(dailyTimeline(365), names);
}

// One frame of the ribbon chart's canvas as the scene plays: the frame its layers make (only the
// columns around the head drawn again), laid over the stage's background.
void BM_RibbonChartFrame(benchmark::State& state)
{
    const qv::SceneSignalPlayback playback = longPlayback();
    const bool trend = state.range(0) != 0;
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    qv::RibbonLayers layers;
    double progress = 0.2;
    for (auto _ : state) {
        image.fill(qv::Vitrel::Palette::background);
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), layers.frame(qv::RibbonPainter(playback, progress, trend), frameSize, 1));
        painter.end();
        progress = progress > 0.7 ? 0.2 : progress + 0.001;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RibbonChartFrame)->Arg(0)->Arg(1)->ArgName("trend")->Unit(benchmark::kMillisecond);

// The same frame drawn whole, as the canvas draws it when its size, pixel ratio or trend changes.
void BM_RibbonChartWholeFrame(benchmark::State& state)
{
    const qv::SceneSignalPlayback playback = longPlayback();
    const bool trend = state.range(0) != 0;
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    QImage layer(frameSize, QImage::Format_ARGB32_Premultiplied);
    double progress = 0.2;
    for (auto _ : state) {
        image.fill(qv::Vitrel::Palette::background);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        qv::RibbonPainter(playback, progress, trend).draw(layerPainter, QSizeF(frameSize));
        layerPainter.end();
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), layer);
        painter.end();
        progress = progress > 0.7 ? 0.2 : progress + 0.001;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RibbonChartWholeFrame)->Arg(0)->Arg(1)->ArgName("trend")->Unit(benchmark::kMillisecond);

// A reply's 333,000 undated points on four ribbons, two pairs of you and them; `reading(i, r)` is
// point i's reading on ribbon r.
template <typename Reading> qv::SceneSignalPlayback undatedOnFourRibbons(Reading reading)
{
    const int n = 333000;
    qv::SceneSignalPlayback playback;
    for (int i = 0; i < n; ++i)
        playback.timestamps.append(std::nullopt);
    for (int r = 0; r < 4; ++r) {
        qv::SignalRibbon ribbon;
        ribbon.owner = r % 2 ? qv::SignalRibbon::Owner::them : qv::SignalRibbon::Owner::you;
        ribbon.pairIndex = r / 2;
        ribbon.id = QString::number(r);
        for (int i = 0; i < n; ++i)
            ribbon.values.append(reading(i, r));
        playback.ribbons.append(ribbon);
    }
    return playback;
}

// A reply's 333,000 readings on four ribbons with the trend on, one frame as the scene plays: laid out
// from every reading, as the canvas did for each frame ("everyReading"), against a frame made from the
// layout its size keeps ("keptLayout"), as the canvas does now while only the progress moves.
void BM_LongRibbonFrameLayout(benchmark::State& state)
{
    const qv::SceneSignalPlayback playback
        = undatedOnFourRibbons([](int i, int r) { return 50 + 30 * std::sin(i / 1700.0 + r); });
    const QSizeF size(848, 265);
    const bool kept = state.range(0) != 0;
    const qv::RibbonPainter::Still still = qv::RibbonPainter(playback, 0, true).still(size);
    double progress = 0.2;
    for (auto _ : state) {
        const qv::RibbonPainter painter(playback, progress, true);
        const qv::RibbonPainter::Frame frame = kept ? painter.layout(still) : painter.layout(size);
        benchmark::DoNotOptimize(frame.ribbons.data());
        progress = progress > 0.7 ? 0.2 : progress + 0.001;
    }
    state.SetLabel(kept ? "keptLayout" : "everyReading");
}
BENCHMARK(BM_LongRibbonFrameLayout)->Arg(0)->Arg(1)->ArgName("kept")->Unit(benchmark::kMillisecond);

// A scene chart laid out at one size from 333,000 readings on four ribbons: what a chart does once
// for each size it is shown at. Its readings vary all along ("varied"), or only over the first 1,000
// points, as the sample's own before a list of empty points ("flatTail"); with the trend off and on.
void BM_LongRibbonStill(benchmark::State& state)
{
    const bool flatTail = state.range(0) != 0;
    const bool trend = state.range(1) != 0;
    const qv::SceneSignalPlayback playback = undatedOnFourRibbons([flatTail](int i, int r) {
        const int at = flatTail ? std::min(i, 1000) : i;
        return std::round((50 + 30 * std::sin(at / 170.0 + r)) * 100) / 100;
    });
    const QSizeF size(848, 265);
    for (auto _ : state) {
        const qv::RibbonPainter::Still still = qv::RibbonPainter(playback, 0, trend).still(size);
        benchmark::DoNotOptimize(still.tracks.data());
    }
    state.SetLabel(std::string(flatTail ? "flatTail" : "varied") + (trend ? "/trend" : ""));
}
BENCHMARK(BM_LongRibbonStill)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"flatTail", "trend"})
    ->Unit(benchmark::kMillisecond);

qv::SceneChartForm* makeForm(qv::SceneVisual::Case which, const qv::TimelineSeries& timeline, QWidget* parent = nullptr)
{
    const qv::MetricsBag metrics(QJsonDocument::fromJson(R"({"balance": {"data": {"counts": {"you": 41, "them": 59}}},
        "health": {"score": 0.62}})")
                                     .object());
    qv::SceneVisual visual = qv::SceneVisual::volume();
    switch (which) {
    case qv::SceneVisual::Case::signalLines:
        visual = qv::SceneVisual::signalLines({"warmth", "blame"});
        break;
    case qv::SceneVisual::Case::comparison:
        visual = qv::SceneVisual::comparison("balance");
        break;
    case qv::SceneVisual::Case::gauge:
        visual = qv::SceneVisual::gauge("health");
        break;
    case qv::SceneVisual::Case::bloom:
        visual = qv::SceneVisual::bloom();
        break;
    case qv::SceneVisual::Case::volume:
        break;
    }
    return qv::SceneChartForm::make(visual, timeline, metrics, frameSize.height(), parent);
}

// One frame of a chart form rendered on its own into an image its size, the chart at the image's origin,
// over a timeline read from a reply as the report window has it.
void formFrames(benchmark::State& state, const qv::TimelineSeries& timeline)
{
    std::unique_ptr<qv::SceneChartForm> form(makeForm(qv::SceneVisual::Case(state.range(0)), timeline));
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->setFixedWidth(frameSize.width());
    form->resize(frameSize.width(), form->height());
    QImage image(form->size(), QImage::Format_ARGB32_Premultiplied);
    double drawn = 0;
    for (auto _ : state) {
        drawn = drawn >= 1 ? 0 : drawn + 1.0 / 240; // a 4 s draw-in at 60 frames a second
        form->setDrawn(drawn);
        image.fill(qv::Vitrel::Palette::background);
        form->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
void BM_SceneChartFormFrame(benchmark::State& state)
{
    formFrames(state, readAsTheReportDoes(dailyTimeline(365)));
}
BENCHMARK(BM_SceneChartFormFrame)
    ->DenseRange(0, 4)
    ->ArgName("form") // signal lines, comparison, gauge, bloom, volume
    ->Unit(benchmark::kMillisecond);

// The same over buckets made by hand in local time, without the index a read timeline has: a chart
// works its series out once whatever the timeline's origin, so its frames cost the same.
void BM_SceneChartFormFrameByHand(benchmark::State& state)
{
    formFrames(state, dailyTimeline(365));
}
BENCHMARK(BM_SceneChartFormFrameByHand)->DenseRange(0, 4)->ArgName("form")->Unit(benchmark::kMillisecond);

// One frame of the volume form as the report window paints it: the form sits inside a larger window at
// an offset, and each frame of its draw-in repaints the chart's part of the window (the window's
// background first, then the chart straight into the window's image, as its backing store has it), at
// the window's pixel ratio.
void BM_SceneChartFormWindowFrame(benchmark::State& state)
{
    const double ratio = double(state.range(0));
    const qv::TimelineSeries timeline = readAsTheReportDoes(dailyTimeline(365));
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, qv::Vitrel::Palette::background);
    window.setPalette(palette);
    window.resize(frameSize + QSize(320, 240));
    std::unique_ptr<qv::SceneChartForm> form(makeForm(qv::SceneVisual::Case::volume, timeline, &window));
    form->setFixedWidth(frameSize.width());
    form->setGeometry(QRect(QPoint(160, 120), QSize(frameSize.width(), form->height())));
    window.show();
    QImage image(window.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(qv::Vitrel::Palette::background);
    const QRegion chart(form->geometry());
    double drawn = 0;
    for (auto _ : state) {
        drawn = drawn >= 1 ? 0 : drawn + 1.0 / 240; // a 4 s draw-in at 60 frames a second
        form->setDrawn(drawn);
        window.render(&image, chart.boundingRect().topLeft(), chart);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SceneChartFormWindowFrame)->Arg(1)->Arg(2)->ArgName("ratio")->Unit(benchmark::kMillisecond);

void BM_ChartBuilderFrame(benchmark::State& state)
{
    using Side = qv::ChartLabSelection::Side;
    qv::ChartLabView view(
        dailyTimeline(730), frameSize.width(), [] {},
        QList<qv::ChartLabSelection> {{qv::ChartLabSelection::messages(), Side::you},
            {qv::ChartLabSelection::messages(), Side::them}, {"warmth", Side::you}, {"blame", Side::them}});
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(frameSize);
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    view.playback().play();
    for (auto _ : state) {
        if (!view.playback().advance())
            view.playback().play();
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartBuilderFrame)->Unit(benchmark::kMillisecond);

// The chart builder made and painted once over a timeline naming thousands of signals, as the
// dossier opens it.
void BM_ChartBuilderOpenManySignals(benchmark::State& state)
{
    const qv::TimelineSeries timeline = timelineNaming(int(state.range(0)));
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        qv::ChartLabView view(timeline, frameSize.width(), [] {});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(frameSize);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartBuilderOpenManySignals)->Arg(20000)->ArgName("names")->Unit(benchmark::kMillisecond);

// The bloom form made and one frame of its draw-in painted over a timeline naming thousands of signals.
void BM_SceneChartBloomManySignals(benchmark::State& state)
{
    const qv::TimelineSeries timeline = timelineNaming(int(state.range(0)));
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::unique_ptr<qv::SceneChartForm> form(makeForm(qv::SceneVisual::Case::bloom, timeline));
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->setFixedWidth(frameSize.width());
        form->setDrawn(0.5);
        form->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SceneChartBloomManySignals)->Arg(20000)->ArgName("names")->Unit(benchmark::kMillisecond);

// The visual of a scene naming its two signals thousands of times, made and painted once part-way
// through its draw-in over a year of daily buckets.
void BM_SceneSignalLinesRepeatedKeys(benchmark::State& state)
{
    const qv::TimelineSeries timeline = dailyTimeline(365);
    qv::CinematicScene scene;
    for (int i = 0; i < state.range(0); ++i)
        scene.signalKeys.append(i % 2 ? QStringLiteral("warmth") : QStringLiteral("blame"));
    const qv::MetricsBag metrics;
    QImage image(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const qv::SceneVisual visual = qv::SceneVisual::resolve(scene, timeline, metrics, std::nullopt, 0);
        std::unique_ptr<qv::SceneChartForm> form(
            qv::SceneChartForm::make(visual, timeline, metrics, frameSize.height()));
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->setFixedWidth(frameSize.width());
        form->resize(frameSize.width(), form->height());
        form->setDrawn(0.5);
        form->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SceneSignalLinesRepeatedKeys)->Arg(2000)->ArgName("keys")->Unit(benchmark::kMillisecond);

// The heap in use, in MiB.
double heapMiB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / double(1 << 20);
}

// A reply whose places grow together: 40 one-line scenes, each naming 8 signals of its own, over
// 100,000 empty buckets, the first of which names those 320 signals.
constexpr int grownScenes = 40;
constexpr int grownKeysPerScene = 8;
constexpr int grownBuckets = 100'000;

const qv::TimelineSeries& grownTimeline()
{
    static const qv::TimelineSeries read = [] {
        QJsonObject first;
        for (int k = 0; k < grownScenes * grownKeysPerScene; ++k)
            first.insert(QStringLiteral("scene_signal_%1").arg(k), (k % 7) / 7.0);
        QJsonArray buckets;
        buckets.append(QJsonObject {{"participant_signals", QJsonObject {{"sent", first}}}});
        for (int i = 1; i < grownBuckets; ++i)
            buckets.append(QJsonObject());
        return qv::TimelineSeries::decode(QJsonObject {{"buckets", buckets}}).value_or(qv::TimelineSeries());
    }();
    return read;
}

// The report page read through as a reader scrolls it: each scene card's chart made and painted whole,
// and let go once three newer cards are on screen, as the page's lazy rows let far cards go. Counted:
// the heap the pass took at its peak, and what it still holds once every card is gone (what the
// timeline kept of the charts), both past the heap before the pass, for a timeline read afresh.
void BM_SceneCardsReadThrough(benchmark::State& state)
{
    QList<qv::CinematicScene> scenes;
    for (int s = 0; s < grownScenes; ++s) {
        qv::CinematicScene scene;
        for (int k = 0; k < grownKeysPerScene; ++k)
            scene.signalKeys.append(QStringLiteral("scene_signal_%1").arg(s * grownKeysPerScene + k));
        scenes.append(scene);
    }
    const qv::MetricsBag metrics;
    const int width = 900;
    QImage image(width, 200, QImage::Format_ARGB32_Premultiplied);
    double peak = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh read of the same buckets: nothing kept from the last pass.
        std::optional<qv::TimelineSeries> timeline = qv::TimelineSeries::indexed(grownTimeline().buckets);
        const double before = heapMiB();
        state.ResumeTiming();
        std::deque<std::unique_ptr<qv::SceneChartForm>> onScreen;
        for (int s = 0; s < scenes.size(); ++s) {
            const qv::SceneVisual visual = qv::SceneVisual::resolve(scenes[s], timeline, metrics, std::nullopt, s);
            std::unique_ptr<qv::SceneChartForm> form(qv::SceneChartForm::make(visual, timeline, metrics, 132));
            if (!form) {
                state.SkipWithError("a scene drew no chart");
                return;
            }
            form->setAttribute(Qt::WA_DontShowOnScreen);
            form->setFixedWidth(width);
            form->resize(width, form->height());
            form->render(&image);
            onScreen.push_back(std::move(form));
            if (onScreen.size() > 3)
                onScreen.pop_front();
            state.PauseTiming();
            peak = std::max(peak, heapMiB() - before);
            state.ResumeTiming();
        }
        onScreen.clear();
        state.PauseTiming();
        held = heapMiB() - before;
        timeline.reset();
        state.ResumeTiming();
    }
    state.counters["peakMiB"] = peak;
    state.counters["heldMiB"] = held;
}
BENCHMARK(BM_SceneCardsReadThrough)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
