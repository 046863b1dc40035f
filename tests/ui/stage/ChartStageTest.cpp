/*
 * Checks which visual the chart stage shows (scene chart, ribbon or exhibit), how far it is drawn,
 * and when the stage stops ticking. Recorder installs itself as the factory for the neighbouring
 * views, so the tests can read the arguments and progress values the stage hands out. A typical
 * test prepares a read, wraps it in a StageModel with its own clock and sleeper, steps the model
 * to the wanted movement, and then builds the panel for the current scene. Time passes through
 * advanceSeconds, and tick() then makes the panel read the new time. Changes that arrive through
 * the event loop are polled with QTRY_VERIFY.
 */
#include "TestRegistry.h"

#include "StageModelFixture.h"
#include "StageTestSupport.h"

#include "ui/design/SystemLabel.h"
#include "ui/design/TextLine.h"
#include "ui/design/Vitrel.h"
#include "ui/design/WrappedText.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/stage/ChartStage.h"
#include "ui/stage/ChartTitle.h"
#include "ui/stage/ContextRail.h"
#include "ui/stage/StageViews.h"

#include <QScrollArea>
#include <QTest>

using namespace qv;
using Stage = RevealModel::Stage;

namespace {

// Records what the chart stage asks of the neighbouring views, and hands out plain widgets.
struct Recorder
{
    // The lists grow in call order, so last() is the most recent request or progress value.
    QList<StageViews::SceneChartArgs> charts;
    QList<StageViews::ExhibitArgs> exhibits;
    QList<double> exhibitProgress;
    QList<double> ribbonProgress;

    // The setters are static and the lambdas hold this, so a Recorder has to be declared before
    // the panel and outlive it. The tests do so by making it their first local.
    Recorder()
    {
        StageViews::setSceneChart([this](const StageViews::SceneChartArgs& a) {
            charts << a;
            return new QWidget;
        });
        StageViews::setExhibit([this](const StageViews::ExhibitArgs& a) {
            exhibits << a;
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("exhibit"));
            // A progress view is a widget paired with a callback; the stage pushes progress
            // through the callback, and here it lands in a list instead of moving a drawing.
            return StageViews::ProgressView {w, [this](double p) { exhibitProgress << p; }};
        });
        StageViews::setRibbonChart([this](const StageViews::RibbonArgs&) {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("ribbon"));
            return StageViews::ProgressView {w, [this](double p) { ribbonProgress << p; }};
        });
    }
    // Empties the three static slots again. Otherwise the next test would call lambdas whose
    // recorder is gone, and the placeholder test, which needs empty slots, would find them filled.
    ~Recorder()
    {
        StageViews::setSceneChart({});
        StageViews::setExhibit({});
        StageViews::setRibbonChart({});
    }
};

// Two plain scenes, with a signal playback attached to the first one only. That playback is what
// makes the stage choose the ribbon over the scene chart; with note false its note stays empty.
test::PreparedRead readWithPlayback(bool note)
{
    test::PreparedRead read = test::preparedRead({{1, 3000, false}, {1, 3000, false}});
    SceneSignalPlayback playback;
    playback.title = QStringLiteral("Who carried the conversation");
    playback.subtitle = QStringLiteral("Your messages against theirs, week by week");
    if (note)
        playback.note = QStringLiteral("Counts before March are sampled.");
    read.presentation.signalPlaybacks[0] = playback;
    return read;
}

// There is no bound on the loop, so the wanted stage must be one that repeated advance() calls can
// reach from where the model stands.
void toStage(RevealModel& model, Stage stage)
{
    while (model.stage() != stage)
        model.advance();
}

// The first scene whose exhibit has a visual (or has none), once the exhibits are built.
std::optional<int> sceneWithExhibit(RevealModel& model, bool available)
{
    // The search moves the model: it is left on the scene found, or on the last scene when none
    // matches. Callers therefore jump again before they build a panel. Before the exhibits are
    // built currentExhibit() is empty, and the search finds nothing.
    for (int i = 0; i < model.scenes().size(); ++i) {
        model.jump(i);
        if (const auto exhibit = model.currentExhibit(); exhibit && exhibit->available() == available)
            return i;
    }
    return std::nullopt;
}

// Passes a missing chip on as null, so a caller must check the chip before it reads the label.
VitrelUI::TextLine* chipLabel(ExhibitChip* chip)
{
    return chip ? chip->findChild<VitrelUI::TextLine*>() : nullptr;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after.
class ChartStageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fit a straight rescale of the last 0.28 of the scene: (0.86 - 0.72) / 0.28 = 0.5.
    // Before 0.72 the result stays at 0, where the bare formula would give about -0.79 for 0.5.
    void exhibitProgress_data()
    {
        QTest::addColumn<double>("scene");
        QTest::addColumn<double>("exhibit");
        QTest::newRow("chart movement") << 0.5 << 0.0;
        QTest::newRow("insight begins") << 0.72 << 0.0;
        QTest::newRow("halfway") << 0.86 << 0.5;
        QTest::newRow("drawn") << 1.0 << 1.0;
    }

    void exhibitProgress()
    {
        QFETCH(double, scene);
        QFETCH(double, exhibit);
        // An absolute tolerance is used because the expected value can be 0, where QCOMPARE's
        // relative comparison of doubles allows no rounding error.
        QVERIFY(qAbs(ChartStage::exhibitProgress(scene) - exhibit) < 1e-9);
    }

    void keysAndHeader()
    {
        // The key keeps the zero-based scene index, while the insight line below counts from one:
        // index 2 reads "Insight 3". The line also turns the underscores of the scene id into
        // spaces.
        QCOMPARE(ChartStage::settleKey(2, Stage::chart, false), QStringLiteral("2-chart-false"));
        QCOMPARE(ChartStage::settleKey(0, Stage::insight, true), QStringLiteral("0-insight-true"));
        CinematicScene scene;
        scene.id = QStringLiteral("the_long_pause");
        QCOMPARE(ChartStage::insightLine(2, scene), QStringLiteral("Insight 3 \u00B7 the long pause"));
    }

    void plainSceneShowsItsLineAndChartPanel()
    {
        Recorder views;
        test::StageModel reveal(test::preparedRead({{1, 3000, false}, {1, 3000, false}}));
        toStage(*reveal.model, Stage::chart);
        // With no playback and no exhibit in the chart movement, the scene chart is the visual
        // left. The 260 given here must come out again as chartHeight.
        ChartStage panel(*reveal.model, reveal.model->current().value(), 260, true, {}, &reveal.clock, &reveal.sleeper);
        QCOMPARE(panel.visual(), ChartStage::Visual::sceneChart);
        QCOMPARE(panel.findChild<VitrelUI::SystemLabel*>(QStringLiteral("insightLine"))->text(),
            QStringLiteral("Insight 1 \u00B7 scene 1"));
        QCOMPARE(views.charts.size(), 1);
        QCOMPARE(views.charts[0].sceneIndex, 0);
        QCOMPARE(views.charts[0].isStatic, false);
        QCOMPARE(views.charts[0].chartHeight, 260.0);
        // The panel draws in on the stage's clock, so it keeps time with the scene it belongs to.
        QCOMPARE(views.charts[0].clock, static_cast<const Clock*>(&reveal.clock));
        QVERIFY(!panel.exhibitChip());
    }

    void progressFollowsTheModelsClockAndSettles()
    {
        Recorder views;
        test::StageModel reveal(readWithPlayback(false));
        toStage(*reveal.model, Stage::chart);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        QCOMPARE(panel.visual(), ChartStage::Visual::ribbon);
        QVERIFY(!panel.isSettled());
        QVERIFY(panel.isFrameClockRunning());
        reveal.advanceSeconds(1.6);
        panel.tick();
        const double expected = reveal.model->sceneProgress(reveal.clock.now(), false);
        // Keeps the comparison meaningful: a progress stuck at 0 or 1 on both sides would match
        // too. The upper bound also shows that the scene has not reached the point where the
        // insight begins.
        QVERIFY(expected > 0.5 && expected < 0.72);
        QCOMPARE(panel.progress(), expected);
        QCOMPARE(views.ribbonProgress.last(), expected);
        // The settle wait: the 3.2 s of the chart movement less what had passed, plus 0.1 s.
        QTRY_VERIFY(panel.isSettled());
        // 3200 - 0 + 100 = 3300 ms, so the wait was worked out when the panel was built, before
        // the clock moved. Worked out after the 1.6 s it would have been 1700 ms.
        QCOMPARE(reveal.sleeper.sleeps().back(), std::chrono::milliseconds(3300));
        QVERIFY(!panel.isFrameClockRunning());
    }

    void noteOnlyInTheChartMovement()
    {
        Recorder views;
        test::StageModel reveal(readWithPlayback(true));
        toStage(*reveal.model, Stage::chart);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        QVERIFY(panel.findChild<ChartTitle*>());
        QVERIFY(panel.findChild<VitrelUI::WrappedText*>(QStringLiteral("note")));
        reveal.model->advance();
        QCOMPARE(reveal.model->stage(), Stage::insight);
        // Polled, so the note may be removed on a later turn of the event loop. The title has to
        // survive the same change of movement.
        QTRY_VERIFY(!panel.findChild<VitrelUI::WrappedText*>(QStringLiteral("note")));
        QVERIFY(panel.findChild<ChartTitle*>());
    }

    void pauseSettlesAtOnceAndReduceMotionDrawsItAll()
    {
        Recorder views;
        test::StageModel reveal(readWithPlayback(false));
        toStage(*reveal.model, Stage::chart);
        reveal.model->setAutoplay(true);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        reveal.advanceSeconds(0.8);
        reveal.model->togglePause();
        // No tick() comes between the pause and these checks, so the panel must react to the
        // model's change by itself, without waiting for a frame.
        QVERIFY(panel.isSettled());
        QVERIFY(!panel.isFrameClockRunning());
        const double frozen = panel.progress();
        // The clock runs on for two seconds while the model is paused; the extra tick must not
        // carry the drawing further.
        reveal.advanceSeconds(2);
        panel.tick();
        QCOMPARE(panel.progress(), frozen);
        // Reduced motion wins over the pause: the frozen drawing jumps to complete without a tick.
        reveal.settings.settings().setReduceMotion(true);
        QCOMPARE(panel.progress(), 1.0);
        // Resuming must not restart the frame clock, since a fully drawn panel has nothing left to
        // animate.
        reveal.model->togglePause();
        QVERIFY(!panel.isFrameClockRunning());
    }

    void findingSceneCarriesItsRail()
    {
        Recorder views;
        // The third field, true here and false in the plain reads, makes this a finding scene. Its
        // context rail takes the place of the insight line and follows the same scene progress as
        // the chart.
        test::StageModel reveal(test::preparedRead({{1, 3000, true}}));
        toStage(*reveal.model, Stage::chart);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        auto* rail = panel.findChild<ContextRail*>();
        QVERIFY(rail);
        QVERIFY(!panel.findChild<QWidget*>(QStringLiteral("insightLine")));
        reveal.advanceSeconds(1.6);
        panel.tick();
        QCOMPARE(rail->progress(), reveal.model->sceneProgress(reveal.clock.now(), false));
    }

    void chipsArriveWithTheExhibits()
    {
        Recorder views;
        test::StageModel reveal(test::sampleRead());
        toStage(*reveal.model, Stage::insight);
        // The panel is built before the exhibits exist, so the chips must be added to a panel that
        // is already standing.
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        // Until the background build delivers there is no exhibit: no chips, the timeline visual.
        QVERIFY(!reveal.model->currentExhibit());
        QVERIFY(!panel.exhibitChip());
        QVERIFY(panel.visual() != ChartStage::Visual::exhibit);
        QTRY_VERIFY(panel.exhibitChip());
    }

    void exhibitAndTimelineChips()
    {
        Recorder views;
        test::StageModel reveal(test::sampleRead());
        QTRY_VERIFY(!reveal.model->exhibits().scenes.empty());
        const std::optional<int> drawable = sceneWithExhibit(*reveal.model, true);
        // This second search moves the model off the drawable scene, hence the jump back below.
        // The sample need not contain an undrawable exhibit, so only the first result is required.
        const std::optional<int> undrawable = sceneWithExhibit(*reveal.model, false);
        QVERIFY(drawable);
        reveal.model->jump(*drawable);
        toStage(*reveal.model, Stage::chart);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        QVERIFY(!panel.exhibitChip()); // no chips in the chart movement
        reveal.model->advance();
        QVERIFY(panel.showsExhibit());
        QVERIFY(panel.exhibitChip()->isSelected());
        QVERIFY(panel.findChild<QScrollArea*>(QStringLiteral("exhibitScroll")));
        // Chapters count from one, while scene indexes count from zero.
        QCOMPARE(views.exhibits.last().chapter, *drawable + 1);
        QCOMPARE(views.exhibitProgress.last(), 0.0); // the insight movement has just begun
        // Long enough to bring the scene to its end, where (1.0 - 0.72) / 0.28 gives the exhibit a
        // progress of exactly 1.
        reveal.advanceSeconds(1.8);
        panel.tick();
        QCOMPARE(views.exhibitProgress.last(), 1.0);

        QTest::mouseClick(panel.timelineChip(), Qt::LeftButton);
        QVERIFY(panel.visual() != ChartStage::Visual::exhibit);
        QVERIFY(panel.timelineChip()->isSelected());
        QVERIFY(!panel.exhibitChip()->isSelected());
        // Back in the chart movement the exhibit is never shown, whatever was chosen.
        QTest::mouseClick(panel.exhibitChip(), Qt::LeftButton);
        // Choosing the exhibit just before stepping back makes the check strict: the choice stands
        // at its most favourable, and the chart movement still has to ignore it.
        reveal.model->previous();
        toStage(*reveal.model, Stage::chart);
        QVERIFY(!panel.showsExhibit());
        QVERIFY(!panel.exhibitChip());

        if (!undrawable)
            return;
        reveal.model->jump(*undrawable);
        toStage(*reveal.model, Stage::insight);
        // An exhibit without a visual opens on the timeline, yet its chip can still be chosen. The
        // fourth argument is false here, unlike in the other panels, and with it the panel puts no
        // scroll area round the exhibit.
        ChartStage other(
            *reveal.model, reveal.model->current().value(), 240, false, {}, &reveal.clock, &reveal.sleeper);
        QVERIFY(!other.showsExhibit());
        QVERIFY(other.timelineChip()->isSelected());
        QTest::mouseClick(other.exhibitChip(), Qt::LeftButton);
        QVERIFY(other.showsExhibit());
        QVERIFY(!other.findChild<QScrollArea*>()); // not scrolled by the panel
    }

    void chipsNameTheirVisuals_data()
    {
        QTest::addColumn<bool>("chooseTimeline");
        QTest::addColumn<bool>("exhibitSelected");
        QTest::newRow("the exhibit, as it opens") << false << true;
        QTest::newRow("the timeline, once chosen") << true << false;
    }

    void chipsNameTheirVisuals()
    {
        QFETCH(bool, chooseTimeline);
        QFETCH(bool, exhibitSelected);
        Recorder views;
        test::StageModel reveal(test::sampleRead());
        QTRY_VERIFY(!reveal.model->exhibits().scenes.empty());
        const std::optional<int> scene = sceneWithExhibit(*reveal.model, true);
        QVERIFY(scene);
        reveal.model->jump(*scene);
        toStage(*reveal.model, Stage::insight);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 240, true, {}, &reveal.clock, &reveal.sleeper);
        // A first layout gives the chips their geometry, so that the click below lands on a placed
        // widget.
        test::layOutAndGrab(panel, 640);
        if (chooseTimeline)
            QTest::mouseClick(panel.timelineChip(), Qt::LeftButton);
        // Laid out again because the click changes the panel. The choice is part of the image
        // name, which keeps the two rows' pictures apart.
        const QImage image = test::layOutAndGrab(panel, 640,
            QStringLiteral("chart-stage-chips-%1")
                .arg(chooseTimeline ? QStringLiteral("timeline") : QStringLiteral("exhibit")));
        QVERIFY(test::hasInk(image));

        const std::pair<ExhibitChip*, QString> chips[] {
            {panel.exhibitChip(), QStringLiteral("Exhibit")}, {panel.timelineChip(), QStringLiteral("Timeline")}};
        for (const auto& [chip, text] : chips) {
            QVERIFY(chip);
            // One flag serves both chips, as exactly one is selected. With exhibitSelected false,
            // "Exhibit" gives true == false, so unselected, and "Timeline" gives false == false,
            // so selected.
            const bool selected = (text == QStringLiteral("Exhibit")) == exhibitSelected;
            QCOMPARE(chip->isSelected(), selected);
            QCOMPARE(chipLabel(chip)->text(), text);
            QCOMPARE(chipLabel(chip)->textFont(), Vitrel::Typography::label(11.5, QFont::Medium));
            QCOMPARE(chipLabel(chip)->color(), selected ? Vitrel::Palette::textPrimary : Vitrel::Palette::textTertiary);
            QVERIFY(!chipLabel(chip)->isCut());
            QCOMPARE(chip->focusPolicy(), Qt::StrongFocus);
        }
        // Side by side, "Exhibit" first, 8 points apart.
        const QRect exhibit = panel.exhibitChip()->geometry();
        const QRect timeline = panel.timelineChip()->geometry();
        // QRect::right() is the last column inside the rectangle, hence the extra 1: a chip
        // spanning 0 to 59 and one starting at 68 leave 68 - 59 - 1 = 8.
        QCOMPARE(timeline.left() - exhibit.right() - 1, 8);
        QCOMPARE(timeline.center().y(), exhibit.center().y());
    }

    void placeholdersStandInUntilTheViewsAreInstalled()
    {
        // No Recorder here on purpose: with the factory slots empty, the stage has to supply a
        // widget of its own.
        test::StageModel reveal(readWithPlayback(true));
        toStage(*reveal.model, Stage::chart);
        ChartStage panel(*reveal.model, reveal.model->current().value(), 220, true, {}, &reveal.clock, &reveal.sleeper);
        QCOMPARE(panel.visualWidget()->objectName(), QStringLiteral("stagePlaceholder"));
        // Some time must pass before the grab, so that the placeholder is pictured partway through
        // the movement.
        reveal.advanceSeconds(1.2);
        panel.tick();
        QVERIFY(test::hasInk(test::layOutAndGrab(panel, 640, QStringLiteral("chart-stage-ribbon"))));
    }
};

// Registers the class with the test runner. The .moc include that follows is needed because a
// Q_OBJECT class is defined in a .cpp file.
QV_TEST_CLASS(ChartStageTest)
#include "ChartStageTest.moc"
