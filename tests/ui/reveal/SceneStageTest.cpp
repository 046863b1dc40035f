/*
 * Checks how a reveal scene is laid out and which widget the stage shows as the model steps.
 * Static SceneBody functions are compared with a table of sizes, with no widget built. The other
 * tests build a SceneStage on a RevealModel, step the model, and look at once at what the stage
 * holds: a black screen or a chart body. QPointers taken before a step tell whether a widget was
 * kept or replaced.
 */
#include "Snapshot.h"
#include "TestRegistry.h"

#include "../stage/StageModelFixture.h"

#include "ui/design/Vitrel.h"
#include "ui/reveal/SceneBody.h"
#include "ui/reveal/SceneStage.h"
#include "ui/stage/BlackoutStage.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/StoryCopy.h"

#include <QScrollArea>
#include <QTest>

using namespace qv;
using Stage = RevealModel::Stage;

namespace {

RevealServices offline(test::StageModel& read)
{
    RevealServices services;
    services.clock = &read.clock;
    services.sleeper = &read.sleeper;
    services.intro.makePlayer = {};
    return services;
}

void toStage(RevealModel& model, Stage stage)
{
    // Steps one at a time, as a reader would. The stage asked for must still lie ahead, or the
    // loop does not end.
    while (model.stage() != stage)
        model.advance();
}

} // namespace

class SceneStageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizesFollowTheStage_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("chartHeight");
        QTest::addColumn<double>("storyWidth");
        QTest::addColumn<double>("gutter");
        // The rows sit on the limits. 900 is the first wide width and 899 the last narrow one.
        // Story width is 0.46 of the width, from 380 to 600: 900 gives 414, and 1400 would give
        // 644 but stops at 600. The gutter is 0.052 of it, from 20 to 60. Chart height is 0.42 of
        // the height, from 180 to 360, so 300 gives 180 and not 126.
        QTest::newRow("900 wide, 300 tall") << 900.0 << 300.0 << true << 180.0 << 414.0 << 46.8;
        QTest::newRow("899 wide") << 899.0 << 600.0 << false << 252.0 << 413.54 << 46.748;
        QTest::newRow("1100 wide, 600 tall") << 1100.0 << 600.0 << true << 252.0 << 506.0 << 57.2;
        QTest::newRow("1400 wide, 1000 tall") << 1400.0 << 1000.0 << true << 360.0 << 600.0 << 60.0;
        QTest::newRow("380 wide") << 380.0 << 600.0 << false << 252.0 << 380.0 << 20.0;
        QTest::newRow("1000 wide") << 1000.0 << 600.0 << true << 252.0 << 460.0 << 52.0;
    }
    void sizesFollowTheStage()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, wide);
        QFETCH(double, chartHeight);
        QFETCH(double, storyWidth);
        QFETCH(double, gutter);
        QCOMPARE(SceneBody::isWide(width), wide);
        QCOMPARE(SceneBody::chartHeight(height), chartHeight);
        QVERIFY(qFuzzyCompare(SceneBody::storyWidth(width), storyWidth));
        QVERIFY(qFuzzyCompare(Vitrel::Metrics::pageGutter(width), gutter));
        // The frames below place chart and story side by side, which a narrow stage does not do.
        if (!wide)
            return;
        // The chart stands alone, centred and at most 940 wide; then shares the row with the story.
        const SceneBody::WideFrames alone = SceneBody::wideFrames({width, height}, 0);
        QVERIFY(alone.chart.width() <= 940);
        QVERIFY(qFuzzyCompare(alone.chart.center().x(), width / 2));
        // At 0 the story waits past the right edge, fully transparent, so it can slide in as the
        // second argument goes to 1.
        QVERIFY(alone.story.left() >= width);
        QCOMPARE(alone.storyOpacity, 0.0);
        const SceneBody::WideFrames beside = SceneBody::wideFrames({width, height}, 1);
        QVERIFY(qFuzzyCompare(beside.chart.left(), gutter));
        QVERIFY(qFuzzyCompare(beside.story.right(), width - gutter));
        QVERIFY(qFuzzyCompare(beside.story.left() - beside.chart.right(), 22));
        QCOMPARE(beside.chart.top(), 12.0);
        // The chart keeps clear of the controls below the stage.
        QCOMPARE(alone.chart.bottom(), height - SceneBody::chartBottomPadding);
        QCOMPARE(beside.chart.bottom(), height - SceneBody::chartBottomPadding);
    }

    void showsOneMovementAtATimeAndABodyPerScene()
    {
        test::StageModel read(test::preparedRead({{2, 3000, false}, {1, 3000, false}}));
        RevealModel& model = *read.model;
        SceneStage stage(model, {1100, 600}, {}, offline(read));
        stage.resize(1100, 600);
        stage.show();
        QVERIFY(stage.blackout());
        QVERIFY(!stage.body());
        // A QPointer turns null when its widget is destroyed, so it can be compared after later
        // steps without dangling.
        const QPointer<BlackoutStage> firstBlack = stage.blackout();

        // A beat step keeps the black screen.
        model.advance();
        QCOMPARE(stage.blackout(), firstBlack.data());
        toStage(model, Stage::chart);
        QVERIFY(!stage.blackout());
        QVERIFY(stage.body());
        QCOMPARE(stage.currentBodyKey(), QStringLiteral("0-scene_1"));
        QVERIFY(stage.body()->wide());
        // Before the insight the story may be hidden itself or through the scroller around it;
        // either will do.
        QVERIFY(stage.body()->story()->isHidden() || stage.body()->scroller()->isHidden());
        const QPointer<SceneBody> body = stage.body();

        // The insight keeps the body and brings the story in.
        model.advance();
        QCOMPARE(stage.body(), body.data());
        QVERIFY(!stage.body()->scroller()->isHidden());
        test::saveSnapshot(stage.grab().toImage(), QStringLiteral("reveal-stage-insight"));

        // The next scene's black screen is a fresh one; a jump under it keeps it.
        model.advance();
        // No event loop runs between the step and this check, so the old body has to be gone by
        // the end of the step.
        QVERIFY(body.isNull());
        QVERIFY(stage.blackout());
        // A destroyed first screen reads as null here, and a living one must have another address.
        QVERIFY(stage.blackout() != firstBlack.data() || firstBlack.isNull());
        const QPointer<BlackoutStage> secondBlack = stage.blackout();
        model.jump(0);
        QCOMPARE(stage.blackout(), secondBlack.data());

        // Skipping straight to an insight makes a body with the story already in.
        model.skipToInsight();
        QVERIFY(stage.body());
        // A scene entered at its insight has no chart step to slide from, so the story starts
        // fully shown.
        QCOMPARE(stage.body()->storyShown(), 1.0);
    }

    void aNarrowStageStacksTheStoryUnderTheChart()
    {
        test::StageModel read(test::preparedRead({{1, 3000, false}}));
        RevealModel& model = *read.model;
        SceneStage stage(model, {760, 480}, {}, offline(read));
        stage.resize(760, 480);
        stage.show();
        toStage(model, Stage::chart);
        SceneBody* body = stage.body();
        QVERIFY(body);
        QVERIFY(!body->wide());
        QVERIFY(body->story()->isHidden());
        model.advance();
        QVERIFY(!body->story()->isHidden());
        // The whole column scrolls; the chart and the story sit in it.
        QVERIFY(body->scroller()->widget()->isAncestorOf(body->chart()));
        QVERIFY(body->scroller()->widget()->isAncestorOf(body->story()));
        test::saveSnapshot(stage.grab().toImage(), QStringLiteral("reveal-stage-stacked"));

        // Widening the window past the breakpoint lays the same scene out side by side.
        stage.setSize({1000, 480});
        // The stage is told its new size and the widget is resized to match, as at the start. The
        // checks after this use the body pointer taken earlier, so they rely on the stage
        // rearranging that body and not making another.
        stage.resize(1000, 480);
        QVERIFY(body->wide());
        QVERIFY(!body->scroller()->isAncestorOf(body->chart()));
    }
};

QV_TEST_CLASS(SceneStageTest)
#include "SceneStageTest.moc"
