// A timeline that names thousands of signals: the chart builder's first paint as the reveal opens it
// (its own scrolling page, 1,600 x 1,000) and the dossier opening on its overview (1,100 x 860),
// whose signal traces hold the builder too. The input is the built-in sample with `signals` more
// names in one bucket; 0 is the sample as it is.

#include "../tests/ui/dossier/DossierFixtures.h"
#include "ScratchSettings.h"

#include "ui/charts/ChartLabView.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

namespace {

using namespace qv;

void BM_ChartBuilderFirstPaintManySignals(benchmark::State& state)
{
    test::ScratchSettings settings;
    const TimelineSeries timeline = test::sampleWithSignalNames(int(state.range(0))).timeline.value();
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    qsizetype widgets = 0;
    for (auto _ : state) {
        ChartLabView view(timeline, 1600, [] {});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(1600, 1000);
        view.show();
        QCoreApplication::processEvents();
        view.render(&image);
        widgets = view.findChildren<QWidget*>().size();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["widgets"] = double(widgets);
}
BENCHMARK(BM_ChartBuilderFirstPaintManySignals)
    ->Arg(0)
    ->Arg(20000)
    ->ArgName("signals")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_DossierOpenManySignals(benchmark::State& state)
{
    test::ScratchSettings settings;
    ReportViews::install();
    const JobReport job = test::sampleWithSignalNames(int(state.range(0)));
    std::unique_ptr<RevealModel> model(test::presentedModel(job, ReportAPI::sampleJobId));
    QImage image(1100, 860, QImage::Format_ARGB32_Premultiplied);
    qsizetype widgets = 0;
    for (auto _ : state) {
        DossierView view(*model, 1100);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(1100, 860);
        view.show();
        QCoreApplication::processEvents();
        view.render(&image);
        widgets = view.findChildren<QWidget*>().size();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["widgets"] = double(widgets);
}
BENCHMARK(BM_DossierOpenManySignals)
    ->Arg(0)
    ->Arg(20000)
    ->ArgName("signals")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
