#include "TestRegistry.h"

#include "core/design/SeriesReducer.h"
#include "core/design/SeriesSource.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include <QTest>

using namespace qv;

namespace {
constexpr double gap = std::numeric_limits<double>::quiet_NaN();

// Each point's pixel as a layout maps it, a missing value as a gap.
std::vector<QPointF> mapped(const double* xs, const double* ys, int count, const ChartScale& x, const ChartScale& y)
{
    std::vector<QPointF> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(x.map(xs[i]), std::isfinite(ys[i]) ? y.map(ys[i]) : gap);
    return out;
}

// A long spiky series with runs of gaps and a lone peak and trough.
ChartSeries spiky(int n)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(0, 10);
    ChartSeries s;
    for (int i = 0; i < n; ++i) {
        double v = noise(random);
        if (i % 9973 < 40)
            v = gap;
        if (i == n / 3)
            v = 1000;
        if (i == 2 * n / 3)
            v = -1000;
        s.append(i, v);
    }
    return s;
}
} // namespace

class SeriesReducerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gapsBreakTheLine()
    {
        const std::vector<QPointF> points {{0, 1}, {1, 2}, {2, gap}, {3, 4}, {4, 5}};
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 2);
        QCOMPARE(out.segmentSize(0), 2);
        QCOMPARE(out.segmentSize(1), 2);
        QCOMPARE(out.segment(1)[0], QPointF(3, 4));
    }

    void runsOfGapsMakeOneBreakAndEdgesNone()
    {
        const std::vector<QPointF> points {{0, gap}, {1, 2}, {2, gap}, {3, gap}, {4, gap}, {5, 3}, {6, gap}};
        Polylines out;
        SeriesReducer::reduce(points.data(), int(points.size()), 1, out);
        QCOMPARE(out.segmentCount(), 2);
        QCOMPARE(out.segmentSize(0), 1); // a lone value is its own segment
        QCOMPARE(out.segmentSize(1), 1);
    }

    void allMissingDrawsNothing()
    {
        const std::vector<QPointF> points {{0, gap}, {1, gap}};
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

    // Cut before mapping, a long series lays out exactly the polylines the cut of all its mapped points
    // gives, at one and at two device pixels per point, inside the plot and reaching past it.
    void cutBeforeMappingKeepsWhatTheCutAfterKeeps_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("domainMax");
        QTest::newRow("1x") << 1.0 << 59'999.0;
        QTest::newRow("2x") << 2.0 << 59'999.0;
        QTest::newRow("zoomed in, most points off the plot") << 1.0 << 4'000.0;
    }

    void cutBeforeMappingKeepsWhatTheCutAfterKeeps()
    {
        QFETCH(double, ratio);
        QFETCH(double, domainMax);
        const ChartSeries s = spiky(60'000);
        const ChartScale x {0, domainMax, 44, 444};
        const ChartScale y {-1000, 1000, 200, 8};
        ChartSeries cut;
        SeriesReducer::reduceSeries(s, s.size(), x, ratio, cut);
        QVERIFY(cut.size() <= SeriesSource::reductionFactor * int(400 * ratio + 3) + 5 * 31);

        const std::vector<QPointF> all = mapped(s.x.data(), s.y.data(), s.size(), x, y);
        const std::vector<QPointF> fewer = mapped(cut.x.data(), cut.y.data(), cut.size(), x, y);
        Polylines before, after;
        SeriesReducer::reduce(all.data(), int(all.size()), 1 / ratio, before);
        SeriesReducer::reduce(fewer.data(), int(fewer.size()), 1 / ratio, after);
        if (domainMax > 50'000) {
            QCOMPARE(after.starts, before.starts);
            QCOMPARE(after.points, before.points);
        } else {
            // Off the plot a line keeps only where it leaves and comes back; on it, every point stays.
            const auto onPlot = [](const Polylines& lines) {
                std::vector<QPointF> kept;
                for (const QPointF& p : lines.points)
                    if (p.x() >= 44 && p.x() < 444)
                        kept.push_back(p);
                return kept;
            };
            QCOMPARE(onPlot(after), onPlot(before));
        }
    }

    // The source of a mark lays out a long series as a few points per column, keeping its peak and
    // trough, and a short one as it is, in the same storage.
    void sourcesCutOnlyWhatTheColumnsCannotShow()
    {
        const auto whole = std::make_shared<const ChartSeries>(spiky(60'000));
        const SeriesSource source(whole);
        QCOMPARE(source.shared().get(), whole.get());
        QCOMPARE(*source.extent().yMax, 1000.0);
        QCOMPARE(*source.extent().yMin, -1000.0);
        ChartSeries scratch;
        const SeriesSource::Points points = source.forLayout(ChartScale {0, 59'999, 0, 400}, 1, scratch);
        QVERIFY(points.count <= 4 * 402 + 5 * 31);
        bool peak = false, trough = false;
        for (int i = 0; i < points.count; ++i) {
            peak = peak || points.y[i] == 1000;
            trough = trough || points.y[i] == -1000;
        }
        QVERIFY(peak);
        QVERIFY(trough);

        const SeriesSource shown(whole, 1000);
        QCOMPARE(shown.size(), 1000);
        const SeriesSource::Points all = shown.forLayout(ChartScale {0, 999, 0, 400}, 1, scratch);
        QCOMPARE(all.count, 1000);
        QCOMPARE(all.y, whole->y.data());
    }

    // Points given out of order along x are laid out as the same points in order would be: put in
    // order first, then cut into columns. Points in order are laid out from their own storage.
    void pointsAreOrderedBeforeTheyAreCut_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("order");
        for (const int points : {300, 60'000}) {
            for (const char* order : {"in order", "reversed", "shuffled", "zigzag"})
                QTest::addRow("%s, %d points", order, points) << points << QString::fromLatin1(order);
        }
    }
    void pointsAreOrderedBeforeTheyAreCut()
    {
        QFETCH(int, points);
        QFETCH(QString, order);
        const ChartSeries inOrder = spiky(points);
        std::vector<int> at(static_cast<size_t>(points));
        std::iota(at.begin(), at.end(), 0);
        if (order == u"reversed")
            std::reverse(at.begin(), at.end());
        else if (order == u"shuffled")
            std::shuffle(at.begin(), at.end(), std::mt19937(3));
        else if (order == u"zigzag")
            for (int k = 0; k < points; ++k)
                at[size_t(k)] = k % 2 ? points - 1 - k / 2 : k / 2;
        ChartSeries given;
        for (const int k : at)
            given.append(inOrder.x[size_t(k)], inOrder.y[size_t(k)]);
        const auto shared = std::make_shared<const ChartSeries>(given);
        const ChartScale x {0, double(points - 1), 44, 444};
        ChartSeries scratch, expectedScratch;
        const SeriesSource source(shared), sorted(inOrder);
        const SeriesSource::Points laid = source.forLayout(x, 1, scratch);
        const SeriesSource::Points expected = sorted.forLayout(x, 1, expectedScratch);
        QCOMPARE(laid.count, expected.count);
        for (int i = 0; i < laid.count; ++i) {
            QCOMPARE(laid.x[i], expected.x[i]);
            QVERIFY(laid.y[i] == expected.y[i] || (std::isnan(laid.y[i]) && std::isnan(expected.y[i])));
        }
        if (order == u"in order" && points == 300)
            QCOMPARE(laid.y, shared->y.data());
        if (points > 4 * 402)
            QVERIFY(laid.count <= 4 * 402 + 5 * 31);
    }
    // Columns made ahead for a layout's scale lay out exactly what reducing the shown points there
    // gives, and measure the same extent, for every point or the first few (the draw-in of a chart),
    // from the columns' own storage when every point is shown; a series with gaps or out of order is
    // reduced as before.
    void columnsMadeAheadLayOutWhatTheWholeDoes_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("ratio");
        for (const double ratio : {1.0, 2.0}) {
            for (const int shown : {60'000, 30'001, 20'000, 1'000, 1}) {
                QTest::addRow("whole, %d shown, %gx", shown, ratio) << "whole" << shown << ratio;
            }
            QTest::addRow("gaps, 30001 shown, %gx", ratio) << "gaps" << 30'001 << ratio;
            QTest::addRow("shuffled, 60000 shown, %gx", ratio) << "shuffled" << 60'000 << ratio;
        }
    }
    void columnsMadeAheadLayOutWhatTheWholeDoes()
    {
        QFETCH(QString, series);
        QFETCH(int, shown);
        QFETCH(double, ratio);
        ChartSeries made = spiky(60'000);
        if (series != u"gaps")
            std::replace_if(
                made.y.begin(), made.y.end(), [](double v) { return std::isnan(v); }, 0.5);
        if (series == u"shuffled") {
            std::mt19937 random(5);
            for (size_t i = made.x.size(); i-- > 1;) {
                const size_t j = std::uniform_int_distribution<size_t>(0, i)(random);
                std::swap(made.x[i], made.x[j]);
                std::swap(made.y[i], made.y[j]);
            }
        }
        const auto whole = std::make_shared<const ChartSeries>(std::move(made));
        const ChartScale x {0, 59'999, 44, 444};
        const SeriesSource::Columns columns = SeriesSource::columnsOf(whole, x, ratio);
        QVERIFY(columns.points->size() <= SeriesSource::reductionFactor * int(400 * ratio + 3) + 5 * 31);
        const SeriesSource ahead(whole, shown, columns), plain(whole, shown);
        QCOMPARE(ahead.extent().xFirst, plain.extent().xFirst);
        QCOMPARE(ahead.extent().xLast, plain.extent().xLast);
        QCOMPARE(ahead.extent().yMin, plain.extent().yMin);
        QCOMPARE(ahead.extent().yMax, plain.extent().yMax);
        ChartSeries scratch, expectedScratch;
        const SeriesSource::Points laid = ahead.forLayout(x, ratio, scratch);
        const SeriesSource::Points expected = plain.forLayout(x, ratio, expectedScratch);
        QCOMPARE(laid.count, expected.count);
        for (int i = 0; i < laid.count; ++i) {
            QCOMPARE(laid.x[i], expected.x[i]);
            QVERIFY(laid.y[i] == expected.y[i] || (std::isnan(laid.y[i]) && std::isnan(expected.y[i])));
        }
        if (series == u"whole" && shown == 60'000)
            QCOMPARE(laid.x, columns.points->x.data());
    }

    // Laid out at a scale its columns were not made for (the chart resized before its new columns
    // come), a source draws the columns it has, cut at its last shown point, and never the whole.
    void columnsOfAnotherScaleStandInForTheWhole_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("shown");
        QTest::newRow("narrower, all shown") << 150.0 << 60'000;
        QTest::newRow("wider, all shown") << 800.0 << 60'000;
        QTest::newRow("wider, half shown") << 800.0 << 30'000;
    }
    void columnsOfAnotherScaleStandInForTheWhole()
    {
        QFETCH(double, width);
        QFETCH(int, shown);
        ChartSeries made = spiky(60'000);
        std::replace_if(
            made.y.begin(), made.y.end(), [](double v) { return std::isnan(v); }, 0.5);
        const auto whole = std::make_shared<const ChartSeries>(std::move(made));
        const SeriesSource::Columns columns = SeriesSource::columnsOf(whole, ChartScale {0, 59'999, 0, 400}, 1);
        ChartSeries scratch;
        const SeriesSource::Points laid
            = SeriesSource(whole, shown, columns).forLayout(ChartScale {0, 59'999, 0, width}, 1, scratch);
        QVERIFY(laid.count > 0);
        QVERIFY(laid.count <= columns.points->size());
        const std::vector<double>& xs = columns.points->x;
        for (int i = 0; i < laid.count; ++i) {
            QVERIFY(laid.x[i] <= shown - 1);
            QVERIFY(std::binary_search(xs.begin(), xs.end(), laid.x[i]));
        }
    }
};

QV_TEST_CLASS(SeriesReducerTest)
#include "SeriesReducerTest.moc"
