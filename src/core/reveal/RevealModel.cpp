/*
 * Plays a finished job report as a run of scenes, each passing through blackout, chart and
 * insight. A load fetches the report, prepares its presentation on a worker thread, and fills the
 * model in one go before playback starts; exhibits and the signal lab follow from a separate
 * background build. Steps change phase, scene, stage and beat, then restart a clock whose start
 * time drives progress, fades and the automatic step. The setters announce single fields, while
 * the clock key and window title derive from several, so a group of writes ends with settle().
 * Coroutines check after an await that the model still exists and their work is still wanted
 * before touching members.
 */
#include "core/reveal/RevealModel.h"

#include "core/api/QuorvelAPIError.h"
#include "core/api/ReportInsightsAPI.h"
#include "core/exhibits/TaxonomyModel.h"
#include "core/stage/CinematicPacing.h"
#include "core/util/Detached.h"
#include "core/util/Offloaded.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QMap>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace qv {

namespace {

// Seconds from 1970-01-01 to 2001-01-01 00:00:00 UTC, the origin of the clock key's time.
constexpr qint64 referenceDateMs = 978307200000;

// A token cancelled as soon as either of two is. Lives in a coroutine frame while it is used.
class EitherCancelled
{
public:
    EitherCancelled(CancellationToken first, CancellationToken second)
        : m_first(std::move(first))
        , m_second(std::move(second))
    {
        // Both callbacks capture this, so the object must not be copied or moved, and the
        // destructor takes them off before the source they cancel goes away.
        m_firstHook = m_first.onCancel([this] { m_source.cancel(); });
        m_secondHook = m_second.onCancel([this] { m_source.cancel(); });
    }
    ~EitherCancelled()
    {
        m_first.removeCallback(m_firstHook);
        m_second.removeCallback(m_secondHook);
    }
    EitherCancelled(const EitherCancelled&) = delete;
    EitherCancelled& operator=(const EitherCancelled&) = delete;

    CancellationToken token() const { return m_source.token(); }

private:
    CancellationSource m_source;
    CancellationToken m_first;
    CancellationToken m_second;
    int m_firstHook = 0;
    int m_secondHook = 0;
};

// Starts fast and ends slowly: an input of 0.5 gives 1 − 0.5³ = 0.875. Input outside 0 to 1 is
// clamped, so time past the end holds at 1.
double easeOutCubic(double x)
{
    const double t = std::clamp(x, 0.0, 1.0);
    return 1 - std::pow(1 - t, 3);
}

// The heavy analyses' statuses as the results give them, each read as text.
QMap<QString, QString> heavyStatuses(const JSONValue& results)
{
    // A missing or non-object entry gives an empty map, and a status that is not text is left out
    // rather than read as an empty string.
    QMap<QString, QString> statuses;
    const std::optional<JSONValue> heavy = results[u"heavyStatus"];
    if (!heavy)
        return statuses;
    const std::optional<QMap<QString, JSONValue>> entries = heavy->objectValue();
    if (!entries)
        return statuses;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        if (const std::optional<QString> text = it.value().stringValue())
            statuses.insert(it.key(), *text);
    }
    return statuses;
}

} // namespace

// One load: superseded by a newer load or by the model going away.
struct RevealModel::LoadRun
{
    // The coroutine shares ownership of the run, so it can still ask whether it was superseded
    // after the model has dropped its own pointer.
    CancellationSource superseded;
};

QString RevealModel::stageName(Stage stage)
{
    switch (stage) {
    case Stage::blackout:
        return QStringLiteral("blackout");
    case Stage::chart:
        return QStringLiteral("chart");
    case Stage::insight:
        return QStringLiteral("insight");
    }
    return {};
}

// A failure carries its message in the name, so two different failures also give different clock
// keys.
QString RevealModel::Phase::name() const
{
    switch (kind) {
    case Kind::failed:
        return QStringLiteral("failed(") + message + QLatin1Char(')');
    case Kind::loading:
        return QStringLiteral("loading");
    case Kind::playing:
        return QStringLiteral("playing");
    case Kind::finished:
        return QStringLiteral("finished");
    }
    return {};
}

RevealModel::RevealModel(
    QString jobId, ReportAPI api, Clock& clock, Sleeper& sleeper, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_exhibits(CinematicExhibits::empty())
    , m_clockStartedAt(clock.now())
    , m_jobId(std::move(jobId))
    , m_api(std::move(api))
    , m_clock(clock)
    , m_sleeper(sleeper)
    , m_settings(settings)
{
    // Recorded without a signal, so the first settle() announces only what has changed since
    // construction. Both read other members, which must be initialised by now.
    m_announcedClockKey = clockKey();
    m_announcedWindowTitle = windowTitle();
}

RevealModel::~RevealModel()
{
    // Ends the current load's fetches and waits; m_life does the same for a sleeping runAutoplay.
    // Their coroutines may resume later and then find their QPointer null.
    if (m_loadRun)
        m_loadRun->superseded.cancel();
    m_life.cancel();
}

// MARK: Loading

QCoro::Task<void> RevealModel::load(CancellationToken cancel)
{
    if (m_loadRun)
        m_loadRun->superseded.cancel();
    auto run = std::make_shared<LoadRun>();
    m_loadRun = run;
    // Before the first await, so a retry swaps the failure panel out at once.
    setPhase(Phase::of(Phase::Kind::loading));
    setLoadingNote(std::nullopt);
    settle();

    // Cancelled by a newer load, by the model's end or by the caller. It lives in this frame, so
    // this coroutine must await the attempts to the end while they use its token.
    const EitherCancelled waits(run->superseded.token(), std::move(cancel));
    QCoro::Task<void> running = attempts(run, waits.token());
    co_await running;
}

// Fetches until the report has scenes. A completed job without them is tried again after a wait,
// so sceneAttempts counts the waits, not the fetches: a value of 3 would allow four fetches with
// three waits between them. Fetches listen only to the superseding token; the caller's
// cancellation ends the waits.
QCoro::Task<void> RevealModel::attempts(std::shared_ptr<LoadRun> run, CancellationToken waits)
{
    // What is needed across awaits is copied into the frame, because the model may be destroyed
    // while the coroutine is suspended.
    const QPointer<RevealModel> self(this);
    const ReportAPI api = m_api;
    const QString jobId = m_jobId;
    Sleeper& sleeper = m_sleeper;

    for (int remaining = sceneAttempts;; --remaining) {
        QCoro::Task<JobReport> fetch = api.report(jobId, run->superseded.token());
        std::optional<JobReport> fetched;
        std::exception_ptr error;
        try {
            fetched = co_await fetch;
        } catch (...) {
            // Kept rather than handled here, so the check below comes first and the error of a
            // superseded fetch never replaces the newer load's phase.
            error = std::current_exception();
        }
        if (!self || run->superseded.isCancelled())
            co_return;
        if (error) {
            setPhase(Phase::failedWith(failureSentence(error)));
            settle();
            co_return;
        }

        setJob(*fetched);
        if (fetched->report && !fetched->report->scenes.isEmpty()) {
            // What the scenes show grows with the report (each scene's signal data reads every flow
            // point), so it is prepared on a worker thread while the loading screen stays.
            const qint64 startAt = m_settings.resumeScene(jobId).value_or(0);
            // The closure owns copies of the report and metrics, so the worker reads no member
            // that the model's thread could change or destroy.
            QFuture<Offloaded<RevealPresentation>> preparing
                = QtConcurrent::run([report = *fetched->report, metrics = fetched->metrics] {
                      return offload<RevealPresentation>([&] { return RevealPresentation::prepare(report, metrics); });
                  });
            Offloaded<RevealPresentation> prepared = co_await preparing;
            if (!self || run->superseded.isCancelled())
                co_return;
            // An exception on the worker comes back as a value in the result, and the reader gets
            // the general sentence instead of its text.
            if (prepared.error) {
                setPhase(Phase::failedWith(couldNotLoadSentence));
                settle();
                co_return;
            }
            apply(*fetched, std::move(prepared.value), startAt);
            // Started after apply(), so the scenes already play while the remaining analyses run.
            QCoro::Task<void> heavy = runMissingHeavyAnalyzers(*fetched, run, waits);
            co_await heavy;
            co_return;
        }

        const std::optional<JobStatus> status = fetched->status;
        // Completed with no scenes means the insights may still be on their way, so this is the
        // one status worth another fetch; the others fail at once.
        if (status == JobStatus::completed && remaining >= 1) {
            setLoadingNote(writingInsightsNote);
            QCoro::Task<void> waiting = sleeper.sleep(attemptWait, waits);
            try {
                co_await waiting;
            } catch (const Cancelled&) {
                co_return;
            }
            // Checked again even after a wait that ended normally, since cancellation may have
            // come between its end and this resumption.
            if (!self || waits.isCancelled())
                co_return;
            continue;
        }
        // Completed reaches this chain only when no waits are left. A missing status falls to the
        // last branch, with any other status not named here.
        if (status == JobStatus::awaitingParticipants)
            setPhase(Phase::failedWith(needsParticipantsSentence));
        else if (status == JobStatus::completed)
            setPhase(Phase::failedWith(insightsStillWritingSentence));
        else if (status == JobStatus::failed)
            setPhase(Phase::failedWith(failedDuringAnalysisSentence));
        else
            setPhase(Phase::failedWith(notFinishedSentence));
        settle();
        co_return;
    }
}

QString RevealModel::failureSentence(const std::exception_ptr& error)
{
    // Rethrowing is the way to sort a stored exception by type. A service error with blank words
    // falls back to the general sentence, so the failure panel is not left empty.
    try {
        std::rethrow_exception(error);
    } catch (const QuorvelAPIError& apiError) {
        return apiError.hasBlankServiceWords() ? couldNotLoadSentence : apiError.errorDescription();
    } catch (...) {
        // Only failures outside the service client land here; what they would say is no sentence
        // for a reader.
        return couldNotLoadSentence;
    }
}

// Asks the service for analyses the report still lacks, then fetches once more to pick up their
// results. Everything here is optional to playback, so a refusal or failure ends it quietly.
QCoro::Task<void> RevealModel::runMissingHeavyAnalyzers(
    JobReport job, std::shared_ptr<LoadRun> run, CancellationToken waits)
{
    // The built-in sample never goes to the service.
    if (m_heavyRequested || m_jobId == ReportAPI::sampleJobId || job.status != JobStatus::completed)
        co_return;
    const QStringList pending = ReportInsightsAPI::pendingHeavyMetrics(job.metrics.raw(), heavyStatuses(job.results));
    if (pending.isEmpty())
        co_return;
    // Set before the await, so a load started while the request is running does not send it a
    // second time.
    m_heavyRequested = true;

    const QPointer<RevealModel> self(this);
    const ReportAPI api = m_api;
    const QString jobId = m_jobId;
    ReportInsightsAPI insights(api.api());
    QCoro::Task<bool> request = insights.runHeavy(jobId, pending, run->superseded.token());
    const bool ran = co_await request;
    // The caller's cancellation counts here, before the second fetch is sent; once that fetch is
    // under way only a newer load or the model's end discards its answer.
    if (!ran || !self || waits.isCancelled())
        co_return;

    QCoro::Task<JobReport> refetch = api.report(jobId, run->superseded.token());
    std::optional<JobReport> again;
    try {
        again = co_await refetch;
    } catch (...) {
        // A failed second fetch is not shown, because the report already on screen is still good
        // to play.
        co_return;
    }
    if (!self || run->superseded.isCancelled())
        co_return;
    // Only the job, metrics and results are replaced. Scenes, position, phase and clock stay, so
    // the new values arrive without interrupting the reader.
    setJob(*again);
    setMetrics(again->metrics);
    setResults(again->results);
}

// MARK: Presenting

void RevealModel::present(const JobReport& job, RevealPresentation presentation, qint64 startAt)
{
    // apply() leaves the job alone because attempts() has stored it before preparing, so this
    // path, which skips the fetch, has to store it here.
    setJob(job);
    apply(job, std::move(presentation), startAt);
}

// Fills the content first, then the position, and sets the playing phase last, so whoever reacts
// to the phase finds the scenes and their per-scene lists in place.
void RevealModel::apply(const JobReport& job, RevealPresentation presentation, qint64 startAt)
{
    setReport(std::move(presentation.report));
    setTimeline(job.timeline);
    setMetrics(job.metrics);
    setResults(job.results);
    setFindings(std::move(presentation.findings));
    setBlackoutBeats(std::move(presentation.blackoutBeats));
    setFinaleLines(std::move(presentation.finaleLines));
    setSignalPlaybacks(std::move(presentation.signalPlaybacks));
    // Reads m_results, so it must come after setResults().
    buildExhibits();
    const qint64 last = qint64(scenes().size()) - 1;
    // Holds a saved position within the scenes now present: with 5 scenes, 9 becomes 4 and −2
    // becomes 0. With no scenes last is −1 and the outer bound still gives 0.
    setIndex(int(std::max<qint64>(0, std::min(std::max<qint64>(startAt, 0), last))));
    setStage(Stage::blackout);
    setBeatIndex(0);
    setLoadingNote(std::nullopt);
    setPhase(Phase::of(Phase::Kind::playing));
    restartClock();
    settle();
}

void RevealModel::buildExhibits()
{
    // An earlier build may still be running on older results; cancelling it keeps its late answer
    // from overwriting this one's.
    if (m_exhibitBuild)
        m_exhibitBuild->cancel();
    m_exhibitBuild = std::make_shared<CancellationSource>();
    setExhibits(CinematicExhibits::empty());
    settle();
    detached(build(m_results, m_exhibitBuild->token()));
}

// Runs detached, so it takes its arguments by value. Exhibits are published as soon as they are
// ready, and the lab follows in a second pass because it needs the participant names found in the
// first.
QCoro::Task<void> RevealModel::build(JSONValue results, CancellationToken cancel)
{
    const QPointer<RevealModel> self(this);
    QFuture<Offloaded<CinematicExhibits>> exhibitsWork = QtConcurrent::run(
        [results] { return offload<CinematicExhibits>([&] { return CinematicExhibits::build(results); }); });
    Offloaded<CinematicExhibits> exhibits = co_await exhibitsWork;
    // On an error the empty exhibits set by buildExhibits() stay in place, and the lab is not
    // attempted.
    if (cancel.isCancelled() || !self || exhibits.error)
        co_return;
    // Copied before the exhibits are moved away on the next line.
    const ParticipantNames names = exhibits.value.names;
    setExhibits(std::move(exhibits.value));
    // The window title is taken from the exhibits' partner name, so it may have changed.
    settle();

    QFuture<Offloaded<std::optional<SignalLabData>>> labWork = QtConcurrent::run([results, names] {
        return offload<std::optional<SignalLabData>>([&]() -> std::optional<SignalLabData> {
            const std::optional<QJsonObject> progression = TaxonomyModel::rawProgression(results);
            // No progression is a valid result, not an error: the lab is then set to none.
            if (!progression)
                return std::nullopt;
            return SignalLabData::fromProgression(*progression, names.you, names.partner, {});
        });
    });
    Offloaded<std::optional<SignalLabData>> lab = co_await labWork;
    if (cancel.isCancelled() || !self || lab.error)
        co_return;
    setSignalLab(std::move(lab.value));
}

// MARK: Derived values

const QList<CinematicScene>& RevealModel::scenes() const
{
    // Gives the reference something lasting to point at when there is no report. A reference into
    // the report itself holds only until the next setReport().
    static const QList<CinematicScene> none;
    return m_report ? m_report->scenes : none;
}

std::optional<CinematicScene> RevealModel::current() const
{
    const QList<CinematicScene>& all = scenes();
    if (m_index < 0 || m_index >= all.size())
        return std::nullopt;
    return all.at(m_index);
}

// None means either that the index is outside the list or that the scene at that place has no
// finding. Lists prepared per scene are read by the same index as the scenes.
std::optional<FindingFrame> RevealModel::currentFinding() const
{
    if (m_index < 0 || m_index >= m_findings.size())
        return std::nullopt;
    return m_findings.at(m_index);
}

std::optional<SceneSignalPlayback> RevealModel::currentPlayback() const
{
    if (m_index < 0 || m_index >= m_signalPlaybacks.size())
        return std::nullopt;
    return m_signalPlaybacks.at(m_index);
}

std::optional<ExhibitScene> RevealModel::currentExhibit() const
{
    const std::optional<CinematicScene> scene = current();
    if (!scene)
        return std::nullopt;
    return m_exhibits.scene(scene->id, m_index);
}

std::optional<SceneVisual> RevealModel::previousVisual() const
{
    const QList<CinematicScene>& all = scenes();
    const int before = m_index - 1;
    // The first scene has nothing before it. The upper bound is tested on the previous place,
    // since that is the one read.
    if (m_index <= 0 || before >= all.size())
        return std::nullopt;
    return SceneVisual::resolve(all.at(before), m_timeline, m_metrics, std::nullopt, before);
}

QString RevealModel::windowTitle() const
{
    const QString& partner = m_exhibits.names.partner;
    if (partner.isEmpty() || partner == QLatin1String("Them"))
        return QStringLiteral("Quorvel");
    return QStringLiteral("Quorvel · ") + partner;
}

QList<CinematicCopy::Beat> RevealModel::currentBeats() const
{
    if (m_index < 0 || m_index >= m_blackoutBeats.size())
        return {};
    return m_blackoutBeats.at(m_index);
}

std::optional<CinematicCopy::Beat> RevealModel::currentBeat() const
{
    const QList<CinematicCopy::Beat> beats = currentBeats();
    if (m_beatIndex < 0 || m_beatIndex >= beats.size())
        return std::nullopt;
    return beats.at(m_beatIndex);
}

bool RevealModel::opensOnFinding() const
{
    return currentFinding().has_value();
}

bool RevealModel::hasMoreBeats() const
{
    // With 3 beats this holds at beats 0 and 1 but not 2. Sizes are signed, so an empty list
    // compares against −1 and gives false.
    return !opensOnFinding() && m_beatIndex < currentBeats().size() - 1;
}

bool RevealModel::canGoForward() const
{
    return m_index < scenes().size() - 1;
}

bool RevealModel::isLastAvailableScene() const
{
    return m_index >= scenes().size() - 1;
}

bool RevealModel::canGoBack() const
{
    switch (m_phase.kind) {
    case Phase::Kind::finished:
        return !scenes().isEmpty();
    case Phase::Kind::playing:
        // Mirrors previous(): the only place in playback with nowhere to go back to is the first
        // beat of the first scene's blackout.
        return m_index > 0 || m_stage != Stage::blackout || m_beatIndex > 0;
    case Phase::Kind::loading:
    case Phase::Kind::failed:
        return false;
    }
    return false;
}

// MARK: Steps

void RevealModel::advance()
{
    if (!m_phase.is(Phase::Kind::playing))
        return;
    const qsizetype count = scenes().size();
    if (m_index < 0 || m_index >= count)
        return;
    switch (m_stage) {
    case Stage::blackout:
        // A finding takes the place of the beats, so one step leaves the blackout. With no beats
        // the bound is −1, and the step goes straight to the chart too.
        if (opensOnFinding() || m_beatIndex >= currentBeats().size() - 1)
            setStage(Stage::chart);
        else
            setBeatIndex(m_beatIndex + 1);
        break;
    case Stage::chart:
        setStage(Stage::insight);
        break;
    case Stage::insight:
        if (m_index < count - 1) {
            setIndex(m_index + 1);
            setStage(Stage::blackout);
            setBeatIndex(0);
            // m_index is already the new scene here. Only the scene is saved, so a later load
            // resumes at its blackout, not at the stage reached.
            m_settings.setResumeScene(m_jobId, m_index);
        } else {
            setPhase(Phase::of(Phase::Kind::finished));
            // With the saved scene gone, the next load of this job starts from scene 0.
            m_settings.removeResumeScene(m_jobId);
        }
        break;
    }
    // Also lifts a pause, so stepping by hand while paused sets the new stage running.
    restartClock();
    settle();
}

void RevealModel::previous()
{
    // From the finale, one step back lands on the last scene's insight, the stage that led there.
    if (m_phase.is(Phase::Kind::finished)) {
        if (scenes().isEmpty())
            return;
        setPhase(Phase::of(Phase::Kind::playing));
        setIndex(int(scenes().size() - 1));
        setStage(Stage::insight);
        setBeatIndex(0);
        restartClock();
        settle();
        return;
    }
    if (!m_phase.is(Phase::Kind::playing))
        return;
    if (m_index <= 0) {
        // In the first scene going back returns to its own first beat, and does nothing if already
        // there. In later scenes it goes to the start of the scene before, whatever the stage:
        // scene 2's chart leads to scene 1's blackout.
        if (m_stage == Stage::blackout && m_beatIndex <= 0)
            return;
        setStage(Stage::blackout);
        setBeatIndex(0);
    } else {
        setIndex(m_index - 1);
        setStage(Stage::blackout);
        setBeatIndex(0);
        m_settings.setResumeScene(m_jobId, m_index);
    }
    restartClock();
    settle();
}

void RevealModel::jump(int to)
{
    // A target outside the scenes is ignored rather than clamped. The phase is not checked, so a
    // jump also works from the finale.
    if (!m_report || to < 0 || to >= scenes().size())
        return;
    setPhase(Phase::of(Phase::Kind::playing));
    setIndex(to);
    setStage(Stage::blackout);
    setBeatIndex(0);
    m_settings.setResumeScene(m_jobId, to);
    restartClock();
    settle();
}

void RevealModel::skipToInsight()
{
    if (!m_phase.is(Phase::Kind::playing))
        return;
    // The beat index is left alone, as it counts only during the blackout, and each change of
    // scene resets it.
    setStage(Stage::insight);
    restartClock();
    settle();
}

void RevealModel::replay()
{
    setIndex(0);
    setStage(Stage::blackout);
    setBeatIndex(0);
    setPhase(Phase::of(Phase::Kind::playing));
    // Finishing removed the saved scene, so it is written again for the new run.
    m_settings.setResumeScene(m_jobId, 0);
    restartClock();
    settle();
}

// MARK: Clock

void RevealModel::togglePause()
{
    if (m_isPaused) {
        resume();
        return;
    }
    // While this time is set, elapsed() measures up to it and stands still.
    setPausedAt(m_clock.now());
    setIsPaused(true);
    settle();
}

void RevealModel::resume()
{
    if (!m_pausedAt)
        return;
    const qint64 pausedFor = m_pausedAt->msecsTo(m_clock.now());
    // Moves the start forward by the length of the pause, so the paused time never counts. Started
    // at 10 s, paused at 13 s and resumed at 20 s, the start becomes 17 s and elapsed time goes on
    // from 3 s.
    setClockStartedAt(m_clockStartedAt.addMSecs(pausedFor));
    setPausedAt(std::nullopt);
    setIsPaused(false);
    settle();
}

void RevealModel::setAutoplay(bool on)
{
    if (std::exchange(m_autoplay, on) != on)
        Q_EMIT autoplayChanged();
    // Switching autoplay off also ends a pause; resume() does nothing when there is none.
    if (!m_autoplay)
        resume();
    settle();
}

void RevealModel::restartClock()
{
    // Does not announce the clock key itself; callers finish with settle() once their other writes
    // are done.
    setClockStartedAt(m_clock.now());
    setPausedAt(std::nullopt);
    setIsPaused(false);
}

double RevealModel::elapsed(const QDateTime& at) const
{
    // During a pause the time asked for is ignored. A time before the start gives 0, not a
    // negative span.
    const QDateTime& until = m_pausedAt ? *m_pausedAt : at;
    return std::max(0.0, double(m_clockStartedAt.msecsTo(until)) / 1000.0);
}

double RevealModel::elapsed() const
{
    return elapsed(m_clock.now());
}

// How far the scene's chart is drawn, from 0 to 1. The chart stage covers 0 to 0.72 and the
// insight stage the rest, joining at 0.72: halfway through the chart stage gives 0.72 × 0.875 =
// 0.63. Reduced motion shows the finished drawing at once.
double RevealModel::sceneProgress(const QDateTime& at, bool reduceMotion) const
{
    if (reduceMotion || m_phase.is(Phase::Kind::finished))
        return 1;
    if (!m_phase.is(Phase::Kind::playing))
        return 0;
    const double e = elapsed(at);
    switch (m_stage) {
    case Stage::blackout:
        return 0;
    case Stage::chart: {
        const double x = e * 1000 / CinematicPacing::chartMs;
        return x <= 0 ? 0 : 0.72 * easeOutCubic(x);
    }
    case Stage::insight:
        // The easing takes 1.8 seconds, or the whole stage if that is shorter, so it is complete
        // before autoplay moves on.
        return 0.72 + 0.28 * easeOutCubic(e * 1000 / std::min(autoplayDuration() * 1000, 1800.0));
    }
    return 0;
}

double RevealModel::autoplayDuration() const
{
    // Outside playback no automatic step is ever due.
    if (!m_phase.is(Phase::Kind::playing))
        return std::numeric_limits<double>::infinity();
    switch (m_stage) {
    case Stage::blackout:
        return blackoutTiming().total / 1000;
    case Stage::chart:
        return CinematicPacing::chartMs / 1000;
    case Stage::insight: {
        const std::optional<CinematicScene> scene = current();
        return (scene ? CinematicPacing::insightMs(*scene) : CinematicPacing::insightBaseMs) / 1000;
    }
    }
    return std::numeric_limits<double>::infinity();
}

double RevealModel::chartSettlesAfter() const
{
    switch (m_stage) {
    case Stage::blackout:
        return 0;
    case Stage::chart:
        return CinematicPacing::chartMs / 1000;
    case Stage::insight:
        // The longest time the insight easing in sceneProgress() can take.
        return 1.8;
    }
    return 0;
}

// All values are in milliseconds. The first beat has its own silence and fade; later ones use 400
// and 1400, so a beat of 3000 lasts 4800 plus the fade-out. The first is also stretched to at
// least blackoutMs.
RevealModel::BlackoutTiming RevealModel::blackoutTiming() const
{
    const bool first = m_beatIndex == 0;
    BlackoutTiming timing;
    timing.lead = first ? CinematicPacing::silenceMs : 400;
    timing.fadeIn = first ? CinematicPacing::blackoutFadeInMs : 1400;
    double beat = CinematicCopy::beatMinMs;
    // The finding wins over the beat, as it does in advance(). The space between label and insight
    // keeps their adjoining words from being counted as one.
    if (const std::optional<FindingFrame> finding = currentFinding())
        beat = CinematicCopy::beatDuration(
            CinematicCopy::wordCount(QString(finding->heroLabel + QLatin1Char(' ') + finding->insight)));
    else if (const std::optional<CinematicCopy::Beat> current = currentBeat())
        beat = current->durationMs;
    timing.total = timing.fadeIn + timing.lead + beat + CinematicPacing::blackoutFadeOutMs;
    if (first)
        timing.total = std::max(timing.total, CinematicPacing::blackoutMs);
    return timing;
}

BlackoutEnvelope RevealModel::blackoutEnvelope(const QDateTime& at, bool reduceMotion) const
{
    // Uses the same timing as autoplayDuration(), so the fade-out and the automatic step agree.
    // elapsed() is in seconds and the envelope in milliseconds.
    const BlackoutTiming timing = blackoutTiming();
    return BlackoutEnvelope::at(elapsed(at) * 1000, timing.lead, timing.total, timing.fadeIn,
        CinematicPacing::blackoutFadeOutMs, !m_autoplay, reduceMotion);
}

BlackoutEnvelope RevealModel::finaleEnvelope(const QDateTime& at, bool reduceMotion) const
{
    // advance() restarts the clock on finishing, so the elapsed time here counts from the start of
    // the finale.
    return BlackoutEnvelope::at(elapsed(at) * 1000, CinematicPacing::finaleSilenceMs,
        CinematicPacing::finaleMs(m_finaleLines), CinematicPacing::finaleFadeInMs, CinematicPacing::finaleFadeOutMs,
        true, reduceMotion);
}

// Names one run of the clock, such as "playing|2|chart|0|true|false|" followed by the start time.
// The start time sets apart two visits to the same stage, and a resume changes it as well.
QString RevealModel::clockKey() const
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const double started = double(m_clockStartedAt.toMSecsSinceEpoch() - referenceDateMs) / 1000;
    return QStringList {m_phase.name(), QString::number(m_index), stageName(m_stage), QString::number(m_beatIndex),
        flag(m_autoplay), flag(m_isPaused), QString::number(started, 'f', QLocale::FloatingPointShortest)}
        .join(QLatin1Char('|'));
}

QString RevealModel::positionLabel() const
{
    if (!m_report)
        return QString();
    const qsizetype count = scenes().size();
    // The lower of the two keeps a report without scenes at "Insight 0 of 0".
    return QStringLiteral("Insight %1 of %2").arg(std::min<qsizetype>(m_index + 1, count)).arg(count);
}

QString RevealModel::continueLabel() const
{
    switch (m_stage) {
    case Stage::blackout:
        return hasMoreBeats() ? QStringLiteral("Continue") : QStringLiteral("Explore this finding");
    case Stage::chart:
        return QStringLiteral("Read the interpretation");
    case Stage::insight:
        return m_index < scenes().size() - 1 ? QStringLiteral("Next chapter") : QStringLiteral("Finish the reveal");
    }
    return {};
}

// Waits out the current stage and makes one step; each later step needs a new call.
QCoro::Task<void> RevealModel::runAutoplay(bool reduceMotion, CancellationToken cancel)
{
    if (!m_autoplay || m_isPaused || !m_phase.is(Phase::Kind::playing) || reduceMotion)
        co_return;
    // Only the time left is waited for, so a call after a pause does not start the stage over.
    const double wait = autoplayDuration() - elapsed(m_clock.now());
    const QPointer<RevealModel> self(this);
    if (wait > 0) {
        const EitherCancelled stop(m_life.token(), cancel);
        // Rounded up so the step does not come early: 1.2345 seconds waits 1235 ms.
        const auto duration = std::chrono::milliseconds(qint64(std::ceil(wait * 1000)));
        QCoro::Task<void> sleeping = m_sleeper.sleep(duration, stop.token());
        try {
            co_await sleeping;
        } catch (const Cancelled&) {
        }
    }
    if (!self || cancel.isCancelled() || !m_autoplay || m_isPaused)
        co_return;
    // The scene and stage are not compared with those at the start of the wait, so the caller must
    // cancel this token when the reader steps by hand, or this would step once more.
    advance();
}

// MARK: Writes

void RevealModel::settle()
{
    const QString key = clockKey();
    if (key != m_announcedClockKey) {
        // Stored before the signal, so a slot that leads back into settle() does not announce the
        // same key again.
        m_announcedClockKey = key;
        Q_EMIT clockKeyChanged();
    }
    const QString title = windowTitle();
    if (title != m_announcedWindowTitle) {
        m_announcedWindowTitle = title;
        Q_EMIT windowTitleChanged();
    }
}

namespace {

// Stores the value; true when it differs from the old one under the type's own equality.
template <typename T> bool assign(T& field, T value)
{
    // Compared before the move, which leaves the given value unusable for a comparison.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

// Like the other setters, stores first and then signals, so a directly connected slot reads the
// new value. Within a group of writes it may still see old values of fields set later.
void RevealModel::setPhase(Phase value)
{
    if (assign(m_phase, std::move(value)))
        Q_EMIT phaseChanged();
}

void RevealModel::setStage(Stage value)
{
    if (assign(m_stage, value))
        Q_EMIT stageChanged();
}

void RevealModel::setReport(std::optional<CinematicReport> value)
{
    if (assign(m_report, std::move(value)))
        Q_EMIT reportChanged();
}

void RevealModel::setTimeline(std::optional<TimelineSeries> value)
{
    // Timelines are equal when their buckets are, so a new one with the same buckets is stored
    // without a signal.
    if (assign(m_timeline, std::move(value)))
        Q_EMIT timelineChanged();
}

void RevealModel::setMetrics(MetricsBag value)
{
    if (assign(m_metrics, std::move(value)))
        Q_EMIT metricsChanged();
}

void RevealModel::setJob(JobReport value)
{
    m_job = std::move(value);
    // Signalled on every call without comparing, so a refetch that brings an identical report is
    // announced too.
    Q_EMIT jobChanged();
}

void RevealModel::setIndex(int value)
{
    if (assign(m_index, value))
        Q_EMIT indexChanged();
}

void RevealModel::setBeatIndex(int value)
{
    if (assign(m_beatIndex, value))
        Q_EMIT beatIndexChanged();
}

void RevealModel::setFindings(QList<std::optional<FindingFrame>> value)
{
    if (assign(m_findings, std::move(value)))
        Q_EMIT findingsChanged();
}

void RevealModel::setBlackoutBeats(QList<QList<CinematicCopy::Beat>> value)
{
    if (assign(m_blackoutBeats, std::move(value)))
        Q_EMIT blackoutBeatsChanged();
}

void RevealModel::setFinaleLines(QStringList value)
{
    if (assign(m_finaleLines, std::move(value)))
        Q_EMIT finaleLinesChanged();
}

void RevealModel::setSignalPlaybacks(QList<std::optional<SceneSignalPlayback>> value)
{
    if (assign(m_signalPlaybacks, std::move(value)))
        Q_EMIT signalPlaybacksChanged();
}

void RevealModel::setResults(JSONValue value)
{
    if (assign(m_results, std::move(value)))
        Q_EMIT resultsChanged();
}

void RevealModel::setExhibits(CinematicExhibits value)
{
    m_exhibits = std::move(value);
    Q_EMIT exhibitsChanged();
}

void RevealModel::setSignalLab(std::optional<SignalLabData> value)
{
    m_signalLab = std::move(value);
    Q_EMIT signalLabChanged();
}

// Written together with the pause time by togglePause(), resume() and restartClock(). The two must
// agree: runAutoplay() goes by this flag, elapsed() and resume() by the time.
void RevealModel::setIsPaused(bool value)
{
    if (assign(m_isPaused, value))
        Q_EMIT isPausedChanged();
}

void RevealModel::setClockStartedAt(QDateTime value)
{
    if (assign(m_clockStartedAt, std::move(value)))
        Q_EMIT clockStartedAtChanged();
}

void RevealModel::setPausedAt(std::optional<QDateTime> value)
{
    if (assign(m_pausedAt, std::move(value)))
        Q_EMIT pausedAtChanged();
}

// Set while attempts() waits for scenes to be written, and cleared when a load begins and when
// playback starts.
void RevealModel::setLoadingNote(std::optional<QString> value)
{
    if (assign(m_loadingNote, std::move(value)))
        Q_EMIT loadingNoteChanged();
}

} // namespace qv
