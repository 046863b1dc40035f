// The dossier's long lists and first paint: opening it on the sample report, one keystroke of the
// all-metrics filter over 2,000 analyzers, and opening the top level of a 20 MB results tree.

#include "../tests/ui/dossier/DossierFixtures.h"

#include "core/insights/AnalyzerFilter.h"
#include "ui/dossier/AnalyzerGrid.h"
#include "ui/dossier/AnalyzerPanel.h"
#include "ui/dossier/DossierView.h"
#include "ui/dossier/JSONTreeView.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace qv;

// From a presented model to the overview tab painted at 1,100 points.
void BM_DossierOpenSample(benchmark::State& state)
{
    std::unique_ptr<RevealModel> model(test::presentedModel(ReportAPI::sample(), ReportAPI::sampleJobId));
    for (auto _ : state) {
        DossierView::Options options;
        options.scrollable = false;
        DossierView view(*model, 1100, options);
        const int height = view.heightForWidth(1100);
        view.resize(1100, std::max(height, 600));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_DossierOpenSample)->Unit(benchmark::kMillisecond);

// One keystroke: the filter over every analyzer, the grid placing the plates that are left (their
// sizes measured once, before) and painting the first screenful.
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
BENCHMARK(BM_AnalyzerFilterKeystroke)->Unit(benchmark::kMillisecond);

// The filter alone, without the grid.
void BM_AnalyzerFilterOnly(benchmark::State& state)
{
    const QList<AnalyzerResult> analyzers
        = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{"metrics", test::manyAnalyzers(2000)}}))).analyzers;
    for (auto _ : state)
        benchmark::DoNotOptimize(AnalyzerFilter::filtered(analyzers, QStringLiteral("analyzer_4"), true));
}
BENCHMARK(BM_AnalyzerFilterOnly)->Unit(benchmark::kMicrosecond);

// Opening a JSON detail on a 20 MB tree: its top level, the first page of the long array and the
// rows that open by themselves, laid out at 1,000 points.
void BM_JSONTreeOpenTopLevel(benchmark::State& state)
{
    const JSONValue tree(QJsonValue(test::hugeTree(20)));
    for (auto _ : state) {
        JSONTreeView view(tree);
        benchmark::DoNotOptimize(view.rows(1000).size());
    }
}
BENCHMARK(BM_JSONTreeOpenTopLevel)->Unit(benchmark::kMillisecond);

} // namespace
