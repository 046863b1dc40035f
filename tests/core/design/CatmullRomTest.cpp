#include "TestRegistry.h"

#include "core/design/CatmullRom.h"

#include <QTest>

using namespace qv;

class CatmullRomTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passesThroughBothEnds_data()
    {
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("p2");
        QTest::addColumn<QPointF>("p3");
        QTest::newRow("inside a line") << QPointF(0, 0) << QPointF(10, 40) << QPointF(20, 10) << QPointF(30, 30);
        QTest::newRow("first piece") << QPointF(10, 40) << QPointF(10, 40) << QPointF(20, 10) << QPointF(30, 30);
        QTest::newRow("last piece") << QPointF(0, 0) << QPointF(10, 40) << QPointF(20, 10) << QPointF(20, 10);
        QTest::newRow("close neighbours")
            << QPointF(9.99, 40) << QPointF(10, 40) << QPointF(10.01, 40.02) << QPointF(60, 0);
    }
    void passesThroughBothEnds()
    {
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QPointF, p2);
        QFETCH(QPointF, p3);
        QCOMPARE(CatmullRom::pointAt(p0, p1, p2, p3, 0), p1);
        QCOMPARE(CatmullRom::pointAt(p0, p1, p2, p3, 1), p2);
        const auto [c1, c2] = CatmullRom::controls(p0, p1, p2, p3);
        QVERIFY(std::isfinite(c1.x()) && std::isfinite(c1.y()));
        QVERIFY(std::isfinite(c2.x()) && std::isfinite(c2.y()));
    }

    void straightPointsStayStraight()
    {
        // Evenly spaced points on a line give a curve on the same line.
        const QPointF p0(0, 0), p1(10, 5), p2(20, 10), p3(30, 15);
        for (const double t : {0.25, 0.5, 0.75}) {
            const QPointF at = CatmullRom::pointAt(p0, p1, p2, p3, t);
            QCOMPARE(at.y(), at.x() / 2);
        }
    }

    void chartCurvesNeverRunBackwards_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("a sharp step between close points") << QList<QPointF> {{0, 0}, {1, 0}, {2, 100}, {3, 100}};
        QTest::newRow("a spike") << QList<QPointF> {{0, 50}, {2, 0}, {4, 100}, {6, 0}};
        QTest::newRow("uneven spacing") << QList<QPointF> {{0, 10}, {40, 12}, {41, 90}, {90, 20}};
    }
    void chartCurvesNeverRunBackwards()
    {
        QFETCH(QList<QPointF>, points);
        const QPointF p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
        double last = p1.x();
        for (int k = 1; k <= 40; ++k) {
            const QPointF at = CatmullRom::pointAt(p0, p1, p2, p3, k / 40.0, true);
            QVERIFY(at.x() >= last - 1e-9);
            last = at.x();
        }
        QCOMPARE(CatmullRom::pointAt(p0, p1, p2, p3, 1, true), p2);
    }

    void doesNotOvershootAStep()
    {
        const QPointF p0(0, 0), p1(1, 0), p2(2, 100), p3(3, 100);
        for (int k = 1; k < 20; ++k) {
            const QPointF at = CatmullRom::pointAt(p0, p1, p2, p3, k / 20.0, true);
            QVERIFY(at.y() >= -1e-9 && at.y() <= 100 + 1e-9);
            QVERIFY(at.x() >= 1 - 1e-9 && at.x() <= 2 + 1e-9);
        }
    }
};

QV_TEST_CLASS(CatmullRomTest)
#include "CatmullRomTest.moc"
