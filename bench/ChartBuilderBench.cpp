// A timeline that names thousands of signals: the chart builder's first paint as the reveal opens it
// (its own scrolling page, 1,600 x 1,000) and the dossier opening on its overview (1,100 x 860),
// whose signal traces hold the builder too. The input is the built-in sample with `signals` more
// names in one bucket; 0 is the sample as it is.

#include "../tests/ui/dossier/DossierFixtures.h"
#include "ScratchSettings.h"

#include "ui/charts/ChartLabView.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"

#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

namespace {

using namespace qv;

// Makes the view at `size`, shows and paints it once; the widgets it made are reported.
template <typename Make> void toFirstPaint(benchmark::State& state, QSize size, Make make)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    qsizetype widgets = 0;
    for (auto _ : state) {
        const auto view = make();
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        view->render(&image);
        widgets = view->template findChildren<QWidget*>().size();
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["widgets"] = double(widgets);
}

void BM_ChartBuilderFirstPaintManySignals(benchmark::State& state)
{
    test::ScratchSettings settings;
    const TimelineSeries timeline = test::sampleWithSignalNames(int(state.range(0))).timeline.value();
    toFirstPaint(state, QSize(1600, 1000), [&] { return std::make_unique<ChartLabView>(timeline, 1600, [] {}); });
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
    toFirstPaint(state, QSize(1100, 860), [&] { return std::make_unique<DossierView>(*model, 1100); });
}
BENCHMARK(BM_DossierOpenManySignals)
    ->Arg(0)
    ->Arg(20000)
    ->ArgName("signals")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
