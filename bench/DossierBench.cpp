// The dossier's long lists and first paint: opening it on the sample report, one keystroke of the
// all-metrics filter over 2,000 analyzers, and opening the top level of a 20 MB results tree.

#include "../tests/ui/dossier/DossierFixtures.h"
#include "ScratchSettings.h"

#include "core/insights/AnalyzerFilter.h"
#include "ui/dossier/AnalyzerGrid.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/DossierView.h"
#include "ui/dossier/JSONTreeView.h"
#include "ui/report/ReportViews.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace qv;

// From a presented model to the overview tab painted in the sample window (1,100 x 860), as the
// reveal opens it: scrolling by itself, with the other areas' views in their places.
void BM_DossierOpenSample(benchmark::State& state)
{
    test::ScratchSettings settings;
    ReportViews::install();
    std::unique_ptr<RevealModel> model(test::presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
    QImage image(1100, 860, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DossierView view(*model, 1100);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(1100, 860);
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DossierOpenSample)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One keystroke: the filter over every analyzer, the grid placing the plates that are left (their
// sizes measured once, before) and painting the first screenful, typing and deleting a few queries.
void BM_AnalyzerFilterKeystroke(benchmark::State& state)
{
    const QList<AnalyzerResult> analyzers
        = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{"metrics", test::manyAnalyzers(2000)}}))).analyzers;
    AnalyzerPanel panel(analyzers, 1180);
    panel.resize(1180, 900);
    panel.grid()->resize(1180, panel.grid()->heightForWidth(1180));
    const QStringList queries {QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ana"),
        QStringLiteral("analyzer_4"), QStringLiteral("analyzer_4_"), QString()};
    QImage screen(1180, 900, QImage::Format_ARGB32_Premultiplied);
    qsizetype n = 0;
    for (auto _ : state) {
        panel.setQuery(queries.at(n++ % queries.size()));
        const int height = panel.grid()->heightForWidth(1180);
        QPainter painter(&screen);
        panel.grid()->render(&painter, QPoint(), QRegion(0, 0, 1180, 900));
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_AnalyzerFilterKeystroke)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The first keystroke in a freshly opened tab: every plate on the first screen is painted for the
// first time, its texts shaped and its frame drawn.
void BM_AnalyzerFilterKeystrokeFirstPaint(benchmark::State& state)
{
    const QList<AnalyzerResult> analyzers
        = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{"metrics", test::manyAnalyzers(2000)}}))).analyzers;
    QImage screen(1180, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<AnalyzerPanel>(analyzers, 1180);
        panel->resize(1180, 900);
        panel->grid()->resize(1180, panel->grid()->heightForWidth(1180));
        state.ResumeTiming();
        panel->setQuery(QStringLiteral("analyzer_4"));
        const int height = panel->grid()->heightForWidth(1180);
        QPainter painter(&screen);
        panel->grid()->render(&painter, QPoint(), QRegion(0, 0, 1180, 900));
        benchmark::DoNotOptimize(height);
        state.PauseTiming();
        painter.end();
        panel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalyzerFilterKeystrokeFirstPaint)->Iterations(20)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The filter alone, without the grid.
void BM_AnalyzerFilterOnly(benchmark::State& state)
{
    const QList<AnalyzerResult> analyzers
        = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{"metrics", test::manyAnalyzers(2000)}}))).analyzers;
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyzerFilter::filtered(analyzers, QStringLiteral("analyzer_4"), true));
}
BENCHMARK(BM_AnalyzerFilterOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// One analyzer's plate content made from its warnings: 40 of a megabyte each, and 3,000 short ones.
// The counter is how many units of text the plate's warnings tip holds.
void BM_AnalyzerPlateContentWarnings(benchmark::State& state)
{
    AnalyzerResult analyzer;
    analyzer.key = QStringLiteral("turn_taking");
    analyzer.label = QStringLiteral("Turn taking");
    for (int i = 0; i < state.range(0); ++i)
        analyzer.warnings << QString(int(state.range(1)), QLatin1Char('w'));
    qsizetype held = 0;
    for (auto _ : state) {
        const AnalyzerPlateContent content = AnalyzerPlateContent::of(analyzer);
        held = content.warningsTip ? content.warningsTip->size() : 0;
        benchmark::DoNotOptimize(held);
    }
    state.counters["tipUnits"] = double(held);
}
BENCHMARK(BM_AnalyzerPlateContentWarnings)
    ->Args({40, 1024 * 1024})
    ->Args({3000, 100})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// Opening a JSON detail on a 20 MB tree: its top level, the first page of the long array and the
// rows that open by themselves, laid out at 1,000 points and its first screenful painted.
void BM_JSONTreeOpenTopLevel(benchmark::State& state)
{
    const JSONValue tree(QJsonValue(test::hugeTree(20)));
    QImage screen(1000, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        JSONTreeView view(tree);
        view.resize(1000, view.heightForWidth(1000));
        view.render(&screen, QPoint(), QRegion(0, 0, 1000, 900));
        benchmark::DoNotOptimize(view.rows(1000).size());
    }
}
BENCHMARK(BM_JSONTreeOpenTopLevel)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
