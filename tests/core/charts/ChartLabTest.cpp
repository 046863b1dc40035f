/*
 * Checks ChartLab, which turns a timeline into the lines, scales, colours and texts of a chart. A
 * line is chosen by a selection, a signal name plus a side, and the order of the selections
 * decides the order of the lines and their colours. Tests build a lab from a small timeline, call
 * open to set the first selection, then change it with toggle or remove and read the results. The
 * playhead is passed in by the caller and decides how many buckets are shown. Number texts depend
 * on the default locale, which is set before the first test.
 */
#include "DefaultLocale.h"
#include "TestRegistry.h"
#include "TimelineFixtures.h"

#include "core/charts/ChartLab.h"

#include <QLocale>
#include <QTest>

using namespace qv;
using namespace qv::test;

using Selection = ChartLabSelection;
using Side = ChartLabSelection::Side;
using Colour = ChartLab::Colour;

// The test tables below hold selection lists as column values, which Qt Test stores by metatype.
// The macro belongs at global scope, so it stands before the unnamed namespace and spells out qv.
Q_DECLARE_METATYPE(QList<qv::ChartLabSelection>)

namespace {

// Message counts are selected like a signal, under the reserved name that Selection::messages()
// returns, so they go through the same toggle, colour and range calls as the signals.
const Selection youMessages {Selection::messages(), Side::you};
const Selection themMessages {Selection::messages(), Side::them};

Selection you(const QString& signal)
{
    return {signal, Side::you};
}
Selection them(const QString& signal)
{
    return {signal, Side::them};
}

// Three daily buckets: counts 1,200 / 40 / 3,400 for the user, 5 / 7 / 9 for the other person, a
// warmth signal on both sides (missing on the user's side in the middle bucket) and a flat one.
TimelineSeries threeDays(bool dated = true)
{
    // A row gives the user's count, the other person's count, then the signals of each in the same
    // order. The closing 7 comes back as the index of the first bucket, so the points lie at 7, 8
    // and 9 and a test can tell a bucket's index from its place in the list.
    return timeline({{1200, 5, {{"warmth", 0.12}, {"flat", 0.4}}, {{"warmth", 0.5}, {"flat", 0.4}}},
                        {40, 7, {{"flat", 0.4}}, {{"warmth", 0.875}, {"flat", 0.4}}},
                        {3400, 9, {{"warmth", 0.87}, {"flat", 0.4}}, {{"warmth", 0.2}, {"flat", 0.4}}}},
        dated, 7);
}

// One bucket naming `count` signals "s0000", "s0001" … on the user's side, each worth a thousandth
// more than the one before, so the later a name, the wider its spread.
TimelineSeries manySignals(int count)
{
    TimelineBucket bucket;
    for (int i = 0; i < count; ++i)
        bucket.sentSignals.insert(QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')), (i + 1) / 1000.0);
    TimelineSeries series;
    series.buckets.append(bucket);
    return series;
}

} // namespace

class ChartLabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected texts such as "3,400" need the digit grouping of US English, whatever the machine's
    // own locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The default locale belongs to the whole process, so it must not stay at US English for code
    // that runs afterwards.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    // The id joins signal and side and keeps the raw name, while the label splits the name at
    // underscores and capitalises its words. The reserved message name shows up raw in the id but
    // as "Messages" in the label.
    void selectionNamesItself()
    {
        QCOMPARE(youMessages.id(), QStringLiteral("__messages-you"));
        QCOMPARE(youMessages.label(), QStringLiteral("Messages · You"));
        QCOMPARE(them("reply_speed").id(), QStringLiteral("reply_speed-them"));
        QCOMPARE(them("reply_speed").label(), QStringLiteral("Reply Speed · Them"));
    }

    // The optional keeps two cases apart that a plain list would merge: no choice given, which
    // opens the default pair, and a deliberately empty choice, which stays empty.
    void openingSelection_data()
    {
        QTest::addColumn<std::optional<QList<Selection>>>("initial");
        QTest::addColumn<QList<Selection>>("opened");
        QTest::newRow("none given: both message counts")
            << std::optional<QList<Selection>>() << QList<Selection> {youMessages, themMessages};
        QTest::newRow("an empty list stays empty")
            << std::optional<QList<Selection>>(QList<Selection>()) << QList<Selection>();
        QTest::newRow("a given list is used as it is")
            << std::optional<QList<Selection>>(QList<Selection> {them("warmth")}) << QList<Selection> {them("warmth")};
    }
    void openingSelection()
    {
        QFETCH(std::optional<QList<Selection>>, initial);
        QFETCH(QList<Selection>, opened);
        ChartLab lab(threeDays());
        lab.open(initial);
        QCOMPARE(lab.selected(), opened);
        // A toggle between two calls of open with the same argument shows that the second one
        // changes nothing. In the last row the selection is "warmth" and then "flat", and a
        // repeated open must not throw "flat" away.
        lab.toggle(you("flat"));
        const QList<Selection> kept = lab.selected();
        lab.open(initial);
        QCOMPARE(lab.selected(), kept);
    }

    // Opening gives two lines and two toggles fill the limit of four. A fifth is refused: toggle
    // returns false and the list stays as it was. A line that is already on is not disabled at the
    // limit, since turning it off is the way to make room. The line added afterwards goes to the
    // end of the order.
    void atMostFourLines()
    {
        ChartLab lab(threeDays());
        lab.open();
        QVERIFY(lab.toggle(you("warmth")));
        QVERIFY(lab.toggle(you("flat")));
        QVERIFY(lab.limitReached());
        QVERIFY(lab.isDisabled(them("warmth")));
        QVERIFY(!lab.isDisabled(you("warmth")));
        QVERIFY(!lab.toggle(them("warmth")));
        QCOMPARE(lab.selected().size(), 4);
        QVERIFY(lab.toggle(youMessages)); // a tap on a line that is on removes it
        QVERIFY(!lab.limitReached());
        QVERIFY(!lab.isDisabled(them("warmth")));
        QVERIFY(lab.toggle(them("warmth")));
        QCOMPARE(lab.selected(), (QList<Selection> {themMessages, you("warmth"), you("flat"), them("warmth")}));
    }

    void colourByOrderWithinASide_data()
    {
        QTest::addColumn<QList<Selection>>("selected");
        QTest::addColumn<QList<Colour>>("colours");
        QTest::newRow("the default pair")
            << QList<Selection> {youMessages, themMessages} << QList<Colour> {Colour::youFirst, Colour::themFirst};
        // The first of a side gets its first colour and those after it the second: "warmth" is
        // first for the user, messages and "flat" follow, and the other side starts its own count.
        QTest::newRow("three of one side share the second colour")
            << QList<Selection> {you("warmth"), youMessages, you("flat"), them("flat")}
            << QList<Colour> {Colour::youFirst, Colour::youSecond, Colour::youSecond, Colour::themFirst};
        QTest::newRow("the first of a side goes by order, not by signal")
            << QList<Selection> {them("flat"), themMessages} << QList<Colour> {Colour::themFirst, Colour::themSecond};
    }
    void colourByOrderWithinASide()
    {
        QFETCH(QList<Selection>, selected);
        QFETCH(QList<Colour>, colours);
        ChartLab lab(threeDays());
        lab.open(selected);
        for (int i = 0; i < selected.size(); ++i)
            QCOMPARE(lab.colour(selected[i]), colours[i]);
        // A selection that is not on has no place in the order and gets the first colour of its
        // side, even when that side already has lines.
        QCOMPARE(lab.colour(them("not chosen")), Colour::themFirst);
    }

    void pointsAndRanges_data()
    {
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("range");
        QTest::newRow("your messages, grouped")
            << youMessages << QList<double> {1200, 40, 3400} << QStringLiteral("40 – 3,400");
        QTest::newRow("their messages") << themMessages << QList<double> {5, 7, 9} << QStringLiteral("5 – 9");
        // The middle bucket has no "warmth" for the user. It still yields a point, so the line has
        // one point per bucket, and its 0 becomes the low end of the range.
        QTest::newRow("a missing signal value counts 0")
            << you("warmth") << QList<double> {0.12, 0, 0.87} << QStringLiteral("0% – 87%");
        // 0.875 is exact in binary, so 87.5 is a true half and the top of the range reads 88%.
        QTest::newRow("percent halves round away from zero")
            << them("warmth") << QList<double> {0.5, 0.875, 0.2} << QStringLiteral("20% – 88%");
    }
    void pointsAndRanges()
    {
        QFETCH(Selection, selection);
        QFETCH(QList<double>, values);
        QFETCH(QString, range);
        ChartLab lab(threeDays());
        const QList<ChartLab::Point> points = lab.points(selection);
        QCOMPARE(points.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(points[i].index, qint64(7 + i));
            QCOMPARE(points[i].value, values[i]);
        }
        QCOMPARE(lab.rangeText(selection), range);
    }

    // Message counts and signals together make a mixed chart. Counts in the thousands would
    // flatten signals between 0 and 1, so each line is then stretched over its own lowest to
    // highest value and the scale becomes 0 to 1.
    void mixedScalesNormaliseEachLine()
    {
        ChartLab lab(threeDays());
        lab.open();
        QVERIFY(!lab.isMixed());
        lab.toggle(them("warmth"));
        // Toggled last, so this is the line at position 3 below. It is 0.4 in each bucket, and
        // dividing by its spread of 0 would give no usable height.
        lab.toggle(you("flat"));
        QVERIFY(lab.isMixed());
        const QList<ChartLab::Line> lines = lab.lines(1);
        QCOMPARE(lines.size(), 4);
        // 1,160 / 3,360, about 0.345: the distance from the line's own minimum over its own
        // spread.
        QCOMPARE(lines[0].points[0].value, (1200.0 - 40) / (3400 - 40));
        QCOMPARE(lines[0].points[1].value, 0.0);
        QCOMPARE(lines[0].points[2].value, 1.0);
        for (const ChartLab::Point& p : lines[3].points)
            QCOMPARE(p.value, 0.5); // a line without spread is flat at mid-height
        QCOMPARE(lab.yDomain(), (ChartLab::Range {0, 1}));
        // The legend keeps the raw numbers.
        QCOMPARE(lab.rangeText(youMessages), QStringLiteral("40 – 3,400"));
        // With both message lines gone the remaining two are signals, which share a scale, so the
        // mixed state has to follow removals as well as additions.
        lab.remove(youMessages);
        lab.remove(themMessages);
        QVERIFY(!lab.isMixed());
    }

    // The shown count is the number of buckets times the playhead, cut down and never below one:
    // 10 × 0.59 = 5.9 gives 5, where rounding would give 6.
    void shownPartFollowsThePlayhead_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<int>("shown");
        QTest::newRow("start shows one") << 10 << 0.0 << 1;
        QTest::newRow("halfway") << 10 << 0.5 << 5;
        QTest::newRow("cut down") << 10 << 0.59 << 5;
        QTest::newRow("end") << 10 << 1.0 << 10;
        QTest::newRow("no buckets") << 0 << 1.0 << 1;
    }
    void shownPartFollowsThePlayhead()
    {
        QFETCH(int, buckets);
        QFETCH(double, playhead);
        QFETCH(int, shown);
        ChartLab lab(wanderingTimeline(buckets));
        lab.open();
        QCOMPARE(lab.shownBuckets(playhead), shown);
        // With no buckets the shown count is still 1 but there is no point to show, hence the
        // smaller of the two.
        for (const ChartLab::Line& line : lab.lines(playhead))
            QCOMPARE(line.points.size(), std::min(shown, buckets));
    }

    // Both scales come from the whole timeline and not from the shown part. Otherwise the axes
    // would jump while the playhead moves and the drawn points would shift with them.
    void scalesStayStillDuringPlayback()
    {
        ChartLab lab(threeDays());
        lab.open();
        const ChartLab::Range y = lab.yDomain();
        QCOMPARE(y, (ChartLab::Range {0, 4000})); // [0, 3400] on steps of 1000
        QCOMPARE(lab.xDomain(), (ChartLab::Range {7, 9}));
        // Cutting the lines to the first bucket changes neither scale.
        QCOMPARE(lab.lines(0).front().points.size(), 1);
        QCOMPARE(lab.yDomain(), y);
    }

    // The ends move outward to multiples of 0.5: −0.3 goes down to −0.5 and 0.7 up to 1.0. A scale
    // that began at 0 would cut off the first point.
    void rawScaleReachesBelowZero()
    {
        ChartLab lab(timeline({{0, 0, {{"drift", -0.3}}, {}}, {0, 0, {{"drift", 0.7}}, {}}}));
        lab.open(QList<Selection> {you("drift")});
        QCOMPARE(lab.yDomain(), (ChartLab::Range {-0.5, 1.0}));
    }

    void dateRangeFollowsThePlayhead_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QString>("range");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The range runs from the start of the first bucket to the end of the last one shown. At
        // playhead 0 one bucket is shown, and it ends on the day it starts.
        QTest::newRow("one bucket: its own start and end") << us << 0.0 << QStringLiteral("Mar 4, 2024 – Mar 4, 2024");
        QTest::newRow("whole timeline") << us << 1.0 << QStringLiteral("Mar 4, 2024 – Mar 6, 2024");
        QTest::newRow("whole timeline, German") << QLocale(QLocale::German, QLocale::Germany) << 1.0
                                                << QStringLiteral("4. M\u00E4rz 2024 – 6. M\u00E4rz 2024");
    }
    void dateRangeFollowsThePlayhead()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, playhead);
        QFETCH(QString, range);
        // dateRange takes no locale, so the German text has to come from the default one. This
        // object must therefore be created before the call and stay alive through it.
        const DefaultLocale user(locale);
        ChartLab lab(threeDays());
        QCOMPARE(lab.dateRange(playhead), std::optional<QString>(range));
    }

    void noDateRangeWithoutAFirstStart()
    {
        TimelineSeries series = threeDays();
        // The later buckets keep their starts, yet there is no range: it is not begun from the
        // next bucket that has one.
        series.buckets[0].start.reset();
        QCOMPARE(ChartLab(series).dateRange(1), std::nullopt);
        QCOMPARE(ChartLab(threeDays(false)).dateRange(1), std::nullopt);
        QCOMPARE(ChartLab(TimelineSeries()).dateRange(1), std::nullopt);
    }

    void anEmptyTimelineOffersMessagesOnly()
    {
        // Braces are needed here: with parentheses the line would declare a function named lab and
        // not an object.
        ChartLab lab {TimelineSeries()};
        lab.open();
        QCOMPARE(lab.pickerSignals(), QStringList {Selection::messages()});
        QCOMPARE(lab.bucketCount(), 0);
        QCOMPARE(lab.shownBuckets(1), 1);
        for (const ChartLab::Line& line : lab.lines(1))
            QVERIFY(line.points.isEmpty());
        QCOMPARE(lab.rangeText(youMessages), QStringLiteral("0 – 0"));
        // "flat" and "warmth" occur on both sides but are listed once each, sorted, after the
        // messages entry.
        QCOMPARE(ChartLab(threeDays()).pickerSignals(), (QStringList {Selection::messages(), "flat", "warmth"}));
    }

    // The picker offers the most variable signals, in ascending order, and every selected one.
    void thePickerIsBounded_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<QList<Selection>>("selected");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("first");
        const int bound = ChartLab::maxPickerSignals;
        QTest::newRow("at the bound") << bound << QList<Selection> {} << bound << "s0000";
        // One name too many pushes out the one with the least spread, "s0000", so the list begins
        // at "s0001".
        QTest::newRow("one over") << bound + 1 << QList<Selection> {} << bound << "s0001";
        // The names kept are "s4880" to "s4999", the last 120 of 5,000.
        QTest::newRow("thousands") << 5000 << QList<Selection> {} << bound << "s4880";
        // "s0007" is too dull to be offered by itself, but a selected signal must stay in the list
        // so that it can be turned off. It comes on top of the bound and sorts first. The messages
        // entry adds nothing, being listed anyway.
        QTest::newRow("a dull one selected")
            << 5000 << QList<Selection> {them("s0007"), youMessages} << bound + 1 << "s0007";
        // "s4999" is already among the most variable, and two sides of one signal are one name, so
        // the count stays at the bound.
        QTest::newRow("a lively one selected")
            << 5000 << QList<Selection> {you("s4999"), them("s4999")} << bound << "s4880";
    }

    void thePickerIsBounded()
    {
        QFETCH(int, names);
        QFETCH(QList<Selection>, selected);
        QFETCH(int, offered);
        QFETCH(QString, first);
        ChartLab lab(manySignals(names));
        lab.open(selected);
        const QStringList picker = lab.pickerSignals();
        // The extra one is the messages entry, which does not count towards the bound and stands
        // before the sorted names.
        QCOMPARE(picker.size(), offered + 1);
        QCOMPARE(picker.at(0), Selection::messages());
        QCOMPARE(picker.at(1), first);
        QCOMPARE(picker.last(), QStringLiteral("s%1").arg(names - 1, 4, 10, QLatin1Char('0')));
        QStringList sorted = picker.mid(1);
        sorted.sort();
        QCOMPARE(picker.mid(1), sorted);
    }
    // Every frame of the playback draws the lines worked out once for the chart, whatever the
    // timeline's origin: a line shows more of the same points as the playhead moves, and a line turned
    // off and on again reads the same.
    void linesAreWorkedOutOncePerChart_data()
    {
        QTest::addColumn<bool>("dated");
        QTest::newRow("dated in local time") << true;
        QTest::newRow("without dates") << false;
    }
    void linesAreWorkedOutOncePerChart()
    {
        QFETCH(bool, dated);
        ChartLab lab(wanderingTimeline(60, dated));
        lab.open();
        QVERIFY(lab.toggle(you("warmth")));
        const QList<ChartLab::Line> early = lab.lines(0.2);
        const QList<ChartLab::Line> late = lab.lines(1.0);
        QCOMPARE(late.size(), 3);
        for (qsizetype i = 0; i < late.size(); ++i) {
            QCOMPARE(late[i].points.size(), 60);
            QVERIFY(early[i].points.size() < late[i].points.size());
            // Of 60 points the early line shows 12 (60 × 0.2). They must be the first points of
            // the full line, unchanged, or the drawing would wobble during playback.
            QCOMPARE(late[i].points.mid(0, early[i].points.size()), early[i].points);
        }
        // Equal addresses mean that both returned lists share one buffer. Lists worked out anew
        // for each call would be alive together here and have different addresses, even with equal
        // contents.
        QCOMPARE(lab.points(you("warmth")).constData(), lab.points(you("warmth")).constData());
        const QList<ChartLab::Point> warmth = lab.points(you("warmth"));
        const ChartLab::Range range = lab.bounds(you("warmth"));
        // Another line goes on while "warmth" is off, so "warmth" returns at a different place in
        // the order. Its points and bounds must not depend on that place. The toggles end at four
        // lines, just within the limit.
        QVERIFY(lab.toggle(you("warmth")));
        QVERIFY(lab.toggle(them("reply_speed")));
        QVERIFY(lab.toggle(you("warmth")));
        QCOMPARE(lab.points(you("warmth")), warmth);
        QCOMPARE(lab.bounds(you("warmth")), range);
    }
};

QV_TEST_CLASS(ChartLabTest)
#include "ChartLabTest.moc"
