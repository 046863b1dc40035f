#include "TestRegistry.h"

#include "../../core/reveal/HeldSleeper.h"
#include "../../core/reveal/RevealFixtures.h"

#include "FakeTime.h"
#include "HeldAnimationTime.h"
#include "RunTask.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "TabChain.h"
#include "core/api/QuorvelAPI.h"
#include "core/design/MotionSettings.h"
#include "ui/charts/ChartLabView.h"
#include "ui/charts/SignalRibbonChart.h"
#include "ui/design/CoverSheet.h"
#include "ui/design/FocusMark.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/ReadingOrder.h"
#include "ui/dossier/DossierSeams.h"
#include "ui/dossier/DossierView.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/ClosingActions.h"
#include "ui/reveal/ClosingRead.h"
#include "ui/reveal/FadeOverlay.h"
#include "ui/reveal/RevealButton.h"
#include "ui/reveal/RevealChrome.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/RevealFailure.h"
#include "ui/reveal/RevealOpening.h"
#include "ui/reveal/RevealTextButton.h"
#include "ui/reveal/RevealView.h"
#include "ui/reveal/RoundIconButton.h"
#include "ui/reveal/SceneBody.h"
#include "ui/reveal/SceneRail.h"
#include "ui/reveal/SceneStage.h"
#include "ui/shell/ReportWindow.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/ClampedText.h"
#include "ui/stage/FindingExhibit.h"
#include "ui/stage/StageViews.h"

#include <QBoxLayout>
#include <QScrollArea>

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace qv;
using namespace qv::test;
using standin::StandInReads;
using Kind = RevealModel::Phase::Kind;
using Screen = RevealView::Screen;
using Stage = RevealModel::Stage;

namespace {

// The usage events a window sent, as "name:scene:visual".
struct Events
{
    QStringList sent;
    RevealServices::Track track()
    {
        return [this](AppAnalytics::Cinematic event, std::optional<int> scene, const QString& visual) {
            sent << AppAnalytics::eventName(event) + QLatin1Char(':') + AppAnalytics::sceneDimension(scene)
                    + QLatin1Char(':') + visual;
        };
    }
    qsizetype count(const QString& prefix) const
    {
        return std::count_if(sent.cbegin(), sent.cend(), [&](const QString& e) { return e.startsWith(prefix); });
    }
};

// What the window shows once its cross-fades have run out.
void snapshotSettled(QWidget& window, const QString& name)
{
    QTRY_VERIFY(window.findChildren<FadeOverlay*>().isEmpty());
    saveSnapshot(window.grab().toImage(), name);
}

void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A report window on fake time, shown and active, as a user would have it in front of them.
struct Window
{
    ManualClock clock;
    Sleeper& sleeper;
    Events events;
    std::unique_ptr<ReportWindow> window;

    // `viewSleeper` times the views' own waits when they must not share the model's.
    Window(const QString& jobId, Sleeper& sleeper, QuorvelAPI* api = nullptr, Sleeper* viewSleeper = nullptr)
        : sleeper(sleeper)
    {
        ReportWindow::Services services;
        services.api = api;
        services.clock = &clock;
        services.sleeper = &sleeper;
        services.reveal.sleeper = viewSleeper;
        services.reveal.intro.makePlayer = {};
        services.reveal.track = events.track();
        window = std::make_unique<ReportWindow>(jobId, services);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get(), qv::test::stateTimeoutMs));
    }
    ~Window()
    {
        window.reset();
        settle();
    }

    RevealView& view() { return *window->view(); }
    RevealModel& model() { return window->model(); }
    void key(Qt::Key key) { QTest::keyClick(window.get(), key); }
};

void toStage(RevealModel& model, Stage stage)
{
    while (model.stage() != stage)
        model.advance();
}

// The other areas' real charts, exhibits and readers in the stage, for as long as it lives.
struct RealViews
{
    RealViews() { ReportViews::install(); }
    ~RealViews()
    {
        StageViews::setSceneChart({});
        StageViews::setRibbonChart({});
        StageViews::setExhibit({});
        DossierSeams::shared() = DossierSeams::placeholders();
    }
};

} // namespace

// The report window from end to end, offscreen on fake time: the sample played through with the keys
// and replayed, a read whose insights are still being written, a failed read retried, the readers,
// autoplay, the resume point and the usage events.
class RevealViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_settings = std::make_unique<ScratchSettings>(); }
    void cleanup()
    {
        Vitrel::Motion::setReduceMotion(false);
        settle();
        m_settings.reset();
    }

    void theSamplePlaysThroughWithTheKeysAndReplays()
    {
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QCOMPARE(w.window->windowTitle(), QStringLiteral("Sample report"));
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        const int scenes = int(model.scenes().size());
        QCOMPARE(scenes, 10);
        QVERIFY(w.view().backdropIsDark());
        snapshotSettled(*w.window, QStringLiteral("reveal-e2e-first-black"));

        // Every scene through each of its movements, by the keys alone.
        QList<int> seen;
        int presses = 0;
        while (model.phase().is(Kind::playing) && presses < 500) {
            QCOMPARE(w.view().screen(), Screen::player);
            QVERIFY(w.view().controls()->isVisible());
            if (model.stage() == Stage::blackout)
                QVERIFY(w.view().stage()->blackout());
            else
                QCOMPARE(w.view().stage()->currentBodyKey(), SceneStage::bodyKey(model.index(), *model.current()));
            if (seen.isEmpty() || seen.last() != model.index())
                seen << model.index();
            if (model.stage() == Stage::insight && model.index() == 4)
                snapshotSettled(*w.window, QStringLiteral("reveal-e2e-insight"));
            w.key(presses % 2 ? Qt::Key_Right : Qt::Key_Return);
            ++presses;
        }
        QCOMPARE(model.phase().kind, Kind::finished);
        QCOMPARE(seen, (QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(w.view().screen(), Screen::closing);
        QVERIFY(w.view().backdropIsDark());
        QVERIFY(!w.view().controls());
        // The keys belong to the bar: the closing read does not answer them.
        w.key(Qt::Key_Right);
        QCOMPARE(model.phase().kind, Kind::finished);
        QTRY_VERIFY(w.view().closing()->isShown());
        QTRY_VERIFY(w.view().closing()->isColumnIn());
        snapshotSettled(*w.window, QStringLiteral("reveal-e2e-closing"));

        QCOMPARE(w.events.count(QStringLiteral("cinematic_started")), 1);
        QCOMPARE(w.events.count(QStringLiteral("cinematic_scene_viewed")), 10);
        QCOMPARE(w.events.sent.first(), QStringLiteral("cinematic_started:scene_1:none"));

        QTest::mouseClick(w.view().closing()->actions()->replayButton(), Qt::LeftButton);
        QCOMPARE(w.view().screen(), Screen::player);
        QCOMPARE(model.index(), 0);
        QCOMPARE(model.stage(), Stage::blackout);
        w.key(Qt::Key_Right);
        QVERIFY(model.beatIndex() > 0 || model.stage() != Stage::blackout);
        // Replaying sends nothing for scenes already counted.
        QCOMPARE(w.events.count(QStringLiteral("cinematic_scene_viewed")), 10);
        QCOMPARE(w.events.count(QStringLiteral("cinematic_started")), 1);
    }

    void aReadStillWritingItsInsightsOpensThenPlays()
    {
        StandInReads reads(sampleReportBytes(), StandInReads::Timings::fast());
        StandInService service;
        reads.install(service);
        reads.seed(StandInReads::guest());
        service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t"})"));
        QuorvelAPI api(service.baseUrl());
        reads.withholdInsights(2);
        HeldSleeper sleeper;
        FakeSleeper views;
        const QString job = QStringLiteral("standin-ready-guest");
        Window w(job, sleeper, &api, &views);
        QCOMPARE(w.view().screen(), Screen::opening);
        QVERIFY(!w.view().backdropIsDark());
        QTRY_VERIFY_WITH_TIMEOUT(sleeper.isHolding(), stateTimeoutMs);
        QCOMPARE(w.view().opening()->headlineText(), RevealModel::writingInsightsNote);
        snapshotSettled(*w.window, QStringLiteral("reveal-e2e-opening"));
        sleeper.release();
        QTRY_VERIFY_WITH_TIMEOUT(sleeper.sleeps().size() == 2 && sleeper.isHolding(), stateTimeoutMs);
        QCOMPARE(w.view().screen(), Screen::opening);
        sleeper.release();
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        QCOMPARE(w.model().index(), 0);
        QCOMPARE(w.events.sent,
            (QStringList {QStringLiteral("cinematic_started:scene_1:none"),
                QStringLiteral("cinematic_scene_viewed:scene_1:none")}));
        w.key(Qt::Key_Right);
        QCOMPARE(w.model().beatIndex() + int(w.model().stage()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->windowTitle() != QStringLiteral("Quorvel"), stateTimeoutMs);
        QCOMPARE(w.window->windowTitle(), w.model().windowTitle());
    }

    void aFailedReadIsRetriedFromItsPanel()
    {
        StandInService service;
        service.on("GET", "/quorvel/job/job-9",
            StandInReply::json(200, R"({"jobId": "job-9", "status": "failed", "error": "boom"})"));
        QuorvelAPI api(service.baseUrl());
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("job-9"), sleeper, &api);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::failure, stateTimeoutMs);
        QCOMPARE(w.view().failure()->message(), RevealModel::failedDuringAnalysisSentence);
        service.on(
            "GET", "/quorvel/job/job-9", StandInReply::json(200, R"({"jobId": "job-9", "status": "processing"})"));
        QTest::mouseClick(w.view().failure()->tryAgainButton(), Qt::LeftButton);
        QCOMPARE(w.view().screen(), Screen::opening);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::failure, stateTimeoutMs);
        QCOMPARE(w.view().failure()->message(), RevealModel::notFinishedSentence);
        QTest::mouseClick(w.view().failure()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.window->isVisible());
        QVERIFY(w.events.sent.isEmpty());
    }

    void closingMidRevealResumesAtTheSavedScene()
    {
        FakeSleeper sleeper(nullptr);
        {
            Window w(QStringLiteral("sample"), sleeper);
            QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
            w.model().jump(3);
            w.key(Qt::Key_S);
            QTest::mouseClick(w.view().chrome()->closeButton(), Qt::LeftButton);
            QTRY_VERIFY(!w.window->isVisible());
        }
        Window again(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(again.view().screen(), Screen::player, stateTimeoutMs);
        QCOMPARE(again.model().index(), 3);
        QCOMPARE(again.model().stage(), Stage::blackout);
    }

    void autoplayRestartsOnEveryClockChange()
    {
        // The held sleeper times only the model's autoplay wait; the chart's own settling does not
        // wait on it.
        HeldSleeper sleeper;
        FakeSleeper views;
        Window w(QStringLiteral("sample"), sleeper, nullptr, &views);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        QVERIFY(sleeper.sleeps().empty());
        w.key(Qt::Key_Space);
        QTRY_VERIFY(sleeper.isHolding());
        const auto wait = sleeper.sleeps().back();
        QCOMPARE(double(wait.count()), std::ceil(model.autoplayDuration() * 1000));

        // A pause cancels the wait; the new run finds the model paused and waits for nothing.
        w.clock.advance(std::chrono::milliseconds(1000));
        w.key(Qt::Key_Space);
        QVERIFY(model.isPaused());
        QTRY_VERIFY(!sleeper.isHolding());
        const size_t waits = sleeper.sleeps().size();
        w.clock.advance(std::chrono::milliseconds(5000));
        w.key(Qt::Key_Space);
        QTRY_VERIFY(sleeper.isHolding());
        QCOMPARE(sleeper.sleeps().size(), waits + 1);
        // The remaining wait counts from the time frozen at the pause.
        QCOMPARE(sleeper.sleeps().back(), wait - std::chrono::milliseconds(1000));
        const int beat = model.beatIndex();
        const Stage stage = model.stage();
        sleeper.release();
        QTRY_VERIFY(model.beatIndex() != beat || model.stage() != stage);
    }

    void reducedMotionNeverAdvancesByItself()
    {
        Vitrel::Motion::setReduceMotion(true);
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        w.model().setAutoplay(true);
        settle();
        QCOMPARE(w.model().index(), 0);
        QCOMPARE(w.model().beatIndex(), 0);
        QVERIFY(sleeper.sleeps().empty());
        QVERIFY(!w.view().controls()->autoplayButton()->isEnabled());
    }

    void readersOpenOverTheReveal()
    {
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();

        // The dossier during play returns to where the model is.
        model.jump(2);
        QTest::mouseClick(w.view().chrome()->readButton(), Qt::LeftButton);
        QCOMPARE(w.view().screen(), Screen::dossier);
        QVERIFY(!w.view().backdropIsDark());
        w.key(Qt::Key_Right);
        QCOMPARE(model.beatIndex(), 0);
        w.view().openEvidence({QStringLiteral("ev-1")}, QStringLiteral("Reply balance"));
        QCOMPARE(w.view().dossier()->evidenceFocus()->label, QStringLiteral("Reply balance"));
        Q_EMIT w.view().dossier()->playRequested();
        QCOMPARE(w.view().screen(), Screen::player);
        QCOMPARE(model.index(), 2);
        QVERIFY(!w.view().evidenceFocus());

        // After the last scene, coming back from the dossier starts again from the first.
        while (!model.phase().is(Kind::finished))
            model.advance();
        QTest::mouseClick(w.view().closing()->actions()->readButton(), Qt::LeftButton);
        QCOMPARE(w.view().screen(), Screen::dossier);
        Q_EMIT w.view().dossier()->playRequested();
        QCOMPARE(model.phase().kind, Kind::playing);
        QCOMPARE(model.index(), 0);

        // The chart builder opens as a sheet over the reveal, each time with its event.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(w.view().chrome()->labButton(), Qt::LeftButton);
            QVERIFY(w.view().showsLab());
            QVERIFY(w.view().labSheet());
            QVERIFY(w.view().labSheet()->isVisible());
            w.view().closeLab();
            QTRY_VERIFY(!w.view().labSheet());
            QVERIFY(!w.view().showsLab());
        }
        QCOMPARE(w.events.count(QStringLiteral("cinematic_chart_lab_opened:none:chart_lab")), 2);
    }

    // The closing read by the keyboard alone: Tab reaches the exhibit's evidence and every action under
    // it in reading order, each marked, and comes back round; Return on the marked Replay replays.
    void theClosingReadIsReachedByTheKeyboard()
    {
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        while (!model.phase().is(Kind::finished))
            model.advance();
        QCOMPARE(w.view().screen(), Screen::closing);
        QTRY_VERIFY(w.view().closing()->isColumnIn());
        QTRY_VERIFY_WITH_TIMEOUT(w.view().closing()->exhibitPlate(), stateTimeoutMs);
        settle();

        const TabWalk walk = walkTabs(w.window.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        qsizetype at = -1;
        for (const QString& action : {QStringLiteral("Explore the evidence"), QStringLiteral("Open the full report"),
                 QStringLiteral("Build a chart"), QStringLiteral("Replay"), QStringLiteral("Back to the last scene"),
                 QStringLiteral("Done")}) {
            const qsizetype next = walk.stops.indexOf(action, at + 1);
            QVERIFY2(next > at, qPrintable(action + QStringLiteral(" in ") + walk.stops.join(u',')));
            at = next;
        }
        QCOMPARE(walkTabs(w.window.get(), true).stops.size(), walk.stops.size());

        QVERIFY(tabTo(w.window.get(), QStringLiteral("Open the full report")));
        saveSnapshot(w.window->grab().toImage(), QStringLiteral("reveal-closing-focus"));
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Replay")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.view().screen(), Screen::player);
        QCOMPARE(model.index(), 0);
    }

    // Replay and Back to the last scene go with the closing read: the keyboard that pressed one lands on
    // Continue, marked, where Return goes on as it does anywhere in the player; Tab goes on from there.
    void theKeyboardLandsOnContinueAfterTheClosingRead_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("last");
        QTest::newRow("replay") << QStringLiteral("Replay") << false;
        QTest::newRow("back to the last scene") << QStringLiteral("Back to the last scene") << true;
    }
    void theKeyboardLandsOnContinueAfterTheClosingRead()
    {
        QFETCH(QString, action);
        QFETCH(bool, last);
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        while (!model.phase().is(Kind::finished))
            model.advance();
        QTRY_VERIFY(w.view().closing()->isColumnIn());
        settle();
        QVERIFY(tabTo(w.window.get(), action));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.view().screen(), Screen::player);
        QCOMPARE(model.index(), last ? int(model.scenes().size()) - 1 : 0);
        QCOMPARE(model.stage(), last ? Stage::insight : Stage::blackout);
        settle();
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(focus, w.view().controls()->continueButton());
        QVERIFY(VitrelUI::FocusMark::shows(focus));
        snapshotSettled(*w.window, QStringLiteral("reveal-landing-") + QString(action).replace(' ', '-').toLower());
        // Tab goes on from Continue: out of the bar, round to the top of the window.
        QTest::keyClick(focus, Qt::Key_Tab);
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("Close the reveal"));
        // Return on the marked Continue steps on once.
        QVERIFY(tabTo(w.window.get(), w.view().controls()->continueButton()->text()));
        const int index = model.index();
        const Stage stage = model.stage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (last)
            QCOMPARE(model.phase().kind, Kind::finished);
        else
            QVERIFY(model.stage() != stage || model.beatIndex() > 0 || model.index() != index);
    }

    // The rail's marks by the keyboard: Return and Space on the focused rail jump as a click on the
    // scene's mark does, to its black screen; the arrows jump scene by scene and, past the last scene,
    // go on as the card of keys says instead of starting that scene over.
    void theRailAnswersItsKeysAsTheCardSays_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void theRailAnswersItsKeysAsTheCardSays()
    {
        QFETCH(int, key);
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        model.jump(2);
        toStage(model, Stage::chart);
        settle();
        SceneRail* rail = w.view().chrome()->rail();
        QVERIFY(tabTo(w.window.get(), stopName(rail)));
        saveSnapshot(w.view().chrome()->grab().toImage(), QStringLiteral("reveal-rail-focus"));
        QTest::keyClick(rail, Qt::Key(key));
        QCOMPARE(model.index(), 2);
        QCOMPARE(model.stage(), Stage::blackout);
        QVERIFY(!model.autoplay());
        QTest::keyClick(rail, Qt::Key_Right);
        QCOMPARE(model.index(), 3);

        // At the last scene's insight, → finishes the reveal as Continue does.
        const int lastScene = int(model.scenes().size()) - 1;
        QTest::keyClick(rail, Qt::Key_End);
        QCOMPARE(model.index(), lastScene);
        toStage(model, Stage::insight);
        settle();
        QVERIFY(rail->hasFocus());
        QTest::keyClick(rail, Qt::Key_Right);
        QCOMPARE(model.phase().kind, Kind::finished);
    }

    // The bar and the dossier's rail show where the keyboard is: each stop is marked, and a key on a
    // marked button acts for it alone; the window's own key for it stays still.
    void theBarAndTheRailShowTheKeyboard()
    {
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        model.advance();
        settle();
        TabWalk walk = walkTabs(w.window.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        // The primary button is named for the step it takes next.
        const QString next = w.view().controls()->continueButton()->text();
        for (const QString& stop : {QStringLiteral("Autoplay off"), next})
            QVERIFY2(walk.stops.contains(stop), qPrintable(stop + QStringLiteral(" in ") + walk.stops.join(u',')));

        // Return on the marked autoplay switch turns autoplay on, and does not step the reveal.
        const int index = model.index();
        const Stage stage = model.stage();
        const int beat = model.beatIndex();
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Autoplay off")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(model.autoplay());
        QCOMPARE(model.index(), index);
        QCOMPARE(model.stage(), stage);
        QCOMPARE(model.beatIndex(), beat);
        model.setAutoplay(false);

        // Space on the marked Continue steps once, as a click does.
        QVERIFY(tabTo(w.window.get(), next));
        saveSnapshot(w.window->grab().toImage(), QStringLiteral("reveal-bar-focus"));
        auto* primary = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QVERIFY(primary);
        QSignalSpy continued(primary, &QAbstractButton::clicked);
        QTest::keyClick(primary, Qt::Key_Space);
        QCOMPARE(continued.count(), 1);

        // The dossier's rail.
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Read the report")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.view().screen(), Screen::dossier);
        settle();
        DossierView* dossier = w.view().dossier();
        QVERIFY(dossier);
        walk = walkTabs(w.window.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));
        QAbstractButton* tab = dossier->railButton(DossierSection::insights);
        QVERIFY(tab);
        const QString insights = tab->text();
        QVERIFY2(walk.stops.contains(insights), qPrintable(walk.stops.join(u',')));
        QVERIFY(tabTo(w.window.get(), insights));
        saveSnapshot(w.window->grab().toImage(), QStringLiteral("dossier-rail-focus"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dossier->section(), DossierSection::insights);
    }

    // "Read the report" takes the reveal away with its own button: the keyboard goes into the report it
    // shows, on its first control (marked when a key pressed it), rather than to nothing.
    void theKeyboardGoesIntoTheReportItOpens_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("behind");
        QTest::newRow("Return") << true << false;
        QTest::newRow("a click") << false << false;
        QTest::newRow("a click on the window behind another") << false << true;
    }
    void theKeyboardGoesIntoTheReportItOpens()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, behind);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(1100, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Read the report")));
        QWidget* read = QApplication::focusWidget();
        QWidget other;
        if (behind) {
            other.resize(200, 100);
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other, stateTimeoutMs));
        }
        if (byKey)
            QTest::keyClick(read, Qt::Key_Return);
        else
            QTest::mouseClick(read, Qt::LeftButton, {}, read->rect().center());
        QCOMPARE(w.view().screen(), Screen::dossier);
        settle();
        // The window's own focus, which it takes to the front with it.
        QWidget* focus = w.window->focusWidget();
        QVERIFY2(focus, "the keyboard went nowhere");
        QVERIFY2(w.view().dossier()->isAncestorOf(focus), qPrintable(stopName(focus)));
        if (byKey)
            QVERIFY(VitrelUI::FocusMark::shows(focus));
    }

    // Closing the sample report shown inside the main window starts it over: the keyboard goes into the
    // reveal that replaced it, on its first control, marked only when a key closed it.
    void closingTheSampleInsideTheMainWindowKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("a click") << false;
        QTest::newRow("Return") << true;
    }
    void closingTheSampleInsideTheMainWindowKeepsTheKeyboard()
    {
        QFETCH(bool, byKey);
        FakeSleeper sleeper(nullptr);
        ManualClock clock;
        ReportWindow::Services services;
        services.clock = &clock;
        services.sleeper = &sleeper;
        services.reveal.intro.makePlayer = {};
        QWidget main;
        auto* layout = new QVBoxLayout(&main);
        auto* report = new ReportWindow(QStringLiteral("sample"), services, &main);
        layout->addWidget(report);
        main.resize(1100, 860);
        main.show();
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main, stateTimeoutMs));
        QTRY_COMPARE_WITH_TIMEOUT(report->view()->screen(), Screen::player, stateTimeoutMs);
        settle();
        QWidget* close = report->view()->chrome()->closeButton();
        if (byKey) {
            QVERIFY(tabTo(&main, QStringLiteral("Close the reveal")));
            QTest::keyClick(close, Qt::Key_Return);
        } else {
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        }
        const QPointer<RevealView> closed = report->view();
        QTRY_VERIFY(closed.isNull());
        QVERIFY(report->view());
        settle();
        QWidget* focus = main.focusWidget();
        QVERIFY2(focus, "the keyboard went nowhere");
        QVERIFY2(report->view()->isAncestorOf(focus), qPrintable(stopName(focus)));
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(VitrelUI::FocusMark::shows(focus), byKey);
    }

    // Tab goes through an insight as it is read: the bar, the left column top to bottom, the right
    // column, then Continue; on the first insight and on the second, whose columns are made as the
    // reveal reaches them.
    void tabFollowsTheReadingOrderOfEachInsight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("widthOnTheWay");
        QTest::newRow("side by side") << 1100 << 1100;
        QTest::newRow("stacked") << 700 << 700;
        QTest::newRow("made side by side on the way") << 700 << 1100;
        QTest::newRow("stacked on the way") << 1100 << 700;
    }
    void tabFollowsTheReadingOrderOfEachInsight()
    {
        QFETCH(int, width);
        QFETCH(int, widthOnTheWay);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(width, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        for (int scene = 0; scene < 2; ++scene) {
            while (model.index() < scene || model.stage() != Stage::insight)
                model.advance();
            settle();
            // The second insight's columns are made again at a new width as it plays.
            if (scene == 1 && widthOnTheWay != width) {
                w.window->resize(widthOnTheWay, 860);
                settle();
            }
            QVERIFY(tabTo(w.window.get(), QStringLiteral("Close the reveal")));
            const TabWalk walk = walkTabs(w.window.get());
            QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
            const QList<QWidget*> reading = VitrelUI::ReadingOrder::controls(w.window.get());
            QStringList order;
            qsizetype last = -1;
            bool inOrder = true;
            for (const QWidget* stop : walk.reached) {
                const qsizetype at = reading.indexOf(const_cast<QWidget*>(stop));
                order << stopName(stop) + QLatin1Char('@') + QString::number(at);
                inOrder = inOrder && at > last;
                last = at;
            }
            QVERIFY2(inOrder, qPrintable(QStringLiteral("Insight %1: ").arg(scene + 1) + order.join(u',')));
            const qsizetype toggle
                = walk.stops.indexOf(QStringLiteral("Read the full interpretation and linked evidence"));
            const qsizetype next = walk.reached.indexOf(w.view().controls()->continueButton());
            QVERIFY2(toggle >= 0 && toggle < next, qPrintable(walk.stops.join(u',')));
        }
    }

    // A scene made as the reveal moves on is read where it stands: after the bar above it and before the
    // controls below it, its chart's own buttons among it.
    void tabReadsEachSceneWhereItStands()
    {
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(1100, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        QAbstractButton* exact = nullptr;
        for (int step = 0; step < 80 && !exact && !model.phase().is(Kind::finished); ++step) {
            model.advance();
            settle();
            for (auto* button : w.window->findChildren<QAbstractButton*>())
                if (button->text() == QLatin1String("Exact values") && button->isVisible())
                    exact = button;
        }
        QVERIFY(exact);
        const TabWalk walk = walkTabs(w.window.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        const qsizetype close = walk.stops.indexOf(QStringLiteral("Close the reveal"));
        const qsizetype chart = walk.reached.indexOf(exact);
        const qsizetype next = walk.reached.indexOf(w.view().controls()->continueButton());
        QVERIFY2(close >= 0 && close < chart && chart < next, qPrintable(walk.stops.join(u',')));
    }

    // The keyboard on a control of a scene stays in the reveal when the next scene replaces it: it goes to
    // the first control of what now stands there, marked as it was.
    void theKeyboardStaysWhenTheSceneItIsOnGoes()
    {
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(1100, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        bool onScene = false;
        for (int step = 0; step < 80 && !onScene && !model.phase().is(Kind::finished); ++step) {
            model.advance();
            settle();
            SceneBody* body = w.view().stage()->body();
            for (const QWidget* stop : body ? walkTabs(w.window.get()).reached : QList<const QWidget*> {})
                if (body->isAncestorOf(stop)) {
                    QVERIFY(tabTo(w.window.get(), stopName(stop)));
                    onScene = body->isAncestorOf(QApplication::focusWidget());
                    break;
                }
        }
        QVERIFY(onScene);
        const QPointer<SceneBody> was = w.view().stage()->body();
        for (int step = 0; step < 20 && w.view().stage()->body() == was.data(); ++step) {
            model.advance();
            settle();
        }
        QVERIFY(w.view().stage()->body() != was.data());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus && w.window->isAncestorOf(focus), "the keyboard went nowhere");
        QVERIFY(VitrelUI::FocusMark::shows(focus));
    }

    // Tab round the report's overview brings every stop it makes into view, the chart's controls below
    // the page's fold too, in the order they are read.
    void everyStopOfTheOverviewIsBroughtIntoView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("large, Tab") << QSize(1100, 860) << false;
        QTest::newRow("default, Tab") << QSize(1000, 760) << false;
        QTest::newRow("small, Tab") << QSize(720, 600) << false;
        QTest::newRow("small, Shift+Tab") << QSize(720, 600) << true;
    }

    void everyStopOfTheOverviewIsBroughtIntoView()
    {
        QFETCH(QSize, size);
        QFETCH(bool, backwards);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Read the report")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.view().screen(), Screen::dossier);
        settle();
        QStringList unseen;
        QList<QWidget*> reached;
        QWidget* first = nullptr;
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(), Qt::Key_Tab,
                backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == first)
                break;
            if (!first)
                first = focus;
            if (!inView(focus, w.window.get()))
                unseen << stopName(focus);
            reached << focus;
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u',')));
        // The report page, made again once its report is in, is read before the signals below it.
        const qsizetype play = reached.indexOf(w.window->findChild<QWidget*>(QStringLiteral("playButton")));
        const qsizetype signal = std::find_if(reached.cbegin(), reached.cend(), [](const QWidget* stop) {
            return stopName(stop).startsWith(QStringLiteral("Remove "));
        }) - reached.cbegin();
        if (!backwards)
            QVERIFY2(play >= 0 && play < signal, qPrintable(QStringLiteral("%1, %2").arg(play).arg(signal)));
    }

    // The chart builder by the keyboard alone: it opens from the bar's marked button, every Tab in it
    // moves the mark to a new place on screen, the round comes back, and Space on a side's toggle
    // turns its line on as a click does.
    void theChartBuilderIsUsedByTheKeyboard()
    {
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(1100, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        QVERIFY(tabTo(w.window.get(), QStringLiteral("Build a chart")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(w.view().labSheet() && w.view().labSheet()->isVisible());
        auto* builder = qobject_cast<ChartLabView*>(w.view().labSheet()->content());
        QVERIFY(builder);
        settle();
        QVERIFY(builder->isAncestorOf(QApplication::focusWidget()));

        QImage before = w.window->grab().toImage();
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(builder->isAncestorOf(QApplication::focusWidget()));
            const QImage after = w.window->grab().toImage();
            QVERIFY2(after != before, qPrintable(QStringLiteral("Tab %1 changed no pixel").arg(i + 1)));
            before = after;
        }
        const TabWalk walk = walkTabs(w.window.get());
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(u',')));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(u',')));

        QAbstractButton* toggle = nullptr;
        for (int i = 0; i < 80 && !toggle; ++i) {
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (button && button->isCheckable() && !button->isChecked())
                toggle = button;
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(toggle);
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(toggle->isChecked());

        // Escape closes the builder, and the keyboard is back on the button that opened it, marked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!w.view().labSheet());
        QCOMPARE(stopName(QApplication::focusWidget()), QStringLiteral("Build a chart"));
        QVERIFY(VitrelUI::FocusMark::shows(QApplication::focusWidget()));
    }

    // The chart builder's sheet covers the whole window and follows it when the window is resized;
    // while it is up the reveal under it answers no key, and Escape closes it.
    void theChartBuilderCoversTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("resized");
        QTest::newRow("smallest main window") << QSize(960, 620) << QSize(1600, 1000);
        QTest::newRow("sample window by default") << QSize(1100, 860) << QSize(960, 620);
        QTest::newRow("large screen") << QSize(1600, 1000) << QSize(1100, 860);
    }
    void theChartBuilderCoversTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, resized);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(size);
        QTRY_COMPARE(w.view().screen(), Screen::player);
        RevealModel& model = w.model();
        const auto covers = [&w] {
            const VitrelUI::CoverSheet* sheet = w.view().labSheet();
            return sheet && sheet->isVisible()
                && QRect(sheet->mapTo(w.window.get(), QPoint()), sheet->size()) == w.window->rect();
        };
        QTest::mouseClick(w.view().chrome()->labButton(), Qt::LeftButton);
        QTRY_VERIFY(covers());
        auto* builder = qobject_cast<ChartLabView*>(w.view().labSheet()->content());
        QVERIFY(builder);
        QCOMPARE(builder->width(), size.width());
        snapshotSettled(*w.window, QStringLiteral("reveal-chart-builder-%1x%2").arg(size.width()).arg(size.height()));

        const int beat = model.beatIndex();
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Return, Qt::Key_Space, Qt::Key_S})
            w.key(key);
        QCOMPARE(model.beatIndex(), beat);
        QCOMPARE(model.stage(), Stage::blackout);
        QVERIFY(!model.autoplay());

        w.window->resize(resized);
        QTRY_VERIFY(covers());
        QTRY_COMPARE(builder->width(), resized.width());

        w.key(Qt::Key_Escape);
        QTRY_VERIFY(!w.view().labSheet());
        QVERIFY(!w.view().showsLab());
        w.key(Qt::Key_Right);
        QVERIFY(model.beatIndex() != beat || model.stage() != Stage::blackout);
    }

    // A step cross-fades the old screen out over the new one; half-way both show, and when the fade
    // has run out only the new screen is left.
    void stepsCrossFadeTheOldScreenOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("scene");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        const auto row = [](const char* name, QSize size, int scene, Stage from, Qt::Key key, Stage to) {
            QTest::newRow(name) << size << scene << int(from) << int(key) << int(to);
        };
        const QSize wide(1100, 860);
        const QSize narrow(760, 620);
        row("black-to-chart", wide, 1, Stage::blackout, Qt::Key_Right, Stage::chart);
        row("chart-to-insight", wide, 1, Stage::chart, Qt::Key_Right, Stage::insight);
        row("insight-to-next-black", wide, 1, Stage::insight, Qt::Key_Return, Stage::blackout);
        row("chart-back-to-black", wide, 4, Stage::chart, Qt::Key_Left, Stage::blackout);
        row("exhibit-insight-to-next-black", wide, 4, Stage::insight, Qt::Key_Right, Stage::blackout);
        row("skip-to-insight", wide, 6, Stage::chart, Qt::Key_S, Stage::insight);
        row("narrow-chart-to-insight", narrow, 2, Stage::chart, Qt::Key_Right, Stage::insight);
        row("narrow-insight-to-next-black", narrow, 2, Stage::insight, Qt::Key_Right, Stage::blackout);
    }
    void stepsCrossFadeTheOldScreenOut()
    {
        QFETCH(QSize, size);
        QFETCH(int, scene);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        RealViews views;
        HeldAnimationTime time;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        model.jump(scene);
        if (Stage(from) == Stage::blackout) {
            // The last beat of the black screen: one step back from the chart.
            toStage(model, Stage::chart);
            model.previous();
        } else {
            toStage(model, Stage(from));
        }
        QCOMPARE(model.stage(), Stage(from));
        const auto drawIn = [&](std::chrono::milliseconds by) {
            w.clock.advance(by);
            time.pass(by.count());
            if (SceneBody* body = w.view().stage()->body())
                body->chart()->tick();
        };
        drawIn(std::chrono::milliseconds(20000));
        QVERIFY(w.window->findChildren<FadeOverlay*>().isEmpty());
        const QString name = QStringLiteral("reveal-step-%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()));
        saveSnapshot(w.window->grab().toImage(), name.arg(QStringLiteral("from")));

        w.key(Qt::Key(key));
        QCOMPARE(model.stage(), Stage(to));
        drawIn(std::chrono::milliseconds(SceneStage::crossFadeMs / 2));
        saveSnapshot(w.window->grab().toImage(), name.arg(QStringLiteral("mid")));
        const QList<FadeOverlay*> fading = w.window->findChildren<FadeOverlay*>();
        if (Stage(from) != Stage::chart || Stage(to) != Stage::insight) {
            // Only the screen that was on show fades, never one the step merely passed through.
            QCOMPARE(fading.size(), 1);
            QVERIFY(fading.first()->opacity() > 0.2 && fading.first()->opacity() < 0.8);
        } else {
            // The chart widens and the story comes in within the same body.
            QVERIFY(fading.isEmpty());
        }

        drawIn(std::chrono::milliseconds(SceneStage::crossFadeMs * 2));
        QVERIFY(w.window->findChildren<FadeOverlay*>().isEmpty());
        saveSnapshot(w.window->grab().toImage(), name.arg(QStringLiteral("end")));
    }

    // The exhibit comes in with the insight after the body placed the chart: it still gets the whole
    // height the stage has (it was left at the chart movement's height, cut short).
    void anExhibitReachedByAStepTakesTheStagesHeight()
    {
        RealViews views;
        HeldAnimationTime time;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(1100, 860);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, stateTimeoutMs);
        RevealModel& model = w.model();
        // The exhibits are built on a worker thread after the player shows; until they arrive the
        // stage holds the scene's own chart.
        QTRY_VERIFY(!model.exhibits().scenes.empty());
        model.jump(1);
        toStage(model, Stage::chart);
        w.key(Qt::Key_Right);
        QCOMPARE(model.stage(), Stage::insight);
        w.clock.advance(std::chrono::milliseconds(20000));
        time.pass(20000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SceneBody* body = w.view().stage()->body();
        QVERIFY(body && body->wide());
        QVERIFY(body->chart()->findChild<QScrollArea*>(QStringLiteral("exhibitScroll")));
        // The exhibit grows as it draws in, frame by frame, to its full height.
        QTRY_COMPARE(body->chart()->geometry().bottom(), body->rect().bottom() - int(SceneBody::chartBottomPadding));
    }

    // Every scene's chart panel stands clear of the controls with its parts apart, and nothing in it
    // runs past the edge of what holds it, from the smallest main window to a large screen.
    void scenePanelsKeepInsideTheirRoom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("stage");
        QTest::newRow("smallest main window, chart") << QSize(960, 620) << int(Stage::chart);
        QTest::newRow("smallest main window, insight") << QSize(960, 620) << int(Stage::insight);
        QTest::newRow("sample window, chart") << QSize(1100, 860) << int(Stage::chart);
        QTest::newRow("large screen, chart") << QSize(1600, 1000) << int(Stage::chart);
        QTest::newRow("large screen, insight") << QSize(1600, 1000) << int(Stage::insight);
    }
    void scenePanelsKeepInsideTheirRoom()
    {
        QFETCH(QSize, size);
        QFETCH(int, stage);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(size);
        QTRY_COMPARE(w.view().screen(), Screen::player);
        RevealModel& model = w.model();
        QTRY_VERIFY(!model.exhibits().scenes.empty());
        for (int scene = 0; scene < int(model.scenes().size()); ++scene) {
            model.jump(scene);
            toStage(model, Stage(stage));
            w.clock.advance(std::chrono::milliseconds(20000));
            settle();
            // What a movement replaced is deleted on the next turn of the event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
            SceneBody* body = w.view().stage()->body();
            QVERIFY(body && body->wide());
            ChartStage* panel = body->chart();
            const QString where = QStringLiteral("scene %1").arg(scene);
            const int panelBottom = panel->mapTo(w.window.get(), QPoint(0, panel->height())).y();
            const int barTop = w.view().controls()->mapTo(w.window.get(), QPoint()).y();
            QVERIFY2(panelBottom <= barTop - int(SceneBody::chartBottomPadding), qPrintable(where));
            for (auto* ribbon : panel->findChildren<SignalRibbonChart*>()) {
                if (!ribbon->isVisible())
                    continue;
                QVERIFY2(
                    ribbon->canvas()->geometry().bottom() < ribbon->exactToggle()->geometry().top(), qPrintable(where));
                // Every legend entry stands whole in the legend, however little room the trend leaves it.
                const QWidget* legend = ribbon->findChild<QWidget*>(QStringLiteral("legend"));
                const auto items = SignalRibbonChart::legendItems(ribbon->playback().ribbons, legend->width());
                QVERIFY2(items.isEmpty() || items.last().end() <= legend->width(), qPrintable(where));
                QVERIFY2(!ribbon->trendButton()->isVisible()
                        || legend->geometry().right() < ribbon->trendButton()->geometry().left(),
                    qPrintable(where));
            }
            for (QWidget* part : panel->findChildren<QWidget*>()) {
                QWidget* holder = part->parentWidget();
                // A scroll view's content may run past its viewport; that is what it scrolls.
                if (!part->isVisible() || holder->objectName() == QLatin1String("qt_scrollarea_viewport"))
                    continue;
                QVERIFY2(part->x() >= 0 && part->x() + part->width() <= holder->width(),
                    qPrintable(QStringLiteral("%1: %2 %3 spans %4 to %5 in %6 wide")
                                   .arg(where, QString::fromLatin1(part->metaObject()->className()), part->objectName())
                                   .arg(part->x())
                                   .arg(part->x() + part->width())
                                   .arg(holder->width())));
            }
        }
        saveSnapshot(w.window->grab().toImage(),
            QStringLiteral("reveal-panel-%1x%2-%3")
                .arg(size.width())
                .arg(size.height())
                .arg(RevealModel::stageName(Stage(stage))));
    }

    // The provenance line of a measured scene is a row of labels (how much was counted, where the numbers
    // came from, how confident the read is): on the black screen's finding card and under the chart's
    // context rail (at most two lines there) it breaks only between them, each shown whole.
    void provenanceLineKeepsItsLabelsWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("sample window at its smallest") << QSize(720, 600);
        QTest::newRow("smallest main window") << QSize(960, 620);
    }
    void provenanceLineKeepsItsLabelsWhole()
    {
        QFETCH(QSize, size);
        RealViews views;
        FakeSleeper sleeper(nullptr);
        Window w(QStringLiteral("sample"), sleeper);
        w.window->resize(size);
        QTRY_COMPARE(w.view().screen(), Screen::player);
        RevealModel& model = w.model();
        QTRY_VERIFY(!model.exhibits().scenes.empty());
        int rails = 0;
        for (int scene = 0; scene < int(model.scenes().size()); ++scene) {
            for (const Stage stage : {Stage::blackout, Stage::chart, Stage::insight}) {
                model.jump(scene);
                toStage(model, stage);
                w.clock.advance(std::chrono::milliseconds(20000));
                settle();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                settle();
                const std::optional<FindingFrame> finding = model.currentFinding();
                if (!finding || finding->footer.isEmpty())
                    continue;
                const QString where = QStringLiteral("scene %1, %2").arg(scene).arg(RevealModel::stageName(stage));
                ClampedText* footer = nullptr;
                if (stage == Stage::blackout) {
                    for (FindingExhibit* card : w.window->findChildren<FindingExhibit*>())
                        if (card->isVisible())
                            footer = card->findChild<ClampedText*>(QStringLiteral("footer"));
                    if (!footer)
                        continue;
                } else {
                    footer = w.view().stage()->body()->chart()->findChild<ClampedText*>(QStringLiteral("footer"));
                    QVERIFY2(footer && footer->isVisible(), qPrintable(where));
                    ++rails;
                }
                QStringList labels;
                for (const QString& entry : finding->footer)
                    labels << entry.toUpper();
                const QStringList shown = footer->linesAt(footer->width());
                QVERIFY2(!shown.isEmpty(), qPrintable(where));
                QVERIFY2(footer->height() >= footer->heightForWidth(footer->width()), qPrintable(where));
                // Every label is shown whole, the confidence too, on as many lines as the rail needs.
                QStringList seen;
                for (const QString& line : shown) {
                    const QStringList pieces = line.split(FindingExhibit::footerSeparator);
                    for (const QString& piece : pieces)
                        QVERIFY2(labels.contains(piece),
                            qPrintable(QStringLiteral("%1: \"%2\" in \"%3\"").arg(where, piece, line)));
                    seen << pieces;
                }
                QCOMPARE(seen, labels);
            }
        }
        QVERIFY(rails > 0);
    }

    void stageHeightLeavesRoomForTheBars_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("stage");
        QTest::newRow("400 tall") << 400.0 << 280.0;
        QTest::newRow("900 tall") << 900.0 << 770.0;
        QTest::newRow("300 tall") << 300.0 << 280.0;
    }
    void stageHeightLeavesRoomForTheBars()
    {
        QFETCH(double, height);
        QFETCH(double, stage);
        QCOMPARE(RevealView::stageSize({1000, height}), QSizeF(1000, stage));
    }

private:
    std::unique_ptr<ScratchSettings> m_settings;
};

QV_TEST_CLASS(RevealViewTest)
#include "RevealViewTest.moc"
