/*
 * Checks how chips of given sizes are laid out in lines from left to right, wrapping at a maximum
 * width, with a gap of 6 between chips and between lines. The result holds one origin per chip and
 * the width and height taken up.
 */
#include "TestRegistry.h"

#include "core/design/ChipFlow.h"

#include <limits>

#include <QTest>

using namespace qv;

class ChipFlowTest : public QObject
{
    Q_OBJECT

private slots:
    void arrange_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<QList<QPointF>>("origins");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("no chips") << QList<QSizeF> {} << 300.0 << QList<QPointF> {} << 0.0 << 0.0;
        QTest::newRow("one line") << QList<QSizeF> {{100, 30}, {80, 30}} << 300.0 << QList<QPointF> {{0, 0}, {106, 0}}
                                  << 186.0 << 30.0;
        // The third chip would end at 186 + 6 + 150 = 342, past 300, so it wraps. Its line starts
        // at 34 + 6 = 40, and the height is 40 + 30 = 70.
        QTest::newRow("wraps below the tallest chip") << QList<QSizeF> {{100, 30}, {80, 34}, {150, 30}} << 300.0
                                                      << QList<QPointF> {{0, 0}, {106, 0}, {0, 40}} << 186.0 << 70.0;
        // 100 + 6 + 94 is exactly 200, so the limit itself still fits.
        QTest::newRow("exactly fitting stays on the line")
            << QList<QSizeF> {{100, 30}, {94, 30}} << 200.0 << QList<QPointF> {{0, 0}, {106, 0}} << 200.0 << 30.0;
        // The reported width may exceed the limit: 400 here, against 300.
        QTest::newRow("a chip wider than the line keeps a line of its own")
            << QList<QSizeF> {{400, 30}, {50, 30}} << 300.0 << QList<QPointF> {{0, 0}, {0, 36}} << 400.0 << 66.0;
        QTest::newRow("no width limit") << QList<QSizeF> {{100, 30}, {100, 30}, {100, 30}}
                                        << std::numeric_limits<double>::infinity()
                                        << QList<QPointF> {{0, 0}, {106, 0}, {212, 0}} << 312.0 << 30.0;
    }

    void arrange()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, maxWidth);
        QFETCH(QList<QPointF>, origins);
        QFETCH(double, width);
        QFETCH(double, height);
        const ChipFlow::Arrangement arrangement = ChipFlow::arrange(sizes, maxWidth);
        QCOMPARE(arrangement.origins, origins);
        QCOMPARE(arrangement.width, width);
        QCOMPARE(arrangement.height, height);
    }
};

QV_TEST_CLASS(ChipFlowTest)
#include "ChipFlowTest.moc"
