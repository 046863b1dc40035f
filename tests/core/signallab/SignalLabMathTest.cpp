/*
 * Checks the calculations behind the signal charts: date windows, line tones, smoothed rates, gaps
 * and silences, phases, sparklines, the volume strip, span text and easing. Day lists become UTC
 * millisecond timestamps, and labData joins them with the message counts of both sides and the
 * counts for each signal. Tests of lines first ask range() for a window and then hand it to
 * series(), whose points, counts and totals are compared with values worked out by hand.
 * Table-driven tests keep their cases in a function with the _data suffix, and the test of the
 * same name runs once per row. The tests share no mutable state, so their order does not matter.
 */
#include "LabFixtures.h"
#include "TestRegistry.h"

#include "core/signallab/SignalLabMath.h"

#include <QTest>

using namespace qv;
using namespace qv::test;
using SignalLabMath::Point;
using SignalLabMath::Side;

// QTest keeps table cells in the Qt meta-type system, so the types used as columns are declared
// here. The macro has to stand at global scope, which is why it comes before the anonymous
// namespace and uses qualified names.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(qv::SignalLabMath::Side)
Q_DECLARE_METATYPE(QList<qv::SignalLabMath::Silence>)
Q_DECLARE_METATYPE(QList<qv::SignalLabMath::Phase>)
Q_DECLARE_METATYPE(QList<qv::SignalLabData::TurningPoint>)

namespace {

// These ids are both the keys of the fixture data and the selection passed to series(), so the two
// uses have to match exactly.
const QString kApology = QStringLiteral("act.apologize");
const QString kAffection = QStringLiteral("emotion.affection");

// Gives the empty value its full type, so that it can stand beside plain doubles in the expected
// lists and as the value of a Point.
std::optional<double> none()
{
    return std::nullopt;
}

// Every day with one message each and a count of 1 on the first day only.
SignalLabData firstDayOnly(int n)
{
    // Needs n of at least 1, because the first element is written right after. The same list then
    // serves as the counts of both sides, so a test may pick either side and get the same line.
    QList<qint64> counts = repeated(0, n);
    counts[0] = 1;
    return labData(
        consecutiveDays(QDate(2021, 1, 1), n), repeated(1, n), repeated(1, n), {{kApology, {counts, counts}}});
}

// Reduces a line to the indices of its points, so that thinning can be checked without comparing
// timestamps and values. A point that marks a gap would show up here as -1.
QList<int> pointIndices(const SignalLabMath::Line& line)
{
    QList<int> indices;
    for (const Point& point : line.points)
        indices.append(point.index);
    return indices;
}

} // namespace

// QTest finds the private slots through the meta-object and calls them by name. A test and its
// _data function must therefore keep matching names, and the names in QFETCH must match those in
// addColumn, with the same types.
class SignalLabMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("preset");
        // The window is half open: min is the start of the first day in it, and max is the start
        // of the day after the last one. Thirty days from 1 March therefore end at 31 March,
        // although the last listed day is 30 March.
        QTest::addColumn<QDate>("min");
        QTest::addColumn<QDate>("max");
        QTest::addColumn<int>("firstIndex");
        QTest::addColumn<int>("count");
        const QDate march1(2024, 3, 1);
        QTest::newRow("all") << march1 << 30 << "all" << march1 << QDate(2024, 3, 31) << 0 << 30;
        QTest::newRow("unknown preset is the whole span")
            << march1 << 30 << "last_decade" << march1 << QDate(2024, 3, 31) << 0 << 30;
        // Adding seven days to 1 March would give 8 March, but the data ends at 4 March, so max is
        // cut to that.
        QTest::newRow("first week capped at the end of a short span")
            << march1 << 3 << "first_week" << march1 << QDate(2024, 3, 4) << 0 << 3;
        QTest::newRow("first week") << march1 << 30 << "first_week" << march1 << QDate(2024, 3, 8) << 0 << 7;
        // Counted back from the end of the data: 31 March minus seven days is 24 March, which is
        // index 23 and leaves seven days.
        QTest::newRow("last week starts seven days before the end of the last day")
            << march1 << 30 << "last_week" << QDate(2024, 3, 24) << QDate(2024, 3, 31) << 23 << 7;
        QTest::newRow("last week of a short span")
            << march1 << 3 << "last_week" << march1 << QDate(2024, 3, 4) << 0 << 3;
        // Four days from 1 March end at 5 March, so the middle is 3 March. The first half holds
        // indices 0 and 1, and the day that starts exactly at the middle goes to the second half,
        // so no day falls in both.
        QTest::newRow("first half") << march1 << 4 << "first_half" << march1 << QDate(2024, 3, 3) << 0 << 2;
        QTest::newRow("a day at mid belongs to the last half")
            << march1 << 4 << "last_half" << QDate(2024, 3, 3) << QDate(2024, 3, 5) << 2 << 2;
        // Calendar months are added, and a day that does not exist is moved back to the month's
        // last one: 31 January becomes 29 February. As max is exclusive, the window holds 31
        // January and 1 to 28 February, 29 days.
        QTest::newRow("first month from the 31st ends on the last day of February")
            << QDate(2024, 1, 31) << 60 << "first_month" << QDate(2024, 1, 31) << QDate(2024, 2, 29) << 0 << 29;
        // The same clamping over six months: 31 August 2023 leads to 29 February 2024, 182 days
        // later.
        QTest::newRow("first six months")
            << QDate(2023, 8, 31) << 400 << "first_6_months" << QDate(2023, 8, 31) << QDate(2024, 2, 29) << 0 << 182;
        // The 91 days from 1 January 2024 end at 1 April, and one month back is 1 March. January
        // and February have 31 + 29 days in this leap year, so the first index is 60.
        QTest::newRow("last month is the last calendar month")
            << QDate(2024, 1, 1) << 91 << "last_month" << QDate(2024, 3, 1) << QDate(2024, 4, 1) << 60 << 31;
        // The 456 days end at 1 April 2024. Six months back is 1 October 2023, index 273, which
        // leaves 456 - 273 = 183 days.
        QTest::newRow("last six months") << QDate(2023, 1, 1) << 456 << "last_6_months" << QDate(2023, 10, 1)
                                         << QDate(2024, 4, 1) << 273 << 183;
        // One month before 25 March would lie before the data, so min is held at the first listed
        // day.
        QTest::newRow("last month of a short span")
            << QDate(2024, 3, 20) << 5 << "last_month" << QDate(2024, 3, 20) << QDate(2024, 3, 25) << 0 << 5;
    }

    void windows()
    {
        QFETCH(QDate, first);
        QFETCH(int, days);
        QFETCH(QString, preset);
        QFETCH(QDate, min);
        QFETCH(QDate, max);
        QFETCH(int, firstIndex);
        QFETCH(int, count);
        QList<double> timestamps;
        for (const QDate& day : consecutiveDays(first, days))
            timestamps.append(utcMs(day));
        // The presets work on timestamps alone, so no message data is needed here.
        const SignalLabMath::WindowRange window = SignalLabMath::range(timestamps, preset);
        QCOMPARE(window.min, utcMs(min));
        QCOMPARE(window.max, utcMs(max));
        // With consecutive days the indices in a window form an unbroken run, so a row needs just
        // the first index and the count.
        QList<int> indices;
        for (int i = 0; i < count; ++i)
            indices.append(firstIndex + i);
        QCOMPARE(window.indices, indices);
    }

    void windowsFollowListedDaysNotTheCalendar()
    {
        // The days are listed with a hole of two months. The data ends at 3 March, so a month back
        // is 3 February, a day that is not listed. min stays on that calendar date, while the
        // indices are positions in the list: 1 and 2, not day offsets.
        const QList<double> timestamps {utcMs(QDate(2024, 1, 1)), utcMs(QDate(2024, 3, 1)), utcMs(QDate(2024, 3, 2))};
        const auto window = SignalLabMath::range(timestamps, u"last_month");
        QCOMPARE(window.min, utcMs(QDate(2024, 2, 3)));
        QCOMPARE(window.indices, QList<int>({1, 2}));
        // Without timestamps there is no first or last day to measure from, and the result is a
        // default window.
        QCOMPARE(SignalLabMath::range({}, u"all"), SignalLabMath::WindowRange {});
    }

    void tones_data()
    {
        QTest::addColumn<Side>("side");
        QTest::addColumn<int>("slot");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<QList<double>>("dash");
        QTest::newRow("you, first") << Side::you << 0 << quint32(0x52D6E6) << QList<double> {};
        QTest::newRow("partner, first") << Side::partner << 0 << quint32(0xE9A654) << QList<double> {};
        QTest::newRow("you, sixth") << Side::you << 5 << quint32(0x93CFC5) << QList<double> {};
        QTest::newRow("partner, second") << Side::partner << 1 << quint32(0xD9805F) << QList<double> {};
        // Each side has six colours, picked by slot % 6, and slot / 6 picks the dash pattern. Slot
        // 6 is colour 0 with the first dash pattern.
        QTest::newRow("seventh: first colour dashed") << Side::you << 6 << quint32(0x52D6E6) << QList<double> {7, 5};
        QTest::newRow("thirteenth: dotted") << Side::partner << 12 << quint32(0xE9A654) << QList<double> {2, 5};
        // The three patterns repeat as well: slot 19 gives 19 % 6 = 1, the second colour, and 19 /
        // 6 = 3, which wraps round to solid.
        QTest::newRow("nineteenth: solid again") << Side::partner << 19 << quint32(0xD9805F) << QList<double> {};
    }

    void tones()
    {
        QFETCH(Side, side);
        QFETCH(int, slot);
        QFETCH(quint32, color);
        QFETCH(QList<double>, dash);
        const SignalLabMath::Tone tone = SignalLabMath::tone(side, slot);
        QCOMPARE(tone.color, color);
        QCOMPARE(tone.dash, dash);
    }

    void sides()
    {
        QCOMPARE(SignalLabMath::rawValue(Side::partner), QStringLiteral("partner"));
        // The text form is parsed into an optional, so an unknown word such as "them" yields no
        // side instead of falling back to one of the two.
        QCOMPARE(SignalLabMath::sideFromRawValue(u"you"), std::optional(Side::you));
        QVERIFY(!SignalLabMath::sideFromRawValue(u"them"));
        QCOMPARE(SignalLabMath::allSides()[0], Side::you);
    }

    void rollingRate_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<qint64>>("denominators");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QList<std::optional<double>>>("rates");
        QTest::newRow("empty") << QList<qint64> {} << QList<qint64> {} << 1 << QList<std::optional<double>> {};
        // A rate is the sum of counts over the sum of denominators within the radius, not a mean
        // of daily rates. At the ends the missing neighbours are left out: (1 + 2) / (2 + 2) =
        // 0.75 for the first day, and (3 + 4) / (2 + 2) = 1.75 for the last.
        QTest::newRow("ends are cut short") << QList<qint64> {1, 2, 3, 4} << QList<qint64> {2, 2, 2, 2} << 1
                                            << QList<std::optional<double>> {0.75, 1.0, 1.5, 1.75};
        // The middle day has a denominator of 0, yet its count of 5 still enters the sums: (1 + 5
        // + 1) / (4 + 0 + 4) = 7/8, and 6/4 = 1.5 at both ends.
        QTest::newRow("a silent day takes its neighbours' rate") << QList<qint64> {
            1, 5, 1} << QList<qint64> {4, 0, 4} << 1 << QList<std::optional<double>> {1.5, 7.0 / 8.0, 1.5};
        // A value is missing when the summed denominator is 0, which differs from a rate of 0.
        // Index 1 still reaches the two messages of index 0 and gets 1/2; indices 2 and 3 reach
        // none.
        QTest::newRow("none where the neighbourhood is silent") << QList<qint64> {
            1, 0, 0, 0} << QList<qint64> {2, 0, 0, 0} << 1 << QList<std::optional<double>> {0.5, 0.5, none(), none()};
        // With radius 2 the first three days see 3, 4 and 5 days, so the single count gives 1/3,
        // 1/4 and 1/5. The last two no longer reach it and get a real 0, since they do have
        // messages.
        QTest::newRow("wider radius") << QList<qint64> {1, 0, 0, 0, 0} << QList<qint64> {1, 1, 1, 1, 1} << 2
                                      << QList<std::optional<double>> {1.0 / 3, 0.25, 0.2, 0.0, 0.0};
    }

    void rollingRate()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<qint64>, denominators);
        QFETCH(int, radius);
        QFETCH(QList<std::optional<double>>, rates);
        // The elements are compared with ==, without tolerance, so the expected fractions are
        // written as the divisions that produce them.
        QCOMPARE(SignalLabMath::rollingRate(counts, denominators, radius), rates);
    }

    void smoothingRadiusGrowsWithTheWindow_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("firstValue");
        // One count on the first of n days with a message each: the first point is 100 / (radius + 1).
        QTest::newRow("10 days: radius 1") << 10 << 50.0;
        // The rows fit a radius of days / 22, rounded half up and at least 1: 11 / 22 = 0.5 gives
        // 1, 33 / 22 = 1.5 gives 2, and 55 / 22 = 2.5 gives 3. For 10 days the quotient would
        // round to 0, so the lower bound applies.
        QTest::newRow("11 days: radius 1 (0.5 rounds up)") << 11 << 50.0;
        QTest::newRow("33 days: radius 2 (1.5 rounds up)") << 33 << 100.0 / 3;
        QTest::newRow("55 days: radius 3") << 55 << 25.0;
        QTest::newRow("76 days: radius 3") << 76 << 25.0;
    }

    void smoothingRadiusGrowsWithTheWindow()
    {
        QFETCH(int, days);
        QFETCH(double, firstValue);
        const SignalLabData data = firstDayOnly(days);
        const auto lines = SignalLabMath::series(
            data, {kApology}, {Side::you}, SignalLabMath::range(data.timestamps(), u"all"), true);
        // QCOMPARE and QVERIFY leave the test on failure, so these two checks also guard the
        // indexing and the dereference that follow.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].points[0].value);
        QCOMPARE(*lines[0].points[0].value, firstValue);
    }

    void smoothedLinesKeepAtMost420Points_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("smoothed");
        QTest::addColumn<int>("stride");
        QTest::addColumn<bool>("closingPoint");
        QTest::newRow("10 days smoothed: stride 1") << 10 << true << 1 << false;
        // The stride fits days / 420 rounded up. Here it is 2, which keeps indices 0, 2 up to 838;
        // the last day, 839, is missed and added as a closing point, on top of the 420.
        QTest::newRow("840 days smoothed: stride 2 and a closing point") << 840 << true << 2 << true;
        QTest::newRow("841 days raw: every day") << 841 << false << 1 << false;
        // 841 / 420 is just over 2, so the stride becomes 3. The last index, 840, is a multiple of
        // 3, so a closing point would be a duplicate and is not added.
        QTest::newRow("841 days smoothed: stride 3, ends on the last day") << 841 << true << 3 << false;
        QTest::newRow("842 days smoothed: a closing point") << 842 << true << 3 << true;
        QTest::newRow("843 days smoothed: a closing point") << 843 << true << 3 << true;
        QTest::newRow("1261 days smoothed: stride 4") << 1261 << true << 4 << false;
    }

    void smoothedLinesKeepAtMost420Points()
    {
        QFETCH(int, days);
        QFETCH(bool, smoothed);
        QFETCH(int, stride);
        QFETCH(bool, closingPoint);
        const SignalLabData data = firstDayOnly(days);
        const auto lines = SignalLabMath::series(
            data, {kApology}, {Side::you}, SignalLabMath::range(data.timestamps(), u"all"), smoothed);
        QList<int> expected;
        // Rebuilds the expected indices on its own: one per stride, then the last day if the
        // stride does not land on it.
        for (int j = 0; j < days; j += stride)
            expected.append(j);
        if (closingPoint)
            expected.append(days - 1);
        QCOMPARE(pointIndices(lines[0]), expected);
        QCOMPARE(lines[0].points.back().ts, data.timestamps()[expected.back()]);
        // Thinning affects the drawn points alone; the counts keep one entry per day of the
        // window.
        QCOMPARE(lines[0].counts.size(), days);
    }

    void rawLinesHaveHolesOnSilentDays()
    {
        // The second day has no messages from this side but a count of 3, so it shows what happens
        // when the denominator is 0.
        const SignalLabData data = labData(
            consecutiveDays(QDate(2024, 3, 1), 3), {4, 0, 2}, {1, 1, 1}, {{kApology, {{1, 3, 1}, {0, 1, 0}}}});
        const auto window = SignalLabMath::range(data.timestamps(), u"all");
        // Unsmoothed values are daily percentages: 1/4 is 25 and 1/2 is 50. The day without
        // messages keeps its point, with its timestamp and index but no value, so the line has a
        // hole there.
        const auto raw = SignalLabMath::series(data, {kApology}, {Side::you}, window, false);
        QCOMPARE(raw[0].points,
            QList<Point>(
                {{data.timestamps()[0], 25.0, 0}, {data.timestamps()[1], none(), 1}, {data.timestamps()[2], 50.0, 2}}));
        const auto smooth = SignalLabMath::series(data, {kApology}, {Side::you}, window, true);
        // Three days give radius 1, so the middle point sums everything: (1 + 3 + 1) / (4 + 0 + 2)
        // = 5/6. The comparison of optionals is exact, so the expression keeps this order,
        // dividing before multiplying by 100.
        QCOMPARE(smooth[0].points[1].value, std::optional(5.0 / 6.0 * 100));
    }

    void longGapsBreakTheLine_data()
    {
        QTest::addColumn<QDate>("second");
        QTest::addColumn<bool>("broken");
        QTest::newRow("24 days apart") << QDate(2024, 3, 25) << true;
        // The limit is inclusive: listed days 21 days apart break the line, and 20 days apart do
        // not.
        QTest::newRow("21 days apart") << QDate(2024, 3, 22) << true;
        QTest::newRow("20 days apart") << QDate(2024, 3, 21) << false;
    }

    void longGapsBreakTheLine()
    {
        QFETCH(QDate, second);
        QFETCH(bool, broken);
        const SignalLabData data = labData({QDate(2024, 3, 1), second}, {1, 1}, {1, 1}, {{kApology, {{1, 0}, {0, 0}}}});
        const auto lines = SignalLabMath::series(
            data, {kApology}, {Side::you}, SignalLabMath::range(data.timestamps(), u"all"), false);
        QList<Point> expected {{utcMs(QDate(2024, 3, 1)), 100.0, 0}};
        // The break is an extra point without a value, one day after the last listed day. Its
        // index of -1 tells that it stands for no day of the data, so code that looks up counts by
        // index has to skip it.
        if (broken)
            expected.append({utcMs(QDate(2024, 3, 2)), none(), -1});
        expected.append({utcMs(second), 0.0, 1});
        QCOMPARE(lines[0].points, expected);
    }

    void linesFollowTheSelectionAndSides()
    {
        const SignalLabData data = labData(consecutiveDays(QDate(2024, 3, 1), 2), {2, 2}, {4, 4},
            {{kApology, {{1, 0}, {2, 1}}}, {kAffection, {{0, 2}, {0, 0}}}});
        const auto window = SignalLabMath::range(data.timestamps(), u"all");
        // The first selected id is not in the data. It yields no line but keeps its place: the
        // apology has slot 1 and the affection slot 2, so colours depend on the position in the
        // selection, not on which signals were found.
        const auto lines = SignalLabMath::series(
            data, {"harm.darvo", kApology, kAffection}, {Side::partner, Side::you}, window, false);
        QStringList ids;
        for (const auto& line : lines)
            ids.append(line.id);
        // Lines are ordered by signal as selected, then by side as passed, so the partner comes
        // first here although allSides() starts with the other side.
        QCOMPARE(ids,
            QStringList(
                {"act.apologize:partner", "act.apologize:you", "emotion.affection:partner", "emotion.affection:you"}));

        const SignalLabMath::Line& partnerApology = lines[0];
        QCOMPARE(partnerApology.name, QStringLiteral("Ben · Apologize"));
        QCOMPARE(lines[1].name, QStringLiteral("Ana · Apologize"));
        QCOMPARE(partnerApology.signal.label, kApology);
        QCOMPARE(partnerApology.side, Side::partner);
        QCOMPARE(partnerApology.slot, 1);
        QCOMPARE(partnerApology.tone, SignalLabMath::tone(Side::partner, 1));
        QCOMPARE(partnerApology.tone.color, quint32(0xD9805F));
        QCOMPARE(partnerApology.counts, QList<qint64>({2, 1}));
        // The denominators are the messages of the line's own side, 4 a day for the partner, so
        // the first point is 2 / 4 = 50 percent.
        QCOMPARE(partnerApology.denominators, QList<qint64>({4, 4}));
        QCOMPARE(partnerApology.total, 3);
        QCOMPARE(partnerApology.points[0].value, std::optional(50.0));
        QCOMPARE(lines[3].slot, 2);
        QCOMPARE(lines[3].tone.color, quint32(0x6CCFB4));
    }

    void windowOfPartOfTheDays()
    {
        const SignalLabData data = labData(consecutiveDays(QDate(2024, 3, 1), 10), repeated(1, 10), repeated(1, 10),
            {{kApology, {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, repeated(0, 10)}}});
        // Ten days from 1 March end at 11 March, so the second half starts on 6 March, index 5 of
        // the data.
        const auto window = SignalLabMath::range(data.timestamps(), u"last_half");
        const auto lines = SignalLabMath::series(data, {kApology}, {Side::you}, window, false);
        QCOMPARE(lines[0].counts, QList<qint64>({0, 0, 0, 1, 1}));
        // Point indices count from the start of the window and match its counts, while the
        // timestamps are still those of the data: point 0 carries the timestamp of data index 5.
        QCOMPARE(pointIndices(lines[0]), QList<int>({0, 1, 2, 3, 4}));
        QCOMPARE(lines[0].points[0].ts, data.timestamps()[5]);
        QCOMPARE(lines[0].total, 2);
    }

    void emptyWindowDrawsNothing()
    {
        const SignalLabData data = firstDayOnly(3);
        // A default window has no indices, so no line is returned even though the signal and side
        // exist.
        QVERIFY(SignalLabMath::series(data, {kApology}, {Side::you}, {}, true).isEmpty());
    }

    void silences_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QList<SignalLabMath::Silence>>("expected");
        // The threshold of 14 applies to the distance between two listed days. The silence itself
        // runs from the day after the first to the start of the second, so its length is one less:
        // 14 days apart gives 13 silent days.
        QTest::newRow("fourteen days apart")
            << QList<QDate> {QDate(2024, 3, 1), QDate(2024, 3, 15)}
            << QList<SignalLabMath::Silence> {{utcMs(QDate(2024, 3, 2)), utcMs(QDate(2024, 3, 15)), 13}};
        QTest::newRow("thirteen days apart")
            << QList<QDate> {QDate(2024, 3, 1), QDate(2024, 3, 14)} << QList<SignalLabMath::Silence> {};
        QTest::newRow("every day listed") << consecutiveDays(QDate(2024, 1, 1), 60) << QList<SignalLabMath::Silence> {};
        // 1 January to 1 February is 31 days apart and gives 30; 2 February to 1 March is 28 apart
        // in a leap year and gives 27. The neighbouring days between the gaps give nothing.
        QTest::newRow("two gaps in time order")
            << QList<QDate> {QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 2, 2), QDate(2024, 3, 1)}
            << QList<SignalLabMath::Silence> {{utcMs(QDate(2024, 1, 2)), utcMs(QDate(2024, 2, 1)), 30},
                   {utcMs(QDate(2024, 2, 3)), utcMs(QDate(2024, 3, 1)), 27}};
        QTest::newRow("one day") << QList<QDate> {QDate(2024, 1, 1)} << QList<SignalLabMath::Silence> {};
    }

    void silences()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QList<SignalLabMath::Silence>, expected);
        QList<double> timestamps;
        for (const QDate& d : days)
            timestamps.append(utcMs(d));
        QCOMPARE(SignalLabMath::silences(timestamps, 14), expected);
    }

    void silentDaysWithListedDaysDoNotCount()
    {
        // Days listed with no messages at all are still days of data.
        const SignalLabData data = labData(consecutiveDays(QDate(2024, 1, 1), 30), repeated(0, 30), repeated(0, 30),
            {{kApology, {repeated(0, 30), repeated(0, 30)}}});
        QVERIFY(SignalLabMath::silences(data.timestamps(), 14).isEmpty());
    }

    void phases_data()
    {
        using Direction = SignalLabData::TurningPoint::Direction;
        QTest::addColumn<QList<SignalLabData::TurningPoint>>("turns");
        QTest::addColumn<QList<SignalLabMath::Phase>>("expected");
        // Ten days from 1 March: the span ends at the start of 11 March.
        const double lo = utcMs(QDate(2024, 3, 1));
        const double hi = utcMs(QDate(2024, 3, 11));
        const double mar4 = utcMs(QDate(2024, 3, 4));
        const double mar8 = utcMs(QDate(2024, 3, 8));
        QTest::newRow("none") << QList<SignalLabData::TurningPoint> {}
                              << QList<SignalLabMath::Phase> {{0, "Early period", lo, hi}};
        // A turning point closes the running phase and opens one named after its direction; the
        // last phase runs to the end of the data. The number is the position of the phase in the
        // result.
        QTest::newRow("one strain") << QList<SignalLabData::TurningPoint> {{mar4,
            Direction::strain}} << QList<SignalLabMath::Phase> {{0, "Early period", lo, mar4}, {1, "Strain", mar4, hi}};
        QTest::newRow("strain then recovery")
            << QList<SignalLabData::TurningPoint> {{mar4, Direction::strain}, {mar8, Direction::recovery}}
            << QList<SignalLabMath::Phase> {
                   {0, "Early period", lo, mar4}, {1, "Strain", mar4, mar8}, {2, "Recovery", mar8, hi}};
        // A turn counts if it lies strictly between the start and the end of the data. One at
        // either edge would create a phase of no length, and one beyond the end a phase outside
        // the data.
        QTest::newRow("at the first day's start, or at the end, ignored") << QList<SignalLabData::TurningPoint> {
            {lo, Direction::strain}, {hi, Direction::recovery},
            {hi + 1, Direction::strain}} << QList<SignalLabMath::Phase> {{0, "Early period", lo, hi}};
        // Turns are taken in the order given, without sorting. Here the middle phase starts on 8
        // March and ends on 4 March, so callers that need forward phases must pass the turns in
        // time order.
        QTest::newRow("out of time order: a phase runs backwards")
            << QList<SignalLabData::TurningPoint> {{mar8, Direction::recovery}, {mar4, Direction::strain}}
            << QList<SignalLabMath::Phase> {
                   {0, "Early period", lo, mar8}, {1, "Recovery", mar8, mar4}, {2, "Strain", mar4, hi}};
    }

    void phases()
    {
        QFETCH(QList<SignalLabData::TurningPoint>, turns);
        QFETCH(QList<SignalLabMath::Phase>, expected);
        QList<double> timestamps;
        for (const QDate& d : consecutiveDays(QDate(2024, 3, 1), 10))
            timestamps.append(utcMs(d));
        QCOMPARE(SignalLabMath::phases(timestamps, turns), expected);
    }

    void sparklines()
    {
        // Ten days in 28 buckets: bucket j covers days floor(10j/28) up to floor(10(j+1)/28).
        QList<qint64> countsYou {1, 0, 0, 0, 0, 0, 0, 0, 0, 2};
        QList<qint64> messagesYou {4, 1, 1, 1, 1, 1, 1, 1, 1, 4};
        QList<qint64> messagesThem {0, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        const SignalLabData data = labData(consecutiveDays(QDate(2024, 3, 1), 10), messagesYou, messagesThem,
            {{kApology, {countsYou, {5, 1, 0, 0, 0, 0, 0, 0, 0, 0}}},
                {kAffection, {repeated(0, 10), repeated(0, 10)}}});
        const QHash<QString, SignalLabMath::Sparkline> lines = SignalLabMath::sparklines(data);
        QCOMPARE(lines.size(), 2);
        // value() returns a copy; binding it to a const reference keeps that temporary alive until
        // the end of the test.
        const SignalLabMath::Sparkline& apology = lines.value(kApology);
        QCOMPARE(apology.you.size(), 28);
        QCOMPARE(apology.them.size(), 28);
        // The first two buckets cover no day; the third covers the first day.
        QCOMPARE(apology.you[0], 0.0);
        QCOMPARE(apology.you[1], 0.0);
        QCOMPARE(apology.you[2], 0.25);
        // The other person sent nothing on the first day, so that bucket holds 0 for them.
        QCOMPARE(apology.them[2], 0.0);
        // Bucket 5 covers day floor(50/28) = 1 up to floor(60/28) = 2, so day 1 alone: 1 count in
        // 2 messages. Values are fractions here, not percentages as in series().
        QCOMPARE(apology.them[5], 0.5);
        QCOMPARE(apology.you[27], 0.5);
        // One peak is kept for both sides, so they can share a scale. The total also adds both, 3
        // + 6 = 9, and includes the 5 counts of the day on which the other person sent nothing.
        QCOMPARE(apology.peak, 0.5);
        QCOMPARE(apology.total, 9);
        QCOMPARE(lines.value(kAffection).peak, 0.0);
        QCOMPARE(lines.value(kAffection).total, 0);

        const auto wide = SignalLabMath::sparklines(data, 2);
        // With two buckets of five days, counts and messages are summed before dividing: 1 / (4 +
        // 1 + 1 + 1 + 1) and 2 / (1 + 1 + 1 + 1 + 4). For the other person the first is (5 + 1) /
        // (0 + 2 + 2 + 2 + 2) = 6/8.
        QCOMPARE(wide.value(kApology).you, QList<double>({1.0 / 8, 2.0 / 8}));
        QCOMPARE(wide.value(kApology).them, QList<double>({6.0 / 8, 0.0}));
        QVERIFY(SignalLabMath::sparklines(data, 0).value(kApology).you.isEmpty());
    }

    void volumeStrip()
    {
        // Four days spread over 8 days of time: 1, 2, 3 and 8 March.
        const SignalLabData data = labData({QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 3, 3), QDate(2024, 3, 8)},
            {1, 2, 0, 3}, {1, 0, 0, 5}, {{kApology, {repeated(0, 4), repeated(0, 4)}}});
        // Messages of both sides are added, giving 2, 2, 0 and 8, and placed by time rather than
        // by list position. Buckets of two days hold 4, 0, 0 and 8, then are divided by the
        // largest, 8.
        QCOMPARE(SignalLabMath::volumeStrip(data, 4), QList<double>({0.5, 0.0, 0.0, 1.0}));
        QCOMPARE(SignalLabMath::volumeStrip(data, 8), QList<double>({0.25, 0.25, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0}));
        QCOMPARE(SignalLabMath::volumeStrip(data).size(), 120);
        QVERIFY(SignalLabMath::volumeStrip(data, 0).isEmpty());
    }

    void volumeStripOfOneDay_data()
    {
        QTest::addColumn<qint64>("messages");
        QTest::addColumn<double>("first");
        // A single day still spans one day, so it falls into the first of the 120 buckets and, as
        // the largest, is scaled to 1.
        QTest::newRow("with messages") << qint64(3) << 1.0;
        // With no messages the largest bucket is 0, and the strip stays at 0 instead of dividing
        // by it.
        QTest::newRow("without messages") << qint64(0) << 0.0;
    }

    void volumeStripOfOneDay()
    {
        QFETCH(qint64, messages);
        QFETCH(double, first);
        const SignalLabData data = labData({QDate(2024, 3, 1)}, {messages}, {0}, {{kApology, {{0}, {0}}}});
        const QList<double> strip = SignalLabMath::volumeStrip(data);
        QCOMPARE(strip[0], first);
        QCOMPARE(std::count(strip.cbegin(), strip.cend(), 0.0), qsizetype(first > 0 ? 119 : 120));
    }

    void volumeStripKeepsDaysOutOfOrderAtTheEnds()
    {
        // A day before the first one would fall into a negative bucket; it is kept in the first.
        const SignalLabData before = labData({QDate(2024, 3, 5), QDate(2024, 3, 1), QDate(2024, 3, 6)}, {1, 2, 4},
            {0, 0, 0}, {{kApology, {repeated(0, 3), repeated(0, 3)}}});
        // The span runs from the first listed day to the end of the last, 5 to 7 March. The
        // buckets hold 1 + 2 = 3 and 4, so the result is 3/4 and 1.
        QCOMPARE(SignalLabMath::volumeStrip(before, 2), QList<double>({0.75, 1.0}));
        // The last day listed first: the span is not positive, so nothing can be spread.
        const SignalLabData backwards = labData(
            {QDate(2024, 3, 9), QDate(2024, 3, 1)}, {1, 2}, {0, 0}, {{kApology, {repeated(0, 2), repeated(0, 2)}}});
        QCOMPARE(SignalLabMath::volumeStrip(backwards, 3), QList<double>({0.0, 0.0, 0.0}));
    }

    void formatSpan_data()
    {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        // Zero, negative and NaN lengths share the shortest text, so a caller gets readable words
        // for them too.
        QTest::newRow("none") << 0.0 << "1 day";
        QTest::newRow("negative") << -3.0 << "1 day";
        QTest::newRow("one") << 1.0 << "1 day";
        QTest::newRow("1.4 rounds to one") << 1.4 << "1 day";
        QTest::newRow("1.5 rounds to two") << 1.5 << "2 days";
        QTest::newRow("five") << 5.0 << "5 days";
        QTest::newRow("thirteen") << 13.0 << "13 days";
        // The length is rounded to whole days before the unit is chosen: 13.6 becomes 14, where
        // weeks begin.
        QTest::newRow("13.6 rounds to fourteen") << 13.6 << "2 weeks";
        QTest::newRow("seventeen") << 17.0 << "2 weeks";
        // Weeks are rounded to the nearest: 17 / 7 is about 2.4 and gives 2, while 18 / 7 is about
        // 2.6 and gives 3.
        QTest::newRow("eighteen") << 18.0 << "3 weeks";
        QTest::newRow("69") << 69.0 << "10 weeks";
        // Months take over at 70 days and years at 730, which is why 729 days still reads as 24
        // months.
        QTest::newRow("seventy") << 70.0 << "2 months";
        QTest::newRow("729") << 729.0 << "24 months";
        QTest::newRow("730") << 730.0 << "2 years";
        // Years keep one decimal, dropped when it is zero: 1000 days is about 2.7 years, but 3652
        // days is shown as 10, not 10.0.
        QTest::newRow("1000") << 1000.0 << "2.7 years";
        QTest::newRow("3652") << 3652.0 << "10 years";
        QTest::newRow("not a number") << qQNaN() << "1 day";
    }

    void formatSpan()
    {
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(SignalLabMath::formatSpan(days * SignalLabMath::day), text);
    }

    void easeInOut_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("eased");
        QTest::newRow("start") << 0.0 << 0.0;
        // The first half fits 4x³: 4 × 0.25³ = 0.0625. The second half mirrors it, so 0.75 gives 1
        // - 0.0625 = 0.9375.
        QTest::newRow("quarter") << 0.25 << 0.0625;
        QTest::newRow("middle") << 0.5 << 0.5;
        QTest::newRow("three quarters") << 0.75 << 0.9375;
        QTest::newRow("end") << 1.0 << 1.0;
    }

    void easeInOut()
    {
        QFETCH(double, x);
        QFETCH(double, eased);
        QCOMPARE(SignalLabMath::easeInOut(x), eased);
        // Checks the symmetry around the middle, so a change to one half of the curve without the
        // other fails.
        QCOMPARE(SignalLabMath::easeInOut(1 - x), 1 - eased);
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the complete
// class definition; without it the meta-object code would be missing at link time.
QV_TEST_CLASS(SignalLabMathTest)
#include "SignalLabMathTest.moc"
