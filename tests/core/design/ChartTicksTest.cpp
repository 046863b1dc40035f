/*
 * Checks where axis ticks fall: round steps for plain numbers, and midnights, weeks or month
 * starts for times in milliseconds since the epoch. The date tests cover ordinary spans first,
 * then spans at the ends of qint64, where plain arithmetic on the bounds would overflow. The last
 * test covers the conversion from a double to such a time, which has to give a defined result for
 * every input in its table.
 */
#include "TestRegistry.h"

#include "core/design/ChartTicks.h"

#include <cmath>
#include <limits>

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace qv;

namespace {
// Times are built in UTC so that the expected midnights do not depend on the time zone of the
// machine.
qint64 utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}
} // namespace

class ChartTicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linear()
    {
        // Steps of 2 give 0, 2, 4, 6, 8 and 10; the next, 12, lies past 11.4.
        const auto ticks = ChartTicks::linear(0, 11.4);
        QCOMPARE(ticks.size(), size_t(6));
        QCOMPARE(ticks.front(), 0.0);
        QCOMPARE(ticks.back(), 10.0);

        const auto unit = ChartTicks::linear(0, 1);
        QCOMPARE(unit.size(), size_t(6)); // steps of 0.2, the top kept despite rounding
        QVERIFY(qFuzzyCompare(unit.back(), 1.0));

        const auto shifted = ChartTicks::linear(-7, 23);
        QCOMPARE(shifted.size(), size_t(3)); // steps of 10 from the first multiple inside
        QCOMPARE(shifted.front(), 0.0);
        QCOMPARE(shifted.back(), 20.0);

        // An empty or reversed span has no ticks.
        QVERIFY(ChartTicks::linear(5, 5).empty());
        QVERIFY(ChartTicks::linear(5, 1).empty());
    }

    void dates_data()
    {
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("ten days in steps of two") << utc(2024, 3, 1) << utc(2024, 3, 11) << 6
                                                  << QList<qint64> {utc(2024, 3, 1), utc(2024, 3, 3), utc(2024, 3, 5),
                                                         utc(2024, 3, 7), utc(2024, 3, 9), utc(2024, 3, 11)};
        QTest::newRow("start inside a day begins at the next midnight") << utc(2024, 3, 1,
            15) << utc(2024, 3, 4, 15) << 6 << QList<qint64> {utc(2024, 3, 2), utc(2024, 3, 3), utc(2024, 3, 4)};
        // The next weekly tick would be 12 February, past the end.
        QTest::newRow("forty days weekly") << utc(2024, 1, 1) << utc(2024, 2, 10) << 6
                                           << QList<qint64> {utc(2024, 1, 1), utc(2024, 1, 8), utc(2024, 1, 15),
                                                  utc(2024, 1, 22), utc(2024, 1, 29), utc(2024, 2, 5)};
        QTest::newRow("two years every six months from January")
            << utc(2023, 1, 1) << utc(2024, 12, 30) << 6
            << QList<qint64> {utc(2023, 1, 1), utc(2023, 7, 1), utc(2024, 1, 1), utc(2024, 7, 1)};
        // Quarters begin in January, April, July and October whatever month the span starts in, so
        // 15 February leads to 1 April; 1 October is past the end.
        QTest::newRow("quarters start on a month counted from January")
            << utc(2023, 2, 15) << utc(2023, 9, 3) << 3 << QList<qint64> {utc(2023, 4, 1), utc(2023, 7, 1)};
        // An empty result is valid, so callers cannot count on a first tick.
        QTest::newRow("less than a day without a midnight")
            << utc(2024, 3, 1, 2) << utc(2024, 3, 1, 20) << 6 << QList<qint64> {};
    }
    void dates()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(int, target);
        QFETCH(QList<qint64>, expected);
        const auto ticks = ChartTicks::dates(min, max, target);
        QCOMPARE(QList<qint64>(ticks.begin(), ticks.end()), expected);
    }

    // Stamps at the ends of qint64 (a reply's 2^63 or -1e308 as a time): ticks end, stay in order
    // within the span, and are bounded.
    void datesAtTheEnds_data()
    {
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        // The length of this span is 2^64 - 1, which does not fit in a qint64, so max - min cannot
        // be taken in that type.
        QTest::newRow("the whole range") << lowest << highest;
        QTest::newRow("from the epoch to the last") << qint64(0) << highest;
        QTest::newRow("from the first to the epoch") << lowest << qint64(0);
        // One more step after the last tick would pass the largest qint64, so the loop has to end
        // without computing it.
        QTest::newRow("the last three days") << highest - 3 * ChartTicks::dayMs << highest;
        QTest::newRow("the first three days") << lowest << lowest + 3 * ChartTicks::dayMs;
        QTest::newRow("one instant at the end") << highest << highest;
    }
    void datesAtTheEnds()
    {
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        const auto ticks = ChartTicks::dates(min, max, 6);
        QVERIFY(ticks.size() <= size_t(ChartTicks::maxDateTicks));
        for (size_t i = 0; i < ticks.size(); ++i) {
            QVERIFY(ticks[i] >= min && ticks[i] <= max);
            // Strictly rising ticks rule out a repeat or a wrap to the other end. An empty list
            // passes too, since only order, bounds and count are fixed here.
            QVERIFY(i == 0 || ticks[i] > ticks[i - 1]);
        }
    }

    void saturatedMs_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("a stamp") << 1.7e12 << qint64(1'700'000'000'000);
        // Truncation goes toward zero, so -1.5 becomes -1 and not -2.
        QTest::newRow("a fraction truncates") << -1.5 << qint64(-1);
        QTest::newRow("-0") << -0.0 << qint64(0);
        // 2^63 is one more than the largest qint64, and casting such a double is undefined in C++,
        // so the limit has to be applied before the cast.
        QTest::newRow("2^63") << 9223372036854775808.0 << std::numeric_limits<qint64>::max();
        QTest::newRow("-2^63") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
        QTest::newRow("1e308") << 1e308 << std::numeric_limits<qint64>::max();
        QTest::newRow("-1e308") << -1e308 << std::numeric_limits<qint64>::min();
        QTest::newRow("infinity") << double(INFINITY) << std::numeric_limits<qint64>::max();
        // NaN fails every ordered comparison, so range checks alone do not settle it; the expected
        // answer is 0.
        QTest::newRow("NaN") << double(NAN) << qint64(0);
    }
    void saturatedMs()
    {
        QFETCH(double, ms);
        QFETCH(qint64, expected);
        QCOMPARE(ChartTicks::saturatedMs(ms), expected);
    }
};

QV_TEST_CLASS(ChartTicksTest)
#include "ChartTicksTest.moc"
