#include "TestRegistry.h"

#include "../../core/reveal/HeldSleeper.h"
#include "../../core/reveal/RevealFixtures.h"

#include "FakeTime.h"
#include "RunTask.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "core/api/QuorvelAPI.h"
#include "core/design/MotionSettings.h"
#include "ui/design/PrimaryButton.h"
#include "ui/design/SheetHost.h"
#include "ui/dossier/DossierView.h"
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
#include "ui/reveal/SceneStage.h"
#include "ui/shell/ReportWindow.h"
#include "ui/stage/BlackoutStage.h"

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
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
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
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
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
        QTRY_VERIFY_WITH_TIMEOUT(sleeper.isHolding(), 20000);
        QCOMPARE(w.view().opening()->headlineText(), RevealModel::writingInsightsNote);
        snapshotSettled(*w.window, QStringLiteral("reveal-e2e-opening"));
        sleeper.release();
        QTRY_VERIFY_WITH_TIMEOUT(sleeper.sleeps().size() == 2 && sleeper.isHolding(), 20000);
        QCOMPARE(w.view().screen(), Screen::opening);
        sleeper.release();
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
        QCOMPARE(w.model().index(), 0);
        QCOMPARE(w.events.sent,
            (QStringList {QStringLiteral("cinematic_started:scene_1:none"),
                QStringLiteral("cinematic_scene_viewed:scene_1:none")}));
        w.key(Qt::Key_Right);
        QCOMPARE(w.model().beatIndex() + int(w.model().stage()), 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.window->windowTitle() != QStringLiteral("Quorvel"), 20000);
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
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::failure, 20000);
        QCOMPARE(w.view().failure()->message(), RevealModel::failedDuringAnalysisSentence);
        service.on(
            "GET", "/quorvel/job/job-9", StandInReply::json(200, R"({"jobId": "job-9", "status": "processing"})"));
        QTest::mouseClick(w.view().failure()->tryAgainButton(), Qt::LeftButton);
        QCOMPARE(w.view().screen(), Screen::opening);
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::failure, 20000);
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
            QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
            w.model().jump(3);
            w.key(Qt::Key_S);
            QTest::mouseClick(w.view().chrome()->closeButton(), Qt::LeftButton);
            QTRY_VERIFY(!w.window->isVisible());
        }
        Window again(QStringLiteral("sample"), sleeper);
        QTRY_COMPARE_WITH_TIMEOUT(again.view().screen(), Screen::player, 20000);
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
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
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
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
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
        QTRY_COMPARE_WITH_TIMEOUT(w.view().screen(), Screen::player, 20000);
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

        // The chart builder opens as a window-modal sheet, each time with its event.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(w.view().chrome()->labButton(), Qt::LeftButton);
            QVERIFY(w.view().showsLab());
            QVERIFY(w.view().labSheet());
            QCOMPARE(w.view().labSheet()->windowModality(), Qt::WindowModal);
            w.view().closeLab();
            QTRY_VERIFY(!w.view().labSheet());
            QVERIFY(!w.view().showsLab());
        }
        QCOMPARE(w.events.count(QStringLiteral("cinematic_chart_lab_opened:none:chart_lab")), 2);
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
