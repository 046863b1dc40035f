// The report window: opening the sample report's window to its first painted black screen (the
// report read from the resources, presented, the player built and drawn; the exhibit and signal-lab
// builds may still run on their worker thread), and one playback step, from the key press to the
// painted frame, walking the whole sample reveal. The window has the other areas' real charts,
// exhibits and readers, as the application installs them at start-up, and its default size at 1x.

#include "HeldAnimationTime.h"
#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Settings.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealView.h"
#include "ui/shell/ReportWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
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
    qv::ReportViews::install();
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

// Counts the window's paint events, to prove a step's frame was painted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* window)
        : window_(window)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            ++paints;
        return false;
    }

private:
    QWidget* window_;
};

// The exhibit and signal-lab builds handed back, so a step measures the step alone.
void waitForBuilds()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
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
    // Animation time moved on by hand between steps, so each step starts from a settled screen: the
    // last step's cross-fade and slide have run out, as when a user reads before pressing again.
    qv::test::HeldAnimationTime time;
    qv::ReportWindow window(QStringLiteral("sample"), offline(scratch));
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::setActiveWindow(&window);
    waitForPlayer(window);
    waitForBuilds();
    PaintCounter painted(&window);
    for (auto _ : state) {
        state.PauseTiming();
        qv::RevealModel& model = window.model();
        if (!model.phase().is(qv::RevealModel::Phase::Kind::playing))
            model.replay();
        time.pass(2000);
        const QString before = model.clockKey();
        const int paints = painted.paints;
        state.ResumeTiming();

        // A key press as the window system delivers it reaches the window's shortcuts; then one turn
        // of the event loop: posted layouts and deletions, and the frame painted into the window.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&window, &press);
        QCoreApplication::processEvents();

        if (model.clockKey() == before || painted.paints == paints) {
            state.SkipWithError("the key press did not step the reveal to a painted frame");
            break;
        }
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
