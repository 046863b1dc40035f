// A timeline that names thousands of signals: the chart builder's first paint as the reveal opens it
// (its own scrolling page, 1,600 x 1,000) and the dossier opening on its overview (1,100 x 860),
// whose signal traces hold the builder too. The input is the built-in sample with `signals` more
// names in one bucket; 0 is the sample as it is. And the builder over 200 names of one content at the
// report's text bound, sharing their beginning and told apart by a number at their end.

#include "../tests/ui/dossier/DossierFixtures.h"
#include "ScratchSettings.h"

#include "core/report/ReportTextBound.h"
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

// Text at the bound made of `unit` over and over, then `number`.
QString longKey(const QString& unit, int number)
{
    const QString end = QString::number(number);
    return unit.repeated(ReportTextBound::maximumLength / unit.size() + 1)
               .left(ReportTextBound::maximumLength - end.size())
        + end;
}

// The contents by the benchmark's argument: letters changing script at each letter, marks, emoji
// joined and control characters. (Over names of line feeds the builder used to paint each row's label
// thousands of lines tall, for minutes; the tests hold those rows to one line.)
const QString keyUnits[] = {QStringLiteral("a\u05D0"), QStringLiteral("a\u0301\u0308\u0323"),
    QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D"),
    QStringLiteral("\u0001\u0002\u001F\u200E\u202E")};

void BM_ChartBuilderFirstPaintLongKeys(benchmark::State& state)
{
    test::ScratchSettings settings;
    TimelineSeries timeline = test::sampleWithSignalNames(0).timeline.value();
    for (int i = 0; i < 200; ++i)
        timeline.buckets[0].sentSignals.insert(longKey(keyUnits[state.range(0)], i), 0.01 * i);
    toFirstPaint(state, QSize(1600, 1000), [&] { return std::make_unique<ChartLabView>(timeline, 1600, [] {}); });
}
BENCHMARK(BM_ChartBuilderFirstPaintLongKeys)
    ->DenseRange(0, 3)
    ->ArgName("content")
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
