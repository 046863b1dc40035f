/*
 * Drives a reveal model with presentations made to order and checks what a single step, pause or
 * autoplay wait does to its phase, scene index, stage, beat, stored resume point and clock start.
 * In the larger tests a table row gives a path; `presented` builds a model that is already
 * playing, `walk` takes it along the path, and the test then makes one more step or asks its
 * question. Time comes from a manual clock, so the expected durations are exact numbers and not
 * ranges. The models share the fixture's clock, sleeper and settings, which are replaced for each
 * row.
 */
#include "FakeTime.h"
#include "RevealFixtures.h"
#include "RunTask.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/reveal/RevealModel.h"
#include "core/util/Settings.h"

#include <cmath>
#include <memory>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using Kind = RevealModel::Phase::Kind;
using Stage = RevealModel::Stage;

// Lets a list of shapes be a column of a data table, whose values are stored as variants and read
// back by QFETCH.
Q_DECLARE_METATYPE(QList<qv::test::SceneShape>)

namespace {

// Three scenes: two beats, a finding card, one beat.
const QList<SceneShape> threeScenes {{2, 3000, false}, {1, 3000, true}, {1, 3000, false}};

// Steps written as "a" advance, "p" previous, "j<n>" jump, "s" skip to the insight, "r" replay.
void step(RevealModel& model, const QString& op)
{
    // Plain letters are matched whole, so a jump is the one op that carries more text. Its number
    // goes through `toInt`, which reads "j-1" as -1 but gives 0 for text that is no number: "jx"
    // would jump to scene 0 and not reach the fatal branch.
    if (op == QLatin1String("a"))
        model.advance();
    else if (op == QLatin1String("p"))
        model.previous();
    else if (op == QLatin1String("s"))
        model.skipToInsight();
    else if (op == QLatin1String("r"))
        model.replay();
    else if (op.startsWith(QLatin1Char('j')))
        model.jump(op.mid(1).toInt());
    else
        qFatal("Unknown step %s", qPrintable(op));
}

// Takes the steps from left to right without moving the clock. Skipping empty parts makes an empty
// path mean no steps at all; otherwise splitting "" would yield one empty op and end the run in
// `step`.
void walk(RevealModel& model, const QString& path)
{
    for (const QString& op : path.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        step(model, op);
}

} // namespace

// The moving half of the reveal: the step machine, the resume point it keeps, the clock with its
// pause, the timings the stage reads, autoplay and the two labels.
class RevealModelStepsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row as well as each plain test, so no resume point stored by
    // one row is seen by the next. The sleeper is handed a pointer to the clock, and the settings
    // a path in the directory, hence the order.
    void init()
    {
        m_clock = std::make_unique<ManualClock>();
        m_sleeper = std::make_unique<FakeSleeper>(m_clock.get());
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath(QStringLiteral("settings.ini")));
    }

    // Takes things down in the reverse order of their use: the settings before the directory that
    // holds their file, the sleeper before the clock it points to. The API client stays, since it
    // carries nothing from one test to the next here.
    void cleanup()
    {
        m_settings.reset();
        m_dir.reset();
        m_sleeper.reset();
        m_clock.reset();
    }

    // Each row walks `path`, takes the single step `op`, and lists the state expected after it.
    // `restarted` tells a step that was taken, and so began a new clock, from one that was ignored
    // and left the old clock running.
    void steps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("beat");
        QTest::addColumn<int>("resume"); // -1: none stored
        QTest::addColumn<bool>("restarted");

        const int playing = int(Kind::playing);
        const int finished = int(Kind::finished);
        const int blackout = int(Stage::blackout);
        const int chart = int(Stage::chart);
        const int insight = int(Stage::insight);

        // No resume point is expected here because presenting at scene 0 stores none, and neither
        // does a step inside a scene. A scene's number is stored when a step enters it.
        QTest::newRow("advance to the next beat") << ""
                                                  << "a" << playing << 0 << blackout << 1 << -1 << true;
        QTest::newRow("advance from the last beat to the chart") << "a"
                                                                 << "a" << playing << 0 << chart << 1 << -1 << true;
        // Scene 1 opens on a finding card, so a single advance leads to its chart, with the beat
        // still at 0. The resume point 1 comes from the jump in the path.
        QTest::newRow("a finding card is one step") << "j1"
                                                    << "a" << playing << 1 << chart << 0 << 1 << true;
        QTest::newRow("advance from the chart") << "a a"
                                                << "a" << playing << 0 << insight << 1 << -1 << true;
        // Scene 0 takes four advances in all: second beat, chart, insight, next scene. Entering
        // scene 1 sets the beat back to 0 and stores 1.
        QTest::newRow("advance into the next scene") << "a a a"
                                                     << "a" << playing << 1 << blackout << 0 << 1 << true;
        // The jump stored 2, and finishing removes it, so a read seen to its end does not reopen
        // at its last scene. Index and stage stay on the last insight, which is where previous
        // returns to.
        QTest::newRow("advance from the last insight finishes") << "j2 a a"
                                                                << "a" << finished << 2 << insight << 0 << -1 << true;
        QTest::newRow("advance when finished does nothing") << "j2 a a a"
                                                            << "a" << finished << 2 << insight << 0 << -1 << false;
        // Going back from the closing read changes the phase but stores nothing: the resume point
        // cleared by finishing stays cleared until a scene is entered again.
        QTest::newRow("previous from the closing read") << "j2 a a a"
                                                        << "p" << playing << 2 << insight << 0 << -1 << true;
        QTest::newRow("previous on the first beat does nothing") << ""
                                                                 << "p" << playing << 0 << blackout << 0 << -1 << false;
        // Previous does not go back beat by beat. From a later beat or the chart it returns to the
        // start of the same scene's black screen, here without storing a resume point.
        QTest::newRow("previous on the second beat rewinds") << "a"
                                                             << "p" << playing << 0 << blackout << 0 << -1 << true;
        QTest::newRow("previous in the first chart rewinds") << "a a"
                                                             << "p" << playing << 0 << blackout << 0 << -1 << true;
        // From the insight, previous leaves the scene: scene 2 gives way to the start of scene 1,
        // not to its own chart, and 1 is stored in place of 2.
        QTest::newRow("previous in an insight goes to the scene before")
            << "j2 a a"
            << "p" << playing << 1 << blackout << 0 << 1 << true;
        // A jump to the scene already on screen still counts as a step. It goes back to the first
        // beat and restarts the clock.
        QTest::newRow("jump to the current scene rewinds it") << "j1 a"
                                                              << "j1" << playing << 1 << blackout << 0 << 1 << true;
        // The valid targets are 0 to 2 for three scenes. -1 and 3 are the nearest values outside,
        // and neither is clamped: the step is ignored and the clock goes on.
        QTest::newRow("jump before the first scene does nothing")
            << ""
            << "j-1" << playing << 0 << blackout << 0 << -1 << false;
        QTest::newRow("jump past the last scene does nothing") << ""
                                                               << "j3" << playing << 0 << blackout << 0 << -1 << false;
        // A jump out of the closing read plays again and stores its target, even when that is 0.
        // Stored 0 and nothing stored are told apart in this table, though both open the first
        // scene.
        QTest::newRow("jump from the closing read") << "j2 a a a"
                                                    << "j0" << playing << 0 << blackout << 0 << 0 << true;
        // The beat index survives the skip and is still 1 in the insight, just as it is when the
        // insight is reached by way of the chart.
        QTest::newRow("skip to the insight keeps the beat") << "a"
                                                            << "s" << playing << 0 << insight << 1 << -1 << true;
        QTest::newRow("skip when finished does nothing") << "j2 a a a"
                                                         << "s" << finished << 2 << insight << 0 << -1 << false;
        QTest::newRow("replay from the closing read") << "j2 a a a"
                                                      << "r" << playing << 0 << blackout << 0 << 0 << true;
        // The position is the same before and after, so the restarted clock and the stored 0 are
        // the signs that replay did something.
        QTest::newRow("replay at the start restarts the clock") << ""
                                                                << "r" << playing << 0 << blackout << 0 << 0 << true;
    }

    void steps()
    {
        QFETCH(QString, path);
        QFETCH(QString, op);
        QFETCH(int, phase);
        QFETCH(int, index);
        QFETCH(int, stage);
        QFETCH(int, beat);
        QFETCH(int, resume);
        QFETCH(bool, restarted);

        std::unique_ptr<RevealModel> model = presented(threeScenes);
        walk(*model, path);
        // Moves time on between the path and the step. Without this second, `before` would equal
        // the present time, and a restarted clock could not be told from one left alone.
        m_clock->advance(1s);
        const QDateTime before = model->clockStartedAt();
        step(*model, op);

        QCOMPARE(int(model->phase().kind), phase);
        QCOMPARE(model->index(), index);
        QCOMPARE(int(model->stage()), stage);
        QCOMPARE(model->beatIndex(), beat);
        // The column's -1 stands for an absent value, so a stored 0 is not mistaken for none.
        QCOMPARE(m_settings->resumeScene(QStringLiteral("job-1")),
            resume < 0 ? std::nullopt : std::optional<qint64>(resume));
        QCOMPARE(model->clockStartedAt(), restarted ? m_clock->now() : before);
    }

    // The pause starts at 0 s and lasts 3 s. The step does not carry either over: it drops the
    // pause and starts its own clock at the present, so the elapsed time is 0 and not 3.
    void aStepLiftsAPause()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        model->togglePause();
        QVERIFY(model->isPaused());
        m_clock->advance(3s);
        model->advance();
        QVERIFY(!model->isPaused());
        QCOMPARE(model->pausedAt(), std::nullopt);
        QCOMPARE(model->elapsed(), 0.0);
    }

    // The model is built without `present`, so it stays in its loading phase with no scenes. Steps
    // must then leave even the clock key alone, while the queries return empty values. Replay is
    // the exception: it sets the phase to playing with no report present.
    void withoutAReportOnlyReplayMoves()
    {
        RevealModel model(QStringLiteral("job-1"), ReportAPI(api()), *m_clock, *m_sleeper, *m_settings);
        QSignalSpy key(&model, &RevealModel::clockKeyChanged);
        for (const QString& op : {QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("j0"), QStringLiteral("s")})
            step(model, op);
        QCOMPARE(model.phase().kind, Kind::loading);
        QCOMPARE(key.count(), 0);
        QVERIFY(!model.canGoBack());
        QVERIFY(model.scenes().isEmpty());
        QVERIFY(!model.current() && !model.currentFinding() && !model.currentPlayback());
        QVERIFY(!model.currentExhibit() && !model.previousVisual());
        QCOMPARE(model.positionLabel(), QString());
        QCOMPARE(model.windowTitle(), QStringLiteral("Quorvel"));
        model.replay();
        QCOMPARE(model.phase().kind, Kind::playing);
    }

    // `canGoForward` is about scenes, not steps: it is true on each stage of scene 0 and false on
    // scene 2. The continue label follows the stage instead, and on the black screen it also
    // depends on whether beats are left.
    void derivedQueries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opensOnFinding");
        QTest::addColumn<bool>("hasMoreBeats");
        QTest::addColumn<bool>("canGoForward");
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("continueLabel");

        QTest::newRow("first beat") << "" << false << true << true << false << "Insight 1 of 3"
                                    << "Continue";
        QTest::newRow("last beat") << "a" << false << false << true << true << "Insight 1 of 3"
                                   << "Explore this finding";
        QTest::newRow("chart") << "a a" << false << false << true << true << "Insight 1 of 3"
                               << "Read the interpretation";
        QTest::newRow("insight") << "a a a" << false << false << true << true << "Insight 1 of 3"
                                 << "Next chapter";
        QTest::newRow("finding card") << "j1" << true << false << true << true << "Insight 2 of 3"
                                      << "Explore this finding";
        // The skip goes straight from the black screen to the insight of scene 2. The label now
        // announces the end, and the closing read in the next row keeps the same label and
        // position.
        QTest::newRow("last insight") << "j2 s" << false << false << false << true << "Insight 3 of 3"
                                      << "Finish the reveal";
        QTest::newRow("closing read") << "j2 s a" << false << false << false << true << "Insight 3 of 3"
                                      << "Finish the reveal";
    }

    void derivedQueries()
    {
        QFETCH(QString, path);
        QFETCH(bool, opensOnFinding);
        QFETCH(bool, hasMoreBeats);
        QFETCH(bool, canGoForward);
        QFETCH(bool, canGoBack);
        QFETCH(QString, position);
        QFETCH(QString, continueLabel);

        std::unique_ptr<RevealModel> model = presented(threeScenes);
        walk(*model, path);
        QCOMPARE(model->opensOnFinding(), opensOnFinding);
        QCOMPARE(model->hasMoreBeats(), hasMoreBeats);
        QCOMPARE(model->canGoForward(), canGoForward);
        QCOMPARE(model->isLastAvailableScene(), !canGoForward);
        QCOMPARE(model->canGoBack(), canGoBack);
        QCOMPARE(model->positionLabel(), position);
        QCOMPARE(model->continueLabel(), continueLabel);
    }

    // Builds seven default shapes, each a single beat. The index counts from 0 and the label from
    // 1, so index 2 reads as "Insight 3 of 7".
    void positionOfSevenScenes()
    {
        std::unique_ptr<RevealModel> model = presented(QList<SceneShape>(7));
        model->jump(2);
        QCOMPARE(model->positionLabel(), QStringLiteral("Insight 3 of 7"));
    }

    // Four scenes allow starts from 0 to 3. Unlike a jump, which ignores a target out of range, a
    // start is moved to the nearest scene.
    void theStartIsClampedToTheScenes_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("index");
        QTest::newRow("within") << qint64(2) << 2;
        QTest::newRow("beyond the last") << qint64(7) << 3;
        QTest::newRow("negative") << qint64(-2) << 0;
        // Catches a narrowing made before the clamp: the low 32 bits of this value are all ones,
        // so as an int it would be -1 and open scene 0 instead of 3.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << 3;
    }

    void theStartIsClampedToTheScenes()
    {
        QFETCH(qint64, start);
        QFETCH(int, index);
        std::unique_ptr<RevealModel> model = presented(QList<SceneShape>(4), start);
        QCOMPARE(model->index(), index);
        QCOMPARE(model->stage(), Stage::blackout);
        QCOMPARE(model->phase().kind, Kind::playing);
    }

    // The step runs 2 s, stands for 10 s and runs 1.5 s more, which makes 3.5 s and not 13.5.
    // Elapsed time is frozen during the pause and goes on from the same value after it.
    void pauseCutsItsTimeOutOfTheStep()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        m_clock->advance(2s);
        model->togglePause();
        m_clock->advance(10s);
        QCOMPARE(model->elapsed(), 2.0);
        model->togglePause();
        QVERIFY(!model->isPaused());
        QCOMPARE(model->elapsed(), 2.0);
        m_clock->advance(1500ms);
        QCOMPARE(model->elapsed(m_clock->now()), 3.5);
    }

    // Setting autoplay to the value it has is no change and must leave the pause in place;
    // switching it off lifts the pause. The pause began at 0 s, so the 4 s that passed under it do
    // not count.
    void turningAutoplayOffLiftsAPause()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        model->setAutoplay(true);
        model->togglePause();
        m_clock->advance(4s);
        model->setAutoplay(true);
        QVERIFY(model->isPaused());
        model->setAutoplay(false);
        QVERIFY(!model->isPaused());
        QCOMPARE(model->elapsed(), 0.0);
        model->resume(); // nothing to lift
        QVERIFY(!model->isPaused());
    }

    // A time 30 s before the clock's start gives 0 and not -30, so a caller holding a slightly
    // older time gets no negative progress.
    void aClockStartInTheFutureIsNoTimeAtAll()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        QCOMPARE(model->elapsed(m_clock->now().addSecs(-30)), 0.0);
    }

    // Progress is 0 on the black screen, rises to 0.72 over the chart's 3.2 s and from there to 1
    // over the insight's 1.8 s. Each stage stays at its end value afterwards, and reduced motion
    // shows the chart complete at once.
    void sceneProgress_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<double>("progress");

        QTest::newRow("black screen") << "" << 5.0 << false << 0.0;
        QTest::newRow("chart at its start") << "a a" << 0.0 << false << 0.0;
        // The chart's rise eases out as a cube: half way, the remaining part is 0.5³ = 0.125, so
        // progress is 0.72 × 0.875 = 0.63, well beyond half of 0.72.
        QTest::newRow("chart half way") << "a a" << 1.6 << false << 0.72 * (1 - 0.125);
        QTest::newRow("chart at 3.2 s") << "a a" << 3.2 << false << 0.72;
        QTest::newRow("chart later") << "a a" << 9.0 << false << 0.72;
        QTest::newRow("insight at its start") << "a a a" << 0.0 << false << 0.72;
        QTest::newRow("insight at 1.8 s") << "a a a" << 1.8 << false << 1.0;
        QTest::newRow("insight later") << "a a a" << 6.0 << false << 1.0;
        QTest::newRow("reduce motion") << "a a" << 0.0 << true << 1.0;
        QTest::newRow("closing read") << "j2 s a" << 0.0 << false << 1.0;
    }

    void sceneProgress()
    {
        QFETCH(QString, path);
        QFETCH(double, seconds);
        QFETCH(bool, reduceMotion);
        QFETCH(double, progress);
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        walk(*model, path);
        // The walk did not move the clock, so the last step started at the present and this is
        // that many seconds into it. Rounding keeps a product just below a whole millisecond from
        // losing one.
        const QDateTime at = m_clock->now().addMSecs(qint64(std::llround(seconds * 1000)));
        QVERIFY2(std::abs(model->sceneProgress(at, reduceMotion) - progress) < 1e-9,
            qPrintable(QString::number(model->sceneProgress(at, reduceMotion))));
    }

    // The infinite duration means that a loading model has no moment at which autoplay would step
    // on.
    void nothingIsDrawnWhileLoading()
    {
        RevealModel model(QStringLiteral("job-1"), ReportAPI(api()), *m_clock, *m_sleeper, *m_settings);
        QCOMPARE(model.sceneProgress(m_clock->now(), false), 0.0);
        QCOMPARE(model.autoplayDuration(), std::numeric_limits<double>::infinity());
    }

    // In these rows the total is lead + fade in + reading time + 2500 ms. For the first beat that
    // is 2200 + 2800 + 3000 + 2500 = 10500; a later beat has the shorter lead and fade, 400 + 1400
    // + 3000 + 2500 = 7300.
    void blackoutTiming_data()
    {
        QTest::addColumn<QList<SceneShape>>("shapes");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("lead");
        QTest::addColumn<double>("fadeIn");
        QTest::addColumn<double>("total");

        QTest::newRow("first beat of 3000 ms")
            << QList<SceneShape> {{2, 3000, false}} << "" << 2200.0 << 2800.0 << 10500.0;
        QTest::newRow("second beat of 3000 ms")
            << QList<SceneShape> {{2, 3000, false}} << "a" << 400.0 << 1400.0 << 7300.0;
        // The sum would be 2200 + 2800 + 500 + 2500 = 8000, below the floor of 8200 for a scene's
        // first beat. The later beat in the next row keeps its sum of 4800.
        QTest::newRow("a short first beat is raised to 8200 ms")
            << QList<SceneShape> {{1, 500, false}} << "" << 2200.0 << 2800.0 << 8200.0;
        QTest::newRow("a short later beat is not")
            << QList<SceneShape> {{2, 500, false}} << "a" << 400.0 << 1400.0 << 4800.0;
        // "Your share" and "You wrote more.": five words, 3050 ms.
        QTest::newRow("a finding card reads its caption and insight")
            << QList<SceneShape> {{2, 3000, true}} << "" << 2200.0 << 2800.0 << 10550.0;
        // With no beat to read, a reading time of 2600 ms is used: 2200 + 2800 + 2600 + 2500 =
        // 10100.
        QTest::newRow("no beats reads the shortest beat")
            << QList<SceneShape> {{0, 0, false}} << "" << 2200.0 << 2800.0 << 10100.0;
    }

    void blackoutTiming()
    {
        QFETCH(QList<SceneShape>, shapes);
        QFETCH(QString, path);
        QFETCH(double, lead);
        QFETCH(double, fadeIn);
        QFETCH(double, total);
        std::unique_ptr<RevealModel> model = presented(shapes);
        walk(*model, path);
        const RevealModel::BlackoutTiming timing = model->blackoutTiming();
        QCOMPARE(timing.lead, lead);
        QCOMPARE(timing.fadeIn, fadeIn);
        QCOMPARE(timing.total, total);
        // The timing is in milliseconds and autoplay's duration in seconds; on the black screen
        // both describe the same span.
        QCOMPARE(model->autoplayDuration(), total / 1000);
    }

    void envelopes()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        const QDateTime start = m_clock->now();
        // Silent for the first 2.2 s of a scene's first beat.
        QCOMPARE(model->blackoutEnvelope(start.addMSecs(1000), false).visibility, 0.0);
        QCOMPARE(model->blackoutEnvelope(start.addMSecs(1000), false).translateY, 28.0);
        QCOMPARE(model->blackoutEnvelope(start.addMSecs(1000), true), BlackoutEnvelope::shown);
        // 6000 ms is past the end of the fade in at 2200 + 2800 = 5000 ms and before the total of
        // 10500 ms, so the beat is fully shown.
        QCOMPARE(model->blackoutEnvelope(start.addMSecs(6000), false), BlackoutEnvelope::shown);
        // A beat that is not advanced on its own never fades out; under autoplay it does.
        QCOMPARE(model->blackoutEnvelope(start.addSecs(20), false), BlackoutEnvelope::shown);
        model->setAutoplay(true);
        QCOMPARE(model->blackoutEnvelope(start.addSecs(20), false).visibility, 0.0);

        // The closing lines stay up however long they are read.
        walk(*model, QStringLiteral("j2 s a"));
        const QDateTime closing = m_clock->now();
        QCOMPARE(model->finaleEnvelope(closing.addMSecs(1000), false).visibility, 0.0);
        QCOMPARE(model->finaleEnvelope(closing.addSecs(60), false), BlackoutEnvelope::shown);
        QCOMPARE(model->finaleEnvelope(closing, true), BlackoutEnvelope::shown);
    }

    // Chart and insight settle in the same 3.2 s and 1.8 s that drive the scene's progress. On the
    // chart autoplay waits just for that; on the insight it allows 11.2 s of reading, and the
    // black screen has no chart to settle.
    void readingTimeOfEachMovement()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        walk(*model, QStringLiteral("a a"));
        QCOMPARE(model->autoplayDuration(), 3.2);
        QCOMPARE(model->chartSettlesAfter(), 3.2);
        model->advance();
        // A scene with few words and no quotes reads for the base time.
        QCOMPARE(model->autoplayDuration(), 11.2);
        QCOMPARE(model->chartSettlesAfter(), 1.8);
        model->jump(0);
        QCOMPARE(model->chartSettlesAfter(), 0.0);
    }

    // The key joins phase, scene, stage, beat, autoplay, pause and the clock's start in whole
    // seconds. Three changes give three signals, pausing and resuming two more, and setting
    // autoplay to its present value none.
    void clockKey()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        QSignalSpy changed(model.get(), &RevealModel::clockKeyChanged);
        model->jump(2);
        model->advance();
        model->setAutoplay(true);
        QCOMPARE(model->clockKey(), QStringLiteral("playing|2|chart|0|true|false|795173400"));
        QCOMPARE(changed.count(), 3);

        m_clock->advance(250ms);
        model->togglePause();
        QCOMPARE(model->clockKey(), QStringLiteral("playing|2|chart|0|true|true|795173400"));
        m_clock->advance(1s);
        model->togglePause();
        // Resuming moves the clock's start forward by the paused second, from 795173400 to
        // 795173401. That is how the paused time drops out while the 250 ms before it still count.
        QCOMPARE(model->clockKey(), QStringLiteral("playing|2|chart|0|true|false|795173401"));
        QCOMPARE(changed.count(), 5);
        model->setAutoplay(true);
        QCOMPARE(changed.count(), 5);
    }

    void autoplaySleepsOutTheStepAndAdvances()
    {
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        model->setAutoplay(true);
        m_clock->advance(2s);
        runTask(model->runAutoplay(false));
        // The first beat lasts 10.5 s and 2 s have gone, which leaves 8.5 s to sleep. One call
        // takes one step, so the next step needs another call.
        QCOMPARE(m_sleeper->sleeps(), std::vector<std::chrono::milliseconds> {8500ms});
        QCOMPARE(model->beatIndex(), 1);

        // Overdue: advances at once.
        m_clock->advance(20s);
        runTask(model->runAutoplay(false));
        QCOMPARE(m_sleeper->sleeps().size(), size_t(1));
        QCOMPARE(model->stage(), Stage::chart);
    }

    // Each row has one reason to stand still. Autoplay is on in the other three, so that the
    // pause, reduced motion or the finished phase is what stops it.
    void autoplayStandsStill_data()
    {
        QTest::addColumn<bool>("autoplay");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("finished");
        QTest::newRow("autoplay off") << false << false << false << false;
        QTest::newRow("paused") << true << true << false << false;
        QTest::newRow("reduce motion") << true << false << true << false;
        QTest::newRow("finished") << true << false << false << true;
    }

    void autoplayStandsStill()
    {
        QFETCH(bool, autoplay);
        QFETCH(bool, paused);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, finished);
        std::unique_ptr<RevealModel> model = presented(threeScenes);
        if (finished)
            walk(*model, QStringLiteral("j2 s a"));
        model->setAutoplay(autoplay);
        if (paused)
            model->togglePause();
        const QString key = model->clockKey();
        // A minute is far beyond the step's 10.5 s, so autoplay that wrongly ran would advance at
        // once without sleeping. Comparing the key catches that, where the empty list of sleeps
        // would not.
        m_clock->advance(60s);
        runTask(model->runAutoplay(reduceMotion));
        QVERIFY(m_sleeper->sleeps().empty());
        QCOMPARE(model->clockKey(), key);
    }

private:
    // Builds the client on first use and keeps it for later tests. These tests hand the model its
    // report through `present` and do not call `load`, so the client is there to satisfy the
    // constructor.
    QuorvelAPI& api()
    {
        if (!m_api)
            m_api = std::make_unique<QuorvelAPI>(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        return *m_api;
    }

    // Returns a model already playing at `start`, clamped to the scenes. It works with the
    // fixture's clock, sleeper and settings, so it has to be destroyed before `cleanup` runs, as a
    // local in the test is.
    std::unique_ptr<RevealModel> presented(const QList<SceneShape>& shapes, qint64 start = 0)
    {
        auto model = std::make_unique<RevealModel>(
            QStringLiteral("job-1"), ReportAPI(api()), *m_clock, *m_sleeper, *m_settings);
        PreparedRead read = preparedRead(shapes);
        model->present(read.job, read.presentation, start);
        return model;
    }

    // Declared before the sleeper that points to it, since members are destroyed in reverse order.
    // The directory likewise comes before the settings stored in it.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeSleeper> m_sleeper;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<QuorvelAPI> m_api;
};

QV_TEST_CLASS(RevealModelStepsTest)
#include "RevealModelStepsTest.moc"
