// The report window's samples: the opening screen part-way, the failure panel, the player over the
// built-in sample report at each movement (wide and stacked), the controls with the card of keys,
// and the closing read.

#include "Gallery.h"
#include "GalleryClock.h"
#include "GalleryWorkers.h"

#include "core/report/ReportAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/reveal/RevealPresentation.h"
#include "core/util/Clock.h"
#include "ui/reveal/ClosingRead.h"
#include "ui/reveal/RevealFailure.h"
#include "ui/reveal/RevealOpening.h"
#include "ui/reveal/RevealView.h"

#include <QStackedLayout>

namespace qv::gallery {

namespace {

using Stage = RevealModel::Stage;

// Deletes a sample's clock with the sample; made last, so it goes after everything that reads it.
class ClockOwner : public QObject
{
public:
    // Parented to the sample's box like the model and the view. QObject deletes children in the
    // order they were added, which is why being made last matters.
    ClockOwner(StillClock* clock, QObject* parent)
        : QObject(parent)
        , clock_(clock)
    {
    }
    // StillClock is not a QObject and cannot have a parent itself, so it is deleted here.
    ~ClockOwner() override { delete clock_; }

private:
    StillClock* clock_;
};

const JobReport& sample()
{
    static const JobReport job = ReportAPI::sample();
    return job;
}

// Gives the view the same still clock as its model, no intro player, and a track function that
// drops what it is told.
RevealServices offline(StillClock* clock)
{
    RevealServices services;
    services.clock = clock;
    services.intro.makePlayer = {};
    services.track = [](AppAnalytics::Cinematic, std::optional<int>, const QString&) {};
    return services;
}

// A window-sized reveal of the sample report at `scene`'s `stage`, `seconds` into the step.
QWidget* player(QSize size, int scene, RevealModel::Stage stage, double seconds, bool finished = false)
{
    auto* box = new QWidget;
    box->setFixedSize(size);
    auto* clock = new StillClock;
    // The model takes the clock by reference, so the clock has to outlive it; the ClockOwner made
    // further down sees to that.
    auto* model = new RevealModel(
        QStringLiteral("gallery-sample"), ReportAPI(), *clock, Sleeper::system(), Settings::shared(), box);
    const JobReport& job = sample();
    withPoolHeld([&] { model->present(job, RevealPresentation::prepare(*job.report, job.metrics), scene); });
    // Steps forward until the wanted stage comes up. The stage must be one that advance() reaches
    // from the start of `scene`, or the loop does not end.
    while (model->stage() != stage)
        model->advance();
    // For the closing read the player then runs on to the end, so `scene` and `stage` are merely
    // where it started.
    if (finished)
        while (!model->phase().is(RevealModel::Phase::Kind::finished))
            model->advance();
    // The clock moves after the last advance(), so the time counts from the step now showing: 4
    // seconds sets it 4000 ms on. Moved before the steps, it would leave the current step at its
    // very beginning.
    clock->set(clock->now().addMSecs(qint64(seconds * 1000)));
    auto* layout = new QStackedLayout(box);
    auto* view = new RevealView(*model, size.width(), offline(clock));
    layout->addWidget(view);
    new ClockOwner(clock, box);
    // The clock no longer moves, so the closing read's entrance is brought to its end by hand.
    // closing() is used just in this case, once the model has reached its finished phase.
    if (finished)
        view->closing()->completeEntrance();
    return box;
}

// The model is given no report, so the opening screen shows over a model that is still waiting. It
// uses the system clock, unlike the player samples.
QWidget* opening()
{
    auto* box = new QWidget;
    box->setFixedSize(1000, 700);
    auto* model = new RevealModel(
        QStringLiteral("gallery-opening"), ReportAPI(), Clock::system(), Sleeper::system(), Settings::shared(), box);
    auto* layout = new QStackedLayout(box);
    layout->addWidget(new RevealOpening(*model, 1000));
    return box;
}

// The sentence is handed straight to the panel, so the model need not go through a real failure
// first.
QWidget* failure()
{
    auto* box = new QWidget;
    box->setFixedSize(1000, 700);
    auto* model = new RevealModel(
        QStringLiteral("gallery-failure"), ReportAPI(), Clock::system(), Sleeper::system(), Settings::shared(), box);
    auto* layout = new QStackedLayout(box);
    layout->addWidget(new RevealFailure(*model, RevealModel::needsParticipantsSentence, 1000));
    return box;
}

std::vector<Sample> revealSamples()
{
    std::vector<Sample> out;
    out.push_back({QStringLiteral("reveal-opening"), [] { return opening(); }, 1000});
    out.push_back({QStringLiteral("reveal-failure"), [] { return failure(); }, 1000});
    // The numbers after the size are the scene's index, then the stage, then the seconds into it.
    out.push_back({QStringLiteral("reveal-player-blackout"),
        [] {
            return player({1100, 760}, 0, Stage::blackout, 4);
        },
        1100});
    out.push_back({QStringLiteral("reveal-player-chart"),
        [] {
            return player({1100, 760}, 1, Stage::chart, 6);
        },
        1100});
    out.push_back({QStringLiteral("reveal-player-insight"),
        [] {
            return player({1100, 760}, 1, Stage::insight, 6);
        },
        1100});
    // The insight stage is shown at three sizes, each with a different scene, so the set covers
    // more of the report as well as the narrow and wide layouts.
    out.push_back({QStringLiteral("reveal-player-insight-narrow"),
        [] {
            return player({760, 620}, 2, Stage::insight, 6);
        },
        760});
    out.push_back({QStringLiteral("reveal-player-insight-large"),
        [] {
            return player({1600, 1000}, 3, Stage::insight, 6);
        },
        1600});
    // Starts at the first scene and plays through to the end; the last argument asks for that.
    out.push_back({QStringLiteral("reveal-closing"),
        [] {
            return player({1100, 860}, 0, Stage::blackout, 6, true);
        },
        1100});
    return out;
}

// Registration keeps the function and builds no widgets; models and clocks come into being when a
// sample is made.
const GalleryPages pages(&revealSamples);

} // namespace

} // namespace qv::gallery
