#include "FakeTime.h"
#include "HeldPool.h"
#include "HeldSleeper.h"
#include "RevealFixtures.h"
#include "RunTask.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Settings.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using standin::StandInReads;
using Kind = RevealModel::Phase::Kind;

// Lets the failure table hold a list of replies in one column, stored as a variant and read back
// by QFETCH.
Q_DECLARE_METATYPE(QList<qv::test::StandInReply>)

namespace {

// The seeded job used by the tests that need the full report. The path below must name the same
// job, because requests are counted by path.
const QString readyJob = QStringLiteral("standin-ready-guest");
const QString readyPath = QStringLiteral("/quorvel/job/standin-ready-guest");

// A finished job with a narrated report of two scenes and one metric.
const QByteArray twoScenes = R"({"jobId": "j1", "status": "completed", "resultsAvailable": true,
    "results": {"cinematic": {"scenes": [{"id": "hook", "headline": "H", "insight": "It began warm."},
                                         {"id": "trajectory", "headline": "T", "insight": "It cooled."}]},
                "metrics": {"emoji": {"success": true, "data": {"user": {"total": 3}}}}}})";

// Lets the worker threads finish and the GUI thread take what they handed back.
void settleBackgroundWork()
{
    // Waiting for the pool comes first, so that whatever the workers hand back is already queued
    // when the events are processed. Several rounds are run because handling one event can post
    // another.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The reveal model's loading against the stand-in service over loopback HTTP, with time that the
// test controls: the wait while insights are written, each failure, the heavy analyses and their
// re-fetch, the background builds, the resume point, and a model that goes away in the middle of
// each of its waits.
class RevealModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The service must exist before its address is passed to the client, and the directory before
    // the settings path is made from it. Tests that need other answers add their own routes for
    // job j1 after this has run.
    void init()
    {
        m_reads = std::make_unique<StandInReads>(sampleReportBytes(), StandInReads::Timings::fast());
        m_service = std::make_unique<StandInService>();
        m_reads->install(*m_service);
        m_reads->seed(StandInReads::guest());
        m_service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t"})"));
        m_api = std::make_unique<QuorvelAPI>(m_service->baseUrl());
        m_clock = std::make_unique<ManualClock>();
        m_sleeper = std::make_unique<FakeSleeper>(m_clock.get());
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(settingsPath());
    }

    void cleanup()
    {
        // Comes first so that no build from the finished test is still running or waiting to hand
        // back its result while the objects below are taken down.
        settleBackgroundWork();
        m_settings.reset();
        m_dir.reset();
        m_api.reset();
        // The service goes before the reads whose routes were installed into it.
        m_service.reset();
        m_reads.reset();
    }

    // The first load makes two GETs with one POST between them: the report, the request for the
    // missing analysis, and the report with that analysis in it. Job and metrics therefore change
    // twice, and nothing sleeps, since the insights are there from the start.
    void presentsAFinishedReadAndAsksForItsHeavyAnalysesOnce()
    {
        std::unique_ptr<RevealModel> model = modelFor(readyJob);
        QSignalSpy metrics(model.get(), &RevealModel::metricsChanged);
        QSignalSpy job(model.get(), &RevealModel::jobChanged);
        runTask(model->load());

        QCOMPARE(model->phase().kind, Kind::playing);
        const qsizetype scenes = model->scenes().size();
        QCOMPARE(scenes, 10);
        // Findings, beats and playbacks are read by scene index, so each list needs one entry per
        // scene, even where the entry is empty.
        QCOMPARE(model->findings().size(), scenes);
        QCOMPARE(model->blackoutBeats().size(), scenes);
        QCOMPARE(model->signalPlaybacks().size(), scenes);
        QCOMPARE(model->index(), 0);
        QCOMPARE(model->stage(), RevealModel::Stage::blackout);
        QCOMPARE(model->loadingNote(), std::nullopt);
        QCOMPARE(model->clockStartedAt(), m_clock->now());
        QVERIFY(model->timeline().has_value());

        // The heavy analysis the report lacked was asked for once, and the report fetched again.
        QCOMPARE(m_reads->heavyRequests(readyJob), QList<QStringList> {{QStringLiteral("love_language")}});
        QCOMPARE(m_service->count("GET", readyPath), 2);
        QVERIFY(model->metrics().names().contains(QStringLiteral("love_language")));
        QVERIFY(model->job()->metrics.names().contains(QStringLiteral("love_language")));
        QVERIFY(model->results()[u"heavyStatus"].has_value());
        QCOMPARE(metrics.count(), 2);
        QCOMPARE(job.count(), 2);
        QVERIFY(m_sleeper->sleeps().empty());

        // Another load presents again but never asks again.
        runTask(model->load());
        // The model remembers that it has asked. The second load adds one GET, for a total of 3,
        // and leaves the count of POSTs at 1.
        QCOMPARE(m_service->count("POST", readyPath + "/run-heavy"), 1);
        QCOMPARE(m_service->count("GET", readyPath), 3);
    }

    // What the scenes show is prepared on a worker thread: while the only worker is held, the
    // fetched read stays on the loading screen, and it plays once the worker is free.
    void preparesTheReadOffTheGUIThread()
    {
        QThreadPool& pool = *QThreadPool::globalInstance();
        const int threads = pool.maxThreadCount();
        // With a single thread, one blocked task is enough to keep the preparation waiting in the
        // queue.
        pool.setMaxThreadCount(1);
        QSemaphore held;
        // Runs on an early return from a failed check too, where the worker would otherwise stay
        // blocked and later tests would inherit a pool of one thread. After a normal run the
        // second release is harmless.
        const auto release = qScopeGuard([&] {
            held.release();
            pool.setMaxThreadCount(threads);
        });
        std::unique_ptr<RevealModel> model = modelFor(readyJob);
        bool fetched = false;
        // The job is set after the fetch and before the preparation is queued, so a blocker
        // started from this signal gets the worker first. The flag limits it to the first signal:
        // the later fetch changes the job again, and a second blocker would hold the pool once
        // more.
        connect(model.get(), &RevealModel::jobChanged, this, [&] {
            if (!fetched)
                pool.start([&held] { held.acquire(); });
            fetched = true;
        });
        QCoro::Task<void> load = model->load();
        QTRY_VERIFY(fetched);
        QCOMPARE(model->phase().kind, Kind::loading);
        // The report has arrived, yet what was to be prepared from it is absent, which shows that
        // the work is waiting for the worker and was not done on this thread.
        QVERIFY(model->findings().isEmpty());

        held.release();
        runTask(std::move(load));
        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(model->findings().size(), model->scenes().size());
        QCOMPARE(model->signalPlaybacks().size(), model->scenes().size());
    }

    // Two fetches come back without insights and each is followed by a 5 s wait; the third has
    // them. The note is set once and not again for the second wait, so two signals are expected in
    // all.
    void waitsWhileTheInsightsAreWritten()
    {
        m_reads->withholdInsights(2);
        std::unique_ptr<RevealModel> model = modelFor(readyJob);
        QSignalSpy note(model.get(), &RevealModel::loadingNoteChanged);
        QList<std::optional<QString>> notes;
        connect(model.get(), &RevealModel::loadingNoteChanged, this, [&] { notes.append(model->loadingNote()); });
        runTask(model->load());

        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(m_sleeper->sleeps(), (std::vector<std::chrono::milliseconds> {5000ms, 5000ms}));
        // Set from the first wait on, cleared by the presentation.
        QCOMPARE(notes,
            (QList<std::optional<QString>> {
                QStringLiteral("The analysis is done. Writing your insights…"), std::nullopt}));
        // Three fetches to present, one more after the heavy analyses.
        QCOMPARE(m_service->count("GET", readyPath), 4);
    }

    // Withholding 1000 times goes far beyond the limit. Nineteen fetches have eighteen waits
    // between them, 90 s at 5 s each, and no wait follows the last fetch.
    void givesUpOnInsightsAfterNineteenFetches()
    {
        m_reads->withholdInsights(1000);
        std::unique_ptr<RevealModel> model = modelFor(readyJob);
        runTask(model->load());

        QCOMPARE(model->phase(),
            RevealModel::Phase::failedWith(QStringLiteral("The analysis finished, but the insights are still being "
                                                          "written. Give it a minute and open the read again.")));
        QCOMPARE(m_service->count("GET", readyPath), 19);
        QCOMPARE(m_sleeper->sleeps(), std::vector<std::chrono::milliseconds>(18, 5000ms));
        // Giving up keeps the note and the fetched job. Without a presentation the heavy analyses
        // are not requested either.
        QCOMPARE(model->loadingNote(), RevealModel::writingInsightsNote);
        QVERIFY(model->job().has_value());
        QCOMPARE(m_service->count("POST", readyPath + "/run-heavy"), 0);
    }

    // `keepsJob` is true where the reply could be read as a job, whatever its status, and false
    // where the fetch itself failed. `waits` counts the sleeps before the failure, so the number
    // of fetches is one more.
    void failures_data()
    {
        QTest::addColumn<QList<StandInReply>>("replies");
        QTest::addColumn<QString>("sentence"); // empty: the client's own sentence for the error
        QTest::addColumn<bool>("keepsJob");
        QTest::addColumn<int>("waits");

        const auto json = [](const char* body) { return StandInReply::json(200, body); };
        QTest::newRow("who is who")
            << QList<StandInReply> {json(R"({"jobId": "j1", "status": "awaiting_participants"})")}
            << QStringLiteral("This read needs you to say who is who before it can run. Open Command Center and press "
                              "“Who is who”.")
            << true << 0;
        QTest::newRow("failed") << QList<StandInReply> {json(R"({"jobId": "j1", "status": "failed"})")}
                                << QStringLiteral("This read failed during analysis, so there are no insights to show.")
                                << true << 0;
        // An empty list of scenes together with a failed status must give the sentence for a
        // failed job; it counts neither as a report to show nor as insights still to come.
        QTest::newRow("failed with an empty story")
            << QList<StandInReply> {json(R"({"status": "failed", "results": {"cinematic": {"scenes": []}}})")}
            << QStringLiteral("This read failed during analysis, so there are no insights to show.") << true << 0;
        QTest::newRow("still processing") << QList<StandInReply> {json(R"({"jobId": "j1", "status": "processing"})")}
                                          << QStringLiteral("This read hasn't finished yet.") << true << 0;
        QTest::newRow("no status") << QList<StandInReply> {json(R"({"jobId": "j1"})")}
                                   << QStringLiteral("This read hasn't finished yet.") << true << 0;
        // The first reply is completed but has no insights, so the model waits once. The status is
        // looked at again after each fetch, and the second reply ends the wait.
        QTest::newRow("failed while the insights were written")
            << QList<StandInReply> {json(R"({"jobId": "j1", "status": "completed"})"),
                   json(R"({"jobId": "j1", "status": "failed"})")}
            << QStringLiteral("This read failed during analysis, so there are no insights to show.") << true << 1;
        QTest::newRow("session expired") << QList<StandInReply> {StandInReply::json(401, R"({"error": "Sign in."})")}
                                         << QStringLiteral("Your session expired. Sign in again to continue.") << false
                                         << 0;
        QTest::newRow("not found") << QList<StandInReply> {StandInReply::json(404, R"({"error": "No such read."})")}
                                   << QString() << false << 0;
        QTest::newRow("server error") << QList<StandInReply> {StandInReply::json(500, R"({})")} << QString() << false
                                      << 0;
        QTest::newRow("not JSON") << QList<StandInReply> {StandInReply::text(200, "<html>", "text/html")} << QString()
                                  << false << 0;
    }

    void failures()
    {
        QFETCH(QList<StandInReply>, replies);
        QFETCH(QString, sentence);
        QFETCH(bool, keepsJob);
        QFETCH(int, waits);
        m_service->onSequence("GET", QStringLiteral("/quorvel/job/j1"), replies);
        // For these rows the expected text is taken from the client by making the same request
        // directly. They have a single reply in their sequence, which the model's own fetch then
        // has to receive as well.
        if (sentence.isEmpty()) {
            sentence
                = runTaskExpecting<QuorvelAPIError>(ReportAPI(*m_api).report(QStringLiteral("j1"))).errorDescription();
            // Drops the direct request from the log, or the count at the end would be one too
            // high.
            m_service->clearLog();
        }
        std::unique_ptr<RevealModel> model = modelFor(QStringLiteral("j1"));
        runTask(model->load());
        QCOMPARE(model->phase(), RevealModel::Phase::failedWith(sentence));
        QCOMPARE(model->job().has_value(), keepsJob);
        QCOMPARE(int(m_sleeper->sleeps().size()), waits);
        // A failed load leaves no report behind, including the rows where the job is kept.
        QVERIFY(!model->report());
        QCOMPARE(m_service->count("GET", QStringLiteral("/quorvel/job/j1")), waits + 1);
    }

    void aRetryShowsLoadingBeforeItsFirstFetch()
    {
        m_service->onSequence("GET", QStringLiteral("/quorvel/job/j1"),
            {StandInReply::json(500, "{}"), StandInReply::json(200, twoScenes)});
        std::unique_ptr<RevealModel> model = modelFor(QStringLiteral("j1"));
        runTask(model->load());
        QCOMPARE(model->phase().kind, Kind::failed);

        // A QCoro task runs at once up to its first suspension. The phase is checked before the
        // event loop turns, so the model must leave the failed screen before it waits for the
        // answer.
        QCoro::Task<void> retry = model->load();
        QCOMPARE(model->phase().kind, Kind::loading);
        runTask(std::move(retry));
        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(model->scenes().size(), 2);
    }

    // The key ends in the job's id, and the sample has ten scenes, 0 to 9. A stored 12 opens scene
    // 9 and -2 opens scene 0. A value that is no whole number counts as absent, so 2.5 opens scene
    // 0 and not 2.
    void theResumePointOpensItsScene_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the line in the settings file; empty: none
        QTest::addColumn<int>("index");
        QTest::newRow("nothing stored") << QByteArray() << 0;
        QTest::newRow("a scene") << QByteArray("qv.reveal.scene.sample=3") << 3;
        QTest::newRow("beyond the last scene") << QByteArray("qv.reveal.scene.sample=12") << 9;
        QTest::newRow("negative") << QByteArray("qv.reveal.scene.sample=-2") << 0;
        QTest::newRow("text") << QByteArray("qv.reveal.scene.sample=later") << 0;
        QTest::newRow("a fraction") << QByteArray("qv.reveal.scene.sample=2.5") << 0;
        QTest::newRow("another job's") << QByteArray("qv.reveal.scene.other=4") << 0;
    }

    void theResumePointOpensItsScene()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, index);
        // The open settings object is dropped before the file is written by hand and a new one is
        // made afterwards, so the model reads the file's contents and not values held from before.
        m_settings.reset();
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + stored + "\n");
        file.close();
        m_settings = std::make_unique<Settings>(settingsPath());

        std::unique_ptr<RevealModel> model = modelFor(ReportAPI::sampleJobId);
        runTask(model->load());
        QCOMPARE(model->scenes().size(), 10);
        QCOMPARE(model->index(), index);
    }

    void theSampleNeverGoesToTheService()
    {
        std::unique_ptr<RevealModel> model = modelFor(ReportAPI::sampleJobId);
        runTask(model->load());
        QCOMPARE(model->phase().kind, Kind::playing);
        // Gives a late request time to reach the service before the log is checked; right after
        // the load an empty log would prove less.
        settleBackgroundWork();
        QVERIFY(m_service->requests().empty());
    }

    // The report lacks `love_language` in each row, so the status alone decides. Running, failed
    // and completed hold the request back; no status, queued and a value that is no object let it
    // through.
    void theHeavyRequestDependsOnTheStatuses_data()
    {
        QTest::addColumn<QByteArray>("statuses"); // the results' heavy statuses, as JSON
        QTest::addColumn<bool>("asks");
        QTest::newRow("none") << QByteArray() << true;
        // The status is compared without regard to case or surrounding space. Inside the raw
        // string `\t` is two characters, which the JSON parser turns into a tab.
        QTest::newRow("running, shouted and padded") << QByteArray(R"({"love_language": " RUNNING\t"})") << false;
        QTest::newRow("queued") << QByteArray(R"({"love_language": "queued"})") << true;
        QTest::newRow("failed") << QByteArray(R"({"love_language": "failed"})") << false;
        QTest::newRow("snake case key") << QByteArray(R"({"love_language": "completed"})") << false;
        QTest::newRow("not an object") << QByteArray(R"("completed")") << true;
    }

    void theHeavyRequestDependsOnTheStatuses()
    {
        QFETCH(QByteArray, statuses);
        QFETCH(bool, asks);
        QByteArray body = twoScenes;
        if (!statuses.isEmpty()) {
            // Comparing with a QByteArray compares the text of the row's name; two plain C strings
            // would be compared by address.
            const QByteArray key
                = QTest::currentDataTag() == QByteArray("snake case key") ? "heavy_status" : "heavyStatus";
            // Inserts the statuses as a sibling just before the metrics. That key occurs once in
            // the body, so the replacement happens in one place.
            body.replace("\"metrics\":", "\"" + key + "\": " + statuses + ", \"metrics\":");
        }
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::json(200, body));
        m_service->on("POST", QStringLiteral("/quorvel/job/j1/run-heavy"), StandInReply::json(200, "{}"));
        std::unique_ptr<RevealModel> model = modelFor(QStringLiteral("j1"));
        runTask(model->load());
        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(m_service->count("POST", QStringLiteral("/quorvel/job/j1/run-heavy")), asks ? 1 : 0);
        if (asks) {
            const auto request = m_service->requests("POST", QStringLiteral("/quorvel/job/j1/run-heavy")).front();
            // The body is compared byte for byte and names just the analysis that the report
            // lacks.
            QCOMPARE(request.body, QByteArray(R"({"metrics":["love_language"]})"));
        }
    }

    // The service fails a single time, so a second request would succeed. The second load must not
    // make it all the same: having asked counts, not having been answered.
    void aFailedHeavyRequestIsNotMadeAgain()
    {
        m_reads->failHeavyOnce();
        std::unique_ptr<RevealModel> model = modelFor(readyJob);
        runTask(model->load());
        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(m_service->count("POST", readyPath + "/run-heavy"), 1);
        QCOMPARE(m_service->count("GET", readyPath), 1); // no re-fetch
        QVERIFY(!model->metrics().names().contains(QStringLiteral("love_language")));

        runTask(model->load());
        QCOMPARE(m_service->count("POST", readyPath + "/run-heavy"), 1);
        QCOMPARE(m_service->count("GET", readyPath), 2);
    }

    // The same body is served for both fetches. The job is stored twice, while equal metrics, the
    // report and the beats are not announced again, so a reader's screen is not rebuilt under
    // them.
    void theRefetchKeepsTheScreenAndStoresEqualMetricsQuietly()
    {
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::json(200, twoScenes));
        m_service->on("POST", QStringLiteral("/quorvel/job/j1/run-heavy"), StandInReply::json(200, "{}"));
        std::unique_ptr<RevealModel> model = modelFor(QStringLiteral("j1"));
        QSignalSpy metrics(model.get(), &RevealModel::metricsChanged);
        QSignalSpy job(model.get(), &RevealModel::jobChanged);
        QSignalSpy report(model.get(), &RevealModel::reportChanged);
        QSignalSpy beats(model.get(), &RevealModel::blackoutBeatsChanged);
        runTask(model->load());
        QCOMPARE(m_service->count("GET", QStringLiteral("/quorvel/job/j1")), 2);
        QCOMPARE(job.count(), 2);
        QCOMPARE(metrics.count(), 1);
        QCOMPARE(report.count(), 1);
        QVERIFY(beats.count() <= 1);
        QCOMPARE(model->index(), 0);
    }

    // The load ends with the read playing, and the exhibits and the data for the signal lab come
    // from a build on a worker that may land later. The test therefore waits for the lab's signal
    // before it looks at them.
    void theBuildLandsAndNamesTheWindow()
    {
        std::unique_ptr<RevealModel> model = modelFor(ReportAPI::sampleJobId);
        QSignalSpy lab(model.get(), &RevealModel::signalLabChanged);
        QSignalSpy title(model.get(), &RevealModel::windowTitleChanged);
        // The build may be done before the load awaits it or come back later: the window is named
        // when it lands, either way.
        QList<size_t> builtWhenNamed;
        connect(model.get(), &RevealModel::windowTitleChanged, this,
            [&] { builtWhenNamed << model->exhibits().scenes.size(); });
        QCOMPARE(model->windowTitle(), QStringLiteral("Quorvel"));
        runTask(model->load());
        QTRY_COMPARE(lab.count(), 1);
        // One entry shows that the title changed once, and its value 10 that the exhibits were
        // already in place when it did.
        QCOMPARE(builtWhenNamed, QList<size_t> {10});

        QCOMPARE(model->exhibits().scenes.size(), size_t(10));
        const QString partner = model->exhibits().names.partner;
        // Rules out an empty name and the general "Them", so that the title below is compared with
        // a particular name.
        QVERIFY(!partner.isEmpty() && partner != QLatin1String("Them"));
        QCOMPARE(model->windowTitle(), QStringLiteral("Quorvel · ") + partner);
        QCOMPARE(title.count(), 1);
        QVERIFY(model->currentExhibit().has_value());
        QVERIFY(model->signalLab().has_value());
        QCOMPARE(model->signalLab()->themLabel(), partner);
    }

    // Calls `present` directly, which keeps fetches and heavy requests out of the counts. The
    // first build is allowed to land, so there is an earlier data set to be kept or replaced by
    // what follows.
    void aNewerPresentationSupersedesTheBuild()
    {
        std::unique_ptr<RevealModel> model = modelFor(ReportAPI::sampleJobId);
        const JobReport sample = ReportAPI::sample();
        QSignalSpy exhibits(model.get(), &RevealModel::exhibitsChanged);
        QSignalSpy lab(model.get(), &RevealModel::signalLabChanged);
        model->present(sample, RevealPresentation::prepare(*sample.report, sample.metrics), 0);
        QTRY_COMPARE(lab.count(), 1);
        QVERIFY(model->signalLab().has_value());

        exhibits.clear();
        lab.clear();
        {
            // Held, neither build is done when its presentation awaits it, so both come back
            // through the event loop, after the second presentation.
            const HeldPool held;
            model->present(sample, RevealPresentation::prepare(*sample.report, sample.metrics), 0);
            model->present(sample, RevealPresentation::prepare(*sample.report, sample.metrics), 0);
        }
        // The pool is free again by now, but the event loop has not run since, so no result can
        // have been taken over yet. These checks see the state between presentation and build.
        QCOMPARE(exhibits.count(), 2); // emptied by each presentation
        QVERIFY(model->exhibits().scenes.empty());
        // The earlier data set stays until a build writes the new one.
        QVERIFY(model->signalLab().has_value());
        QCOMPARE(lab.count(), 0);
        QTRY_COMPARE(lab.count(), 1);
        // Gives the superseded build time to come back as well, so that a write by it would show
        // in the counts below.
        settleBackgroundWork();
        QCOMPARE(exhibits.count(), 3); // only the last build wrote
        QCOMPARE(lab.count(), 1);
        QVERIFY(model->signalLab().has_value());
    }

    // Walks the whole sample by advancing and compares each step with what the position before it
    // calls for. The local `resume` follows the expected stored value: none in scene 0, then the
    // number of the scene entered, and none again at the end.
    void aStepThroughTheSampleKeepsTheResumePoint()
    {
        std::unique_ptr<RevealModel> model = modelFor(ReportAPI::sampleJobId);
        runTask(model->load());
        const qsizetype count = model->scenes().size();
        QCOMPARE(model->index(), 0);
        QCOMPARE(m_settings->resumeScene(ReportAPI::sampleJobId), std::nullopt);

        int steps = 0;
        int expectedSteps = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const bool finding = model->findings().at(i).has_value();
            // A scene takes one step per beat, or one for a finding card or an empty black screen,
            // plus one to leave the chart and one to leave the insight. Three beats therefore make
            // 3 + 2 = 5 steps.
            expectedSteps += (finding ? 1 : std::max<qsizetype>(1, model->blackoutBeats().at(i).size())) + 2;
        }
        // The walk meets both kinds of black screen: a finding card, and beats one after another.
        QVERIFY(std::any_of(model->findings().cbegin(), model->findings().cend(),
            [](const std::optional<FindingFrame>& finding) { return finding.has_value(); }));
        QVERIFY(std::any_of(model->blackoutBeats().cbegin(), model->blackoutBeats().cend(),
            [](const QList<CinematicCopy::Beat>& beats) { return beats.size() > 1; }));
        std::optional<qint64> resume;
        while (model->phase().kind == Kind::playing) {
            // The position is copied before the step, because the checks below compare the new
            // state with the one it came from.
            const int index = model->index();
            const RevealModel::Stage stage = model->stage();
            const int beat = model->beatIndex();
            const bool more = model->hasMoreBeats();
            // Without time passing, the old clock start would equal the present and the check for
            // a restart would hold for a clock left alone.
            m_clock->advance(1s);
            model->advance();
            ++steps;
            QCOMPARE(model->clockStartedAt(), m_clock->now());
            switch (stage) {
            case RevealModel::Stage::blackout:
                QCOMPARE(model->index(), index);
                QCOMPARE(model->stage(), more ? RevealModel::Stage::blackout : RevealModel::Stage::chart);
                QCOMPARE(model->beatIndex(), more ? beat + 1 : beat);
                break;
            case RevealModel::Stage::chart:
                QCOMPARE(model->stage(), RevealModel::Stage::insight);
                break;
            case RevealModel::Stage::insight:
                if (index < count - 1) {
                    QCOMPARE(model->index(), index + 1);
                    QCOMPARE(model->stage(), RevealModel::Stage::blackout);
                    QCOMPARE(model->beatIndex(), 0);
                    resume = index + 1;
                } else {
                    QCOMPARE(model->phase().kind, Kind::finished);
                    resume.reset();
                }
                break;
            }
            QCOMPARE(m_settings->resumeScene(ReportAPI::sampleJobId), resume);
            // Also ends the loop if the model should stop making progress, since a failed check
            // returns from the test.
            QVERIFY(steps <= expectedSteps);
            if (model->index() > 0 && model->phase().kind == Kind::playing) {
                const int before = model->index() - 1;
                // The visual of the scene before must be resolved from that scene and its own
                // index, not from the current one.
                QCOMPARE(model->previousVisual(),
                    SceneVisual::resolve(
                        model->scenes().at(before), model->timeline(), model->metrics(), std::nullopt, before));
            }
        }
        QCOMPARE(steps, expectedSteps);
        QCOMPARE(model->phase().kind, Kind::finished);

        // A finished read opens at its first scene; one left mid-way opens where it was left.
        std::unique_ptr<RevealModel> reopened = modelFor(ReportAPI::sampleJobId);
        runTask(reopened->load());
        QCOMPARE(reopened->index(), 0);
        // The three models share one settings object. The jump stores 3, and the next model for
        // the same job finds it without the second one being closed.
        reopened->jump(3);
        std::unique_ptr<RevealModel> again = modelFor(ReportAPI::sampleJobId);
        runTask(again->load());
        QCOMPARE(again->index(), 3);
    }

    // A model whose window closes in the middle of each of its waits stops quietly.

    void destroyedDuringTheWaitForInsights()
    {
        m_reads->withholdInsights(5);
        HeldSleeper sleeper;
        auto model = modelFor(readyJob, sleeper);
        QCoro::Task<void> load = model->load();
        // The sleeper keeps the wait open, so the model is certain to be inside it when it is
        // destroyed. The sleeper is declared first and so outlives the model that uses it.
        QTRY_VERIFY(sleeper.isHolding());
        model.reset();
        // The task belongs to the test and outlives the model. Nothing here releases the sleeper,
        // so the task can finish just because destroying the model ends the wait; the count of 1
        // shows that no fetch followed.
        runTask(std::move(load));
        QVERIFY(!sleeper.isHolding());
        QCOMPARE(m_service->count("GET", readyPath), 1);
    }

    // Once the service has counted the request, the model is waiting for its answer. The answer is
    // let go after the model has been destroyed and holds a complete report, so a load that
    // carried on would go on to request the heavy analysis.
    void destroyedDuringAFetch()
    {
        // Its answer is held until the model is gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        StandInReply slow = StandInReply::json(200, twoScenes);
        slow.heldUntil = release;
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), slow);
        auto model = modelFor(QStringLiteral("j1"));
        QCoro::Task<void> load = model->load();
        QTRY_COMPARE(m_service->count("GET", QStringLiteral("/quorvel/job/j1")), 1);
        model.reset();
        *release = true;
        runTask(std::move(load));
        QCOMPARE(m_service->count("POST", QStringLiteral("/quorvel/job/j1/run-heavy")), 0);
    }

    // The first fetch is answered at once, which brings the load to its POST. With the model gone,
    // the answer to that request must not lead to the second GET, so the count stays at 1.
    void destroyedDuringTheHeavyRequest()
    {
        // Its answer is held until the model is gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        StandInReply slow = StandInReply::json(200, "{}");
        slow.heldUntil = release;
        m_service->on("GET", QStringLiteral("/quorvel/job/j1"), StandInReply::json(200, twoScenes));
        m_service->on("POST", QStringLiteral("/quorvel/job/j1/run-heavy"), slow);
        auto model = modelFor(QStringLiteral("j1"));
        QCoro::Task<void> load = model->load();
        QTRY_COMPARE(m_service->count("POST", QStringLiteral("/quorvel/job/j1/run-heavy")), 1);
        model.reset();
        *release = true;
        runTask(std::move(load));
        QCOMPARE(m_service->count("GET", QStringLiteral("/quorvel/job/j1")), 1);
    }

    // The sequence answers the first GET at once and holds the second, which is the fetch after
    // the heavy request. The check is that the task ends and that nothing is written to the
    // destroyed model.
    void destroyedDuringTheRefetch()
    {
        // Its answer is held until the model is gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        StandInReply slow = StandInReply::json(200, twoScenes);
        slow.heldUntil = release;
        m_service->onSequence("GET", QStringLiteral("/quorvel/job/j1"), {StandInReply::json(200, twoScenes), slow});
        m_service->on("POST", QStringLiteral("/quorvel/job/j1/run-heavy"), StandInReply::json(200, "{}"));
        auto model = modelFor(QStringLiteral("j1"));
        QCoro::Task<void> load = model->load();
        QTRY_COMPARE(m_service->count("GET", QStringLiteral("/quorvel/job/j1")), 2);
        model.reset();
        *release = true;
        runTask(std::move(load));
    }

    // Here no task is awaited: the build's result comes back while the events are processed, with
    // the model already gone. The test passes when that does no harm.
    void destroyedDuringTheBuild()
    {
        auto model = modelFor(ReportAPI::sampleJobId);
        runTask(model->load());
        model.reset(); // the exhibits are still being built on a worker
        settleBackgroundWork();
    }

    void destroyedDuringTheAutoplayWait()
    {
        HeldSleeper sleeper;
        auto model = modelFor(ReportAPI::sampleJobId, sleeper);
        runTask(model->load());
        model->setAutoplay(true);
        QCoro::Task<void> autoplay = model->runAutoplay(false);
        // Needs no waiting loop, because the autoplay task runs up to its sleep before the call
        // returns.
        QVERIFY(sleeper.isHolding());
        model.reset();
        runTask(std::move(autoplay));
        QVERIFY(!sleeper.isHolding());
    }

    // Covers two ways for a wait to end early or in vain. The position is at the first beat both
    // times, so a step taken by mistake would change the stage or the beat.
    void anAutoplayWaitCutShortDoesNotAdvance()
    {
        HeldSleeper sleeper;
        auto model = modelFor(ReportAPI::sampleJobId, sleeper);
        runTask(model->load());
        model->setAutoplay(true);
        CancellationSource cancel;
        QCoro::Task<void> autoplay = model->runAutoplay(false, cancel.token());
        cancel.cancel();
        runTask(std::move(autoplay));
        QCOMPARE(model->stage(), RevealModel::Stage::blackout);
        QCOMPARE(model->beatIndex(), 0);

        // Paused during the wait: the wait ends, the step is not taken.
        QCoro::Task<void> again = model->runAutoplay(false);
        // This time the sleep runs to its end. The model has to look at its state again after
        // waking and must not rely on what held when it fell asleep.
        model->togglePause();
        sleeper.release();
        runTask(std::move(again));
        QCOMPARE(model->stage(), RevealModel::Stage::blackout);
        QCOMPARE(model->beatIndex(), 0);
    }

    // Cancelling is neither a failure nor a result: the phase stays loading with the note in
    // place, and no further fetch is made.
    void cancellingTheWindowTaskDuringAWaitLeavesItLoading()
    {
        m_reads->withholdInsights(5);
        HeldSleeper sleeper;
        auto model = modelFor(readyJob, sleeper);
        CancellationSource cancel;
        QCoro::Task<void> load = model->load(cancel.token());
        QTRY_VERIFY(sleeper.isHolding());
        cancel.cancel();
        runTask(std::move(load));
        QCOMPARE(model->phase().kind, Kind::loading);
        QCOMPARE(model->loadingNote(), RevealModel::writingInsightsNote);
        QCOMPARE(m_service->count("GET", readyPath), 1);
    }

    // The first load meets the one reply without insights and waits; the second finds them and
    // presents. The sleeper is not released by the test, so the first task ends because the newer
    // load has taken its place.
    void aNewLoadSupersedesOneThatWaits()
    {
        m_reads->withholdInsights(1);
        HeldSleeper sleeper;
        auto model = modelFor(readyJob, sleeper);
        QCoro::Task<void> first = model->load();
        QTRY_VERIFY(sleeper.isHolding());
        QCoro::Task<void> second = model->load();
        runTask(std::move(second));
        // Run after the second load has presented, so a late write by the first would show in the
        // phase or the note below.
        runTask(std::move(first));
        QCOMPARE(model->phase().kind, Kind::playing);
        QCOMPARE(model->loadingNote(), std::nullopt);
        // The first load's wait ended without another fetch: one each, and one after the heavy
        // analyses.
        QCOMPARE(m_service->count("GET", readyPath), 3);
    }

private:
    // Usable while the temporary directory exists, that is between `init` and `cleanup`.
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("settings.ini")); }

    std::unique_ptr<RevealModel> modelFor(const QString& jobId) { return modelFor(jobId, *m_sleeper); }

    // Tests that must stop inside a wait pass their own sleeper. The model uses it by reference,
    // so it has to be declared before the model and live longer.
    std::unique_ptr<RevealModel> modelFor(const QString& jobId, Sleeper& sleeper)
    {
        return std::make_unique<RevealModel>(jobId, ReportAPI(*m_api), *m_clock, sleeper, *m_settings);
    }

    // Declared before the service that carries its routes, so it is also destroyed after it if
    // `cleanup` has not already done so.
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<QuorvelAPI> m_api;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeSleeper> m_sleeper;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
};

QV_TEST_CLASS(RevealModelTest)
#include "RevealModelTest.moc"
