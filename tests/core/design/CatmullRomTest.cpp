/*
 * Checks the curve piece drawn from p1 to p2, with p0 and p3 as the neighbours that shape it, and
 * the polyline made from a whole run of points. Passing true as the last argument of pointAt
 * selects the chart form, which must not run backwards in x or overshoot a step. The polyline
 * tests hold appendChartPolyline to the same form: it keeps the given points, limits the distance
 * between vertices and stays near what pointAt returns.
 */
#include "TestRegistry.h"

#include "core/design/CatmullRom.h"

#include <cmath>
#include <vector>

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
        // The first and last pieces lack a neighbour on one side, so the end point is given twice,
        // which puts two points at distance zero.
        QTest::newRow("first piece") << QPointF(10, 40) << QPointF(10, 40) << QPointF(20, 10) << QPointF(30, 30);
        QTest::newRow("last piece") << QPointF(0, 0) << QPointF(10, 40) << QPointF(20, 10) << QPointF(20, 10);
        // Here p1 and p2 are about 0.02 apart while p3 is about 64 away, a very uneven spacing.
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
        // A zero distance between repeated points must not turn into an infinite or not-a-number
        // control point.
        QVERIFY(std::isfinite(c1.x()) && std::isfinite(c1.y()));
        QVERIFY(std::isfinite(c2.x()) && std::isfinite(c2.y()));
    }

    void straightPointsStayStraight()
    {
        // Evenly spaced points on a line give a curve on the same line.
        const QPointF p0(0, 0), p1(10, 5), p2(20, 10), p3(30, 15);
        for (const double t : {0.25, 0.5, 0.75}) {
            const QPointF at = CatmullRom::pointAt(p0, p1, p2, p3, t);
            // Only the place on the line y = x / 2 is checked, not how far along it the curve has
            // come at t.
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
        // Exactly four points are read, so a new row needs at least four.
        const QPointF p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
        double last = p1.x();
        for (int k = 1; k <= 40; ++k) {
            const QPointF at = CatmullRom::pointAt(p0, p1, p2, p3, k / 40.0, true);
            // Equal x is allowed, as a curve may rise straight up; the 1e-9 only absorbs rounding.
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
            // The neighbours are level with the ends of the step, so a curve that swings out would
            // dip below 0 or climb past 100. Both coordinates must stay in the box between p1 and
            // p2.
            QVERIFY(at.y() >= -1e-9 && at.y() <= 100 + 1e-9);
            QVERIFY(at.x() >= 1 - 1e-9 && at.x() <= 2 + 1e-9);
        }
    }

    void flattenedCurvesKeepEveryPointAndShortSteps_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("step");
        QTest::newRow("one point") << QList<QPointF> {{3, 4}} << 2.0;
        // This single step is about 112 long against a step of 2, which is why the length check
        // below starts at three points.
        QTest::newRow("two points stay one straight step") << QList<QPointF> {{0, 0}, {100, 50}} << 2.0;
        QTest::newRow("a wave") << QList<QPointF> {{0, 50}, {30, 10}, {60, 90}, {90, 40}, {120, 60}} << 2.0;
        QTest::newRow("a step between close points") << QList<QPointF> {{0, 0}, {1, 0}, {2, 300}, {3, 300}} << 8.0;
        // With a step of 8 the check allows 16 between vertices, so the flat 400 must be cut into
        // at least 25 parts.
        QTest::newRow("a long flat piece, coarse steps") << QList<QPointF> {{0, 5}, {400, 5}, {401, 80}} << 8.0;
    }
    void flattenedCurvesKeepEveryPointAndShortSteps()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, step);
        std::vector<QPointF> flat;
        CatmullRom::appendChartPolyline(points.constData(), int(points.size()), step, flat);
        // Every point of the line is on the polyline, in order, and the steps between are short.
        qsizetype next = 0;
        for (size_t k = 0; k < flat.size(); ++k) {
            // The scan moves on by at most one point per vertex, so next reaches the end only if
            // the points turn up in their given order.
            if (next < points.size() && flat[k] == points[next])
                ++next;
            if (k > 0) {
                QVERIFY(flat[k].x() >= flat[k - 1].x() - 1e-9);
                if (points.size() >= 3)
                    QVERIFY2(std::hypot(flat[k].x() - flat[k - 1].x(), flat[k].y() - flat[k - 1].y()) <= step * 2,
                        qPrintable(QStringLiteral("step %1 too long").arg(k)));
            }
        }
        // This also guards the lines below: with no vertices next stays 0, the comparison fails
        // and returns before front() is called on an empty vector.
        QCOMPARE(next, points.size());
        QCOMPARE(flat.front(), points.front());
        QCOMPARE(flat.back(), points.back());
    }

    void flattenedCurveFollowsTheCurve()
    {
        const QList<QPointF> points {{0, 50}, {30, 10}, {60, 90}, {90, 40}};
        std::vector<QPointF> flat;
        CatmullRom::appendChartPolyline(points.constData(), int(points.size()), 0.5, flat);
        // Halfway along the middle piece the polyline lies on the curve the painter would draw.
        const QPointF onCurve = CatmullRom::pointAt(points[0], points[1], points[2], points[3], 0.5, true);
        // The start value is far beyond the drawing, so an empty polyline fails the check.
        double nearest = 1e9;
        for (const QPointF& p : flat)
            nearest = std::min(nearest, std::hypot(p.x() - onCurve.x(), p.y() - onCurve.y()));
        // Distance is taken to vertices, not to the segments between them. With a step of 0.5
        // vertices may be 1 apart, which leaves the nearest about half a unit away at most.
        QVERIFY2(nearest < 0.5, qPrintable(QString::number(nearest)));
    }
};

QV_TEST_CLASS(CatmullRomTest)
#include "CatmullRomTest.moc"
