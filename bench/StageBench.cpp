#include "core/report/ReportPayload.h"
#include "core/stage/BlackoutScript.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/FindingFrame.h"
#include "core/stage/SceneMeasurement.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Every piece of copy the reveal shows from the sample report, plus the loose forms the service
// sometimes sends (tokens, placeholders, curly quotes, runs of marks), repeated to 10,000 lines.
const QStringList& copyLines()
{
    static const QStringList lines = [] {
        const std::optional<qv::JobReport> job = qv::ReportPayload::parse(*qv::ReportPayload::readSample());
        const qv::CinematicReport& report = *job->report;
        QStringList copy;
        const auto add = [&copy](const std::optional<QString>& text) {
            if (text)
                copy.append(*text);
        };
        for (const auto& text :
            {report.globalThesis, report.hardTruth, report.storyArc, report.secondaryInsight, report.projection})
            add(text);
        copy += report.actionPlan;
        for (const qv::CinematicScene& scene : report.scenes) {
            add(scene.headline);
            for (const auto& text : {scene.subhead, scene.insight, scene.voiceover, scene.whyItMatters,
                     scene.whatChanged, scene.whatItCaused, scene.whatItMeansNow})
                add(text);
            for (const qv::SceneQuote& quote : scene.evidence)
                add(quote.quote);
        }
        copy += QStringList {
            QStringLiteral("{{user}}'s messages slowed , and {{contact}} wasn't sure why..."),
            QStringLiteral("\u201CWe\u2019re fine\u201D , [partner] said!!  Then %first_name% went quiet"),
            QStringLiteral("between 40%-60% of replies came from {{ user }};then the loop returned"),
        };
        QStringList repeated;
        while (repeated.size() < 10000)
            repeated.append(copy.at(repeated.size() % copy.size()));
        return repeated;
    }();
    return lines;
}

void BM_DisplayCopyLines(benchmark::State& state)
{
    const QStringList& lines = copyLines();
    for (auto _ : state) {
        for (const QString& line : lines)
            benchmark::DoNotOptimize(qv::CinematicCopy::display(line));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_DisplayCopyLines)->Unit(benchmark::kMillisecond);

// The stage's share of preparing the sample report: each scene's finding card, black-screen lines
// and beats, and the closing lines.
void BM_StageSampleScenes(benchmark::State& state)
{
    const std::optional<qv::JobReport> job = qv::ReportPayload::parse(*qv::ReportPayload::readSample());
    const qv::CinematicReport& report = *job->report;
    for (auto _ : state) {
        for (int i = 0; i < report.scenes.size(); ++i) {
            const qv::CinematicScene& scene = report.scenes.at(i);
            benchmark::DoNotOptimize(qv::FindingFrame::from(scene));
            benchmark::DoNotOptimize(qv::CinematicCopy::beats(qv::BlackoutScript::lines(scene, i, report)));
        }
        benchmark::DoNotOptimize(qv::BlackoutScript::finaleLines(report, report.scenes.last()));
    }
}
BENCHMARK(BM_StageSampleScenes)->Unit(benchmark::kMicrosecond);

// A scene measurement whose series is hundreds of thousands of windows the service left empty, as a
// grown reply sends them: its windows read as the stage reads them (none counts).
void BM_SceneSeriesOfEmptyWindows(benchmark::State& state)
{
    QJsonArray series;
    for (int i = 0; i < state.range(0); ++i)
        series.append(QJsonObject());
    const QJsonObject metrics {{QStringLiteral("schemaVersion"), QStringLiteral("scene.v2")},
        {QStringLiteral("balance"), QJsonObject {{QStringLiteral("userCount"), 3}}},
        {QStringLiteral("series"), series}};
    const std::optional<qv::SceneMeasurement> measurement = qv::SceneMeasurement::read(qv::JSONValue(metrics));
    if (!measurement) {
        state.SkipWithError("not read as a measurement");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(measurement->series());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SceneSeriesOfEmptyWindows)->Arg(333333)->Unit(benchmark::kMillisecond);

} // namespace
