// The cinematic stage's samples: the black screen at points of a beat's fade (also of a beat stepped
// to while the black screen was on show), the finding card and its rail, the chart stage beside the
// story copy for every scene of the built-in sample report, and the insight drawing in after a step
// from the chart.

#include "Gallery.h"
#include "GalleryClock.h"
#include "GalleryWorkers.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Clock.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/CinematicBackdrop.h"
#include "ui/stage/ContextRail.h"
#include "ui/stage/FindingExhibit.h"
#include "ui/stage/StoryCopy.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStackedLayout>

namespace qv::gallery {

namespace {

const JobReport& sample()
{
    static const JobReport job = ReportAPI::sample();
    return job;
}

// A reveal model of the sample report on a clock of its own, owned by `owner`; `seconds` into the
// step reached by `steps` steps forward from the first scene (or scene `scene`'s start).
struct Frozen
{
    StillClock* clock;
    RevealModel* model;
};

// `seconds` from the end of the step when negative. Without cards, every scene opens on its beats.
Frozen frozen(QObject* owner, int scene, int steps, double seconds, bool autoplay = false, bool cards = true)
{
    auto* clock = new StillClock; // lives as long as the gallery
    auto* model
        = new RevealModel(QStringLiteral("sample"), ReportAPI(), *clock, Sleeper::system(), Settings::shared(), owner);
    const JobReport& job = sample();
    RevealPresentation presentation = RevealPresentation::prepare(*job.report, job.metrics);
    if (!cards)
        for (auto& finding : presentation.findings)
            finding.reset();
    withPoolHeld([&] { model->present(job, presentation, scene); });
    model->setAutoplay(autoplay);
    for (int i = 0; i < steps; ++i)
        model->advance();
    if (seconds < 0)
        seconds += model->blackoutTiming().total / 1000;
    clock->set(clock->now().addMSecs(qint64(seconds * 1000)));
    return {clock, model};
}

QWidget* blackout(int scene, int steps, double seconds, bool autoplay = false, bool cards = false)
{
    auto* box = new QWidget;
    box->setFixedSize(1200, 760);
    auto* stack = new QStackedLayout(box);
    stack->setStackingMode(QStackedLayout::StackAll);
    const Frozen f = frozen(box, scene, steps, seconds, autoplay, cards);
    IntroVideo::Services offline;
    offline.makePlayer = {}; // the gallery never fetches the clip
    auto* stage = new BlackoutStage(*f.model, *f.clock, offline);
    stack->addWidget(stage);
    stack->addWidget(new CinematicBackdrop(true));
    stage->raise();
    return box;
}

// Lets the stage's own frame clock and waits run for a moment of real time, as on screen.
void runFor(int ms)
{
    QElapsedTimer ran;
    ran.start();
    while (ran.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The first scene's black screen, built on its first beat, read for 10 s and stepped on to the
// second: `seconds` after the step, through the second beat's own lead and fade.
QWidget* steppedBeat(double seconds)
{
    auto* box = new QWidget;
    box->setFixedSize(1200, 760);
    auto* stack = new QStackedLayout(box);
    stack->setStackingMode(QStackedLayout::StackAll);
    const Frozen f = frozen(box, 0, 0, 10, false, false);
    IntroVideo::Services offline;
    offline.makePlayer = {};
    auto* stage = new BlackoutStage(*f.model, *f.clock, offline);
    stack->addWidget(stage);
    stack->addWidget(new CinematicBackdrop(true));
    stage->raise();
    f.model->advance();
    f.clock->set(f.clock->now().addMSecs(qint64(seconds * 1000)));
    return box;
}

// Once the background build has delivered the exhibits, the first scene whose exhibit can be drawn.
void jumpToFirstDrawableExhibit(RevealModel& model)
{
    QElapsedTimer waited;
    waited.start();
    while (model.exhibits().scenes.empty() && waited.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int scene = 0; scene < model.scenes().size(); ++scene) {
        model.jump(scene);
        if (const auto exhibit = model.currentExhibit(); exhibit && exhibit->available())
            break;
    }
}

// The first scene whose exhibit can be drawn, its chart movement played out on screen for 3.5 s and
// stepped on to the insight: `seconds` after the step, the chart panel drawing its exhibit in beside
// the story.
QWidget* steppedInsight(double seconds)
{
    auto* box = new QWidget;
    const Frozen f = frozen(box, 0, 0, 0);
    jumpToFirstDrawableExhibit(*f.model);
    while (f.model->stage() != RevealModel::Stage::chart)
        f.model->advance();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    const CinematicScene current = f.model->current().value();
    row->addWidget(new ChartStage(*f.model, current, 280, false, {}, f.clock), 11);
    f.clock->set(f.clock->now().addMSecs(3500));
    runFor(60);
    f.model->advance();
    f.clock->set(f.clock->now().addMSecs(qint64(seconds * 1000)));
    row->addWidget(new StoryCopy(*f.model, current, 560), 10);
    runFor(60);
    return box;
}

FindingFrame comparisonCard()
{
    FindingFrame f;
    f.roleLabel = QStringLiteral("Reply balance");
    f.heroValue = QStringLiteral("62%");
    f.heroLabel = QStringLiteral("of the messages in this window were yours");
    f.comparison = FindingFrame::Comparison {QStringLiteral("Your share of the messages"),
        {QStringLiteral("This window"), QStringLiteral("62%"), true},
        {QStringLiteral("Whole thread"), QStringLiteral("51%"), std::nullopt}};
    f.insight = QStringLiteral("You carried eleven points more of the conversation here than you usually do.");
    f.startLabel = QStringLiteral("Mar 2, 2024");
    f.endLabel = QStringLiteral("Apr 18, 2024");
    f.footer = {QStringLiteral("1,204 messages"), QStringLiteral("Counted measure"), QStringLiteral("High confidence")};
    return f;
}

// The chart panel beside the story of the model's scene, in its insight movement with its chart drawn.
QWidget* insightRow(QWidget* box, const Frozen& f)
{
    while (f.model->stage() != RevealModel::Stage::insight)
        f.model->advance();
    f.clock->set(f.clock->now().addMSecs(2000));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(28);
    const CinematicScene current = f.model->current().value();
    row->addWidget(new ChartStage(*f.model, current, 280, false, {}, f.clock), 11);
    row->addWidget(new StoryCopy(*f.model, current, 560), 10);
    return box;
}

QWidget* sceneBody(int scene)
{
    auto* box = new QWidget;
    const Frozen f = frozen(box, scene, 0, 0);
    return insightRow(box, f);
}

// The insight movement of the first scene whose exhibit can be drawn, once the background build
// has delivered the exhibits: the Exhibit and Timeline chips over the exhibit.
QWidget* sceneBodyWithExhibit()
{
    auto* box = new QWidget;
    const Frozen f = frozen(box, 0, 0, 0);
    jumpToFirstDrawableExhibit(*f.model);
    return insightRow(box, f);
}

std::vector<Sample> stageSamples()
{
    std::vector<Sample> out;
    out.push_back({QStringLiteral("stage-blackout-1-lead"), [] { return blackout(0, 1, 1.0); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-2-fading-in"), [] { return blackout(0, 1, 0.9); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-3-shown"), [] { return blackout(0, 1, 4.0); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-4-fading-out"), [] { return blackout(0, 1, 5.6, true); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-first-beat"), [] { return blackout(0, 0, 6.0); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-stepped-1-lead"), [] { return steppedBeat(0.35); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-stepped-2-fading-in"), [] { return steppedBeat(0.9); }, 1200});
    out.push_back({QStringLiteral("stage-blackout-stepped-3-shown"), [] { return steppedBeat(2.0); }, 1200});
    for (int scene = 1; scene < 3; ++scene)
        out.push_back({QStringLiteral("stage-blackout-scene-%1").arg(scene + 1),
            [scene] { return blackout(scene, 0, 8.0); }, 1200});
    out.push_back(
        {QStringLiteral("stage-finding-card"), [] { return new FindingExhibit(comparisonCard(), 780); }, 780});
    out.push_back({QStringLiteral("stage-finding-card-hero"),
        [] {
            FindingFrame f = comparisonCard();
            f.comparison.reset();
            return new FindingExhibit(f, 560);
        },
        560});
    out.push_back({QStringLiteral("stage-context-rail"), [] { return new ContextRail(comparisonCard(), 0.58); }, 520});
    const qsizetype scenes = sample().report ? sample().report->scenes.size() : 0;
    for (int scene = 0; scene < scenes; ++scene)
        out.push_back(
            {QStringLiteral("stage-scene-body-%1").arg(scene + 1), [scene] { return sceneBody(scene); }, 1180});
    out.push_back({QStringLiteral("stage-scene-body-exhibit-chips"), [] { return sceneBodyWithExhibit(); }, 1180});
    out.push_back({QStringLiteral("stage-stepped-insight-1-drawing"), [] { return steppedInsight(0.6); }, 1180});
    out.push_back({QStringLiteral("stage-stepped-insight-2-drawn"), [] { return steppedInsight(2.0); }, 1180});
    return out;
}

const GalleryPages pages(&stageSamples);

} // namespace

} // namespace qv::gallery
