/*
 * Drives ChartLabView through its own controls and checks that the chosen lines, the plot, the
 * legend, the picker and the playback agree. A test builds a timeline from fixtures, sets up
 * ScratchSettings before the view, clicks or scrubs, and reads the result back from the view.
 * Tests of state alone read it straight after the click. Those about scrolling, rows made on
 * demand or keyboard focus show the view first and wait, because that work is finished by later
 * events.
 */
#include "TestRegistry.h"

#include "../../core/charts/TimelineFixtures.h"
#include "../design/DesignTestSupport.h"
#include "AppAppearance.h"
#include "ScratchSettings.h"
#include "Snapshot.h"
#include "TabChain.h"
#include "core/report/MetricsBag.h"
#include "core/report/ReportTextBound.h"
#include "ui/charts/ChartLabPlot.h"
#include "ui/charts/ChartLabView.h"
#include "ui/design/FocusMark.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/ChartView.h"
#include "ui/design/chart/LineMark.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

using Selection = ChartLabSelection;
using Side = ChartLabSelection::Side;

// A line is a signal name together with a side, and four lines at most can be on. The opening pair
// of message counts therefore leaves room for two more.
class ChartLabViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The date texts compared below, such as "Mar 4, 2024", depend on the default locale, so it is
    // fixed rather than taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale is global to the process, so the English one must not stay set for
    // whatever runs next.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void opensOnTheMessagePairInFullWindow()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        bool closed = false;
        // Passing a close callback is what makes this a full window with a header; the embedded
        // test below leaves it out.
        ChartLabView view(wanderingTimeline(30), 900, [&] { closed = true; });
        QVERIFY(view.isFullWindow());
        QCOMPARE(view.lineCounterText(), QStringLiteral("2/4"));
        QCOMPARE(view.bucketCounterText(), QStringLiteral("30/30"));
        // Thirty buckets of one day each: March 4 plus 29 days is April 2.
        QCOMPARE(view.dateRangeText(), std::optional<QString>(QStringLiteral("Mar 4, 2024 – Apr 2, 2024")));
        QVERIFY(!view.showsMixedCaption());
        QVERIFY(!view.showsEmptyText());
        QCOMPARE(view.playButton()->accessibleName(), QStringLiteral("Play through the timeline"));
        const auto lines = view.plot()->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].colour, Vitrel::Palette::you);
        QCOMPARE(lines[1].colour, Vitrel::Palette::them);
        // Both lines are message counts and share one scale, so neither is stretched to its own
        // range.
        QVERIFY(!view.plot()->isNormalised());
        QVERIFY(view.legendTexts().front().startsWith(QStringLiteral("Messages · You ")));
        layOutAndGrab(view, 900, QStringLiteral("chart-lab-full"));
        view.closeButton()->click();
        QVERIFY(closed);
    }

    void embeddedHasNoHeader()
    {
        ScratchSettings settings;
        ChartLabView view(wanderingTimeline(5), 700);
        QVERIFY(!view.isFullWindow());
        // Without a close callback there is no button at all, so closeButton() returns null.
        QVERIFY(!view.closeButton());
    }

    void addingASignalMixesScales()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        ChartLabView view(wanderingTimeline(40), 900, [] {});
        // A signal next to message counts has another unit. The plot then stretches each line over
        // its own range, which is why the scale ends at 1.0.
        view.sideToggle({"warmth", Side::them})->click();
        QVERIFY(view.showsMixedCaption());
        QVERIFY(view.plot()->isNormalised());
        QCOMPARE(view.plot()->chart()->scene().yScale().domainMax, 1.0);
        view.sideToggle({"reply_speed", Side::them})->click();
        QVERIFY(view.showsLimitReached());
        // At four lines, toggles that are off are disabled, while those that are on stay enabled
        // so that a line can still be taken away.
        QVERIFY(!view.sideToggle({"warmth", Side::you})->isEnabled());
        QVERIFY(view.sideToggle({"warmth", Side::them})->isEnabled());
        QCOMPARE(view.lineCounterText(), QStringLiteral("4/4"));
        // The second and third line of one side share the side's second colour.
        QCOMPARE(view.plot()->lines()[1].colour, Vitrel::Palette::them);
        QCOMPARE(view.plot()->lines()[2].colour, Vitrel::Palette::positive);
        QCOMPARE(view.plot()->lines()[3].colour, Vitrel::Palette::positive);
        layOutAndGrab(view, 900, QStringLiteral("chart-lab-four-lines"));
        // Two signals remain, warmth and reply_speed. Without the message counts beside them they
        // do not count as mixed, and two places are free again.
        view.remove({Selection::messages(), Side::you});
        view.remove({Selection::messages(), Side::them});
        QVERIFY(!view.showsMixedCaption());
        QVERIFY(!view.showsLimitReached());
        QVERIFY(view.sideToggle({"warmth", Side::you})->isEnabled());
    }

    // A curve that swung past its points would be cut at the scale's ends (0 … 1 when each line is
    // stretched across its own range, the lines' own extremes otherwise), breaking the line.
    void curvesStayWholeOnTheirScale_data()
    {
        QTest::addColumn<QList<Selection>>("lines");
        QTest::newRow("mixed scales") << QList<Selection> {
            {Selection::messages(), Side::you}, {Selection::messages(), Side::them}, {"warmth", Side::you}};
        // Counts alone keep their real values, so here the scale ends at the lines' own extremes
        // instead of 0 and 1.
        QTest::newRow("counts alone") << QList<Selection> {
            {Selection::messages(), Side::you}, {Selection::messages(), Side::them}};
    }
    void curvesStayWholeOnTheirScale()
    {
        QFETCH(QList<Selection>, lines);
        ScratchSettings settings;
        AppAppearance appearance;
        // Steps up and down between weeks, the shape that makes a curve through every point overshoot.
        QList<BucketSpec> specs;
        for (int i = 0; i < 24; ++i) {
            // i / 3 holds a level for three buckets: 0 to 2 are low with 10 and 60 messages, 3 to
            // 5 are high with 80 and 0. The two message lines thus step in opposite directions and
            // touch both ends of the scale.
            const bool high = (i / 3) % 2 == 1;
            specs.append({high ? 80 : 10, high ? 0 : 60, {{"warmth", high ? 0.9 : 0.1}}, {{"warmth", 0.5}}});
        }
        ChartLabView view(
            timeline(specs), 900, [] {}, lines);
        // The view is laid out before the scene is read: the plot rectangle and the polylines
        // below depend on its size.
        layOutAndGrab(view, 900, QStringLiteral("chart-lab-steps-") + QString::number(lines.size()));
        ChartScene& scene = view.plot()->chart()->scene();
        const QRectF plot = scene.plot();
        int drawn = 0;
        for (int i = 0; i < scene.markCount(); ++i) {
            // The scene may hold marks of other kinds, and only the lines are measured.
            const auto* line = dynamic_cast<const LineMark*>(&scene.mark(i));
            if (!line)
                continue;
            ++drawn;
            const Polylines& runs = line->polylines();
            // One segment means the line was drawn without a break; a cut at the end of the scale
            // would split it.
            QCOMPARE(runs.segmentCount(), 1);
            for (const QPointF& p : runs.points)
                QVERIFY2(p.y() >= plot.top() - 1e-6 && p.y() <= plot.bottom() + 1e-6,
                    qPrintable(
                        QStringLiteral("%1 lies outside %2 … %3").arg(p.y()).arg(plot.top()).arg(plot.bottom())));
        }
        // Without this count the loop would also pass on a scene that holds no lines.
        QCOMPARE(drawn, int(lines.size()));
    }

    void playThroughAndScrub()
    {
        ScratchSettings settings;
        ChartLabView view(wanderingTimeline(50), 900, [] {});
        // Playing from the opening starts at the first bucket, so the lines shrink to one point
        // and the date range begins and ends on the same day.
        view.playButton()->click();
        QVERIFY(view.playback().isPlaying());
        QCOMPARE(view.playback().playhead(), 0.0);
        QCOMPARE(view.bucketCounterText(), QStringLiteral("1/50"));
        QCOMPARE(view.dateRangeText(), std::optional<QString>(QStringLiteral("Mar 4, 2024 – Mar 4, 2024")));
        QCOMPARE(view.plot()->lines().front().points.size(), 1);
        // The name tells what the next click will do, not the present state.
        QCOMPARE(view.playButton()->accessibleName(), QStringLiteral("Pause playback"));
        // The scale of the whole timeline holds while the lines are short.
        const double top = view.plot()->chart()->scene().yScale().domainMax;
        // Steps the playback by hand, so the test does not depend on a timer.
        view.playback().advance();
        QCOMPARE(view.plot()->chart()->scene().yScale().domainMax, top);
        // Emitting the slider's signals stands in for a drag with the mouse. Pressing alone must
        // already pause the playback.
        emit view.slider()->sliderPressed();
        QVERIFY(!view.playback().isPlaying());
        // The slider runs to 1000, so 500 puts the playhead at 0.5, which reads as bucket 25 of
        // 50.
        emit view.slider()->sliderMoved(500);
        QCOMPARE(view.bucketCounterText(), QStringLiteral("25/50"));
        // After a scrub the playback goes on from where the slider was left, instead of starting
        // over at 0.
        view.playButton()->click();
        QCOMPARE(view.playback().playhead(), 0.5);
        // advance() returns false once the end is reached, which ends the loop and leaves the
        // playback stopped.
        while (view.playback().advance()) { }
        QVERIFY(!view.playback().isPlaying());
        QCOMPARE(view.playButton()->accessibleName(), QStringLiteral("Play through the timeline"));
        QCOMPARE(view.slider()->value(), 1000);
    }

    void emptySelectionAndEmptyTimeline()
    {
        ScratchSettings settings;
        // An explicit empty list means no lines. Leaving the argument out, as for the second view,
        // opens on the message pair.
        ChartLabView empty(wanderingTimeline(5), 700, {}, QList<Selection>());
        QVERIFY(empty.showsEmptyText());
        QCOMPARE(empty.lab().selected().size(), 0);

        ChartLabView nothing(TimelineSeries(), 700);
        QCOMPARE(nothing.bucketCounterText(), QStringLiteral("1/0"));
        QCOMPARE(nothing.dateRangeText(), std::nullopt);
        // The message toggles exist even without data, while signal rows come from the names in
        // the timeline.
        QVERIFY(nothing.sideToggle({Selection::messages(), Side::you}));
        QVERIFY(!nothing.sideToggle({"warmth", Side::you}));
        for (const auto& line : nothing.plot()->lines())
            QVERIFY(line.points.isEmpty());
        // A plot with nothing to draw keeps its height, so the layout around it does not collapse.
        QCOMPARE(nothing.plot()->height(), ChartLabPlot::bandHeight);
    }

    // A timeline may name thousands of signals. The picker makes the rows near the screen, and a row
    // made later, or made again after it was let go, shows the lines chosen meanwhile.
    void pickerMakesRowsNearTheScreen()
    {
        ScratchSettings settings;
        // As many names as the picker offers; a timeline that names more is cut to that many.
        const int count = ChartLab::maxPickerSignals;
        // The numbers are padded to four digits so that the order by name is the order by number:
        // tracked_0009 comes before tracked_0010, and the highest number is the last row.
        QMap<QString, double> many;
        for (int i = 0; i < count; ++i)
            many.insert(QStringLiteral("tracked_%1").arg(i, 4, 10, QLatin1Char('0')), (i % 10) / 10.0);
        ChartLabView view(timeline({{10, 12, many, {}}, {8, 9, {}, {}}}), 900, [] {});
        // The view gets its show and layout events, which the picker needs to make rows, without a
        // window appearing on the screen.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(900, 700);
        view.show();
        QCoreApplication::processEvents();
        // Five widgets a row: one row per name would be over 600.
        QVERIFY2(view.findChildren<QWidget*>().size() < 400,
            qPrintable(QString::number(view.findChildren<QWidget*>().size())));

        auto* area = view.findChild<QScrollArea*>();
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(bar->maximum());
        const Selection last {QStringLiteral("tracked_%1").arg(count - 1, 4, 10, QLatin1Char('0')), Side::them};
        // The row is made some time after the scroll, so the test waits for its toggle before
        // clicking it.
        QTRY_VERIFY(view.sideToggle(last));
        view.sideToggle(last)->click();
        // With the opening pair and the line just added, this is the fourth, so the limit is
        // reached while the top of the list is out of sight.
        view.sideToggle({QStringLiteral("tracked_%1").arg(count - 2, 4, 10, QLatin1Char('0')), Side::you})->click();
        QVERIFY(view.lab().isOn(last));
        QVERIFY(view.showsLimitReached());

        bar->setValue(0);
        QTRY_VERIFY(view.sideToggle({QStringLiteral("tracked_0000"), Side::you}));
        // The limit was reached while this row was far away; it must show as disabled when the
        // list comes back to it.
        QVERIFY(!view.sideToggle({QStringLiteral("tracked_0000"), Side::you})->isEnabled());
        bar->setValue(bar->maximum() / 2);
        const Selection middle {QStringLiteral("tracked_%1").arg(count / 2, 4, 10, QLatin1Char('0')), Side::you};
        QTRY_VERIFY(view.sideToggle(middle));
        QVERIFY(!view.sideToggle(middle)->isEnabled());
        bar->setValue(bar->maximum());
        QTRY_VERIFY(view.sideToggle(last));
        // Back at the end, the toggle must show the line as chosen, whether its row was kept or
        // made anew.
        QVERIFY(view.sideToggle(last)->isChecked());
        // Rows far from the screen are let go.
        QVERIFY2(view.findChildren<QWidget*>().size() < 400,
            qPrintable(QString::number(view.findChildren<QWidget*>().size())));
    }

    // Names of one content at the report's text bound, alike but for a number at their end: each
    // picker row stays one line, and the two names stay two lines with labels that tell them apart.
    void longNamesShowOnOneLine_data()
    {
        // The units are text that could upset a row in different ways: breaking the line, changing
        // direction, stacking marks on a letter or joining into one glyph.
        QTest::addColumn<QString>("unit");
        QTest::newRow("line feeds") << QStringLiteral("\n");
        QTest::newRow("bidi") << QStringLiteral("a\u05D0");
        QTest::newRow("combining marks") << QStringLiteral("a\u0301\u0308\u0323");
        QTest::newRow("emoji joined") << QStringLiteral("\U0001F469\u200D\U0001F467\u200D");
        // Control characters, a carriage return, the Unicode line separator and a right-to-left
        // override.
        QTest::newRow("controls") << QStringLiteral("\u0001\u001F\r\u2028\u202E");
    }
    void longNamesShowOnOneLine()
    {
        QFETCH(QString, unit);
        ScratchSettings settings;
        AppAppearance appearance;
        // Lengths are in UTF-16 units, so the joined emoji counts 6. The cut at 9990 is a multiple
        // of 6 and splits no emoji, and it leaves room for the digit that alone tells the two
        // names apart.
        const QString start = unit.repeated(ReportTextBound::maximumLength / unit.size()).left(9'990);
        const QString first = start + QStringLiteral("1");
        const QString second = start + QStringLiteral("2");
        ChartLabView view(
            timeline({{10, 12, {{first, 0.2}, {second, 0.4}}, {}}, {8, 9, {{first, 0.6}}, {}}}), 900, [] {});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(900, 1200);
        view.show();
        QCoreApplication::processEvents();
        const Selection one {first, Side::you};
        const Selection two {second, Side::you};
        QTRY_VERIFY(view.sideToggle(one) && view.sideToggle(two));
        for (const Selection& selection : {one, two}) {
            QAbstractButton* toggle = view.sideToggle(selection);
            // A row that wrapped a name of this length would be many times as tall as its toggle.
            QVERIFY2(toggle->parentWidget()->height() < 3 * toggle->height(),
                qPrintable(QString::number(toggle->parentWidget()->height())));
        }
        view.sideToggle(one)->click();
        view.sideToggle(two)->click();
        QCOMPARE(view.lab().selected().size(), 4);
        QVERIFY(view.lab().isOn(one) && view.lab().isOn(two));
        const QStringList legend = view.legendTexts();
        QCOMPARE(legend.size(), 4);
        // Entries 0 and 1 are the opening message pair, 2 and 3 the long names. Their labels are
        // shortened, yet the difference at the very end must survive.
        QVERIFY(legend[2] != legend[3]);
        for (const QString& text : legend.mid(2)) {
            QVERIFY(!text.contains(u'\n') && !text.contains(u'\r') && !text.contains(QChar(0x2028)));
            // The 40 characters are room for what the legend writes around the shortened label.
            QVERIFY(text.size() < MetricsBag::maximumLabelLength + 40);
        }
        // The page below the chart: the legend and the picker's first rows.
        saveSnapshot(view.findChild<QScrollArea*>()->widget()->grab().toImage(),
            QStringLiteral("chart-lab-long-names-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // Tab goes through every control of the builder and comes back round, either way, in a window
    // shorter than the builder: picker rows made as the keyboard comes near them join the chain.
    void tabGoesRoundEveryControl_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("few, Tab") << 6 << false;
        QTest::newRow("few, Shift+Tab") << 6 << true;
        QTest::newRow("more than made at once, Tab") << 40 << false;
        QTest::newRow("more than made at once, Shift+Tab") << 40 << true;
    }
    void tabGoesRoundEveryControl()
    {
        QFETCH(int, count);
        QFETCH(bool, backwards);
        ScratchSettings settings;
        AppAppearance appearance;
        QMap<QString, double> many;
        for (int i = 0; i < count; ++i)
            many.insert(QStringLiteral("tracked_%1").arg(i, 4, 10, QLatin1Char('0')), (i % 10) / 10.0);
        ChartLabView view(timeline({{10, 12, many, {}}, {8, 9, many, {}}}), 900, [] {});
        view.resize(900, 620);
        view.show();
        // Tab moves the focus only in an active window, so the walk cannot start earlier.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // The playback is started first, which is why the expected stops name the button "Pause
        // playback".
        view.playButton()->click();

        const TabWalk walk = walkTabs(&view, backwards);
        QVERIFY2(walk.cameRound, qPrintable(walk.stops.join(QStringLiteral(" | "))));
        QVERIFY2(walk.unmarked.isEmpty(), qPrintable(walk.unmarked.join(QStringLiteral(", "))));
        // The stops in forward order: the header, the legend, the playback controls, then two
        // toggles for each picker row. With 6 names that is 7 + 12 = 19 stops, with 40 names 87.
        QStringList expected;
        expected << QStringLiteral("Close") << QStringLiteral("Remove Messages · You")
                 << QStringLiteral("Remove Messages · Them") << QStringLiteral("Pause playback")
                 << QStringLiteral("Playhead") << QStringLiteral("Messages · You") << QStringLiteral("Messages · Them");
        for (int i = 0; i < count; ++i)
            for (const QString& side : {QStringLiteral("You"), QStringLiteral("Them")})
                expected << QStringLiteral("Tracked %1 · %2").arg(i, 4, 10, QLatin1Char('0')).arg(side);
        QStringList stops = walk.stops;
        // A backward walk is turned round, so both directions are held against the same list.
        if (backwards)
            std::reverse(stops.begin(), stops.end());
        // The walk may begin at any control, so the list is rotated until "Close" comes first.
        // Counting the turns ends the loop when "Close" is missing, and the comparison then shows
        // the difference.
        for (qsizetype turn = 0; turn < stops.size() && stops.front() != expected.front(); ++turn)
            stops.move(0, stops.size() - 1);
        QCOMPARE(stops, expected);
    }

    // A line added from the keyboard grows the legend above the picker: the toggle pressed stays in view.
    void aLineAddedByTheKeyboardKeepsItsToggleInView()
    {
        ScratchSettings settings;
        AppAppearance appearance;
        QMap<QString, double> many;
        for (int i = 0; i < 12; ++i)
            many.insert(QStringLiteral("tracked_%1").arg(i, 4, 10, QLatin1Char('0')), (i % 10) / 10.0);
        ChartLabView view(timeline({{10, 12, many, {}}, {8, 9, many, {}}}), 900, [] {});
        view.resize(900, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const Selection last {QStringLiteral("tracked_0011"), Side::you};
        // The toggle is reached by Tab rather than by scrolling, so the view itself has to bring
        // it into sight.
        QVERIFY(tabTo(&view, QStringLiteral("Tracked 0011 · You")));
        QAbstractButton* toggle = view.sideToggle(last);
        QVERIFY(toggle && toggle->hasFocus());
        // The visible part equals the whole rectangle only when the scroll area clips nothing of
        // the toggle.
        QCOMPARE(toggle->visibleRegion().boundingRect(), toggle->rect());

        QTest::keyClick(toggle, Qt::Key_Return);
        QVERIFY(view.lab().isOn(last));
        // The legend grows and the page scrolls after the key press, so the position is waited
        // for. The same toggle must keep the focus through it.
        QTRY_COMPARE(toggle->visibleRegion().boundingRect(), toggle->rect());
        QVERIFY(toggle->hasFocus());
    }

    // The ring is the colour of a chosen "Them" fill: on a chosen toggle the fill stands a gap inside the
    // ring, so the ring shows; an unchosen toggle keeps its whole face.
    void aChosenToggleShowsTheRingOnItsFill_data()
    {
        // The side travels as an int, which needs no metatype declaration, and is cast back in the
        // test.
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("Them, chosen") << int(Side::them) << true;
        QTest::newRow("You, chosen") << int(Side::you) << true;
        QTest::newRow("Them, not chosen") << int(Side::them) << false;
    }
    void aChosenToggleShowsTheRingOnItsFill()
    {
        QFETCH(int, side);
        QFETCH(bool, chosen);
        ScratchSettings settings;
        AppAppearance appearance;
        ChartLabView view(timeline({{10, 12, {{QStringLiteral("warmth"), 0.5}}, {}}, {8, 9, {}, {}}}), 900, [] {});
        view.resize(900, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // The message lines are on from the opening and warmth is off, so either state is had
        // without a click that could move the focus.
        const Selection line {chosen ? Selection::messages() : QStringLiteral("warmth"), Side(side)};
        QAbstractButton* toggle = view.sideToggle(line);
        QVERIFY(toggle);
        QCOMPARE(toggle->isChecked(), chosen);
        // Taken before the focus is given, as the picture to compare the fill with.
        const QImage idle = toggle->grab().toImage();
        VitrelUI::FocusMark::giveFocus(toggle, true);
        QVERIFY(VitrelUI::FocusMark::shows(toggle));
        const QImage focused = toggle->grab().toImage();
        saveSnapshot(view.grab().toImage(),
            QStringLiteral("chart-builder-toggle-focus-") + QString::number(side) + QString::number(chosen));
        // The sum of the differences in red, green and blue: 0 for the ring's own colour, at most
        // 765.
        const auto fromRing = [](const QColor& c) {
            const QColor ring = Vitrel::Palette::cool;
            return std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green())
                + std::abs(c.blue() - ring.blue());
        };
        // Along the top, half-way across: the ring, then (on a fill) the gap before the fill.
        const int middle = focused.width() / 2;
        // The limits lie far apart, under 60 for the ring and over 200 for the gap, so slight
        // blending at an edge does not decide the result.
        QVERIFY2(fromRing(focused.pixelColor(middle, 0)) < 60, qPrintable(focused.pixelColor(middle, 0).name()));
        if (chosen) {
            QVERIFY2(fromRing(focused.pixelColor(middle, 2)) > 200, qPrintable(focused.pixelColor(middle, 2).name()));
            // Five pixels down the fill has begun, and it must look as it did without the focus.
            QCOMPARE(focused.pixelColor(middle, 5), idle.pixelColor(middle, 5));
        }
    }

    void comingBackEmptyRestoresTheOpening()
    {
        ScratchSettings settings;
        ChartLabView view(wanderingTimeline(5), 700);
        view.remove({Selection::messages(), Side::you});
        view.remove({Selection::messages(), Side::them});
        QVERIFY(view.showsEmptyText());
        // Showing the view is what brings the two message lines back; until then the emptied
        // selection stays empty.
        view.show();
        QCOMPARE(view.lab().selected().size(), 2);
        QVERIFY(!view.showsEmptyText());
    }
};

QV_TEST_CLASS(ChartLabViewTest)
#include "ChartLabViewTest.moc"
