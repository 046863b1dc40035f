// The insights tab over a reply whose every sentence is a run of 3,000 letter pairs alternating a
// Latin and a Hebrew letter (3.8 MB): from the tab asked for to its settled frame in the report window
// (1,000 x 760), and one paint of it once open, the window thread's CPU time of each as counters. The
// sample's own tab is the yardstick, and the same opening with every text of the tab laid out at
// once, as it was before, stands beside it.

#include "../tests/ui/dossier/DossierFixtures.h"
#include "BenchClock.h"
#include "ScratchSettings.h"

#include "core/report/ReportPayload.h"
#include "ui/design/WrappedText.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace qv;

constexpr int windowWidth = 1000;
constexpr int windowHeight = 760;

QJsonValue sentencesAsRuns(const QJsonValue& value, const QString& run)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = sentencesAsRuns(it.value(), run);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = sentencesAsRuns(*it, run);
        return array;
    }
    if (value.isString() && value.toString().contains(QLatin1Char(' ')))
        return run;
    return value;
}

// The sample reply with every text of more than one word made a run of 3,000 letter pairs.
const JobReport& longBidiReport()
{
    static const JobReport job = [] {
        const QJsonDocument sample = QJsonDocument::fromJson(ReportPayload::readSample().value_or(QByteArray()));
        const QJsonValue grown = sentencesAsRuns(sample.object(), QString(QStringLiteral("a\u05D0")).repeated(3'000));
        return ReportAPI::parse(QJsonDocument(grown.toObject()).toJson(QJsonDocument::Compact));
    }();
    return job;
}

// How the tab opened before: every text of it laid out at its width as the tab was made, on screen
// or not (a lower bound: each was also broken at the natural width a layout asks first).
void layOutEveryText(QWidget& tab)
{
    for (VitrelUI::WrappedText* text : tab.findChildren<VitrelUI::WrappedText*>())
        benchmark::DoNotOptimize(text->lineTexts().size());
}

void openInsights(benchmark::State& state, const JobReport& job, bool everyText = false)
{
    test::ScratchSettings settings;
    ReportViews::install();
    std::unique_ptr<RevealModel> model(test::presentedModel(job, QStringLiteral("bench")));
    QImage frame(windowWidth, windowHeight, QImage::Format_ARGB32_Premultiplied);
    double open = 0;
    double paint = 0;
    for (auto _ : state) {
        DossierView view(*model, windowWidth);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(windowWidth, windowHeight);
        view.show();
        view.render(&frame);
        double from = bench::threadCpuMs();
        view.select(DossierView::Section::insights);
        if (everyText)
            layOutEveryText(view);
        view.render(&frame);
        // Texts measured by that frame move what follows them: the tab settles in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.render(&frame);
        open += bench::threadCpuMs() - from;
        from = bench::threadCpuMs();
        view.render(&frame);
        paint += bench::threadCpuMs() - from;
    }
    state.counters["openMs"] = benchmark::Counter(open / double(state.iterations()));
    state.counters["paintMs"] = benchmark::Counter(paint / double(state.iterations()));
}

void BM_InsightsOpenLongBidi(benchmark::State& state)
{
    openInsights(state, longBidiReport());
}
BENCHMARK(BM_InsightsOpenLongBidi)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_InsightsOpenLongBidiLayingOutEvery(benchmark::State& state)
{
    openInsights(state, longBidiReport(), true);
}
BENCHMARK(BM_InsightsOpenLongBidiLayingOutEvery)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_InsightsOpenSample(benchmark::State& state)
{
    openInsights(state, ReportAPI::sample());
}
BENCHMARK(BM_InsightsOpenSample)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
