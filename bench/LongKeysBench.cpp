// Keys as long as the report lets a text be (9,990 letters that change script at every letter and a
// number), many of them sharing their beginning: the reading view's measurements over 230 metrics of
// such names, the dossier sorting the analyzers of as many, and the analyzer sheet's tree over 200
// such keys opened, laid out at another width and painted again. And the tree's "Show more" pressed again after 300 and
// 600 presses over a list of 300,000 one-digit numbers.

#include "core/report/MetricsBag.h"
#include "core/report/ReportDossier.h"
#include "ui/dossier/JSONTreeView.h"
#include "ui/reading/ReportDocumentView.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

namespace {

using namespace qv;

constexpr int sheetWidth = 560;
constexpr int screenHeight = 460;

QString longKey(int number)
{
    return QString(QStringLiteral("a\u05D0")).repeated(4'995) + QString::number(number);
}

void BM_MetricsLongNamesMeasurements(benchmark::State& state)
{
    QJsonObject raw;
    for (int i = 0; i < 230; ++i)
        raw.insert(longKey(i), QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("score"), i}}}});
    const MetricsBag metrics(raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportDocumentView::measurements(metrics).size());
}
BENCHMARK(BM_MetricsLongNamesMeasurements)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The dossier built from 230 metrics under such keys: their analyzers sorted by label.
void BM_DossierLongLabelsBuild(benchmark::State& state)
{
    QJsonObject metrics;
    for (int i = 0; i < 230; ++i)
        metrics.insert(longKey(i), QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("score"), i}}}});
    const JSONValue results(QJsonValue(QJsonObject {{QStringLiteral("metrics"), metrics}}));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportDossier::build(results).analyzers.size());
}
BENCHMARK(BM_DossierLongLabelsBuild)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_JSONTreeLongKeysOpen(benchmark::State& state)
{
    QJsonObject object;
    for (int i = 0; i < 200; ++i)
        object.insert(longKey(i), i);
    const JSONValue value {QJsonValue(object)};
    QImage screen(sheetWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        JSONTreeView view(value);
        view.resize(sheetWidth, view.heightForWidth(sheetWidth));
        view.render(&screen, QPoint(), QRegion(0, 0, sheetWidth, screenHeight));
        // The sheet made narrower and back, painted at each width.
        view.resize(sheetWidth - 80, view.heightForWidth(sheetWidth - 80));
        view.render(&screen, QPoint(), QRegion(0, 0, sheetWidth - 80, screenHeight));
        view.resize(sheetWidth, view.heightForWidth(sheetWidth));
        view.render(&screen, QPoint(), QRegion(0, 0, sheetWidth, screenHeight));
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(BM_JSONTreeLongKeysOpen)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Each iteration is one more press after the given number, laid out at the sheet's width and its new
// rows painted where they come.
void BM_JSONTreeShowMorePress(benchmark::State& state)
{
    QJsonArray digits;
    for (int i = 0; i < 300'000; ++i)
        digits.append(i % 10);
    const JSONValue value(QJsonValue(QJsonObject {{QStringLiteral("count"), 300'000}, {QStringLiteral("notes"), digits},
        {QStringLiteral("source"), QStringLiteral("Counted per message")}}));
    JSONTreeView view(value);
    view.outline().ensureLoaded(view.outline().root());
    JSONOutline::Node& notes = *view.outline().root().children().at(1);
    view.outline().loadMore(notes, state.range(0) * JSONOutline::pageSize);
    view.resize(sheetWidth, view.heightForWidth(sheetWidth));
    QImage screen(sheetWidth, screenHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const double top = view.heightForWidth(sheetWidth) - 100;
        view.showMore(&notes);
        view.resize(sheetWidth, view.heightForWidth(sheetWidth));
        view.render(&screen, QPoint(), QRegion(0, int(top), sheetWidth, screenHeight));
    }
}
BENCHMARK(BM_JSONTreeShowMorePress)
    ->Arg(300)
    ->Arg(600)
    ->Iterations(20)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
