#include "TestRegistry.h"

#include "core/design/ChartTicks.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace qv;

namespace {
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
                                                  << QList<qint64> { utc(2024, 3, 1), utc(2024, 3, 3), utc(2024, 3, 5),
                                                         utc(2024, 3, 7), utc(2024, 3, 9), utc(2024, 3, 11) };
        QTest::newRow("start inside a day begins at the next midnight") << utc(2024, 3, 1,
            15) << utc(2024, 3, 4, 15) << 6 << QList<qint64> { utc(2024, 3, 2), utc(2024, 3, 3), utc(2024, 3, 4) };
        QTest::newRow("forty days weekly") << utc(2024, 1, 1) << utc(2024, 2, 10) << 6
                                           << QList<qint64> { utc(2024, 1, 1), utc(2024, 1, 8), utc(2024, 1, 15),
                                                  utc(2024, 1, 22), utc(2024, 1, 29), utc(2024, 2, 5) };
        QTest::newRow("two years every six months from January")
            << utc(2023, 1, 1) << utc(2024, 12, 30) << 6
            << QList<qint64> { utc(2023, 1, 1), utc(2023, 7, 1), utc(2024, 1, 1), utc(2024, 7, 1) };
        QTest::newRow("quarters start on a month counted from January")
            << utc(2023, 2, 15) << utc(2023, 9, 3) << 3 << QList<qint64> { utc(2023, 4, 1), utc(2023, 7, 1) };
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
};

QV_TEST_CLASS(ChartTicksTest)
#include "ChartTicksTest.moc"
