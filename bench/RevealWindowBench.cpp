// The report window: opening the sample report's window to its first painted black screen (the
// report read from the resources, presented, the player built and drawn; the exhibit and signal-lab
// builds may still run on their worker thread), and one playback step, from the key's action to the
// painted frame, walking the whole sample reveal.

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Settings.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/ReportWindow.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

struct Scratch
{
    QTemporaryDir dir;
    qv::Settings settings {dir.filePath(QStringLiteral("settings.ini"))};
};

qv::ReportWindow::Services offline(Scratch& scratch)
{
    qv::ReportWindow::Services services;
    services.settings = &scratch.settings;
    services.reveal.intro.makePlayer = {};
    services.reveal.track = [](qv::AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
    return services;
}

void waitForPlayer(qv::ReportWindow& window)
{
    while (window.view()->screen() != qv::RevealView::Screen::player)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_SampleWindowToFirstBlackScreen(benchmark::State& state)
{
    Scratch scratch;
    QImage frame(1100, 860, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        qv::ReportWindow window(QStringLiteral("sample"), offline(scratch));
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        waitForPlayer(window);
        window.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_SampleWindowToFirstBlackScreen)->Unit(benchmark::kMillisecond);

void BM_PlaybackStepToPaintedFrame(benchmark::State& state)
{
    Scratch scratch;
    qv::ReportWindow window(QStringLiteral("sample"), offline(scratch));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    waitForPlayer(window);
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        qv::RevealModel& model = window.model();
        if (!model.phase().is(qv::RevealModel::Phase::Kind::playing)) {
            state.PauseTiming();
            model.replay();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        window.view()->controls()->pressContinue();
        if (window.view()->controls())
            window.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_PlaybackStepToPaintedFrame)->Unit(benchmark::kMillisecond);

// The painted frame alone, without a step: what the step above costs beyond repainting the window.
void BM_PlayerFrameWithoutStep(benchmark::State& state)
{
    Scratch scratch;
    qv::ReportWindow window(QStringLiteral("sample"), offline(scratch));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    waitForPlayer(window);
    while (window.model().stage() != qv::RevealModel::Stage::insight)
        window.model().advance();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_PlayerFrameWithoutStep)->Unit(benchmark::kMillisecond);

} // namespace
