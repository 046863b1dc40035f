#include "Snapshot.h"
#include "TestRegistry.h"

#include "../stage/StageModelFixture.h"

#include "ui/dossier/DossierSeams.h"
#include "ui/exhibits/SceneExhibitView.h"
#include "ui/report/ReportViews.h"
#include "ui/reveal/RevealControls.h"
#include "ui/reveal/SceneBody.h"
#include "ui/reveal/SceneRail.h"
#include "ui/reveal/SceneStage.h"
#include "ui/stage/BlackoutFrameView.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/StageViews.h"

#include <algorithm>

#include <QBoxLayout>
#include <QTest>

using namespace qv;
using Stage = RevealModel::Stage;

namespace {

// The player's stage, its scene rail and its bar in a shown, active window, on the model's manual
// clock, with the other areas' real charts and exhibits: stepped by the keys and the rail as a reader
// steps it. The views' own waits (the chart's settling) end when the clock reaches them.
struct Player
{
    test::StageModel read;
    test::ClockSleeper views {read.clock};
    QWidget window;
    SceneRail* rail;
    SceneStage* stage;

    explicit Player(const test::PreparedRead& prepared)
        : read(prepared)
    {
        ReportViews::install();
        RevealServices services;
        services.clock = &read.clock;
        services.sleeper = &views;
        services.intro.makePlayer = {};
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        rail = new SceneRail(model());
        column->addWidget(rail);
        stage = new SceneStage(model(), {1100, 600}, {}, services);
        stage->setMinimumSize(1100, 600);
        column->addWidget(stage, 1);
        column->addWidget(new RevealControls(model(), 1100, false));
        QPalette black = stage->palette();
        black.setColor(QPalette::Window, Qt::black);
        stage->setPalette(black);
        stage->setAutoFillBackground(true);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, qv::test::stateTimeoutMs));
    }
    ~Player()
    {
        window.hide();
        delete stage;
        // Waits called off with their views end on their next look at the clock, before it goes.
        QVERIFY(QTest::qWaitFor([this] { return views.waiting() == 0; }, test::stateTimeoutMs));
        StageViews::setSceneChart({});
        StageViews::setRibbonChart({});
        StageViews::setExhibit({});
        DossierSeams::shared() = DossierSeams::placeholders();
    }

    RevealModel& model() { return *read.model; }
    void key(Qt::Key key) { QTest::keyClick(&window, key); }
    void clickRail(int mark)
    {
        const QRectF strip = SceneRail::markStrips(rail->width(), rail->markCount()).at(mark);
        QTest::mouseClick(rail, Qt::LeftButton, {}, strip.center().toPoint());
    }
    void pass(double seconds) { read.advanceSeconds(seconds); }
    BlackoutFrameView* frame() { return stage->blackout() ? stage->blackout()->frame() : nullptr; }
    ChartStage* chart() { return stage->body() ? stage->body()->chart() : nullptr; }
};

// The brightest pixel in the middle of the stage, where the black screen's lines sit.
int brightestLine(SceneStage& stage, const QString& snapshotName)
{
    const QImage image = stage.grab().toImage();
    test::saveSnapshot(image, snapshotName);
    int best = 0;
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

// The first scene whose exhibit can be drawn, once the background build has delivered.
std::optional<int> sceneWithDrawableExhibit(RevealModel& model)
{
    for (int i = 0; i < model.scenes().size(); ++i) {
        if (const auto exhibit = model.exhibits().scene(model.scenes().at(i).id, i); exhibit && exhibit->available())
            return i;
    }
    return std::nullopt;
}

} // namespace

// Every frame of the black screen and every movement of the chart times itself from the step it
// belongs to, however the step was taken: a step names its new place before it restarts the clock.
class StageStepsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachBeatKeepsItsLeadAndFade_data()
    {
        QTest::addColumn<int>("beatsBefore");
        QTest::addColumn<QString>("step");
        QTest::addColumn<double>("leadMs");
        QTest::addColumn<double>("fadeInMs");
        QTest::newRow("a later beat, by the right arrow") << 0 << "right" << 400.0 << 1400.0;
        QTest::newRow("a later beat, by return") << 1 << "return" << 400.0 << 1400.0;
        QTest::newRow("back to the first beat, by the left arrow") << 1 << "left" << 2200.0 << 2800.0;
        QTest::newRow("another scene's first beat, from the rail") << 1 << "rail" << 2200.0 << 2800.0;
    }

    void eachBeatKeepsItsLeadAndFade()
    {
        QFETCH(int, beatsBefore);
        QFETCH(QString, step);
        QFETCH(double, leadMs);
        QFETCH(double, fadeInMs);
        Player player(test::preparedRead({{3, 3000, false}, {2, 3000, false}}));
        for (int i = 0; i < beatsBefore; ++i)
            player.model().advance();
        // The beat on screen has long been read.
        player.pass(10);
        QVERIFY(player.frame());
        QCOMPARE(BlackoutFrameView::visibility(0, player.frame()->moment()), 1.0);

        if (step == u"right")
            player.key(Qt::Key_Right);
        else if (step == u"return")
            player.key(Qt::Key_Return);
        else if (step == u"left")
            player.key(Qt::Key_Left);
        else
            player.clickRail(1);
        QCOMPARE(player.model().stage(), Stage::blackout);
        QCOMPARE(player.model().blackoutTiming().lead, leadMs);
        QCOMPARE(player.model().blackoutTiming().fadeIn, fadeInMs);

        player.pass(0.35);
        const BlackoutFrameView::Moment early = player.frame()->moment();
        QCOMPARE(early.elapsedMs, 350.0);
        QCOMPARE(BlackoutFrameView::visibility(0, early), 0.0);
        const int hidden = brightestLine(*player.stage, QStringLiteral("stage-steps-beat-hidden"));
        QVERIFY2(hidden < 60, qPrintable(QString::number(hidden)));

        player.pass((leadMs + fadeInMs) / 1000 - 0.35);
        QCOMPARE(BlackoutFrameView::visibility(0, player.frame()->moment()), 1.0);
        const int shown = brightestLine(*player.stage, QStringLiteral("stage-steps-beat-shown"));
        QVERIFY2(shown > 200, qPrintable(QString::number(shown)));
    }

    void aBlackScreenComingOnRunsItsFrameClock_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("the next scene, by the right arrow") << "right";
        QTest::newRow("the next scene, from the rail") << "rail";
    }

    // A black screen that a step brings on repaints itself while its lines fade in, from that step on,
    // however soon it gets its size.
    void aBlackScreenComingOnRunsItsFrameClock()
    {
        QFETCH(QString, step);
        Player player(test::preparedRead({{1, 3000, false}, {2, 3000, false}}));
        while (player.model().stage() != Stage::insight)
            player.model().advance();
        QVERIFY(!player.frame());

        if (step == u"right")
            player.key(Qt::Key_Right);
        else
            player.clickRail(1);
        QCOMPARE(player.model().index(), 1);
        QVERIFY(player.frame());
        QVERIFY(!player.frame()->lines().isEmpty());
        QVERIFY(player.frame()->isTicking());
    }

    void theInsightDrawsInAfterTheChart()
    {
        Player player(test::sampleRead());
        RevealModel& model = player.model();
        QTRY_VERIFY(!model.exhibits().scenes.empty());
        const std::optional<int> scene = sceneWithDrawableExhibit(model);
        QVERIFY(scene);
        player.clickRail(*scene);
        while (model.stage() == Stage::blackout)
            player.key(Qt::Key_Right);
        QCOMPARE(model.stage(), Stage::chart);

        // The chart movement plays out and settles.
        player.pass(3.5);
        ChartStage* chart = player.chart();
        QVERIFY(chart);
        QTRY_VERIFY(chart->isSettled());
        QCOMPARE(chart->progress(), 0.72);

        player.key(Qt::Key_Right);
        QCOMPARE(model.stage(), Stage::insight);
        QCOMPARE(player.chart(), chart);
        QCOMPARE(chart->visual(), ChartStage::Visual::exhibit);
        auto* exhibit = qobject_cast<SceneExhibitView*>(chart->visualWidget());
        QVERIFY(exhibit);
        QCOMPARE(chart->progress(), 0.72);
        QCOMPARE(exhibit->progress(), 0.0);
        QVERIFY(!chart->isSettled());

        player.pass(0.9);
        const double drawing = model.sceneProgress(player.read.clock.now(), false);
        QVERIFY(drawing > 0.9 && drawing < 1);
        QTRY_COMPARE(chart->progress(), drawing);
        QCOMPARE(exhibit->progress(), ChartStage::exhibitProgress(drawing));
        test::saveSnapshot(player.stage->grab().toImage(), QStringLiteral("stage-steps-insight-drawing"));

        player.pass(1.1);
        QTRY_VERIFY(chart->isSettled());
        QCOMPARE(chart->progress(), 1.0);
        QCOMPARE(exhibit->progress(), 1.0);
        QVERIFY(!chart->isFrameClockRunning());
        test::saveSnapshot(player.stage->grab().toImage(), QStringLiteral("stage-steps-insight-drawn"));
    }
};

QV_TEST_CLASS(StageStepsTest)
#include "StageStepsTest.moc"
