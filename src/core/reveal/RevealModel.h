#pragma once

// The model behind one report window: it loads one finished read, prepares every scene and walks
// the reveal through it on its own clock.
//
// Loading fetches the job report, waiting 5 s between fetches (at most 18 times) while a completed
// job's insights are still being written, and then presents it: each scene's finding card,
// black-screen beats and signal playback plus the closing lines, prepared on a worker thread while
// the loading screen stays, then the exhibits and the signal lab's data, built on a worker thread
// while the reveal plays. Once a read is on screen the heavy analyses
// it still lacks are asked for, at most once per model, and the job report is fetched again.
//
// The reveal moves in steps over the scene (`index`), its movement (`stage`) and, on the black
// screen, the beat (`beatIndex`); after the last scene's insight it is finished. Every step restarts
// the clock; a pause freezes it. No timer runs here: every time value is computed when read, from
// the injected clock. The scene to open at is kept in the settings under "qv.reveal.scene." and the
// job id.
//
// Lives on the GUI thread. Work that resumes after the model is gone, or after a newer load
// superseded it, stops quietly.

#include "core/charts/SceneSignalPlayback.h"
#include "core/charts/SceneVisual.h"
#include "core/exhibits/CinematicExhibits.h"
#include "core/report/CinematicReport.h"
#include "core/report/JSONValue.h"
#include "core/report/JobReport.h"
#include "core/report/MetricsBag.h"
#include "core/report/ReportAPI.h"
#include "core/report/TimelineSeries.h"
#include "core/reveal/RevealPresentation.h"
#include "core/signallab/SignalLabData.h"
#include "core/stage/BlackoutEnvelope.h"
#include "core/stage/CinematicCopy.h"
#include "core/stage/FindingFrame.h"
#include "core/util/Cancellation.h"
#include "core/util/Clock.h"
#include "core/util/Settings.h"

#include <exception>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <qcoro/qcorotask.h>

namespace qv {

class RevealModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int beatIndex READ beatIndex NOTIFY beatIndexChanged)
    Q_PROPERTY(bool autoplay READ autoplay WRITE setAutoplay NOTIFY autoplayChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(QDateTime clockStartedAt READ clockStartedAt NOTIFY clockStartedAtChanged)
    Q_PROPERTY(QString clockKey READ clockKey NOTIFY clockKeyChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)

public:
    struct Phase
    {
        enum class Kind { failed, loading, playing, finished };
        Kind kind = Kind::loading;
        // The one sentence of a failed load.
        QString message;

        static Phase of(Kind kind) { return {kind, QString()}; }
        static Phase failedWith(QString sentence) { return {Kind::failed, std::move(sentence)}; }
        bool is(Kind k) const { return kind == k; }
        // "loading", "playing", "finished", or "failed(" with the message and ")".
        QString name() const;

        friend bool operator==(const Phase&, const Phase&) = default;
    };

    // The three movements of a scene, in order.
    enum class Stage { blackout, chart, insight };
    Q_ENUM(Stage)
    // The stage's word, as the clock key and the views' keys spell it.
    static QString stageName(Stage stage);

    // The timing of the current black-screen beat, in milliseconds.
    struct BlackoutTiming
    {
        double lead = 0;
        double fadeIn = 0;
        double total = 0;

        friend bool operator==(const BlackoutTiming&, const BlackoutTiming&) = default;
    };

    static constexpr int sceneAttempts = 18;
    static constexpr std::chrono::milliseconds attemptWait {5000};

    static inline const QString writingInsightsNote = QStringLiteral("The analysis is done. Writing your insights…");
    static inline const QString needsParticipantsSentence = QStringLiteral(
        "This read needs you to say who is who before it can run. Open Command Center and press “Who is who”.");
    static inline const QString insightsStillWritingSentence = QStringLiteral(
        "The analysis finished, but the insights are still being written. Give it a minute and open the read again.");
    static inline const QString failedDuringAnalysisSentence
        = QStringLiteral("This read failed during analysis, so there are no insights to show.");
    static inline const QString notFinishedSentence = QStringLiteral("This read hasn't finished yet.");
    static inline const QString couldNotLoadSentence = QStringLiteral("Could not load the report.");

    // Starts nothing: no fetch until load().
    explicit RevealModel(QString jobId, ReportAPI api = ReportAPI(), Clock& clock = Clock::system(),
        Sleeper& sleeper = Sleeper::system(), Settings& settings = Settings::shared(), QObject* parent = nullptr);
    ~RevealModel() override;

    // Fetches and presents the report, or ends in a failed phase with its sentence; never throws.
    // Returns when the attempts have ended, after a presentation also the heavy analyses and their
    // re-fetch. Cancelling `cancel` during a wait between attempts ends the load quietly, still
    // loading. A new load supersedes one still running.
    QCoro::Task<void> load(CancellationToken cancel = {});

    // Presents a report prepared elsewhere, as a fetch would, opening at `startAt` (clamped to the
    // scenes): for views and tests that start from a known state.
    void present(const JobReport& job, RevealPresentation presentation, qint64 startAt);

    // Stored state.
    const QUuid& id() const { return m_id; }
    const QString& jobId() const { return m_jobId; }
    const ReportAPI& api() const { return m_api; }
    const Phase& phase() const { return m_phase; }
    Stage stage() const { return m_stage; }
    const std::optional<CinematicReport>& report() const { return m_report; }
    const std::optional<TimelineSeries>& timeline() const { return m_timeline; }
    const MetricsBag& metrics() const { return m_metrics; }
    const std::optional<JobReport>& job() const { return m_job; }
    int index() const { return m_index; }
    int beatIndex() const { return m_beatIndex; }
    const QList<std::optional<FindingFrame>>& findings() const { return m_findings; }
    const QList<QList<CinematicCopy::Beat>>& blackoutBeats() const { return m_blackoutBeats; }
    const QStringList& finaleLines() const { return m_finaleLines; }
    const QList<std::optional<SceneSignalPlayback>>& signalPlaybacks() const { return m_signalPlaybacks; }
    const JSONValue& results() const { return m_results; }
    const CinematicExhibits& exhibits() const { return m_exhibits; }
    const std::optional<SignalLabData>& signalLab() const { return m_signalLab; }
    bool autoplay() const { return m_autoplay; }
    bool isPaused() const { return m_isPaused; }
    const QDateTime& clockStartedAt() const { return m_clockStartedAt; }
    const std::optional<QDateTime>& pausedAt() const { return m_pausedAt; }
    const std::optional<QString>& loadingNote() const { return m_loadingNote; }

    // Derived values, computed on every read.
    const QList<CinematicScene>& scenes() const;
    std::optional<CinematicScene> current() const;
    std::optional<FindingFrame> currentFinding() const;
    std::optional<SceneSignalPlayback> currentPlayback() const;
    std::optional<ExhibitScene> currentExhibit() const;
    std::optional<SceneVisual> previousVisual() const;
    QString windowTitle() const;

    QList<CinematicCopy::Beat> currentBeats() const;
    std::optional<CinematicCopy::Beat> currentBeat() const;
    // The black screen shows the scene's finding card instead of its beats.
    bool opensOnFinding() const;
    bool hasMoreBeats() const;
    bool canGoForward() const;
    bool isLastAvailableScene() const;
    bool canGoBack() const;

    // Steps.
    void advance();
    void previous();
    void jump(int to);
    void skipToInsight();
    void replay();

    // Pause and autoplay. Turning autoplay off also lifts a pause.
    void togglePause();
    void resume();
    void setAutoplay(bool on);

    // Seconds into the current step at `at`, frozen while paused; never negative.
    double elapsed(const QDateTime& at) const;
    double elapsed() const;
    // How far the scene's chart is drawn at `at`, 0 to 1.
    double sceneProgress(const QDateTime& at, bool reduceMotion) const;
    // The reading time of the current step in seconds; infinite unless playing.
    double autoplayDuration() const;
    // Seconds after which the chart of the current movement counts as drawn.
    double chartSettlesAfter() const;
    BlackoutTiming blackoutTiming() const;
    BlackoutEnvelope blackoutEnvelope(const QDateTime& at, bool reduceMotion) const;
    BlackoutEnvelope finaleEnvelope(const QDateTime& at, bool reduceMotion) const;
    // Changes whenever the autoplay wait must start over: any step, pause, resume or autoplay switch.
    QString clockKey() const;
    // "Insight 3 of 7"; empty without a report.
    QString positionLabel() const;
    QString continueLabel() const;

    // One autoplay wait and step, as the window's autoplay task runs it (restarted on every change of
    // the clock key): nothing when autoplay is off, the clock paused, the reveal not playing or
    // Reduce Motion on; else sleeps out the rest of the step's reading time and advances, unless the
    // wait was cancelled, autoplay turned off, the clock paused or the model went away meanwhile.
    QCoro::Task<void> runAutoplay(bool reduceMotion, CancellationToken cancel = {});

    // The failure sentence for an error thrown by a fetch.
    static QString failureSentence(const std::exception_ptr& error);

Q_SIGNALS:
    void phaseChanged();
    void stageChanged();
    void reportChanged();
    void timelineChanged();
    void metricsChanged();
    void jobChanged();
    void indexChanged();
    void beatIndexChanged();
    void findingsChanged();
    void blackoutBeatsChanged();
    void finaleLinesChanged();
    void signalPlaybacksChanged();
    void resultsChanged();
    void exhibitsChanged();
    void signalLabChanged();
    void autoplayChanged();
    void isPausedChanged();
    void clockStartedAtChanged();
    void pausedAtChanged();
    void loadingNoteChanged();
    // Derived: after an operation changed them.
    void clockKeyChanged();
    void windowTitleChanged();

private:
    struct LoadRun;

    QCoro::Task<void> attempts(std::shared_ptr<LoadRun> run, CancellationToken waits);
    QCoro::Task<void> runMissingHeavyAnalyzers(JobReport job, std::shared_ptr<LoadRun> run, CancellationToken waits);
    void apply(const JobReport& job, RevealPresentation presentation, qint64 startAt);
    void buildExhibits();
    QCoro::Task<void> build(JSONValue results, CancellationToken cancel);

    void restartClock();
    // Emits the derived signals whose values an operation changed.
    void settle();

    void setPhase(Phase value);
    void setStage(Stage value);
    void setReport(std::optional<CinematicReport> value);
    void setTimeline(std::optional<TimelineSeries> value);
    void setMetrics(MetricsBag value);
    void setJob(JobReport value);
    void setIndex(int value);
    void setBeatIndex(int value);
    void setFindings(QList<std::optional<FindingFrame>> value);
    void setBlackoutBeats(QList<QList<CinematicCopy::Beat>> value);
    void setFinaleLines(QStringList value);
    void setSignalPlaybacks(QList<std::optional<SceneSignalPlayback>> value);
    void setResults(JSONValue value);
    void setExhibits(CinematicExhibits value);
    void setSignalLab(std::optional<SignalLabData> value);
    void setIsPaused(bool value);
    void setClockStartedAt(QDateTime value);
    void setPausedAt(std::optional<QDateTime> value);
    void setLoadingNote(std::optional<QString> value);

    const QUuid m_id;
    Phase m_phase;
    Stage m_stage = Stage::blackout;
    std::optional<CinematicReport> m_report;
    std::optional<TimelineSeries> m_timeline;
    MetricsBag m_metrics;
    std::optional<JobReport> m_job;
    int m_index = 0;
    int m_beatIndex = 0;
    QList<std::optional<FindingFrame>> m_findings;
    QList<QList<CinematicCopy::Beat>> m_blackoutBeats;
    QStringList m_finaleLines;
    QList<std::optional<SceneSignalPlayback>> m_signalPlaybacks;
    JSONValue m_results;
    CinematicExhibits m_exhibits;
    std::optional<SignalLabData> m_signalLab;
    bool m_autoplay = false;
    bool m_isPaused = false;
    QDateTime m_clockStartedAt;
    std::optional<QDateTime> m_pausedAt;
    const QString m_jobId;
    const ReportAPI m_api;
    std::optional<QString> m_loadingNote;
    bool m_heavyRequested = false;
    // Cancels the exhibit and signal-lab build that is running or last ran.
    std::shared_ptr<CancellationSource> m_exhibitBuild;

    Clock& m_clock;
    Sleeper& m_sleeper;
    Settings& m_settings;
    std::shared_ptr<LoadRun> m_loadRun;
    // Cancelled when the model goes away, so a wait it started ends at once.
    CancellationSource m_life;
    QString m_announcedClockKey;
    QString m_announcedWindowTitle;
};

} // namespace qv
