/*
 * Checks the report's exhibit views by building them from the sample report or from small
 * hand-made visuals, then reading back the texts they show, the chart and legend state they expose
 * and the pixels' text boxes. Most test slots are paired with a `_data` slot whose rows feed them
 * through QFETCH. The tests that use sample scenes index into one shared, constant set, so
 * initTestCase has to confirm its size first, and a test that needs a changed scene edits a copy.
 * Whole views are exercised alongside the static helpers behind them, which lets a wrong figure be
 * told apart from a wrong layout.
 */
#include "TestRegistry.h"

#include "ExhibitTestSupport.h"
#include "PaintedText.h"
#include "ScratchSettings.h"

#include "core/design/MotionSettings.h"
#include "core/exhibits/ExhibitDates.h"
#include "ui/design/RowButton.h"
#include "ui/exhibits/AsymmetryExhibit.h"
#include "ui/exhibits/ConflictExhibit.h"
#include "ui/exhibits/ExhibitChip.h"
#include "ui/exhibits/ExhibitDisclosure.h"
#include "ui/exhibits/ExhibitFrame.h"
#include "ui/exhibits/ExhibitLegend.h"
#include "ui/exhibits/ExhibitLineChart.h"
#include "ui/exhibits/ExhibitPalette.h"
#include "ui/exhibits/ExhibitReadingGuide.h"
#include "ui/exhibits/ExhibitTrajectory.h"
#include "ui/exhibits/FingerprintExhibit.h"
#include "ui/exhibits/FingerprintField.h"
#include "ui/exhibits/GenomeExhibit.h"
#include "ui/exhibits/LedgerTable.h"
#include "ui/exhibits/LoopExhibit.h"
#include "ui/exhibits/OutcomeExhibit.h"
#include "ui/exhibits/PhaseExhibit.h"
#include "ui/exhibits/ReciprocityExhibit.h"
#include "ui/exhibits/SceneExhibitView.h"
#include "ui/exhibits/TurnExhibit.h"
#include "ui/exhibits/VitrelExhibit.h"

#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace qv;

namespace {

// Consecutive daily windows starting on 3 March 2025 UTC, in epoch milliseconds: index 2 is 5
// March and index 5 is 8 March. Dates expected further down depend on this start. With n = 0 both
// lists stay empty.
TaxonomyWindows windows(int n)
{
    TaxonomyWindows w;
    for (int i = 0; i < n; ++i) {
        w.labels << ExhibitDates::isoDay(1'740'960'000'000.0 + i * 86'400'000.0);
        w.timestamps << 1'740'960'000'000.0 + i * 86'400'000.0;
    }
    return w;
}

// One value repeated for n windows; passing nullopt gives a series made of nothing but gaps.
SparseSeries constant(int n, std::optional<double> value)
{
    return SparseSeries(n, value);
}

// Two series in a fixed order the turn tests index by: [0] has the flag set and both a before and
// an after value, [1] has the flag clear and no before value. The split index is stored unchecked,
// so callers can pass one outside the windows. The label is 5 March whatever the index, and is
// absent only when the split is.
TurnVisual turn(std::optional<int> split, int n = 10)
{
    TurnVisual v;
    v.windows = windows(n);
    v.series = {{QStringLiteral("repair"), QStringLiteral("Repair"), true, constant(n, 0.1), 0.05, 0.12,
                    QStringLiteral("rose")},
        {QStringLiteral("warmth"), QStringLiteral("Warmth"), false, constant(n, 0.2), std::nullopt, 0.2,
            QStringLiteral("fell")}};
    v.splitIndex = split;
    v.splitLabel = split ? std::optional<QString>(QStringLiteral("2025-03-05")) : std::nullopt;
    v.claim = QStringLiteral("The largest shift.");
    return v;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in `_data` runs before its namesake,
// which is then called once per row. A pair must therefore keep matching names, and the QFETCH
// names and types must match the addColumn calls. `settings_` is a member, so it exists before
// initTestCase and lasts through the last test.
class ExhibitViewsTest : public QObject
{
    Q_OBJECT

    test::ScratchSettings settings_;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails. sampleExhibits() falls
    // back to an empty set when the sample cannot be read or parsed, so without the size check the
    // later `scenes[index]` reads would run past the end.
    void initTestCase()
    {
        QCOMPARE(test::sampleExhibits().scenes.size(), size_t(10));
        // Set before a view is built; later tests read opacities, bands and visibility straight
        // after setProgress, without waiting for any transition.
        Vitrel::Motion::setReduceMotion(true);
    }

    // `index` is the position in the sample's scenes, and the chapter shown is index + 1.
    // `expected` is a text from that exhibit's own content, so a row also catches a scene drawn
    // with another exhibit's view.
    void everySampleExhibitDraws_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fingerprint") << 0 << "MESSAGES ANALYSED";
        QTest::newRow("turn") << 1 << "Repair & reconciliation";
        QTest::newRow("asymmetry") << 2 << "Two people / The measured differences";
        QTest::newRow("loop") << 3 << "THE REPEATING SEQUENCE";
        QTest::newRow("phases") << 4 << PhaseExhibit::stripNote;
        QTest::newRow("genome") << 5 << "Patterns worth a closer look";
        QTest::newRow("reciprocity") << 6 << "Did that balance change?";
        QTest::newRow("conflict") << 7 << "Compare the broader conflict context";
        QTest::newRow("outcome") << 8 << OutcomeExhibit::shareNote;
        QTest::newRow("whole history") << 9 << "What the history leaves you with";
    }
    void everySampleExhibitDraws()
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        const CinematicExhibits& set = test::sampleExhibits();
        const ExhibitScene& scene = set.scenes[size_t(index)];
        // An unavailable scene shows a notice in place of its exhibit, so the text checks below
        // would fail for a misleading reason.
        QVERIFY(scene.available());
        // The same texts are required at the start, midway and at the end, so progress may change
        // how an exhibit is drawn but must not take these texts away. Only the finished state is
        // given a snapshot name, which leaves one picture per scene.
        for (const double progress : {0.0, 0.45, 1.0}) {
            SceneExhibitView view(scene, set.names, set.provenance, index + 1, progress);
            const QImage image = test::layOut(
                view, 760, progress == 1.0 ? QStringLiteral("exhibit-%1").arg(scene.id.rawValue()) : QString());
            QVERIFY(!image.isNull());
            const QStringList texts = test::shownTexts(view);
            QVERIFY(texts.contains(ExhibitFrame::chapterNumber(index + 1)));
            QVERIFY(texts.contains(scene.visualType().title()));
            // The comparison flips for one value: a row expecting exactly differencesEyebrow would
            // require it to be absent, while any other text must be present. The view shows that
            // eyebrow in upper case, as differencesBlockByExhibit checks, so the mixed-case
            // constant is not what appears.
            QVERIFY2(texts.contains(expected) == (expected != SceneExhibitView::differencesEyebrow),
                qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY(texts.contains(ExhibitReadingGuide::titleFor(index + 1)));
            if (scene.measuredClaim)
                QVERIFY(texts.contains(*scene.measuredClaim));
            // Moves a view that is already laid out, forwards from 0 to 1, slightly from 0.45 to
            // 0.55, and back from 1 to 0. Nothing is compared afterwards; the step is there to run
            // the update path in both directions.
            view.setProgress(1 - progress);
        }
    }

    // The caution is the scene's own reason when it has one, and the fallback sentence otherwise.
    void unavailableExhibitSaysWhy_data()
    {
        QTest::addColumn<std::optional<QString>>("reason");
        QTest::addColumn<QString>("caution");
        QTest::newRow("with its reason") << std::optional<QString>(QStringLiteral("No episodes were recorded."))
                                         << "No episodes were recorded.";
        QTest::newRow("without one") << std::optional<QString>() << SceneExhibitView::unavailableFallback;
    }
    // The scene gets no visual, but it does get a claim and a comparison row, so their absence
    // from the texts shows that the view withholds them rather than having nothing to show. The
    // reading guide is left out too, and exhibitView() is null, which callers must allow for.
    void unavailableExhibitSaysWhy()
    {
        QFETCH(std::optional<QString>, reason);
        QFETCH(QString, caution);
        ExhibitScene scene;
        scene.id = ExhibitSceneID::theLoop;
        scene.unavailableReason = reason;
        scene.measuredClaim = QStringLiteral("A claim never shown here.");
        scene.comparisons = {{QStringLiteral("a"), QStringLiteral("Row"), SignalUnit::count, 1, 2, std::nullopt}};
        SceneExhibitView view(scene, {}, {}, 4);
        test::layOut(view, 600);
        const QStringList texts = test::shownTexts(view);
        QVERIFY(texts.contains(SceneExhibitView::unavailableTitle));
        QVERIFY(texts.contains(caution));
        QVERIFY(texts.contains(SceneExhibitView::unavailableNote));
        QVERIFY(!texts.contains(QStringLiteral("A claim never shown here.")));
        QVERIFY(!texts.contains(QStringLiteral("Row")));
        QVERIFY(!texts.contains(ExhibitReadingGuide::titleFor(4)));
        QCOMPARE(view.exhibitView(), nullptr);
    }

    // Two conditions decide the outcome: whether the scene has comparison rows, and which exhibit
    // it is. Asymmetry has rows but gets no separate block, and the loop note needs both the loop
    // exhibit and at least one row.
    void differencesBlockByExhibit_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("comparisons");
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("loopNote");
        QTest::newRow("asymmetry draws its rows itself") << 2 << true << false << false;
        QTest::newRow("loop adds its note") << 3 << true << true << true;
        QTest::newRow("loop without rows: no note") << 3 << false << false << false;
        QTest::newRow("turn: no note") << 1 << true << true << false;
    }
    void differencesBlockByExhibit()
    {
        QFETCH(int, index);
        QFETCH(bool, comparisons);
        QFETCH(bool, block);
        QFETCH(bool, loopNote);
        const CinematicExhibits& set = test::sampleExhibits();
        // A copy, because the sample set is shared by the whole run and its comparisons are
        // replaced below.
        ExhibitScene scene = set.scenes[size_t(index)];
        scene.comparisons = {};
        if (comparisons)
            scene.comparisons
                = {{QStringLiteral("x"), QStringLiteral("Compared"), SignalUnit::rate, 0.1, 0.2, std::nullopt}};
        SceneExhibitView view(scene, set.names, set.provenance, index + 1);
        // No layout is needed first: shownTexts asks isVisibleTo, which tells whether a child
        // would be visible if the view were shown.
        const QStringList texts = test::shownTexts(view);
        QCOMPARE(texts.contains(SceneExhibitView::differencesEyebrow.toUpper()), block);
        QCOMPARE(texts.contains(SceneExhibitView::loopNote), loopNote);
    }

    // The closing read is the last scene as a finished exhibit: chapter 10 at progress 1.
    void closingReadAndProgressMapping()
    {
        const CinematicExhibits& set = test::sampleExhibits();
        // closingRead hands back a raw pointer to a view without a parent, so the test takes
        // ownership. For an empty set it returns null, checked below.
        std::unique_ptr<SceneExhibitView> closing(SceneExhibitView::closingRead(set));
        QVERIFY(closing);
        QCOMPARE(closing->exhibit().id, ExhibitSceneID::theVitrel);
        QCOMPARE(closing->frame()->chapter(), 10);
        QCOMPARE(closing->progress(), 1.0);
        QVERIFY(!SceneExhibitView::closingRead(CinematicExhibits::empty()));
        // Reveal progress stays at 0 up to at least 0.5, reaches 0.5 at 0.86 and is held at 1
        // beyond the end. Not-a-number counts as 0, so it cannot spread into the drawing.
        QCOMPARE(SceneExhibitView::revealProgress(0.5), 0.0);
        QCOMPARE(SceneExhibitView::revealProgress(0.86), 0.5);
        QCOMPARE(SceneExhibitView::revealProgress(2.0), 1.0);
        QCOMPARE(SceneExhibitView::revealProgress(std::nan("")), 0.0);
    }

    // Without an action there is nothing for a button to call, so the conflict, outcome and
    // closing scenes must offer none.
    void evidenceButtonsNeedAnAction()
    {
        const CinematicExhibits& set = test::sampleExhibits();
        QStringList opened;
        QString title;
        // Captures the two locals by reference; they are declared before the view that keeps the
        // action, so they outlive it.
        const ExhibitEvidenceAction action = [&](const QStringList& refs, const QString& t) {
            opened = refs;
            title = t;
        };
        for (const int index : {7, 8, 9}) {
            SceneExhibitView without(set.scenes[size_t(index)], set.names, set.provenance, index + 1);
            QVERIFY(without.findChildren<VitrelUI::RowButton*>().isEmpty());
        }
        SceneExhibitView vitrel(set.scenes[9], set.names, set.provenance, 10, 1, action);
        auto buttons = vitrel.findChildren<VitrelUI::RowButton*>();
        QCOMPARE(buttons.size(), 1);
        buttons.front()->click();
        QCOMPARE(title, VitrelExhibit::evidenceTitle);
        // The closing exhibit's button passes its title with no references, unlike the outcome
        // button, which passes the visual's own list.
        QVERIFY(opened.isEmpty());
    }

    // Ten windows have 9 as their last index. At progress 0.5 the reveal stands at 0.5 * 9 = 4.5,
    // which rounds up to 5 and reaches the split; at 0.4 it is 3.6, rounded to 4, still before it.
    // A split of 10 or -1 lies outside the windows and behaves like no split.
    void turnSplit_data()
    {
        QTest::addColumn<std::optional<int>>("split");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("past");
        QTest::addColumn<int>("bands");
        QTest::newRow("no split: never past") << std::optional<int>() << 1.0 << false << 0;
        QTest::newRow("split out of range: no split") << std::optional<int>(10) << 1.0 << false << 0;
        QTest::newRow("negative split: no split") << std::optional<int>(-1) << 1.0 << false << 0;
        QTest::newRow("split 0: past from the start") << std::optional<int>(0) << 0.0 << true << 1;
        QTest::newRow("before the split") << std::optional<int>(5) << 0.4 << false << 0;
        QTest::newRow("reached, rounding half up") << std::optional<int>(5) << 0.5 << true << 1;
    }
    // Being past the split changes several things together: the second line fades to 0.22, its
    // legend entry dims, the before-and-after table appears and one band is drawn. The first
    // series keeps its full legend entry throughout, so the eye stays on it.
    void turnSplit()
    {
        QFETCH(std::optional<int>, split);
        QFETCH(double, progress);
        QFETCH(bool, past);
        QFETCH(int, bands);
        TurnExhibit view(turn(split), progress);
        QCOMPARE(view.pastSplit(), past);
        QCOMPARE(int(view.chart()->bands().size()), bands);
        QCOMPARE(view.chart()->lines()[1].opacity, past ? 0.22 : 1.0);
        QCOMPARE(view.legend()->items()[1].dimmed, past);
        QCOMPARE(view.legend()->items()[0].dimmed, false);
        QCOMPARE(view.table()->isVisibleTo(&view), past);
        // The guard matters: rows without a band may have no split to dereference and no band to
        // index. The band starts one window before the split, held at 0: split 5 starts at 4,
        // split 0 at 0.
        if (bands)
            QCOMPARE(view.chart()->bands()[0].start, std::max(*split - 1, 0));
    }

    // Progress can go both ways, and the view has to undo the faded line and the band when it
    // returns before the split. The chart pointer must stay the same, since a rebuilt chart would
    // leave holders of the old one dangling.
    void turnMovesAcrossTheSplitWithoutRebuilding()
    {
        TurnExhibit view(turn(5), 0);
        ExhibitLineChart* chart = view.chart();
        view.setProgress(1);
        QVERIFY(view.pastSplit());
        QCOMPARE(view.chart(), chart);
        QCOMPARE(chart->lines()[1].opacity, 0.22);
        // 0.2 * 9 = 1.8 rounds to window 2, before the split at 5.
        view.setProgress(0.2);
        QVERIFY(!view.pastSplit());
        QCOMPARE(chart->lines()[1].opacity, 1.0);
        QVERIFY(chart->bands().empty());
    }

    // The ISO split label is turned into a readable date, and the after value into a percentage
    // with an arrow for its direction: 0.12 with "rose" gives 12.0% and an up arrow.
    void turnTexts()
    {
        TurnVisual v = turn(3);
        QCOMPARE(TurnExhibit::tableHeading(v), QStringLiteral("Signal values before and after Mar 5, 2025"));
        QCOMPARE(TurnExhibit::note(v), QStringLiteral("The largest shift. Measured window: Mar 5, 2025."));
        QCOMPARE(TurnExhibit::afterText(v.series[0]), QStringLiteral("12.0% \u2191"));
        QCOMPARE(TurnExhibit::afterText(v.series[1]), QStringLiteral("20.0% \u2193"));
        // A missing label and a blank one differ: without a label the window sentence is dropped,
        // while a label of spaces keeps the sentence and puts a dash where the date would be.
        v.splitLabel.reset();
        QCOMPARE(TurnExhibit::tableHeading(v), QStringLiteral("Signal values before and after the shift"));
        QCOMPARE(TurnExhibit::note(v), QStringLiteral("The largest shift."));
        v.splitLabel = QStringLiteral("  ");
        QCOMPARE(TurnExhibit::note(v), QStringLiteral("The largest shift. Measured window: \u2014."));
        // The index stays inside the series: with a single window 0.7 still gives 0, and
        // not-a-number gives 0 as well.
        QCOMPARE(TurnExhibit::revealIndex(0.7, 1), 0);
        QCOMPARE(TurnExhibit::revealIndex(std::nan(""), 10), 0);
    }

    // The share is written with one decimal after the row's name, so 0.625 reads 62.5%. Without a
    // share the name stands alone, with no separator left hanging.
    void asymmetryDetails_data()
    {
        QTest::addColumn<std::optional<double>>("share");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no share") << std::optional<double>() << "Messages sent";
        QTest::newRow("a share with one decimal")
            << std::optional<double>(0.625) << "Messages sent \u00B7 62.5% of the combined count";
    }
    void asymmetryDetails()
    {
        QFETCH(std::optional<double>, share);
        QFETCH(QString, detail);
        // Only the first person has a count. It must appear grouped as 12,500 and the other as a
        // dash, because a missing count is not a zero.
        AsymmetryVisual::Row primary {QStringLiteral("sent"), QStringLiteral("Messages sent"), SignalUnit::count,
            {12500, std::nullopt}, std::nullopt};
        QCOMPARE(AsymmetryExhibit::detail(primary, share), detail);
        AsymmetryExhibit view({primary, {}}, {});
        const QStringList texts = test::shownTexts(view);
        QVERIFY(texts.contains(QStringLiteral("12,500")));
        QVERIFY(texts.contains(QStringLiteral("\u2014")));
        QCOMPARE(AsymmetryExhibit::comparisons({primary, {}}).size(), size_t(1));
    }

    // The expected sizes follow 10 + 16 * strength, with strength held at 1 from above: 0.5 gives
    // 18, and both 1 and 3 give 26. A strength of -2 would give -22, so the result is held at 0. A
    // missing or not-a-number strength takes the base size of 10.
    void loopCircleDiameter_data()
    {
        QTest::addColumn<std::optional<double>>("strength");
        QTest::addColumn<double>("diameter");
        QTest::newRow("missing") << std::optional<double>() << 10.0;
        QTest::newRow("half") << std::optional<double>(0.5) << 18.0;
        QTest::newRow("one") << std::optional<double>(1.0) << 26.0;
        QTest::newRow("above one") << std::optional<double>(3.0) << 26.0;
        QTest::newRow("negative: never below zero") << std::optional<double>(-2.0) << 0.0;
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << 10.0;
    }
    void loopCircleDiameter()
    {
        QFETCH(std::optional<double>, strength);
        QFETCH(double, diameter);
        QCOMPARE(LoopExhibit::diameter(strength), diameter);
    }

    // Covers the geometry, the ledger and the notes that replace the timeline. Episode a is dated
    // at window 5 with strength 0.5; episode b has no date, count or strength, so it appears in
    // the ledger but gets no dot.
    void loopTimeline()
    {
        LoopVisual v;
        v.windows = windows(11);
        v.episodes = {{QStringLiteral("a"), v.windows.timestamps[5], std::nullopt, 12, true, 0.5, QString()},
            {QStringLiteral("b"), std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                QStringLiteral("Drift")}};
        const auto timeline = LoopExhibit::timeline(v, QSizeF(420, 96));
        QVERIFY(timeline);
        // The 420-point width leaves 10 on either side, so the plot is 400 wide. Window 5 of 11 is
        // halfway through the dates, which puts the dot at 10 + 200 = 210, and vertically at the
        // plot's middle, 8 + 33 = 41.
        QCOMPARE(timeline->plot, QRectF(10, 8, 400, 66));
        QCOMPARE(timeline->dots.size(), size_t(1));
        QCOMPARE(timeline->dots[0].center, QPointF(210, 41));
        QCOMPARE(timeline->dots[0].diameter, 18.0);
        QCOMPARE(timeline->dates[0].text, QStringLiteral("Mar 3, 2025"));
        QCOMPARE(LoopExhibit::ledgerRows(v)[0], (QStringList {"Mar 8, 2025", "Recorded episode", "12", "Settled"}));
        QCOMPARE(LoopExhibit::ledgerRows(v)[1], (QStringList {"\u2014", "Drift", "\u2014", "Came back"}));

        // A timeline needs at least one dated episode and more than one window, since a single
        // window spans no time to place a dot in. Either lack gives nullopt rather than an empty
        // plot.
        LoopVisual undated = v;
        undated.episodes[0].startTsMs.reset();
        QVERIFY(!LoopExhibit::timeline(undated, QSizeF(420, 96)));
        LoopVisual oneWindow = v;
        oneWindow.windows = windows(1);
        QVERIFY(!LoopExhibit::timeline(oneWindow, QSizeF(420, 96)));

        // With no timeline to draw, the view has to say so in words, and likewise for the sequence
        // and the occurrence count this visual lacks.
        LoopExhibit view(undated);
        const QStringList texts = test::shownTexts(view);
        QVERIFY(texts.contains(LoopExhibit::undatedNote));
        QVERIFY(texts.contains(LoopExhibit::noSequenceNote));
        QVERIFY(texts.contains(QStringLiteral("Occurrence count was not measured on this report.")));
        QCOMPARE(LoopExhibit::occurrenceText(12500), QStringLiteral("This sequence appeared 12,500 times."));
        QCOMPARE(LoopExhibit::ledgerTitle(v), QStringLiteral("Inspect all 2 recorded episodes"));
        QCOMPARE(LoopExhibit::aroundMaximum(v), 0.0);
    }

    // A choice moves the selected chip, the active index, the highlighted band and the details
    // shown together. An id that matches no phase goes back to the first one instead of keeping
    // the previous choice.
    void phaseChoice()
    {
        PhaseVisual v = test::sampleVisual<PhaseVisual>(ExhibitSceneID::relationshipPhases);
        QVERIFY(v.phases.size() >= 2);
        PhaseExhibit view(v, 0.3);
        QCOMPARE(view.activeIndex(), 0);
        QCOMPARE(view.chips()[0]->isSelected(), true);
        view.select(v.phases[1].id);
        QCOMPARE(view.activeIndex(), 1);
        QCOMPARE(view.chips()[1]->isSelected(), true);
        QCOMPARE(view.chips()[0]->isSelected(), false);
        // The expected alpha also goes through a QColor, which stores channels as rounded
        // integers; comparing with a plain 0.07 could fail on that rounding.
        QCOMPARE(view.chart()->bands()[1].color.alphaF(), colorFromLabHex(0xF4F1E9, 0.07).alphaF());
        QVERIFY(test::showsText(view, PhaseExhibit::details(v.phases[1])[0].second));
        view.select(QStringLiteral("no such phase"));
        QCOMPARE(view.activeIndex(), 0);
    }

    // For two phases, 98 of the 100 points are shared by window count: 3 and 1 give 98 * 3/4 =
    // 73.5 and 24.5. A phase with no window still gets 2 points, so the widths may add up to more
    // than the strip, as 98 and 2 do. Taking an all-zero total as 1 avoids dividing by zero.
    void phaseStripWidths_data()
    {
        QTest::addColumn<std::vector<int>>("windowCounts");
        QTest::addColumn<std::vector<double>>("widths");
        QTest::newRow("proportional") << std::vector<int> {3, 1} << std::vector<double> {73.5, 24.5};
        QTest::newRow("a phase with no window keeps 2 points")
            << std::vector<int> {4, 0} << std::vector<double> {98, 2};
        QTest::newRow("all zero: total taken as 1") << std::vector<int> {0, 0} << std::vector<double> {2, 2};
    }
    void phaseStripWidths()
    {
        QFETCH(std::vector<int>, windowCounts);
        QFETCH(std::vector<double>, widths);
        std::vector<RelationshipPhase> phases;
        for (const int count : windowCounts) {
            RelationshipPhase phase;
            phase.windowCount = count;
            phases.push_back(phase);
        }
        const auto got = PhaseExhibit::segmentWidths(phases, 100);
        QCOMPARE(got.size(), widths.size());
        for (size_t i = 0; i < got.size(); ++i)
            QCOMPARE(got[i], widths[i]);
        // A phase with nothing filled in must still give its full list of rows, with dashes where
        // values are missing.
        RelationshipPhase empty;
        const auto rows = PhaseExhibit::details(empty);
        QCOMPARE(rows[1].second, QStringLiteral("\u2014"));
        QCOMPARE(rows[3].second, QStringLiteral("\u2014"));
    }

    // A different field of the label feeds the figure under each of these lenses: delta, share or
    // coverage. Coverage below one percent is written with two decimals, so 0.005 reads 0.50%
    // rather than being rounded up to 1%.
    void genomeLenses_data()
    {
        QTest::addColumn<int>("lens");
        QTest::addColumn<QString>("figure");
        QTest::newRow("increase") << int(GenomeVisual::Highlight::mostIncreased) << "\u2191 42% relative change";
        QTest::newRow("no change") << int(GenomeVisual::Highlight::mostDecreased) << "\u2194 0% relative change";
        QTest::newRow("asymmetric") << int(GenomeVisual::Highlight::mostAsymmetric) << "Sam 72% \u00B7 Jordan 28%";
        QTest::newRow("persistent, under one percent")
            << int(GenomeVisual::Highlight::mostPersistent) << "0.50% of measured windows";
    }
    void genomeLenses()
    {
        QFETCH(int, lens);
        QFETCH(QString, figure);
        GenomeVisual::Label label;
        // The tiny 1e-10 is not exactly zero; it must still read as no change with a level arrow,
        // not as a rise of 0%.
        label.delta = lens == int(GenomeVisual::Highlight::mostIncreased) ? 0.42 : 1e-10;
        label.share = {0.72, 0.28};
        label.coverage = 0.005;
        QCOMPARE(GenomeExhibit::lensFigure(
                     GenomeVisual::Highlight(lens), label, {QStringLiteral("Sam"), QStringLiteral("Jordan")}),
            figure);
        // A missing delta gives a dash, unlike the near-zero one above.
        label.delta.reset();
        if (lens == int(GenomeVisual::Highlight::mostIncreased))
            QCOMPARE(GenomeExhibit::lensFigure(GenomeVisual::Highlight(lens), label, {}), QStringLiteral("\u2014"));
    }

    // The first family and the most-increased lens are open at the start. openFamily() without an
    // argument returns the open family as a pointer, null when there are none, while the form
    // taking an id changes it.
    void genomeAtlas()
    {
        GenomeVisual v = test::sampleVisual<GenomeVisual>(ExhibitSceneID::conversationGenome);
        QVERIFY(v.families.size() >= 2);
        GenomeExhibit view(v, {});
        QCOMPARE(view.openFamily()->id, v.families[0].id);
        QCOMPARE(view.highlight(), GenomeVisual::Highlight::mostIncreased);
        view.openFamily(v.families[1].id);
        QCOMPARE(view.openFamily()->id, v.families[1].id);
        QVERIFY(test::showsText(view, v.families[1].label()));
        view.showHighlight(GenomeVisual::Highlight::mostEpisodic);
        QCOMPARE(view.highlight(), GenomeVisual::Highlight::mostEpisodic);

        GenomeVisual empty;
        empty.observedLabelCount = 0;
        empty.vocabularySize = 142;
        GenomeExhibit nothing(empty, {});
        QCOMPARE(nothing.openFamily(), nullptr);
        QVERIFY(test::showsText(nothing, GenomeExhibit::emptyLensNote));
        QCOMPARE(GenomeExhibit::introduction(empty).left(9), QStringLiteral("0 of 142 "));
        // With no families the total is 1 rather than 0, so it can serve as a divisor.
        QCOMPARE(GenomeExhibit::total(empty), 1.0);
        // Checks the singular for a single behaviour together with the grouping of thousands in
        // the detections.
        GenomeVisual::Family one {TaxonomyFamily::intimacySexual, 1, 12345, {}};
        QCOMPARE(GenomeExhibit::familyFigures(one), QStringLiteral("1 behaviour \u00B7 12,345 detections"));
    }

    // However narrow the exhibit, each family row of the atlas shows its name and its figures whole:
    // when they do not fit side by side the figures take a line under the name, and the row grows.
    void genomeAtlasKeepsNamesWhole_data()
    {
        // The widths run from very narrow to roomy, so that both the stacked and the side-by-side
        // arrangement can come up.
        QTest::addColumn<int>("width");
        for (int width : {280, 340, 400, 460, 560, 760})
            QTest::addRow("%d px", width) << width;
    }
    // Reads what each row really paints, because a shortened text would not show in the value the
    // row was given. Both the name and the figures must be painted complete and end inside the
    // row.
    void genomeAtlasKeepsNamesWhole()
    {
        QFETCH(int, width);
        const GenomeVisual v = test::sampleVisual<GenomeVisual>(ExhibitSceneID::conversationGenome);
        QVERIFY(!v.families.empty());
        GenomeExhibit view(v, {QStringLiteral("Sam"), QStringLiteral("Jordan")});
        test::layOut(view, width, width == 340 ? QStringLiteral("exhibit-genome-atlas-narrow") : QString());
        auto* atlas = view.findChild<QWidget*>(QStringLiteral("atlas"));
        QVERIFY(atlas);
        for (const auto& family : v.families) {
            // Rows are found by object name, which is the family's raw id; renaming those objects
            // breaks this lookup.
            auto* row = atlas->findChild<QAbstractButton*>(family.id.rawValue());
            QVERIFY(row);
            QStringList drawn;
            for (const test::PaintedText& text : test::paintedTexts(*row)) {
                drawn << text.text;
                // One pixel of slack on the right and bottom allows for rounding of the text
                // boxes.
                QVERIFY2(text.box.right() <= row->width() + 1 && text.box.bottom() <= row->height() + 1,
                    qPrintable(text.text));
            }
            QVERIFY2(drawn.contains(family.label()), qPrintable(drawn.join(QStringLiteral(" | "))));
            QVERIFY2(
                drawn.contains(GenomeExhibit::familyFigures(family)), qPrintable(drawn.join(QStringLiteral(" | "))));
        }
    }

    // Twenty long labels and two long names ask for more than 700 points can give, so the table
    // must scroll. A count missing for one person shows as a dash in the third column.
    void genomeLedgerWithManyLabelsScrolls()
    {
        GenomeVisual v;
        GenomeVisual::Family family {TaxonomyFamily::escalationConflict, 20, 400, {}};
        for (int i = 0; i < 20; ++i)
            family.labels.push_back({QStringLiteral("l%1").arg(i),
                QStringLiteral("A very long behaviour label that cannot fit in its column %1").arg(i),
                family.id.label(), 20, {12, std::nullopt}, std::nullopt, {}, 0.1});
        v.families = {family};
        GenomeExhibit view(v, {QStringLiteral("Alexandria-Marguerite"), QStringLiteral("Bartholomew-Maximilian")});
        test::layOut(view, 700, QStringLiteral("exhibit-genome-long-ledger"));
        const auto tables = view.findChildren<LedgerTable*>();
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables.front()->scrolls());
        QCOMPARE(tables.front()->rows()[0][2], QStringLiteral("\u2014"));
    }

    // The selected behaviour's name wraps beside its counts and the evidence button, never cut.
    void conflictSelectedNameWraps_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {300, 380, 460, 560, 760})
            QTest::addRow("%d px", width) << width;
    }
    // Changes the first signal, which is the one selected when a view opens.
    void conflictSelectedNameWraps()
    {
        QFETCH(int, width);
        ConflictVisual v = test::sampleVisual<ConflictVisual>(ExhibitSceneID::conflictEngine);
        QVERIFY(!v.conflictSignals.empty());
        v.conflictSignals.front().label = QStringLiteral("Withdrawal into silence after a raised voice");
        // The evidence button needs both references and an action. It has to be there because it
        // takes width from the name, which is the tight case being tested; the empty lambda below
        // supplies the action.
        if (v.conflictSignals.front().evidenceRefs.isEmpty())
            v.conflictSignals.front().evidenceRefs = {QStringLiteral("e1")};
        ConflictExhibit view(
            v, {QStringLiteral("Sam"), QStringLiteral("Jordan")}, 1, [](const QStringList&, const QString&) {});
        test::layOut(view, width, width == 380 ? QStringLiteral("exhibit-conflict-selected-narrow") : QString());
        auto* selected = view.findChild<QWidget*>(QStringLiteral("selected"));
        QVERIFY(selected);
        auto* name = selected->findChild<VitrelUI::WrappedText*>(QStringLiteral("name"));
        QVERIFY(name);
        QCOMPARE(name->text(), v.conflictSignals.front().label);
        // A label shorter than the height its wrapped text needs would cut off the last lines,
        // even if the text itself is complete.
        QVERIFY(name->height() >= name->heightForWidth(name->width()));
        // The painted runs, put together, are the whole name (runs may split a word, so spaces are left out).
        QString drawn;
        for (const test::PaintedText& text : test::paintedTexts(*name)) {
            QVERIFY2(!text.text.endsWith(QChar(0x2026)), qPrintable(text.text));
            QVERIFY2(text.box.right() <= name->width() + 1, qPrintable(text.text));
            drawn += text.text;
        }
        // remove() edits its string in place, so the label is copied first to leave the visual as
        // it was.
        QCOMPARE(drawn.remove(QLatin1Char(' ')), QString(v.conflictSignals.front().label).remove(QLatin1Char(' ')));
    }

    // The trajectories of both people and of all dimensions share one scale, which makes their
    // heights comparable. The maximum here is 0.4, from the second person's Replies, and gaps are
    // skipped. Thanks has no trajectories, so it gets a sentence about its lifetime figure instead
    // of a disclosure, and of the two disclosures the first starts open.
    void reciprocitySharedScale()
    {
        ReciprocityVisual v;
        v.windows = windows(4);
        v.dimensions = {{QStringLiteral("a"), QStringLiteral("Replies"), SignalUnit::count, {3, 4},
                            ParticipantSeries {{0.1, std::nullopt, 0.3, 0.2}, {0.4, 0.1, std::nullopt, 0.1}}},
            {QStringLiteral("b"), QStringLiteral("Questions"), SignalUnit::count, {1, 2},
                ParticipantSeries {{0.05, 0.05, 0.05, 0.05}, {0.2, 0.2, 0.2, 0.2}}},
            {QStringLiteral("c"), QStringLiteral("Thanks"), SignalUnit::count, {5, std::nullopt}, std::nullopt}};
        QCOMPARE(ReciprocityExhibit::sharedMaximum(v), std::optional<double>(0.4));
        ReciprocityExhibit view(v, {}, 0.5);
        const auto disclosures = view.findChildren<ExhibitDisclosure*>();
        QCOMPARE(disclosures.size(), 2);
        QVERIFY(disclosures[0]->isOpen());
        QVERIFY(!disclosures[1]->isOpen());
        QCOMPARE(disclosures[0]->title(), QStringLiteral("Replies \u2014 inspect both trajectories"));
        const QStringList texts = test::shownTexts(view);
        QVERIFY(texts.contains(QStringLiteral("Thanks: lifetime figure only; no dated trend was measured.")));
        QVERIFY(!texts.contains(ReciprocityExhibit::noTrendNote));
        QVERIFY(texts.contains(ReciprocityExhibit::scaleNote({})));

        ReciprocityVisual flat = v;
        // With zeros and gaps alone there is no positive value to scale by, so the result is
        // nullopt, not 0. The other dimensions are dropped below, since Questions would still
        // supply a maximum of 0.2.
        flat.dimensions[0].trajectories = ParticipantSeries {{0.0, std::nullopt}, {std::nullopt}};
        flat.dimensions.resize(1);
        QCOMPARE(ReciprocityExhibit::sharedMaximum(flat), std::nullopt);
        ReciprocityVisual none;
        ReciprocityExhibit empty(none, {});
        QVERIFY(test::showsText(empty, ReciprocityExhibit::noTrendNote));
    }

    // Having no windows and having windows without values are told apart by different notes.
    // Not-a-number counts as a gap, so a series full of it gets the same note as one with no
    // values.
    void trajectoryNotes_data()
    {
        QTest::addColumn<int>("windowCount");
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("note");
        QTest::newRow("no windows") << 0 << std::optional<double>(0.1) << ExhibitTrajectory::noWindowsNote;
        QTest::newRow("all gaps") << 5 << std::optional<double>() << ExhibitTrajectory::noValuesNote;
        QTest::newRow("not a number is a gap")
            << 5 << std::optional<double>(std::nan("")) << ExhibitTrajectory::noValuesNote;
        QTest::newRow("one window: a chart") << 1 << std::optional<double>(0.1) << QString();
    }
    void trajectoryNotes()
    {
        QFETCH(int, windowCount);
        QFETCH(std::optional<double>, value);
        QFETCH(QString, note);
        // The second and third series have no values at all, yet the legend must still list them
        // when there is a chart.
        ExhibitTrajectory view(windows(windowCount),
            {{QStringLiteral("You"), constant(windowCount, value)}, {QStringLiteral("Them"), {}},
                {QStringLiteral("Third"), {}}});
        // A view holds either a chart or a note. In the note case the note must be the sole text,
        // so no legend may remain beside it.
        QCOMPARE(view.chart() == nullptr, !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(test::shownTexts(view), QStringList {note});
        else {
            // One window is enough for the chart to be built, although its painter then has
            // nothing to draw.
            QVERIFY(!view.chart()->painter().drawsAnything());
            const auto legend = view.findChild<ExhibitLegend*>();
            QVERIFY(!legend->items()[0].dashed);
            // The first series is solid and the later ones dashed; a third series takes the
            // partner colour.
            QVERIFY(legend->items()[1].dashed && legend->items()[2].dashed);
            QCOMPARE(legend->items()[2].color, ExhibitPalette::partner);
        }
    }

    // The chosen signal's line is 3 wide against 1.5 for another, whose legend entry dims. An
    // unknown id returns to the first signal, and selected() is null when there are no signals.
    void conflictSelection()
    {
        ConflictVisual v = test::sampleVisual<ConflictVisual>(ExhibitSceneID::conflictEngine);
        QVERIFY(v.conflictSignals.size() >= 2);
        ConflictExhibit view(v, {}, 1);
        QCOMPARE(view.selected()->id, v.conflictSignals[0].id);
        view.select(v.conflictSignals[1].id);
        QCOMPARE(view.selected()->id, v.conflictSignals[1].id);
        QCOMPARE(view.chart()->lines()[1].width, 3.0);
        QCOMPARE(view.chart()->lines()[0].width, 1.5);
        QCOMPARE(view.legendItems()[0].dimmed, true);
        view.select(QStringLiteral("gone"));
        QCOMPARE(view.selected()->id, v.conflictSignals[0].id);
        QVERIFY(
            ConflictExhibit::contextNote(v).endsWith(QStringLiteral(" The green line shows repair & reconciliation.")));
        // Repair comes last in the legend, after the signals. The closing sentence about the green
        // line goes with it and is missing for the bare visual below, which has no repair series.
        QCOMPARE(view.legendItems().back().label, QStringLiteral("Repair & reconciliation"));

        ConflictVisual bare;
        bare.windows = windows(3);
        ConflictExhibit nothing(bare, {});
        QCOMPARE(nothing.selected(), nullptr);
        QCOMPARE(ConflictExhibit::contextNote(bare),
            QStringLiteral("Signals can overlap in the same message, so these lines are not added together."));
        // A signal with a count for one person only. With no names given, the people are called
        // You and Them, and the missing count is a dash; an action alone does not bring a button.
        ConflictVisual::Signal unsplit {
            QStringLiteral("s"), QStringLiteral("Sulking"), std::nullopt, {}, std::nullopt, {41, std::nullopt}, {}};
        bare.conflictSignals = {unsplit};
        ConflictExhibit one(bare, {}, 1, [](const QStringList&, const QString&) {});
        QVERIFY(test::showsText(one, ConflictExhibit::unsplitNote));
        QVERIFY(test::showsText(one, QStringLiteral("You 41 \u00B7 Them \u2014")));
        QVERIFY(one.findChildren<VitrelUI::RowButton*>().isEmpty()); // no evidence references
    }

    // A count that was not recorded reads as a dash, not as 0 episodes. Clicking the button must
    // pass on the visual's own references unchanged.
    void outcomeLabels()
    {
        OutcomeVisual v;
        v.resolvedCount = 12000;
        QCOMPARE(OutcomeExhibit::settledLabel(v), QStringLiteral("Settled \u00B7 12,000 episodes"));
        QCOMPARE(OutcomeExhibit::cameBackLabel(v), QStringLiteral("Came back \u00B7 \u2014 episodes"));
        v.evidenceRefs = {QStringLiteral("ep-1")};
        QStringList opened;
        OutcomeExhibit view(v, [&](const QStringList& refs, const QString&) { opened = refs; });
        const auto buttons = view.findChildren<VitrelUI::RowButton*>();
        QCOMPARE(buttons.size(), 1);
        buttons.front()->click();
        QCOMPARE(opened, v.evidenceRefs);
        QVERIFY(test::showsText(view, OutcomeVisual::claim()));
    }

    // The rows sit on the edges of the confidence words: 0.49 is low, 0.5 moderate and 0.75 high,
    // and a missing value is said to be not reported. With no windows the count is dropped and the
    // sentence starts with "Read with" instead.
    void vitrelEvidenceNote_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<std::optional<double>>("confidence");
        QTest::addColumn<QString>("note");
        QTest::newRow("no windows") << 0 << std::optional<double>(0.5) << "Read with moderate confidence";
        QTest::newRow("one window, plural kept")
            << 1 << std::optional<double>(0.75) << "1 evidence windows linked \u00B7 high confidence";
        QTest::newRow("low") << 12 << std::optional<double>(0.49) << "12 evidence windows linked \u00B7 low confidence";
        QTest::newRow("not reported") << 0 << std::optional<double>() << "Read with confidence not reported";
    }
    void vitrelEvidenceNote()
    {
        QFETCH(int, windows);
        QFETCH(std::optional<double>, confidence);
        QFETCH(QString, note);
        VitrelVisual v;
        v.evidenceWindowCount = windows;
        v.confidence = confidence;
        QCOMPARE(VitrelExhibit::evidenceNote(v), note);
    }

    // The number of windows shown is rounded up: 0.01 of 10 is 0.1 and already shows one, while
    // exactly 0 shows none. Not-a-number also shows none.
    void fingerprintField_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("visible");
        QTest::newRow("half of ten") << 0.5 << 5;
        QTest::newRow("a little shows the first") << 0.01 << 1;
        QTest::newRow("nothing at 0") << 0.0 << 0;
        QTest::newRow("not a number") << std::nan("") << 0;
    }
    void fingerprintField()
    {
        QFETCH(double, progress);
        QFETCH(int, visible);
        QCOMPARE(FingerprintField::visibleWindows(progress, 10), visible);
    }

    // Checks the grid's measurements and each cell's strength. The first band has a gap at window
    // 2, a zero at window 3 and a value of 0.5 above its stated peak of 0.4; the second band is
    // all gaps.
    void fingerprintCells()
    {
        FingerprintVisual v;
        v.windows = windows(10);
        v.bands = {
            {TaxonomyFamily::positiveBonding, 3, 12, {0.2, 0.4, std::nullopt, 0.0, 0.5, 0.1, 0.1, 0.1, 0.1, 0.1}, 0.4},
            {TaxonomyFamily::riskSafety, 1, 8, SparseSeries(10, std::nullopt), 0}};
        const auto field = FingerprintField::layOut(v, 500, 22, false);
        // Labels take 34% of the width, 170 of 500, which leaves 330 for ten windows: a pitch of
        // 33, with one point kept free between cells. At 800 the same share would be 272, but the
        // column is capped at 176.
        QCOMPARE(field.labelWidth, 170.0);
        QCOMPARE(field.pitch, 33.0);
        QCOMPARE(field.cellWidth, 32.0);
        QCOMPARE(field.cells.size(), size_t(9)); // one gap, and the empty band
        QCOMPARE(field.cells[0].rect, QRectF(170, 2, 32, 22 * 0.82));
        // Gaps leave no cell, so cell and window numbers part after the gap: cells[2] is window 3
        // and cells[3] is window 4. A measured zero keeps an alpha of 0.12, which sets it apart
        // from a gap.
        QVERIFY(std::abs(field.cells[1].color.alphaF() - 1.0) < 0.01); // at the peak
        QVERIFY(std::abs(field.cells[2].color.alphaF() - 0.12) < 0.01); // zero still paints
        QVERIFY(std::abs(field.cells[3].color.alphaF() - 1.0) < 0.01); // above the peak is held
        QCOMPARE(FingerprintField::layOut(v, 800, 22, false).labelWidth, 176.0);

        FingerprintVisual dense = v;
        dense.windows = windows(400);
        // A total of 300 / 0.66 leaves 300 points after the label share. The 400 windows, not the
        // band's ten values, set the pitch: 300 / 400 = 0.75. That is too little to give up a
        // point between cells, so each cell fills its pitch.
        const auto narrow = FingerprintField::layOut(dense, 300 / 0.66, 22, false); // a 300-point plot
        QVERIFY(std::abs(narrow.pitch - 0.75) < 1e-9);
        QCOMPARE(narrow.cellWidth, narrow.pitch);
        QVERIFY(FingerprintField::layOut(FingerprintVisual {}, 500, 22, false).cells.empty());

        FingerprintExhibit exhibit(v, ExhibitProvenance {}, 1);
        const QStringList texts = test::shownTexts(exhibit);
        QVERIFY(texts.contains(FingerprintExhibit::readingNote));
        QVERIFY(texts.contains(QStringLiteral("of 142")));
        QCOMPARE(FingerprintExhibit::masthead({})[1].value, QStringLiteral("\u2014"));
        QCOMPARE(FingerprintExhibit::arrow(QStringLiteral("flat")), QStringLiteral("\u2194"));
        QCOMPARE(FingerprintExhibit::spokenDirection(QStringLiteral("down")), QStringLiteral("fell"));
    }

    // Text from a report, including the names, must appear exactly as written, with tags and
    // ampersands visible. QLabel guesses by default whether its text is rich text and would render
    // such markup, which is why the view may not contain one.
    void reportTextsStayPlain()
    {
        ExhibitScene scene = test::sampleExhibits().scenes[9];
        scene.measuredClaim = QStringLiteral("<b>bold</b> & <a href='x'>link</a>");
        SceneExhibitView view(scene, {QStringLiteral("<i>Me</i>"), QStringLiteral("Them")}, {}, 10);
        test::layOut(view, 600);
        QVERIFY(test::showsText(view, *scene.measuredClaim));
        QVERIFY(view.findChildren<QLabel*>().isEmpty());
    }
};

// The class declares Q_OBJECT in a .cpp, so its generated moc code has to be included after the
// class definition; without it the slots' meta-object is undefined at link time.
QV_TEST_CLASS(ExhibitViewsTest)
#include "ExhibitViewsTest.moc"
