/*
 * Pins the layout, timing and type values the design computes from a width, an index or a font
 * size. The table rows sit on both sides of each limit, so a shifted threshold or a swapped order
 * of limits shows up as a failed row. The helpers are called as plain functions, and no slot
 * depends on another having run.
 */
#include "TestRegistry.h"

#include "core/design/VitrelValues.h"

#include <QTest>

using namespace qv;

class VitrelValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clamp_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("vw");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("expected");
        QTest::newRow("narrow width holds the minimum") << 20.0 << 5.2 << 60.0 << 300.0 << 20.0;
        // The second column is a percentage of the width: 5.2 % of 600 is 31.2, between the
        // limits. At 300 it would be 15.6, below the minimum, and at 2000 it would be 104, above
        // the maximum.
        QTest::newRow("middle width follows the percentage") << 20.0 << 5.2 << 60.0 << 600.0 << 31.2;
        QTest::newRow("wide width holds the maximum") << 20.0 << 5.2 << 60.0 << 2000.0 << 60.0;
        // The maximum wins when the limits are crossed. std::clamp leaves that case undefined, so
        // it cannot simply replace this function.
        QTest::newRow("minimum above maximum gives maximum") << 80.0 << 5.2 << 60.0 << 600.0 << 60.0;
        QTest::newRow("zero width gives minimum") << 20.0 << 5.2 << 60.0 << 0.0 << 20.0;
    }
    void clamp()
    {
        QFETCH(double, minimum);
        QFETCH(double, vw);
        QFETCH(double, maximum);
        QFETCH(double, width);
        QFETCH(double, expected);
        QCOMPARE(Vitrel::Metrics::clamp(minimum, vw, maximum, width), expected);
    }

    void pageGutter()
    {
        QCOMPARE(Vitrel::Metrics::pageGutter(300), 20.0);
        // 5.2 % of 1000; the widths around it land on the limits 20 and 60, as 15.6 and 72.8 fall
        // outside them.
        QCOMPARE(Vitrel::Metrics::pageGutter(1000), 52.0);
        QCOMPARE(Vitrel::Metrics::pageGutter(1400), 60.0);
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Two columns of 244 in 500 leave 12 for the gap between them.
        QTest::newRow("500 points fit two columns of 244") << 500.0 << 2;
        QTest::newRow("483 points fit one column") << 483.0 << 1;
        // Less the gap of 12, two columns get 236 each, which is just enough; at 483 they would
        // get 235.5, so one column is used.
        QTest::newRow("484 points fit exactly two") << 484.0 << 2;
        QTest::newRow("760 points fit three") << 760.0 << 3;
        QTest::newRow("narrower than one column still one") << 100.0 << 1;
        // The count never drops to zero in these rows, even without any width.
        QTest::newRow("zero width still one") << 0.0 << 1;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(Vitrel::Metrics::gridColumns(width), columns);
    }

    void stagger_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("cap");
        QTest::addColumn<double>("expected");
        QTest::newRow("first element starts at once") << 0 << 0.045 << 0.36 << 0.0;
        QTest::newRow("third position") << 3 << 0.045 << 0.36 << 0.135;
        // 8 * 0.045 is exactly the cap of 0.36, so later positions share this delay.
        QTest::newRow("position 8 reaches the cap") << 8 << 0.045 << 0.36 << 0.36;
        QTest::newRow("far positions stay at the cap") << 100 << 0.045 << 0.36 << 0.36;
        QTest::newRow("own step and cap") << 3 << 0.1 << 0.2 << 0.2;
    }
    void stagger()
    {
        QFETCH(int, index);
        QFETCH(double, step);
        QFETCH(double, cap);
        QFETCH(double, expected);
        // qFuzzyCompare is relative and does not work against 0, which the first row expects;
        // adding 1 to both sides avoids that.
        QVERIFY(qFuzzyCompare(1 + Vitrel::Motion::stagger(index, step, cap), 1 + expected));
    }

    void typeHelpers()
    {
        // Tracking is a share of the font size: -0.02 * 30 = -0.6. The leading below works the
        // same way, with -0.22 * 36 = -7.92.
        QVERIFY(qFuzzyCompare(Vitrel::Typography::displayTracking(30), -0.6));
        QVERIFY(qFuzzyCompare(Vitrel::Typography::displayLeading(36), -7.92));
        QVERIFY(qFuzzyCompare(Vitrel::Typography::tracking(0.04, 12), 0.48));
        QVERIFY(qFuzzyCompare(Vitrel::Typography::tracking(0.02, 11.5), 0.23));
    }
};

QV_TEST_CLASS(VitrelValuesTest)
#include "VitrelValuesTest.moc"
