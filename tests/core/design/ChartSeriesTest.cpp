/*
 * Checks the lookup of the point nearest to an x position, which passes over points without a
 * value and returns nothing when no point has one.
 */
#include "TestRegistry.h"

#include "core/design/ChartSeries.h"

#include <QTest>

using namespace qv;

class ChartSeriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nearestWithValue_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<int>("expected");
        QTest::newRow("on a point") << 2.0 << 2;
        QTest::newRow("nearer the later point") << 2.8 << 3;
        QTest::newRow("tie goes to the earlier point") << 2.5 << 2;
        // Point 5 is nearest to 5.1 but has no value; 6 is 0.9 away and 3 is 2.1 away, so 6 wins.
        QTest::newRow("missing values are skipped") << 5.1 << 6;
        QTest::newRow("before the first point") << -10.0 << 0;
        QTest::newRow("after the last point") << 99.0 << 6;
    }
    void nearestWithValue()
    {
        QFETCH(double, at);
        QFETCH(int, expected);
        ChartSeries series;
        // Points sit at x = 0 to 6, so index and x agree, and 4 and 5 are the gap.
        for (int i = 0; i < 7; ++i)
            series.append(i, (i == 4 || i == 5) ? ChartSeries::missing : i * 10.0);
        QCOMPARE(series.nearestWithValue(at), std::optional<int>(expected));
    }

    void emptyAndAllMissing()
    {
        ChartSeries series;
        QVERIFY(!series.nearestWithValue(1));
        series.append(0, ChartSeries::missing);
        QVERIFY(!series.nearestWithValue(0));
        QVERIFY(!series.maxValue());
    }
};

QV_TEST_CLASS(ChartSeriesTest)
#include "ChartSeriesTest.moc"
