#include "TestRegistry.h"

#include "core/design/MonotoneCurve.h"

#include <algorithm>
#include <vector>

#include <QTest>

using namespace qv;

class MonotoneCurveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every step of the flattened curve lies between the values of the two points it runs between,
    // moves forward in time, and the curve passes through every point.
    void staysBetweenItsPoints_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::newRow("a step") << QList<QPointF> {{0, 0}, {10, 0}, {20, 0}, {30, 100}, {40, 100}, {50, 100}};
        QTest::newRow("a spike") << QList<QPointF> {{0, 50}, {10, 0}, {20, 100}, {30, 0}, {40, 50}};
        QTest::newRow("a plateau at the top")
            << QList<QPointF> {{0, 20}, {10, 100}, {20, 100}, {30, 95}, {40, 0}, {50, 0}};
        QTest::newRow("uneven spacing") << QList<QPointF> {{0, 10}, {40, 12}, {41, 90}, {90, 20}};
        QTest::newRow("two points at one time") << QList<QPointF> {{0, 0}, {10, 30}, {10, 80}, {20, 60}};
    }
    void staysBetweenItsPoints()
    {
        QFETCH(QList<QPointF>, points);
        std::vector<QPointF> out;
        MonotoneCurve::appendPolyline(points.constData(), int(points.size()), 1, out);
        QCOMPARE(out.front(), points.front());
        QCOMPARE(out.back(), points.back());
        // The steps of one piece end on its last point exactly.
        qsizetype k = 0; // the piece being walked: from points[k] to points[k + 1]
        for (size_t i = 1; i < out.size(); ++i) {
            QVERIFY(k + 1 < points.size());
            QVERIFY2(out[i].x() >= out[i - 1].x() - 1e-9, "the curve runs back in time");
            const double lo = std::min(points[k].y(), points[k + 1].y());
            const double hi = std::max(points[k].y(), points[k + 1].y());
            QVERIFY2(out[i].y() >= lo - 1e-9 && out[i].y() <= hi + 1e-9,
                qPrintable(QStringLiteral("%1 at %2 leaves %3 … %4").arg(out[i].y()).arg(out[i].x()).arg(lo).arg(hi)));
            if (out[i] == points[k + 1])
                ++k;
        }
        // Through every point.
        QCOMPARE(k, points.size() - 1);
    }

    void peaksLieFlatAndSlopesCarryOn()
    {
        const QList<QPointF> points {{0, 0}, {10, 40}, {20, 80}, {30, 20}};
        const std::vector<double> m = MonotoneCurve::slopes(points.constData(), int(points.size()));
        QCOMPARE(m[2], 0.0); // the peak
        QVERIFY(m[1] > 0); // on the way up the curve keeps rising through the point
        // Evenly rising points keep their common slope, so a straight run stays straight.
        const QList<QPointF> straight {{0, 0}, {10, 5}, {20, 10}, {30, 15}};
        for (const double slope : MonotoneCurve::slopes(straight.constData(), int(straight.size())))
            QCOMPARE(slope, 0.5);
    }

    void shortRuns()
    {
        std::vector<QPointF> out;
        const QPointF one[] {{3, 4}};
        MonotoneCurve::appendPolyline(one, 1, 1, out);
        QCOMPARE(out, (std::vector<QPointF> {{3, 4}}));
        out.clear();
        const QPointF two[] {{0, 0}, {10, 10}};
        MonotoneCurve::appendPolyline(two, 2, 1, out);
        QCOMPARE(out, (std::vector<QPointF> {{0, 0}, {10, 10}}));
        out.clear();
        MonotoneCurve::appendPolyline(two, 0, 1, out);
        QVERIFY(out.empty());
    }
};

QV_TEST_CLASS(MonotoneCurveTest)
#include "MonotoneCurveTest.moc"
