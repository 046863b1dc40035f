#include "TestRegistry.h"

#include "core/charts/SceneChartForms.h"

#include <cmath>

#include <QTest>

using namespace qv;

namespace {

// Buckets numbered as the service may number them: from 1, with a gap after the second. Warmth
// rises on the user's side; the other person's side holds half of it.
TimelineSeries numberedFromOne(int count)
{
    TimelineSeries timeline;
    for (int i = 0; i < count; ++i) {
        TimelineBucket bucket;
        bucket.index = i < 2 ? i + 1 : i + 3;
        bucket.sent = 10 + i;
        bucket.received = 5 + i;
        bucket.sentSignals.insert(QStringLiteral("warmth"), double(i));
        bucket.receivedSignals.insert(QStringLiteral("warmth"), double(i) / 2);
        timeline.buckets.append(bucket);
    }
    return timeline;
}

QList<double> xs(const ChartSeries& series)
{
    return QList<double>(series.x.begin(), series.x.end());
}

QList<double> ys(const ChartSeries& series)
{
    return QList<double>(series.y.begin(), series.y.end());
}

bool near(const SceneChartForms::Domain& actual, const SceneChartForms::Domain& expected)
{
    return qFuzzyCompare(actual.lower + 1, expected.lower + 1) && qFuzzyCompare(actual.upper + 1, expected.upper + 1);
}

// Buckets of two days each, dated from 1 May 2024, with the given messages of each side.
TimelineSeries twoDayBuckets(const QList<std::pair<int, int>>& sentReceived)
{
    TimelineSeries timeline;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1714521600000, Qt::UTC);
    for (qsizetype i = 0; i < sentReceived.size(); ++i) {
        TimelineBucket bucket;
        bucket.index = 7 + i;
        bucket.start = start.addDays(2 * i);
        bucket.end = start.addDays(2 * i + 2);
        bucket.sent = sentReceived.at(i).first;
        bucket.received = sentReceived.at(i).second;
        timeline.buckets.append(bucket);
    }
    return timeline;
}

} // namespace

// The signal-lines and volume forms of a scene's chart: how many buckets each shows as it draws in,
// points placed by position whatever the service numbered its buckets, and the value domain.
class SceneChartFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownBuckets_data()
    {
        QTest::addColumn<qsizetype>("buckets");
        QTest::addColumn<double>("drawn");
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<qsizetype>("volume");
        QTest::newRow("a quarter of ten: halves away from zero, and cut down")
            << qsizetype(10) << 0.25 << qsizetype(3) << qsizetype(2);
        QTest::newRow("nothing drawn still shows the first bucket")
            << qsizetype(10) << 0.0 << qsizetype(1) << qsizetype(1);
        QTest::newRow("all drawn") << qsizetype(10) << 1.0 << qsizetype(10) << qsizetype(10);
        QTest::newRow("past the end is all") << qsizetype(4) << 1.5 << qsizetype(4) << qsizetype(4);
        QTest::newRow("before the start is the first") << qsizetype(4) << -0.5 << qsizetype(1) << qsizetype(1);
        QTest::newRow("not a number is the first") << qsizetype(4) << std::nan("") << qsizetype(1) << qsizetype(1);
        QTest::newRow("an empty timeline shows none") << qsizetype(0) << 1.0 << qsizetype(0) << qsizetype(0);
    }

    void shownBuckets()
    {
        QFETCH(qsizetype, buckets);
        QFETCH(double, drawn);
        QFETCH(qsizetype, lines);
        QFETCH(qsizetype, volume);
        QCOMPARE(SceneChartForms::signalLinesShown(buckets, drawn), lines);
        QCOMPARE(SceneChartForms::volumeShown(buckets, drawn), volume);
    }

    void signalLinesArePlacedByPosition()
    {
        const SceneChartForms::SignalLines form
            = SceneChartForms::signalLines(numberedFromOne(5), {QStringLiteral("warmth")}, 1.0);
        QCOMPARE(form.lines.size(), 1);
        const SceneChartForms::SignalLine& line = form.lines.first();
        // The buckets are numbered 1, 2, 5, 6, 7; the last point still sits at the frame's edge.
        QCOMPARE(xs(line.you), (QList<double> {0, 1, 2, 3, 4}));
        QCOMPARE(xs(line.them), xs(line.you));
        QCOMPARE(ys(line.you), (QList<double> {0, 1, 2, 3, 4}));
        QCOMPARE(ys(line.them), (QList<double> {0, 0.5, 1, 1.5, 2}));
        QCOMPARE(form.x, (SceneChartForms::Domain {0, 4}));
        QVERIFY(!form.heads);
        // 0 to 4 widened by 15% of its span each way.
        QVERIFY(near(form.y, {-0.6, 4.6}));
    }

    void signalLinesGrowInsideAFixedFrame()
    {
        const SceneChartForms::SignalLines form = SceneChartForms::signalLines(
            numberedFromOne(10), {QStringLiteral("warmth"), QStringLiteral("absent")}, 0.25);
        QCOMPARE(form.lines.size(), 2);
        QCOMPARE(form.lines.at(0).key, QStringLiteral("warmth"));
        QCOMPARE(xs(form.lines.at(0).you), (QList<double> {0, 1, 2}));
        // A key the buckets lack reads 0 on both sides and adds no range.
        QCOMPARE(ys(form.lines.at(1).you), (QList<double> {0, 0, 0}));
        QCOMPARE(form.x, (SceneChartForms::Domain {0, 9}));
        QVERIFY(form.heads);
        QVERIFY(near(form.y, {-1.35, 10.35}));
    }

    void signalLinesWithoutARangeSpanZeroToOne()
    {
        const SceneChartForms::SignalLines form
            = SceneChartForms::signalLines(numberedFromOne(1), {QStringLiteral("warmth")}, 0.0);
        // One bucket: a single point in a 0 to 1 frame, its value equal on every bucket.
        QCOMPARE(form.x, (SceneChartForms::Domain {0, 1}));
        QCOMPARE(form.y, (SceneChartForms::Domain {0, 1}));
        QCOMPARE(form.lines.first().you.size(), 1);
        QVERIFY(form.heads);
    }

    void volumeShowsCountsWhenRatesAreNotUsable()
    {
        // 2 and 1.5 messages a day on every bucket: too even for rates, so the counts are shown.
        const SceneChartForms::Volume form = SceneChartForms::volume(twoDayBuckets({{4, 3}, {4, 3}, {4, 3}}), 0.7);
        QVERIFY(!form.usesRates);
        QCOMPARE(xs(form.you), (QList<double> {0, 1}));
        QCOMPARE(ys(form.you), (QList<double> {4, 4}));
        QCOMPARE(ys(form.them), (QList<double> {3, 3}));
    }

    void volumeShowsRatesByPosition()
    {
        // Buckets numbered from 7: the points still run 0, 1, 2.
        const SceneChartForms::Volume form = SceneChartForms::volume(twoDayBuckets({{8, 2}, {4, 2}, {2, 2}}), 1.0);
        QVERIFY(form.usesRates);
        QCOMPARE(xs(form.you), (QList<double> {0, 1, 2}));
        QCOMPARE(ys(form.you), (QList<double> {4, 2, 1}));
        QCOMPARE(ys(form.them), (QList<double> {1, 1, 1}));
    }

    void aSpanRunningBackwardsIsAGapInTheRates()
    {
        TimelineSeries timeline = twoDayBuckets({{8, 2}, {4, 2}, {2, 2}});
        std::swap(timeline.buckets[2].start, timeline.buckets[2].end);
        const SceneChartForms::Volume form = SceneChartForms::volume(timeline, 1.0);
        QVERIFY(form.usesRates);
        QCOMPARE(form.you.size(), 3);
        QVERIFY(form.you.hasValue(1));
        QVERIFY(!form.you.hasValue(2));
        QVERIFY(!form.them.hasValue(2));
    }
};

QV_TEST_CLASS(SceneChartFormsTest)
#include "SceneChartFormsTest.moc"
