#include "TestRegistry.h"

#include "core/design/SeriesReducer.h"

#include <cmath>
#include <limits>

#include <QTest>

using namespace qv;

namespace {
constexpr double gap = std::numeric_limits<double>::quiet_NaN();
}

class SeriesReducerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gapsBreakTheLine()
    {
        const std::vector<QPointF> points { { 0, 1 }, { 1, 2 }, { 2, gap }, { 3, 4 }, { 4, 5 } };
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 2);
        QCOMPARE(out.segmentSize(0), 2);
        QCOMPARE(out.segmentSize(1), 2);
        QCOMPARE(out.segment(1)[0], QPointF(3, 4));
    }

    void runsOfGapsMakeOneBreakAndEdgesNone()
    {
        const std::vector<QPointF> points { { 0, gap }, { 1, 2 }, { 2, gap }, { 3, gap }, { 4, gap }, { 5, 3 },
            { 6, gap } };
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 2);
        QCOMPARE(out.segmentSize(0), 1); // a lone value is its own segment
        QCOMPARE(out.segmentSize(1), 1);
    }

    void allMissingDrawsNothing()
    {
        const std::vector<QPointF> points { { 0, gap }, { 1, gap } };
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 0);
        QVERIFY(out.points.empty());
    }

    void manyPointsInOneColumnKeepTheirEnvelope()
    {
        std::vector<QPointF> points;
        for (int i = 0; i < 1000; ++i)
            points.emplace_back(10 + i / 1000.0, std::sin(i * 0.37) * 50 + (i == 500 ? 80 : 0));
        points.emplace_back(11.5, 7);
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 1);
        QVERIFY(out.segmentSize(0) <= 5);
        const QPointF* p = out.segment(0);
        QCOMPARE(p[0], points.front());
        QCOMPARE(p[out.segmentSize(0) - 1], QPointF(11.5, 7));
        double low = 1e9, high = -1e9;
        for (int i = 0; i < out.segmentSize(0); ++i) {
            low = std::min(low, p[i].y());
            high = std::max(high, p[i].y());
            if (i > 0)
                QVERIFY(p[i].x() >= p[i - 1].x()); // order of the series kept
        }
        QCOMPARE(high, points[500].y());
        QVERIFY(low < -49.9);
    }

    void halfPixelColumnsAtDoubleDensity()
    {
        std::vector<QPointF> points;
        for (int i = 0; i < 400; ++i)
            points.emplace_back(i * 0.25, i % 2);
        Polylines lowDensity, highDensity;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, lowDensity);
        SeriesReducer::reduce(points.data(), int(points.size()), 0.5, highDensity);
        QVERIFY(lowDensity.points.size() <= 100 * 4);
        QVERIFY(highDensity.points.size() > lowDensity.points.size());
    }
};

QV_TEST_CLASS(SeriesReducerTest)
#include "SeriesReducerTest.moc"
