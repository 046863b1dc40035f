/*
 * Tests the number helpers behind chart drawing: how much of a line is inked at a given progress,
 * when progress counts as finished, and how a raw axis step becomes a round one. Invalid input is
 * part of the tables, since each helper fed from them must still give a usable number: ink falls
 * back to 0 and the step to the caller's fallback.
 */
#include "TestRegistry.h"

#include "core/design/VitrelChartMath.h"

#include <cmath>
#include <limits>

#include <QTest>

using namespace qv;

class VitrelChartMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ink_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("inked");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("negative progress") << -0.4 << 0.0;
        // The movement ends at 0.72, so 0.18 is a quarter of it. The expected values follow a
        // cubic ease in and out: 4 * 0.25³ = 0.0625 here, and 1 - 4 * 0.25³ = 0.9375 at three
        // quarters.
        QTest::newRow("quarter of the movement") << 0.18 << 0.0625;
        QTest::newRow("middle of the movement") << 0.36 << 0.5;
        QTest::newRow("three quarters") << 0.54 << 0.9375;
        QTest::newRow("end of the movement") << 0.72 << 1.0;
        QTest::newRow("after the movement") << 0.9 << 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void ink()
    {
        QFETCH(double, progress);
        QFETCH(double, inked);
        // An absolute tolerance, because some expected values are 0, where a relative comparison
        // is of no use.
        QVERIFY2(std::abs(VitrelChart::ink(progress) - inked) < 1e-12,
            qPrintable(QString::number(VitrelChart::ink(progress))));
    }

    void isSettled()
    {
        // The limit itself counts as settled.
        QVERIFY(VitrelChart::isSettled(0.999));
        QVERIFY(VitrelChart::isSettled(1));
        QVERIFY(!VitrelChart::isSettled(0.998));
    }

    void niceStep_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("fallback");
        QTest::addColumn<double>("step");
        // The raw step is split into a power of ten and a factor, and the factor is rounded to 1,
        // 2, 5 or 10: 0.37 is 3.7 * 0.1, which gives 5 * 0.1.
        QTest::newRow("0.37 rounds to 0.5") << 0.37 << 10.0 << 0.5;
        QTest::newRow("14 is normalised 1.4, gives 10") << 14.0 << 10.0 << 10.0;
        QTest::newRow("2.5 gives 2") << 2.5 << 10.0 << 2.0;
        QTest::newRow("6.9 gives 5") << 6.9 << 10.0 << 5.0;
        // The factor 7 is where 5 gives way to 10; 6.9 in the row above still gives 5.
        QTest::newRow("7 gives 10") << 7.0 << 10.0 << 10.0;
        QTest::newRow("exact power of ten") << 100.0 << 1.0 << 100.0;
        QTest::newRow("tiny step") << 0.0002 << 1.0 << 0.0002;
        QTest::newRow("zero uses the fallback") << 0.0 << 0.1 << 0.1;
        QTest::newRow("negative uses the fallback") << -3.0 << 0.1 << 0.1;
        QTest::newRow("infinity uses the fallback") << std::numeric_limits<double>::infinity() << 0.1 << 0.1;
        QTest::newRow("not a number uses the fallback") << std::numeric_limits<double>::quiet_NaN() << 0.1 << 0.1;
    }
    void niceStep()
    {
        QFETCH(double, raw);
        QFETCH(double, fallback);
        QFETCH(double, step);
        QVERIFY(qFuzzyCompare(VitrelChart::niceStep(raw, fallback), step));
    }
};

QV_TEST_CLASS(VitrelChartMathTest)
#include "VitrelChartMathTest.moc"
