// A report at the size of a long relationship (tools/large-report: ten years of daily and weekly
// buckets, 2,000 extra analyzers, 5,000 excerpts, 1,000 episodes) and a reply whose first headline
// is 50 MB of text. Measured as the user meets them: the dossier opening on its overview, a tab from
// the click to its first paint, the slowest single paint while reading every tab to its end, one
// step of the reveal, and the report with the long headline opened and stepped into; and the chart
// builder opened over the closing read of a 2,000-step action plan. Each benchmark reports the
// process's peak resident memory while it ran ("peakMB").

#include "../tests/core/reveal/HeldSleeper.h"
#include "../tests/ui/dossier/DossierFixtures.h"
#include "BenchClock.h"
#include "HeldAnimationTime.h"
#include "LargeReport.h"
#include "RunTask.h"
#include "ScratchSettings.h"
#include "StandInService.h"

#include "core/api/QuorvelAPI.h"
#include "core/design/SeriesReducer.h"
#include "core/report/ReportPayload.h"
#include "core/report/TimelineSeries.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Settings.h"
#include "ui/charts/SceneChartForm.h"
#include "ui/design/LazyGrid.h"
#include "ui/design/ShownOpacity.h"
#include "ui/design/Vitrel.h"
#include "ui/design/VitrelPaint.h"
#include "ui/design/WrappedText.h"
#include "ui/design/chart/ChartScene.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/ActionPlan.h"
#include "ui/reveal/ClosingActions.h"
#include "ui/reveal/ClosingRead.h"
#include "ui/reveal/RevealTextButton.h"
#include "ui/reveal/RevealView.h"
#include "ui/reveal/SceneRail.h"
#include "ui/shell/ReportWindow.h"

#include <ctime>
#include <limits>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

namespace {

using namespace qv;

const QByteArray& sampleReply()
{
    static const QByteArray bytes = *ReportPayload::readSample();
    return bytes;
}

const QByteArray& largeReply()
{
    static const QByteArray bytes = largereport::reply(sampleReply());
    return bytes;
}

const JobReport& largeJob()
{
    static const JobReport job = ReportAPI::parse(largeReply());
    return job;
}

// Peak resident memory from here on: the kernel's high-water mark is reset, then read at the end.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }

    void report(benchmark::State& state) const
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                state.counters["peakMB"] = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The large report presented, and the dossier of the report window over it at its sample size,
// scrolling by itself, on screen.
struct LargeDossier
{
    test::ScratchSettings settings;
    std::unique_ptr<RevealModel> model;
    QImage image {1100, 860, QImage::Format_ARGB32_Premultiplied};

    LargeDossier()
        : LargeDossier(largeJob(), QStringLiteral("large"))
    {
    }

    LargeDossier(const JobReport& job, const QString& jobId)
    {
        ReportViews::install();
        model.reset(test::presentedModel(job, jobId));
    }

    std::unique_ptr<DossierView> open(DossierSection section = DossierSection::overview)
    {
        DossierView::Options options;
        options.initialSection = section;
        auto view = std::make_unique<DossierView>(*model, 1100, options);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1100, 860);
        view->show();
        return view;
    }

    // Opened, settled and painted once, outside the measured time.
    std::unique_ptr<DossierView> openPainted(benchmark::State& state, DossierSection section)
    {
        state.PauseTiming();
        std::unique_ptr<DossierView> view = open(section);
        settle();
        view->render(&image);
        state.ResumeTiming();
        return view;
    }

    // Closed outside the measured time.
    static void close(benchmark::State& state, std::unique_ptr<DossierView>& view)
    {
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
};

// The dossier's own scroll bar (the tab rail scrolls sideways in a scroll area of its own).
QScrollBar* pageBar(DossierView& view)
{
    for (QScrollArea* area : view.findChildren<QScrollArea*>()) {
        if (area->widget() && area->widget()->objectName() == QLatin1String("content"))
            return area->verticalScrollBar();
    }
    return nullptr;
}

// From a presented model to the overview painted: the page, the chat card and the signal traces laid
// out, what the first screen shows made, and the window painted.
void openToFirstPaint(benchmark::State& state, LargeDossier& dossier)
{
    PeakMemory peak;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.open();
        settle();
        view->render(&dossier.image);
        benchmark::DoNotOptimize(dossier.image.bits());
        LargeDossier::close(state, view);
    }
    peak.report(state);
}

void BM_LargeReportDossierOpen(benchmark::State& state)
{
    LargeDossier dossier;
    openToFirstPaint(state, dossier);
}
BENCHMARK(BM_LargeReportDossierOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A click on a tab of the open dossier to that tab's first paint.
void tabToFirstPaint(benchmark::State& state, LargeDossier& dossier, DossierSection section)
{
    PeakMemory peak;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::overview);
        view->select(section);
        settle();
        view->render(&dossier.image);
        benchmark::DoNotOptimize(dossier.image.bits());
        LargeDossier::close(state, view);
    }
    peak.report(state);
}

void BM_LargeReportTabToFirstPaint(benchmark::State& state, DossierSection section)
{
    LargeDossier dossier;
    tabToFirstPaint(state, dossier, section);
}
BENCHMARK_CAPTURE(BM_LargeReportTabToFirstPaint, evidence, DossierSection::evidence)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LargeReportTabToFirstPaint, metrics, DossierSection::metrics)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Reads the shown tab to its end a screenful at a time, each step a scroll, a turn of the event loop
// and a paint; keeps the slowest step in `slowest` (ms) and returns how many steps it took.
int readToTheEnd(DossierView& view, QImage& image, double& slowest)
{
    QScrollBar* bar = pageBar(view);
    int steps = 0;
    QElapsedTimer step;
    do {
        step.start();
        bar->setValue(bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
        view.render(&image);
        slowest = std::max(slowest, double(step.nsecsElapsed()) / 1e6);
        ++steps;
    } while (bar->value() < bar->maximum() && steps < 100000);
    return steps;
}

// Jumps the shown tab to its end as the End key does, turn by turn until a turn changes nothing
// more; keeps the slowest turn in `slowest` (ms).
void jumpToTheEnd(DossierView& view, QImage& image, double& slowest)
{
    QScrollBar* bar = pageBar(view);
    QElapsedTimer step;
    for (int quiet = 0, turns = 0; quiet < 3 && turns < 100000; ++turns) {
        step.start();
        const int before = bar->maximum();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        view.render(&image);
        slowest = std::max(slowest, double(step.nsecsElapsed()) / 1e6);
        quiet = bar->maximum() == before ? quiet + 1 : 0;
    }
}

// Reading a tab to its end a screenful at a time: each step scrolls, lets the event loop make what
// came into view, and paints. The time is the whole read; "slowestMs" is the slowest single step.
void BM_LargeReportReadToTheEnd(benchmark::State& state, DossierSection section)
{
    LargeDossier dossier;
    PeakMemory peak;
    double slowest = 0;
    int steps = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, section);
        steps = readToTheEnd(*view, dossier.image, slowest);
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
    state.counters["steps"] = steps;
    peak.report(state);
}
BENCHMARK_CAPTURE(BM_LargeReportReadToTheEnd, overview, DossierSection::overview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LargeReportReadToTheEnd, evidence, DossierSection::evidence)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LargeReportReadToTheEnd, metrics, DossierSection::metrics)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The same read jumping straight to the end, as the End key or a dragged scroll bar does; the time
// is from the jump until the last screen is made and painted.
void BM_LargeReportJumpToTheEnd(benchmark::State& state, DossierSection section)
{
    LargeDossier dossier;
    double slowest = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, section);
        jumpToTheEnd(*view, dossier.image, slowest);
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
}
BENCHMARK_CAPTURE(BM_LargeReportJumpToTheEnd, overview, DossierSection::overview)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LargeReportJumpToTheEnd, evidence, DossierSection::evidence)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A report narrating 10,000 scenes: the dossier opening on its overview, whose report page lists
// every scene as a card, painted.
void BM_ManyScenesDossierOpen(benchmark::State& state)
{
    LargeDossier dossier(ReportAPI::parse(largereport::withScenes(sampleReply(), 10'000)), QStringLiteral("scenes"));
    openToFirstPaint(state, dossier);
}
BENCHMARK(BM_ManyScenesDossierOpen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Long timelines: the sample's reply with its timeline grown to that many empty buckets (0: the
// sample's own), and with as many scenes narrated over it; the dossier opening on its overview and
// the charts tab from its click to its first paint, the sample's row in the same run.
JobReport timelineJob(int buckets, int scenes)
{
    QByteArray reply = sampleReply();
    if (scenes > 0)
        reply = largereport::withScenes(reply, scenes);
    if (buckets > 0)
        reply = largereport::withTimelineBuckets(reply, buckets);
    return ReportAPI::parse(reply);
}

void BM_LongTimelineDossierOpen(benchmark::State& state)
{
    LargeDossier dossier(timelineJob(int(state.range(0)), int(state.range(1))), QStringLiteral("timeline"));
    openToFirstPaint(state, dossier);
}
BENCHMARK(BM_LongTimelineDossierOpen)
    ->Args({0, 0})
    ->Args({330'000, 0})
    ->Args({1'200'000, 0})
    ->Args({150'000, 60})
    ->Args({300'000, 200})
    ->ArgNames({"buckets", "scenes"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_LongTimelineChartsTab(benchmark::State& state)
{
    LargeDossier dossier(timelineJob(int(state.range(0)), 0), QStringLiteral("timeline"));
    tabToFirstPaint(state, dossier, DossierSection::charts);
}
BENCHMARK(BM_LongTimelineChartsTab)
    ->Arg(0)
    ->Arg(330'000)
    ->Arg(1'200'000)
    ->ArgName("buckets")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Reading the report's timeline of that many empty buckets: every bucket, as the reader did before
// its bound (a local copy of that loop), against the reader now.
void BM_DecodeLongTimeline(benchmark::State& state)
{
    const bool bounded = state.range(1) != 0;
    QJsonArray buckets;
    for (int i = 0; i < state.range(0); ++i)
        buckets.append(QJsonObject());
    const QJsonObject timeline {{QStringLiteral("buckets"), buckets}};
    PeakMemory peak;
    for (auto _ : state) {
        if (bounded) {
            const std::optional<TimelineSeries> read = TimelineSeries::decode(timeline);
            benchmark::DoNotOptimize(read->buckets.size());
        } else {
            QList<TimelineBucket> all;
            const QJsonArray array = timeline.value(QStringLiteral("buckets")).toArray();
            all.reserve(array.size());
            for (const QJsonValue& element : array)
                all.append(*TimelineBucket::decode(element));
            benchmark::DoNotOptimize(all.size());
        }
    }
    peak.report(state);
}
BENCHMARK(BM_DecodeLongTimeline)
    ->ArgsProduct({{330'000, 1'200'000}, {0, 1}})
    ->ArgNames({"buckets", "bounded"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A timeline of that many hourly buckets with counts on both sides and a few peaks, its charts'
// series worked out once as the report's reader does (past the reader's bound, to show the charts alone).
TimelineSeries hourlyTimeline(int buckets)
{
    QList<TimelineBucket> list;
    list.reserve(buckets);
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < buckets; ++i) {
        TimelineBucket bucket;
        bucket.index = i;
        bucket.start = first.addSecs(qint64(i) * 3600);
        bucket.end = first.addSecs(qint64(i + 1) * 3600);
        bucket.sent = (i * 13) % 50 + (i % 9973 == 0 ? 400 : 0);
        bucket.received = (i * 29) % 60;
        list.append(bucket);
    }
    return TimelineSeries::indexed(std::move(list));
}

// A local copy of the volume chart as a scene card built it before its series were shared and cut
// to the plot's columns: a copy of every bucket with its rates, two series of every bucket, each of
// the four marks holding its own, and each mark mapping every point before cutting them per column
// (the lines kept their mapped points).
struct CopyingVolumeCard
{
    QList<TimelineSeries::RateRow> rates;
    ChartScene scene;
    std::vector<std::vector<QPointF>> mapped;

    CopyingVolumeCard(const TimelineSeries& timeline, QSizeF size)
    {
        rates = timeline.rateSeries();
        // The rates were judged on a second copy.
        bool usable = false;
        {
            std::optional<double> lo, hi;
            for (const TimelineSeries::RateRow& row : timeline.rateSeries()) {
                for (const std::optional<double>& rate : {row.you, row.them}) {
                    if (!rate)
                        continue;
                    lo = std::min(lo.value_or(*rate), *rate);
                    hi = std::max(hi.value_or(*rate), *rate);
                }
            }
            usable = lo && *lo > 0 && *hi / *lo > 1.5;
        }
        ChartSeries you, them;
        for (int k = 0; k < int(rates.size()); ++k) {
            const TimelineSeries::RateRow& row = rates[k];
            you.append(k, usable ? row.you.value_or(ChartSeries::missing) : double(row.bucket.sent));
            them.append(k, usable ? row.them.value_or(ChartSeries::missing) : double(row.bucket.received));
        }
        AreaMark::Style area;
        area.smoothed = area.centripetal = true;
        area.color = Vitrel::Palette::accent;
        scene.addArea(you, area);
        scene.addArea(them, area);
        LineMark::Style line;
        line.smoothed = line.centripetal = true;
        line.color = Vitrel::Palette::accent;
        scene.addLine(you, line);
        scene.addLine(them, line);
        scene.setSize(size);
        const double column = 1.0;
        for (int m = 0; m < 4; ++m) {
            const ChartSeries& series = m % 2 ? them : you;
            std::vector<QPointF> points(size_t(series.size()));
            for (int i = 0; i < series.size(); ++i)
                points[size_t(i)] = QPointF(scene.xScale().map(series.x[size_t(i)]),
                    std::isfinite(series.y[size_t(i)]) ? scene.yScale().map(series.y[size_t(i)]) : qQNaN());
            Polylines reduced;
            SeriesReducer::reduce(points.data(), int(points.size()), column, reduced);
            if (m >= 2)
                mapped.push_back(std::move(points));
        }
    }
};

// Cards of the volume chart over a long timeline (as a report page of many scenes holds them), each
// built, laid out at a card's size and painted: the copying cards against the cards now.
void BM_SceneCardsOverLongTimeline(benchmark::State& state)
{
    const bool shared = state.range(1) != 0;
    const int cards = 20;
    const TimelineSeries timeline = hourlyTimeline(int(state.range(0)));
    const MetricsBag metrics;
    QImage image(600, 132, QImage::Format_ARGB32_Premultiplied);
    PeakMemory peak;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CopyingVolumeCard>> copying;
        std::vector<std::unique_ptr<SceneChartForm>> forms;
        for (int c = 0; c < cards; ++c) {
            image.fill(Vitrel::Palette::background);
            if (shared) {
                forms.emplace_back(SceneChartForm::make(SceneVisual::volume(), timeline, metrics, 132));
                forms.back()->setAttribute(Qt::WA_DontShowOnScreen);
                forms.back()->resize(image.size());
                forms.back()->show();
                forms.back()->render(&image);
            } else {
                copying.push_back(std::make_unique<CopyingVolumeCard>(timeline, QSizeF(image.size())));
                QPainter painter(&image);
                copying.back()->scene.paint(painter);
            }
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    peak.report(state);
    state.counters["cards"] = cards;
}
BENCHMARK(BM_SceneCardsOverLongTimeline)
    ->ArgsProduct({{100'000, 300'000}, {0, 1}})
    ->ArgNames({"buckets", "shared"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

struct Window
{
    QTemporaryDir dir;
    Settings settings {dir.filePath(QStringLiteral("settings.ini"))};
    test::StandInService service;
    QuorvelAPI api {service.baseUrl()};

    // A report window for a job the stand-in answers with `reply`.
    std::unique_ptr<ReportWindow> open(const QByteArray& reply)
    {
        test::StandInReply answer;
        for (qsizetype at = 0; at < reply.size(); at += 1 << 20)
            answer.chunks.append(reply.mid(at, 1 << 20));
        service.on("GET", QStringLiteral("/quorvel/job/bench"), answer);
        ReportViews::install();
        ReportWindow::Services services;
        services.api = &api;
        services.settings = &settings;
        services.reveal.intro.makePlayer = {};
        services.reveal.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
        auto window = std::make_unique<ReportWindow>(QStringLiteral("bench"), services);
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        QApplication::setActiveWindow(window.get());
        return window;
    }
};

bool waitForPlayer(ReportWindow& window)
{
    for (QElapsedTimer waited; window.view()->screen() != RevealView::Screen::player;) {
        if (!waited.isValid())
            waited.start();
        if (window.view()->screen() == RevealView::Screen::failure || waited.elapsed() > 120'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One key press to the painted frame, walking the large report's reveal; the exhibits and the signal
// lab are built (on their worker) before the steps are measured.
void BM_LargeReportRevealStep(benchmark::State& state)
{
    Window scratch;
    test::HeldAnimationTime time;
    std::unique_ptr<ReportWindow> window = scratch.open(largeReply());
    if (!waitForPlayer(*window)) {
        state.SkipWithError("the large report did not open");
        return;
    }
    QThreadPool::globalInstance()->waitForDone();
    settle();
    PeakMemory peak;
    QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        RevealModel& model = window->model();
        if (!model.phase().is(RevealModel::Phase::Kind::playing))
            model.replay();
        time.pass(2000);
        const QString before = model.clockKey();
        state.ResumeTiming();

        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &press);
        QCoreApplication::processEvents();
        window->render(&frame);

        if (model.clockKey() == before) {
            state.SkipWithError("the key press did not step the reveal");
            break;
        }
    }
    peak.report(state);
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_LargeReportRevealStep)->Unit(benchmark::kMillisecond);

// The reply with a 50 MB headline decoded, as a worker thread decodes every fetched report.
void BM_DecodeReportWithLongHeadline(benchmark::State& state)
{
    const QByteArray reply = largereport::withLongHeadline(sampleReply(), 50'000'000);
    PeakMemory peak;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportPayload::parse(reply));
    state.counters["MB"] = double(reply.size()) / 1e6;
    peak.report(state);
}
BENCHMARK(BM_DecodeReportWithLongHeadline)->Unit(benchmark::kMillisecond);

// The report window opened on the reply with a 50 MB headline: fetched from the stand-in, decoded,
// presented, and stepped from the opening into the first scene, whose headline it is, painted.
void BM_LongHeadlineWindowToFirstScene(benchmark::State& state)
{
    const QByteArray reply = largereport::withLongHeadline(sampleReply(), 50'000'000);
    test::HeldAnimationTime time;
    PeakMemory peak;
    for (auto _ : state) {
        Window scratch;
        std::unique_ptr<ReportWindow> window = scratch.open(reply);
        if (!waitForPlayer(*window)) {
            state.SkipWithError("the report did not open");
            break;
        }
        RevealModel& model = window->model();
        for (int i = 0; i < 3; ++i) {
            time.pass(2000);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &press);
            QCoreApplication::processEvents();
        }
        QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        benchmark::DoNotOptimize(model.clockKey());
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(reply.size()) / 1e6;
    peak.report(state);
}
BENCHMARK(BM_LongHeadlineWindowToFirstScene)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The sample whose dossier lists carry fifteen texts of 10,000 characters (the reader's text bound):
// three named signals, evidence items, uncertainty notes, story beats and quoted excerpts, in words
// ("spaces" 1) or unbroken; a click on the Insights tab to its first paint. "held" 0 is the old
// routine: every card's text laid out whole, as WrappedText does with no line limit; "held" 1 is
// now, each card held to WrappedText::cardLines lines.
void BM_LongListTextsInsightsToFirstPaint(benchmark::State& state)
{
    const bool held = state.range(0) == 1;
    LargeDossier dossier(ReportAPI::parse(largereport::withLongListTexts(sampleReply(), 10'000, state.range(1) == 1)),
        QStringLiteral("texts"));
    PeakMemory peak;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::overview);
        view->select(DossierSection::insights);
        if (!held) {
            for (VitrelUI::WrappedText* text : view->findChildren<VitrelUI::WrappedText*>())
                if (text->text().size() > 1'000)
                    text->setMaximumLines(0);
        }
        settle();
        view->render(&dossier.image);
        benchmark::DoNotOptimize(dossier.image.bits());
        LargeDossier::close(state, view);
    }
    peak.report(state);
}
BENCHMARK(BM_LongListTextsInsightsToFirstPaint)
    ->ArgNames({"held", "spaces"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The report page (the dossier's overview) of a report narrating 200 scenes, each card with its
// chart, read to its end a screenful at a time. "released" 0 is the old routine: every card made
// stays made (a release that keeps every cell); 1 is now, cards far off screen let go. "cards" is
// how many cards are made at the end.
void BM_ManyScenesReportPageReadToTheEnd(benchmark::State& state)
{
    const bool released = state.range(0) == 1;
    LargeDossier dossier(ReportAPI::parse(largereport::withScenes(sampleReply(), 200)), QStringLiteral("scenes"));
    PeakMemory peak;
    double slowest = 0;
    int cards = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::overview);
        auto* grid = view->findChild<VitrelUI::LazyGrid*>(QStringLiteral("sceneCards"));
        if (grid && !released)
            grid->releaseFarCells(std::numeric_limits<size_t>::max());
        readToTheEnd(*view, dossier.image, slowest);
        cards = grid ? grid->builtCount() : -1;
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
    state.counters["cards"] = cards;
    peak.report(state);
}
BENCHMARK(BM_ManyScenesReportPageReadToTheEnd)
    ->ArgName("released")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The sample reply narrating `scenes` one-line scenes, each naming `keys` signals of its own, over
// `buckets` empty timeline buckets, the first of which names every one of those signals.
QByteArray withOwnSignalKeys(int scenes, int keys, int buckets)
{
    QJsonObject reply = QJsonDocument::fromJson(sampleReply()).object();
    QJsonObject results = reply.value("results").toObject();
    QJsonObject cinematic = results.value("cinematic").toObject();
    QJsonArray made;
    QJsonObject names;
    for (int scene = 0; scene < scenes; ++scene) {
        QJsonArray own;
        for (int key = 0; key < keys; ++key) {
            const QString name = QStringLiteral("signal_%1_%2").arg(scene).arg(key);
            own.append(name);
            names.insert(name, 0.5);
        }
        made.append(QJsonObject {{"id", QStringLiteral("scene-%1").arg(scene)},
            {"headline", QStringLiteral("Scene %1.").arg(scene)}, {"signalKeys", own}});
    }
    cinematic.insert("scenes", made);
    results.insert("cinematic", cinematic);
    QJsonArray timeline {
        QJsonObject {{"index", 0}, {"participant_signals", QJsonObject {{"sent", names}, {"received", names}}}}};
    for (int b = 1; b < buckets; ++b)
        timeline.append(QJsonObject());
    QJsonObject series = results.value("timeline").toObject();
    series.insert("buckets", timeline);
    results.insert("timeline", series);
    reply.insert("results", results);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// How long each screen of a read-through is left to settle: work a screen hands to other threads
// comes back within it, or within a later screen's.
constexpr int kScreenSettleMs = 100;

// Turns the event loop for `ms`, idle while nothing is due.
void settleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The Overview of 40 scenes, each charting 8 signals of its own over 100,000 buckets, read to its end
// a screen at a time and back, each screen a scroll, its cards drawn in and a paint, as a reader
// scrolls through every card. "slowestMs" is the window thread's slowest screen in CPU time (what
// other threads do for it is not counted against it), the time the whole read.
void BM_OwnSignalKeysOverviewReadThrough(benchmark::State& state)
{
    LargeDossier dossier(ReportAPI::parse(withOwnSignalKeys(40, 8, 100'000)), QStringLiteral("signals"));
    PeakMemory peak;
    double slowest = 0;
    int screens = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::overview);
        QScrollBar* bar = pageBar(*view);
        auto screen = [&](int to) {
            const double before = qv::bench::threadCpuMs();
            bar->setValue(to);
            QCoreApplication::processEvents();
            // The charts of the cards made drawn in to their end, as a reader who stops on the screen
            // sees them, and what that sets going given its time: waiting costs the thread nothing.
            for (SceneChartForm* form : view->findChildren<SceneChartForm*>())
                if (form->isVisible() && form->drawn() < 1)
                    form->setDrawn(1);
            settleFor(kScreenSettleMs);
            view->render(&dossier.image);
            slowest = std::max(slowest, qv::bench::threadCpuMs() - before);
            ++screens;
        };
        screens = 0;
        while (bar->value() < bar->maximum() && screens < 10'000)
            screen(bar->value() + bar->pageStep());
        while (bar->value() > bar->minimum() && screens < 20'000)
            screen(bar->value() - bar->pageStep());
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
    state.counters["screens"] = screens;
    peak.report(state);
}
BENCHMARK(BM_OwnSignalKeysOverviewReadThrough)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A report with every list 2,000 long (the plan, anchors, takeaways, signals, notes, loops, triggers,
// watchlist, likely states, highlights, pattern memory): a click on the Insights tab, which shows the
// most of them, to its first paint.
void BM_LongListsInsightsToFirstPaint(benchmark::State& state)
{
    LargeDossier dossier(ReportAPI::parse(largereport::withLongLists(sampleReply(), 2'000)), QStringLiteral("lists"));
    tabToFirstPaint(state, dossier, DossierSection::insights);
}
BENCHMARK(BM_LongListsInsightsToFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The closing read of a report whose action plan is 2,000 steps long, its read column half-way
// through the fade that brings it in, and the chart builder opened over it, as the user who clicks
// "Build a chart" while the column comes in meets it: one frame of the fading page, the click, and the
// builder's first paint. Side by side, the column faded by Qt's own opacity effect (a picture of the
// whole column, some 130,000 pixels tall, every frame) and by the effect that pictures what the
// window shows.
enum class ColumnFade { qtOpacityEffect, shownOpacity };

void BM_LongPlanChartBuilderOpen(benchmark::State& state, ColumnFade fade)
{
    test::ScratchSettings settings;
    ReportViews::install();
    const JobReport job = ReportAPI::parse(largereport::withLongActionPlan(sampleReply(), 2'000));
    std::unique_ptr<RevealModel> model(test::presentedModel(job, QStringLiteral("plan")));
    while (!model->phase().is(RevealModel::Phase::Kind::finished))
        model->advance();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    // The closing read's entrance wait is held, so its column stays at the opacity set here.
    test::HeldSleeper sleeper;
    RevealServices services;
    services.sleeper = &sleeper;
    services.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
    auto view = std::make_unique<RevealView>(*model, 1100, services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(1100, 860);
    view->show();
    settle();
    ClosingRead* closing = view->closing();
    QWidget* column = closing ? closing->plan()->parentWidget() : nullptr;
    if (!column) {
        state.SkipWithError("the closing read is not on screen");
        return;
    }
    if (fade == ColumnFade::qtOpacityEffect) {
        auto* effect = new QGraphicsOpacityEffect;
        effect->setOpacity(0.5);
        column->setGraphicsEffect(effect);
    } else if (auto* effect = qobject_cast<VitrelUI::ShownOpacity*>(column->graphicsEffect())) {
        effect->setOpacity(0.5);
    } else {
        state.SkipWithError("the column has no fade");
        return;
    }
    QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
    PeakMemory peak;
    for (auto _ : state) {
        view->render(&frame);
        closing->actions()->labButton()->click();
        QCoreApplication::processEvents();
        view->render(&frame);
        benchmark::DoNotOptimize(frame.bits());

        state.PauseTiming();
        if (!view->labSheet()) {
            state.SkipWithError("the chart builder did not open");
            break;
        }
        view->closeLab();
        settle();
        state.ResumeTiming();
    }
    state.counters["columnHeight"] = column->height();
    peak.report(state);
    // The held wait ends with the closing read, on the next turn, while the sleeper is still here.
    view.reset();
    settle();
}
BENCHMARK_CAPTURE(BM_LongPlanChartBuilderOpen, qtOpacityEffect, ColumnFade::qtOpacityEffect)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LongPlanChartBuilderOpen, shownOpacity, ColumnFade::shownOpacity)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A rerun timeline of 20,000 deltas, every one a plate of the Movement grid on the Insights tab.
const JobReport& longDeltasJob()
{
    static const JobReport job = ReportAPI::parse(largereport::withLongDeltas(sampleReply(), 20'000));
    return job;
}

// A click on the Insights tab to its first paint.
void BM_LongDeltasInsightsToFirstPaint(benchmark::State& state)
{
    LargeDossier dossier(longDeltasJob(), QStringLiteral("deltas"));
    tabToFirstPaint(state, dossier, DossierSection::insights);
}
BENCHMARK(BM_LongDeltasInsightsToFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The Insights tab, painted, jumping to its end (past the last delta) as the End key does: the time
// is from the jump until the last screen is made and painted; "slowestMs" is the slowest turn.
void BM_LongDeltasInsightsJumpToTheEnd(benchmark::State& state)
{
    LargeDossier dossier(longDeltasJob(), QStringLiteral("deltas"));
    PeakMemory peak;
    double slowest = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::insights);
        jumpToTheEnd(*view, dossier.image, slowest);
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
    peak.report(state);
}
BENCHMARK(BM_LongDeltasInsightsJumpToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The Insights tab read to its end a screenful at a time, past every delta; then another tab chosen,
// which closes the Insights tab. The time is the whole read; "slowestMs" is the slowest step, "leaveMs"
// the click on the next tab to its first paint, the closed tab's widgets deleted.
void BM_LongDeltasInsightsReadToTheEnd(benchmark::State& state)
{
    LargeDossier dossier(longDeltasJob(), QStringLiteral("deltas"));
    PeakMemory peak;
    double slowest = 0;
    double leave = 0;
    int steps = 0;
    for (auto _ : state) {
        std::unique_ptr<DossierView> view = dossier.openPainted(state, DossierSection::insights);
        steps = readToTheEnd(*view, dossier.image, slowest);
        QElapsedTimer step;
        step.start();
        view->select(DossierSection::memory);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        view->render(&dossier.image);
        leave = std::max(leave, double(step.nsecsElapsed()) / 1e6);
        LargeDossier::close(state, view);
    }
    state.counters["slowestMs"] = slowest;
    state.counters["leaveMs"] = leave;
    state.counters["steps"] = steps;
    peak.report(state);
}
BENCHMARK(BM_LongDeltasInsightsReadToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

// The reveal's scene rail painted over a report of 100,000 scenes at the window's width: the rail as
// it paints now (runs of marks once they are narrower than a pixel, else only the marks the paint
// reaches) against the way it painted before, a rounded mark for every scene on each paint.
enum class RailPaint { everyMark, now };

void BM_ManyScenesRailPaint(benchmark::State& state, RailPaint paint)
{
    test::ScratchSettings settings;
    static const JobReport job = ReportAPI::parse(largereport::withScenes(sampleReply(), 100'000));
    std::unique_ptr<RevealModel> model(test::presentedModel(job, QStringLiteral("rail")));
    SceneRail rail(*model);
    rail.resize(1000, 20);
    QImage image(rail.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (paint == RailPaint::now) {
            rail.render(&image);
        } else {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const int count = int(model->scenes().size());
            const double each = std::max(0.0, (rail.width() - SceneRail::markSpacing * (count - 1)) / count);
            for (int i = 0; i < count; ++i) {
                const QRectF mark(
                    i * (each + SceneRail::markSpacing), SceneRail::markPadding, each, SceneRail::markHeight);
                p.fillPath(VitrelPaint::roundedRect(mark, 999), SceneRail::markColor(i, model->index()));
            }
        }
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["scenes"] = double(model->scenes().size());
}
BENCHMARK_CAPTURE(BM_ManyScenesRailPaint, everyMark, RailPaint::everyMark)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ManyScenesRailPaint, now, RailPaint::now)->Unit(benchmark::kMillisecond);
