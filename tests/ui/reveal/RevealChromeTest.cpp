/*
 * Checks the rail of scene marks and the bar of buttons over the reveal. The rail's colours,
 * strips and texts come from static functions, which are tried with plain numbers. Its clicks,
 * keys and accessible actions are sent to a rail built on a StageModel, and the outcome is read
 * from that model's index and stage. The bar is checked for which buttons it offers, the signals
 * they send and how far it dims on the black screen.
 */
#include "Snapshot.h"
#include "TestRegistry.h"

#include "../stage/StageModelFixture.h"

#include "ui/design/Vitrel.h"
#include "ui/reveal/RevealChrome.h"
#include "ui/reveal/RoundIconButton.h"
#include "ui/reveal/SceneRail.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using Stage = RevealModel::Stage;

class RevealChromeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With scene 2 of 0 to 4 current, marks 0 and 1 are the faded accent, mark 2 the full accent
    // and marks 3 and 4 the inactive colour. The strips span the whole width given, so the fifth
    // ends at 96.
    void marksShowPassedCurrentAndComing()
    {
        const QColor passed = withOpacity(Vitrel::Palette::cool, 0.45);
        QList<QColor> marks;
        for (int i = 0; i < 5; ++i)
            marks << SceneRail::markColor(i, 2);
        QCOMPARE(marks,
            (QList<QColor> {passed, passed, Vitrel::Palette::cool, Vitrel::Palette::trackInactive,
                Vitrel::Palette::trackInactive}));
        const QList<QRectF> strips = SceneRail::markStrips(96, 5);
        QCOMPARE(strips.size(), 5);
        QCOMPARE(strips.first().height(), 20.0);
        QCOMPARE(strips.last().right(), 96.0);
    }

    // More scenes than the rail has pixels: every scene keeps a place across the rail's width, and
    // a click anywhere finds the scene under it.
    void manyMarksShareTheWidthWithoutGaps_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 5;
        QTest::newRow("as many as fit") << 60;
        QTest::newRow("past the spacing") << 100;
        QTest::newRow("100,000") << 100000;
    }

    // The last strip has to end at the rail's edge to within a millionth of a pixel, whatever the
    // count. With 100,000 scenes an even share of 300 pixels is 0.003 each, so the first strip is
    // asked only to be wider than nothing.
    void manyMarksShareTheWidthWithoutGaps()
    {
        QFETCH(int, count);
        const double width = 300;
        const QRectF last = SceneRail::markStrip(width, count, count - 1);
        QVERIFY(last.right() <= width + 1e-6);
        QVERIFY(last.right() >= width - 1e-6);
        QVERIFY(SceneRail::markStrip(width, count, 0).width() > 0);
        // The list is capped at 100 strips here, so the largest row checks single strips without
        // building 100,000 of them.
        QCOMPARE(SceneRail::markStrips(width, std::min(count, 100)).size(), std::min(count, 100));
    }

    void aClickFindsItsMarkAmongManyScenes()
    {
        // 2400 scenes on 300 pixels put eight on each pixel. So x = 150 gives 150 * 8 = 1200, and
        // x = 299.9 gives 2399.2, which falls in the last scene, 2399.
        QList<test::SceneShape> timings;
        for (int i = 0; i < 2400; ++i)
            timings.append({1, 3000, false});
        test::StageModel read(test::preparedRead(timings));
        SceneRail rail(*read.model);
        rail.resize(300, 20);
        QCOMPARE(rail.markAt(0), 0);
        QCOMPARE(rail.markAt(299.9), 2399);
        QCOMPARE(rail.markAt(150), 1200);
        QTest::mouseClick(&rail, Qt::LeftButton, {}, QPoint(150, 10));
        QCOMPARE(read.model->index(), 1200);
        // Painted as three runs: the scenes passed, the current one and those to come.
        QImage image(rail.size(), QImage::Format_ARGB32_Premultiplied);
        // Filling the image first gives a defined colour to whatever the rail leaves unpainted, as
        // a new QImage holds uninitialised pixels.
        image.fill(Qt::black);
        rail.render(&image);
        const int y = int(SceneRail::markPadding);
        // Scenes 1200 to 1207 share this pixel, yet it has to show the full colour of the current
        // one, or the reader's place would be lost among so many marks. Pixels 20 and 280 fall
        // near scenes 160 and 2240, one passed and one to come.
        QCOMPARE(QColor(image.pixel(150, y)).rgb(), QColor(Vitrel::Palette::cool).rgb());
        QVERIFY(image.pixel(20, y) != image.pixel(280, y));
    }

    void aClickOnAMarkJumpsToItsBlackScreen()
    {
        test::StageModel read(test::preparedRead({{1, 3000, false}, {1, 3000, false}, {1, 3000, false}}));
        RevealModel& model = *read.model;
        SceneRail rail(model);
        rail.resize(300, 20);
        model.advance();
        QCOMPARE(model.stage(), Stage::chart);
        // Moves the fixture's clock away from the moment the scene started. Without it the check
        // that the clock was restarted would hold even if the click did nothing.
        read.advanceSeconds(3);
        // The current scene's own mark rewinds it to its black screen and restarts its clock.
        const QList<QRectF> strips = SceneRail::markStrips(300, 3);
        QTest::mouseClick(&rail, Qt::LeftButton, {}, strips[0].center().toPoint());
        QCOMPARE(model.stage(), Stage::blackout);
        QCOMPARE(model.clockStartedAt(), read.clock.now());
        QTest::mouseClick(&rail, Qt::LeftButton, {}, strips[2].center().toPoint());
        QCOMPARE(model.index(), 2);
        // A jump also stores the scene to resume at for this job. The value -1 matches no scene,
        // so a missing entry fails the comparison.
        QCOMPARE(read.settings.settings().resumeScene(QStringLiteral("job-1")).value_or(-1), qint64(2));
    }

    // Tab stops on the rail, where the keys jump as clicks on the marks do, before the reveal's own.
    void theFocusedRailJumpsByTheKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("indexes");
        // Three scenes make the indexes 0 to 2. The third Right finds no further scene and stays
        // at 2, and in the next row Left after Home stays at 0: the keys stop at the ends and do
        // not wrap round.
        QTest::newRow("arrows") << QList<int> {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
                                << QList<int> {1, 2, 2, 1};
        QTest::newRow("ends") << QList<int> {Qt::Key_End, Qt::Key_Home, Qt::Key_Left} << QList<int> {2, 0, 0};
    }
    void theFocusedRailJumpsByTheKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, indexes);
        test::StageModel read(test::preparedRead({{1, 3000, false}, {1, 3000, false}, {1, 3000, false}}));
        RevealModel& model = *read.model;
        QWidget window;
        auto* rail = new SceneRail(model, &window);
        rail->resize(300, 20);
        window.show();
        // Compares under the mask because TabFocus is one bit of the policy, so a policy that also
        // takes focus by clicks passes.
        QVERIFY((rail->focusPolicy() & Qt::TabFocus) == Qt::TabFocus);
        rail->setFocus(Qt::TabFocusReason);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QTest::keyClick(rail, Qt::Key(keys.at(i)));
            QCOMPARE(model.index(), indexes.at(i));
            QCOMPARE(model.stage(), Stage::blackout);
        }
        // Return starts the scene on the stage over, as a click on its own mark does.
        model.advance();
        // Makes sure that the scene has left its black screen. Otherwise Return could do nothing
        // and the next check would still pass.
        QVERIFY(model.stage() != Stage::blackout);
        QTest::keyClick(rail, Qt::Key_Return);
        QCOMPARE(model.stage(), Stage::blackout);
        QCOMPARE(model.index(), indexes.last());
    }

    // To assistive technology each mark is a button named for its insight, described by its
    // headline, that jumps to its scene when pressed.
    void marksAreButtonsToAssistiveTechnology()
    {
        test::StageModel read(test::preparedRead({{1, 3000, false}, {1, 3000, false}, {1, 3000, false}}));
        RevealModel& model = *read.model;
        SceneRail rail(model);
        rail.resize(300, 20);
        // Qt keeps the interface in its own cache and owns it, so the test does not delete it.
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&rail);
        QVERIFY(group);
        QCOMPARE(group->childCount(), 3);
        QAccessibleInterface* third = group->child(2);
        QVERIFY(third);
        QCOMPARE(third->role(), QAccessible::Button);
        QCOMPARE(third->text(QAccessible::Name), QStringLiteral("Insight 3"));
        QCOMPARE(third->text(QAccessible::Description), SceneRail::helpText(2, model.scenes().at(2)));
        QCOMPARE(third->parent(), group);
        QCOMPARE(group->indexOfChild(third), 2);
        // Asking for the same mark twice has to give the same interface, so that a client holding
        // one can go on comparing and using it.
        QCOMPARE(group->child(2), third);
        QVERIFY(group->child(0)->state().checked);
        QVERIFY(!third->state().checked);
        // Only the sizes are compared, since an accessible rect is in screen coordinates and its
        // position depends on where the rail stands.
        QCOMPARE(third->rect().size(), SceneRail::markStrips(300, 3).at(2).toAlignedRect().size());
        third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(model.index(), 2);
        // The interface taken before the jump now reports itself checked, so its state follows the
        // model and is not fixed when the mark is first asked for. An index past the last mark
        // gives null.
        QVERIFY(third->state().checked);
        QVERIFY(!group->child(3));
    }

    // Indexes count from 0 and the texts from 1, so index 2 reads "Insight 3". The help text adds
    // the headline, while the accessible name leaves it out because the description carries it.
    void helpTextResolvesTheHeadline()
    {
        CinematicScene scene = test::sceneWithId(QStringLiteral("hook"));
        scene.headline = QStringLiteral("How it began");
        QCOMPARE(SceneRail::helpText(2, scene), QStringLiteral("Insight 3: How it began"));
        QCOMPARE(SceneRail::accessibleNameOf(2), QStringLiteral("Insight 3"));
    }

    // A bucket count of -1 stands for no timeline at all and 0 for one that is there but empty;
    // both hide the chart button. The last row turns reading off while the chart is on, which
    // shows that the two buttons do not depend on each other.
    void buttonsFollowTheReportAndTheTimeline_data()
    {
        QTest::addColumn<bool>("canRead");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<bool>("labShown");
        QTest::newRow("no timeline") << true << -1 << false;
        QTest::newRow("empty timeline") << true << 0 << false;
        QTest::newRow("timeline") << false << 3 << true;
    }
    void buttonsFollowTheReportAndTheTimeline()
    {
        QFETCH(bool, canRead);
        QFETCH(int, buckets);
        QFETCH(bool, labShown);
        test::PreparedRead prepared = test::preparedRead({{1, 3000, false}});
        if (buckets >= 0) {
            TimelineSeries timeline;
            for (int i = 0; i < buckets; ++i)
                timeline.buckets.append(TimelineBucket {});
            prepared.job.timeline = timeline;
        }
        test::StageModel read(prepared);
        RevealChrome chrome(*read.model, 1000, canRead);
        QCOMPARE(chrome.readButton()->isHidden(), !canRead);
        QCOMPARE(chrome.labButton()->isHidden(), !labShown);
        QCOMPARE(chrome.closeButton()->label(), QStringLiteral("Close the reveal"));
        QCOMPARE(chrome.readButton()->toolTip(), QStringLiteral("Read the report"));
        QCOMPARE(chrome.labButton()->accessibleName(), QStringLiteral("Build a chart"));
        QSignalSpy close(&chrome, &RevealChrome::closeRequested);
        QTest::mouseClick(chrome.closeButton(), Qt::LeftButton);
        QCOMPARE(close.count(), 1);
    }

    // The bar aims for 0.4 on the black screen and for full opacity once the scene moves on to its
    // chart. jump(0) brings the black screen back, so the click below lands on a dimmed bar.
    void dimsWhileTheBlackScreenPlays()
    {
        test::StageModel read(test::preparedRead({{1, 3000, false}}));
        RevealChrome chrome(*read.model, 1000, true);
        QCOMPARE(chrome.targetOpacity(), 0.4);
        read.model->advance();
        QCOMPARE(chrome.targetOpacity(), 1.0);
        // Dimmed, the bar still takes clicks.
        read.model->jump(0);
        QSignalSpy read_(&chrome, &RevealChrome::readRequested);
        QTest::mouseClick(chrome.readButton(), Qt::LeftButton);
        QCOMPARE(read_.count(), 1);
        // StrongFocus takes focus by Tab as well as by click, so the keyboard reaches these
        // buttons even while the bar is dimmed.
        for (auto* button : chrome.findChildren<RoundIconButton*>())
            QCOMPARE(button->focusPolicy(), Qt::StrongFocus);
    }
};

QV_TEST_CLASS(RevealChromeTest)
#include "RevealChromeTest.moc"
