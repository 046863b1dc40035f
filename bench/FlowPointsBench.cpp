// A reply whose taxonomy holds 1,250,000 empty flow points ({}, 3.9 MB of text in the sample's
// reply), alone or after the sample's own points: the report's load (the reply decoded and its scene
// series built, as the reveal presents it), with the peak of resident memory above what the process held
// with the reply in hand and the heap the report and its series keep; and the opening of a scene chart's
// exact values over those points, with its first paint.

#include "core/charts/SceneSignalModel.h"
#include "core/report/ReportPayload.h"
#include "ui/charts/SignalRibbonChart.h"

#include <algorithm>

#include "ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

namespace {

using qv::bench::heapInUse;
using qv::bench::resetPeak;
using qv::bench::statusBytes;

constexpr int kEmptyPoints = 1'250'000;

// The sample's reply with its flow points' list written over by `count` empty points, or those points
// added after the sample's own: each line of a scene then differs from the others near its start.
QByteArray emptyPointsReply(int count, bool afterSample)
{
    const QByteArray sample = qv::ReportPayload::readSample().value_or(QByteArray());
    QJsonObject whole = QJsonDocument::fromJson(sample).object();
    QJsonObject results = whole.value(QStringLiteral("results")).toObject();
    QJsonObject metrics = results.value(QStringLiteral("metrics")).toObject();
    QJsonObject taxonomy = metrics.value(QStringLiteral("taxonomy_142")).toObject();
    QJsonObject data = taxonomy.value(QStringLiteral("data")).toObject();
    const QJsonArray own = data.value(QStringLiteral("neon_flow_points")).toArray();
    data.insert(QStringLiteral("neon_flow_points"), QStringLiteral("@points@"));
    taxonomy.insert(QStringLiteral("data"), data);
    metrics.insert(QStringLiteral("taxonomy_142"), taxonomy);
    results.insert(QStringLiteral("metrics"), metrics);
    whole.insert(QStringLiteral("results"), results);
    QByteArray points = afterSample ? QJsonDocument(own).toJson(QJsonDocument::Compact).chopped(1) : "[";
    points.reserve(points.size() + 3 * count + 2);
    for (int i = 0; i < count; ++i)
        points.append(points.size() == 1 ? "{}" : ",{}");
    points.append(']');
    return QJsonDocument(whole).toJson(QJsonDocument::Compact).replace("\"@points@\"", points);
}

const QByteArray& emptyPointsReply()
{
    static const QByteArray reply = emptyPointsReply(kEmptyPoints, false);
    return reply;
}

struct Loaded
{
    std::optional<qv::JobReport> job;
    QList<std::optional<qv::SceneSignalPlayback>> playbacks;
};

Loaded load(QByteArray bytes)
{
    Loaded loaded;
    loaded.job = qv::ReportPayload::parse(std::move(bytes));
    if (loaded.job && loaded.job->report)
        loaded.playbacks = qv::SceneSignalModel::playbacks(loaded.job->metrics, loaded.job->report->scenes);
    return loaded;
}

// `reply` is expected to chart at least `pointCount` points.
void loadEmptyFlowPoints(benchmark::State& state, const QByteArray& reply, qsizetype pointCount)
{
    qint64 held = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray bytes(reply.constData(), reply.size());
        if (!resetPeak()) {
            state.SkipWithError("cannot reset the peak resident size");
            break;
        }
        const qint64 resident = statusBytes("VmRSS:");
        const qint64 before = heapInUse();
        state.ResumeTiming();
        Loaded loaded = load(std::move(bytes));
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - resident);
        held = heapInUse() - before;
        const bool drawn = std::any_of(loaded.playbacks.cbegin(), loaded.playbacks.cend(),
            [pointCount](const auto& playback) { return playback && playback->pointCount() >= pointCount; });
        if (!drawn) {
            state.SkipWithError("the reply gave no scene chart over its points");
            break;
        }
        loaded = {};
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(reply.size()) / 1e6;
    state.counters["held_MB"] = double(held) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
}

void BM_LoadEmptyFlowPoints(benchmark::State& state)
{
    loadEmptyFlowPoints(state, emptyPointsReply(), kEmptyPoints);
}
BENCHMARK(BM_LoadEmptyFlowPoints)->Unit(benchmark::kMillisecond)->Iterations(2);

// The sample's own points, then `state.range(0)` empty ones.
void BM_LoadEmptyFlowPointsAfterSample(benchmark::State& state)
{
    const int count = int(state.range(0));
    loadEmptyFlowPoints(state, emptyPointsReply(count, true), count);
}
BENCHMARK(BM_LoadEmptyFlowPointsAfterSample)
    ->Arg(333'333)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// "Exact values" pressed on the opening scene's chart, and the chart painted with its table open.
void BM_ExactValuesOpenEmptyFlowPoints(benchmark::State& state)
{
    const Loaded loaded = load(emptyPointsReply());
    const auto found = std::find_if(loaded.playbacks.cbegin(), loaded.playbacks.cend(),
        [](const auto& playback) { return playback && playback->pointCount() == kEmptyPoints; });
    if (found == loaded.playbacks.cend()) {
        state.SkipWithError("the reply gave no scene chart over its points");
        return;
    }
    qv::SignalRibbonChart chart(**found, 1.0);
    chart.resize(860, chart.sizeHint().height());
    benchmark::DoNotOptimize(chart.grab());
    for (auto _ : state) {
        chart.exactToggle()->click();
        chart.resize(860, chart.sizeHint().height());
        benchmark::DoNotOptimize(chart.grab());
        state.PauseTiming();
        chart.exactToggle()->click();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExactValuesOpenEmptyFlowPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
