/*
 * Pins how a timeline is decoded from JSON and what is derived from its buckets: signal
 * statistics, message rates and the series that charts draw. Decoding also leaves an index of the
 * signal values, which copies carry along. A series whose buckets were set or changed by hand
 * reports no index and must still give the same answers, so several tests run one set of checks on
 * both kinds. Chart series are handed out by shared pointer, and the tests compare addresses and
 * watch weak pointers to see who shares them and how long they live.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/TimelineSeries.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Dereferences the decoded value without a check, so the JSON passed in must be one that decodes
// to a bucket, as an object does even when empty.
TimelineBucket bucket(const QByteArray& json)
{
    return *TimelineBucket::decode(rawJson(json));
}

// Takes the text of a JSON array and wraps it in the object the decoder expects. An array holding
// anything but objects gives a series without buckets, not a failure.
TimelineSeries series(const QByteArray& buckets)
{
    return *TimelineSeries::decode(rawJson("{\"buckets\": " + buckets + "}"));
}

} // namespace

class TimelineSeriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptySeries_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no buckets key") << QByteArray("{}");
        // One stray number discards the valid bucket before it too: the list is read whole or not
        // at all.
        QTest::newRow("a number among buckets") << QByteArray(R"({"buckets": [{"index": 1}, 3]})");
        QTest::newRow("buckets not a list") << QByteArray(R"({"buckets": {"index": 1}})");
    }

    void emptySeries()
    {
        QFETCH(QByteArray, json);
        // Bad buckets still decode to a series, so the dereference holds for the three rows, and
        // the queries must cope with an empty list.
        const TimelineSeries empty = *TimelineSeries::decode(rawJson(json));
        QVERIFY(empty.buckets.isEmpty());
        QCOMPARE(empty.totalSent(), 0);
        QVERIFY(empty.signalNames().isEmpty());
        QVERIFY(!empty.range(QStringLiteral("warmth")));
        QVERIFY(!empty.hasUsableRates());
        QVERIFY(!empty.hasTimestamps());
    }

    void index_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("index");
        QTest::newRow("index wins") << QByteArray(R"({"index": 4, "bucket_index": 9})") << qint64(4);
        QTest::newRow("bucket_index") << QByteArray(R"({"bucket_index": 9})") << qint64(9);
        // A fractional index is not cut to 1; it counts as unusable and the next key is tried.
        QTest::newRow("index not integral") << QByteArray(R"({"index": 1.5, "bucket_index": 9})") << qint64(9);
        QTest::newRow("neither") << QByteArray("{}") << qint64(0);
    }

    void index()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, index);
        QCOMPARE(bucket(json).index, index);
    }

    void spanEndsNeedPositiveNumbers()
    {
        // A start of 0 is not positive, so start_ts_ms is used instead. The end is a positive
        // number but written as a string, which is not converted.
        const TimelineBucket fallback = bucket(R"({"start": 0, "start_ts_ms": 1714521600000, "end": "1714525200000"})");
        QCOMPARE(fallback.start, QDateTime::fromMSecsSinceEpoch(1714521600000, Qt::UTC));
        QVERIFY(!fallback.end);
        QVERIFY(!bucket(R"({"start": -5})").start);
        // The value is positive but far beyond what 64-bit milliseconds can hold, so it must be
        // refused before any conversion to an integer.
        QVERIFY(!bucket(R"({"start": 1e300})").start);
    }

    void countsAndSignalsFailOnTheirOwn()
    {
        // The per-participant counts should be an object; a plain number there leaves both sides
        // at 0 without touching message_count.
        const TimelineBucket counts = bucket(R"({"participant_message_count": 7, "message_count": 3})");
        QCOMPARE(counts.sent, 0);
        QCOMPARE(counts.received, 0);
        QCOMPARE(counts.messageCount, 3);
        // One value that is not a number empties the sent map, dropping the valid a with it, while
        // the received map is read on its own.
        const TimelineBucket signalled
            = bucket(R"({"participant_signals": {"sent": {"a": 1, "b": "x"}, "received": {"a": 2}}})");
        QVERIFY(signalled.sentSignals.isEmpty());
        QCOMPARE(signalled.receivedSignals.value(QStringLiteral("a")), 2.0);
    }

    void rangeWidensBySpread()
    {
        // The values run from 2 to 4, a spread of 2, and 15% of that is added at each end: 2 - 0.3
        // gives 1.7 and 4 + 0.3 gives 4.3.
        const TimelineSeries s = series(R"([
            {"participant_signals": {"sent": {"w": 2}, "received": {"w": 4}}},
            {"participant_signals": {"sent": {"w": 4}, "received": {"w": 2}}}])");
        const auto range = s.range(QStringLiteral("w"));
        QVERIFY(range);
        QCOMPARE(range->lower, 1.7);
        QCOMPARE(range->upper, 4.3);
        // With no spread there is nothing to widen, so the result is no range instead of one of
        // zero height.
        const TimelineSeries flat = series(R"([{"participant_signals": {"sent": {"w": 3}, "received": {"w": 3}}}])");
        QVERIFY(!flat.range(QStringLiteral("w")));
    }

    void signalNamesOnceInOrder()
    {
        // The order is alphabetical, not that of the JSON, where zeta comes first. Names are
        // gathered from both sides and from both buckets.
        const TimelineSeries s = series(R"([
            {"participant_signals": {"sent": {"zeta": 1, "alpha": 1}, "received": {"alpha": 2}}},
            {"participant_signals": {"sent": {}, "received": {"zeta": 2}}}])");
        QCOMPARE(s.signalNames(), (QStringList {"alpha", "zeta"}));
    }

    // Years of buckets name the same signals in each: the series holds each name's text once.
    void bucketsShareTheirSignalNames()
    {
        const TimelineSeries s = series(R"([
            {"participant_signals": {"sent": {"warmth": 1}, "received": {"warmth": 2}}},
            {"participant_signals": {"sent": {"warmth": 3}, "received": {}}}])");
        // Comparing the data pointers shows that the strings share one buffer; comparing the text
        // would pass for separate copies as well.
        const QString& first = s.buckets[0].sentSignals.firstKey();
        QCOMPARE(first, QStringLiteral("warmth"));
        QCOMPARE(s.buckets[0].receivedSignals.firstKey().constData(), first.constData());
        QCOMPARE(s.buckets[1].sentSignals.firstKey().constData(), first.constData());
    }

    void signalValuesAreWorkedOutOnceWhenRead()
    {
        // A signal missing from a bucket reads 0: "a" spreads 0 … 3, "b" 1 … 2, "c" only 0.
        const TimelineSeries read = series(R"([
            {"participant_signals": {"sent": {"a": 3, "b": 1}, "received": {"b": 2, "c": 0}}},
            {"participant_signals": {"sent": {"b": 2}, "received": {"a": 1, "b": 1, "c": 0}}}])");
        QVERIFY(read.signalsIndexed());
        const TimelineSeries copy = read;
        QVERIFY(copy.signalsIndexed());
        TimelineSeries byHand;
        byHand.buckets = read.buckets;
        // Assigning the list only shares its storage with the decoded series. Detaching gives this
        // series buckets of its own, so its answers have to come from them and not from an index.
        byHand.buckets.detach();
        QVERIFY(!byHand.signalsIndexed());
        // The list needs pointers of one type, and as_const makes the address of the changeable
        // series match the other two.
        for (const TimelineSeries* s : {&read, &copy, &std::as_const(byHand)}) {
            QCOMPARE(s->signalNames(), (QStringList {"a", "b", "c"}));
            // The widest spread comes first: 3 for a, 1 for b and 0 for c.
            QCOMPARE(s->signalsByVariability(), (QStringList {"a", "b", "c"}));
            QCOMPARE(s->mostVariableSignal(), std::optional<QString>("a"));
            // Averages are taken over both buckets, with a missing value counted as 0: a is sent
            // as 3 and 0, giving 1.5, and received as 0 and 1, giving 0.5.
            const QList<TimelineSeries::SignalAverage> averages {{"a", 1.5, 0.5}, {"b", 1.5, 1.5}, {"c", 0, 0}};
            QCOMPARE(s->signalAverages(), averages);
            const std::optional<TimelineSeries::Range> a = s->range("a");
            QVERIFY(a);
            // 15% of the spread of 3 is 0.45, and the lower end is not held at zero even though no
            // value is negative.
            QCOMPARE(a->lower, -0.45);
            QCOMPARE(a->upper, 3.45);
            QCOMPARE(s->range("c"), std::nullopt);
            QCOMPARE(s->range("missing"), std::nullopt);
        }
    }

    void changedBucketsAreNotReadFromTheOldIndex()
    {
        TimelineSeries s = series(R"([{"participant_signals": {"sent": {"a": 1}, "received": {"a": 2}}}])");
        // The bucket is changed directly, past any method of the series, so the series itself has
        // to notice that its index no longer fits.
        s.buckets[0].sentSignals.insert(QStringLiteral("b"), 5);
        QVERIFY(!s.signalsIndexed());
        QCOMPARE(s.signalNames(), (QStringList {"a", "b"}));
        // The new b is 5 when sent and reads 0 when received, a spread of 5 against 1 for a; the
        // old index would still answer a.
        QCOMPARE(s.mostVariableSignal(), std::optional<QString>("b"));
        s.buckets.clear();
        QVERIFY(s.signalNames().isEmpty());
        QCOMPARE(s.range("a"), std::nullopt);
    }

    // Rates are messages per day, so 6 sent in 12 hours make 12. The last column says whether the
    // rates of both sides are fit to be drawn.
    void rates_data()
    {
        QTest::addColumn<QByteArray>("buckets");
        QTest::addColumn<QList<double>>("you");
        QTest::addColumn<bool>("usable");
        // 12 hours from 2024-05-01T00:00Z.
        QTest::newRow("half a day") << QByteArray(R"([{"start": 1714521600000, "end": 1714564800000,
                               "participant_message_count": {"sent": 6, "received": 3}}])")
                                    << QList<double> {12} << true;
        // Without a span there is nothing to divide by, and the plain counts stand in for the
        // rates.
        QTest::newRow("no timestamps keep counts")
            << QByteArray(R"([{"participant_message_count": {"sent": 12, "received": 6}},
                              {"participant_message_count": {"sent": 8, "received": 4}}])")
            << QList<double> {12, 8} << true;
        // The two sides lie too near each other here, with 10 and 12 against 14 and 11, for the
        // rates to be usable.
        QTest::newRow("close rates") << QByteArray(R"([{"participant_message_count": {"sent": 10, "received": 14}},
                              {"participant_message_count": {"sent": 12, "received": 11}}])")
                                     << QList<double> {10, 12} << false;
        // The sides are far apart, but a side at zero still rules the rates out.
        QTest::newRow("a zero rate") << QByteArray(R"([{"participant_message_count": {"sent": 0, "received": 14}}])")
                                     << QList<double> {0} << false;
        // A span of no length is not divided by as zero: one message gives 10000, as if the bucket
        // lasted 0.0001 of a day.
        QTest::newRow("empty span") << QByteArray(R"([{"start": 1714521600000, "end": 1714521600000,
                               "participant_message_count": {"sent": 1, "received": 2}}])")
                                    << QList<double> {10000} << true;
    }

    void rates()
    {
        QFETCH(QByteArray, buckets);
        QFETCH(QList<double>, you);
        QFETCH(bool, usable);
        const TimelineSeries s = series(buckets);
        QList<double> actual;
        for (const auto& row : s.rateSeries())
            actual.append(*row.you);
        // Checked before the loop, which indexes both lists by the same position.
        QCOMPARE(actual.size(), you.size());
        // The rates come out of divisions, so they are compared within a small tolerance and not
        // for equality.
        for (qsizetype i = 0; i < you.size(); ++i)
            QVERIFY2(qAbs(actual[i] - you[i]) < 1e-6, qPrintable(QString::number(actual[i])));
        QCOMPARE(s.hasUsableRates(), usable);

        // The volume chart draws the rates when they are usable, else the counts, by bucket position.
        TimelineSeries byHand;
        byHand.buckets = s.buckets;
        byHand.buckets.detach();
        // The chart volume must be the same whether the series was decoded or put together by
        // hand.
        for (const TimelineSeries* t : {&s, &std::as_const(byHand)}) {
            const TimelineSeries::Volume volume = t->volume();
            QCOMPARE(volume.rates, usable);
            QCOMPARE(volume.you->size(), int(you.size()));
            for (int i = 0; i < volume.you->size(); ++i) {
                const TimelineBucket& b = s.buckets[i];
                QCOMPARE(volume.you->x[size_t(i)], double(i));
                // In the half-day row the chart shows the rate of 12, not the 6 messages sent. In
                // the rows with unusable rates it shows the sent counts.
                const double expected = usable ? you[i] : double(b.sent);
                QVERIFY(qAbs(volume.you->y[size_t(i)] - expected) < 1e-6);
                const double them = usable ? *s.rateSeries()[i].them : double(b.received);
                QVERIFY(qAbs(volume.them->y[size_t(i)] - them) < 1e-6);
            }
        }
    }

    // Every chart of the timeline reads the same series, worked out once: copies of the timeline and
    // later askings share their storage.
    void chartSeriesAreSharedNotCopied()
    {
        const TimelineSeries read = series(R"([
            {"participant_signals": {"sent": {"a": 3}, "received": {"a": 1}},
             "participant_message_count": {"sent": 6, "received": 3}},
            {"participant_signals": {"sent": {"b": 2}, "received": {"a": 2}},
             "participant_message_count": {"sent": 12, "received": 4}}])");
        const TimelineSeries copy = read;
        // The copy is asked first, so the result has to be stored where the original finds it as
        // well, whichever of them asks.
        QCOMPARE(copy.volume().you.get(), read.volume().you.get());
        QCOMPARE(copy.volume().them.get(), read.volume().them.get());
        const TimelineSeries::SignalLines a = read.signalLines("a");
        QCOMPARE(copy.signalLines("a").you.get(), a.you.get());
        QCOMPARE(copy.signalLines("a").them.get(), a.them.get());
        // The second bucket has no sent value for a, which is drawn as 0 so that the line keeps
        // one point per bucket.
        QCOMPARE(a.you->y, (std::vector<double> {3, 0}));
        QCOMPARE(a.them->y, (std::vector<double> {1, 2}));
        QCOMPARE(a.you->x, (std::vector<double> {0, 1}));
        // An unknown name gives flat lines of full length instead of a null pointer, so the result
        // can be dereferenced.
        QCOMPARE(read.signalLines("missing").you->y, (std::vector<double> {0, 0}));
    }

    // A signal's lines are kept while a chart draws them and go with the last chart that does: reading
    // every card of a report through keeps none of the lines the cards drew.
    void signalLinesGoWithTheChartsThatDrawThem_data()
    {
        QTest::addColumn<int>("signalCount");
        // How many of the latest signals are still drawn when the loop ends.
        QTest::addColumn<int>("held");
        QTest::newRow("one signal, let go") << 1 << 0;
        QTest::newRow("320 signals read through, the last still drawn") << 320 << 1;
        QTest::newRow("320 signals read through, three still drawn") << 320 << 3;
    }
    void signalLinesGoWithTheChartsThatDrawThem()
    {
        QFETCH(int, signalCount);
        QFETCH(int, held);
        // Signal number k has the value k + 1 in the first bucket and is absent from the second,
        // so its line is k + 1, 0 and lines of different signals cannot be mistaken for each
        // other.
        QJsonObject named;
        for (int k = 0; k < signalCount; ++k)
            named.insert(QStringLiteral("s%1").arg(k), k + 1);
        QJsonArray buckets {QJsonObject {{"participant_signals", QJsonObject {{"sent", named}}}}, QJsonObject()};
        const std::optional<TimelineSeries> read = TimelineSeries::decode(QJsonObject {{"buckets", buckets}});
        QVERIFY(read && read->signalsIndexed());
        // Weak pointers watch the series without keeping them alive; only onScreen owns them on
        // the test's side.
        std::vector<std::weak_ptr<const ChartSeries>> drawn;
        std::vector<TimelineSeries::SignalLines> onScreen;
        for (int k = 0; k < signalCount; ++k) {
            const QString name = QStringLiteral("s%1").arg(k);
            onScreen.push_back(read->signalLines(name));
            // A second chart of the same signal meanwhile draws the same series.
            QCOMPARE(read->signalLines(name).you.get(), onScreen.back().you.get());
            QCOMPARE(onScreen.back().you->y, (std::vector<double> {double(k + 1), 0}));
            drawn.push_back(onScreen.back().you);
            drawn.push_back(onScreen.back().them);
            // The oldest lines go as soon as more than held are on screen. With held at 0 they are
            // released at the end of each turn, with 3 the last three signals remain.
            if (int(onScreen.size()) > held)
                onScreen.erase(onScreen.begin());
        }
        // Each signal has two series, you and them, so three signals still drawn leave six alive.
        // The timeline itself is still in scope, which shows that it does not hold on to the
        // others.
        const auto kept = std::count_if(drawn.cbegin(), drawn.cend(), [](const auto& d) { return !d.expired(); });
        QCOMPARE(int(kept), 2 * held);
        // Asked again once let go, they are worked out again, the same.
        QCOMPARE(read->signalLines(QStringLiteral("s0")).you->y, (std::vector<double> {1, 0}));
    }

    // A timeline far longer than any conversation cuts it into is read up to its bound, in order.
    void longTimelinesAreReadUpToTheBound_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kept");
        // Taken from the class, so the test follows the bound when it changes.
        const int bound = int(TimelineSeries::maxBuckets);
        QTest::newRow("one past") << bound + 1 << bound;
    }

    void longTimelinesAreReadUpToTheBound()
    {
        QFETCH(int, count);
        QFETCH(int, kept);
        // Bare buckets, but for the last that can be kept and the one after it.
        QJsonArray buckets;
        // Only the buckets at positions kept - 1 and kept carry an index. If the front were cut
        // off instead of the end, the last index would be kept, not kept - 1.
        for (int i = 0; i < count; ++i)
            buckets.append(i >= kept - 1 ? QJsonValue(QJsonObject {{"index", i}}) : QJsonValue(QJsonObject()));
        const std::optional<TimelineSeries> s = TimelineSeries::decode(QJsonObject {{"buckets", buckets}});
        QVERIFY(s);
        QCOMPARE(s->buckets.size(), kept);
        QCOMPARE(s->buckets.last().index, kept - 1);
        // The chart series must follow the shortened list, not the length of the input.
        QCOMPARE(s->volume().you->size(), kept);
    }

    void backwardSpanHasNoRate()
    {
        // The first bucket ends 12 hours before it starts, so neither side gets a rate. The second
        // has no span at all and falls back to its counts, 12 and 6.
        const TimelineSeries s = series(R"([
            {"start": 1714564800000, "end": 1714521600000, "participant_message_count": {"sent": 6, "received": 3}},
            {"participant_message_count": {"sent": 12, "received": 6}}])");
        const auto rows = s.rateSeries();
        QVERIFY(!rows[0].you && !rows[0].them);
        QCOMPARE(*rows[1].you, 12.0);
        QVERIFY(s.hasUsableRates()); // judged on the rates that exist
        // The first bucket's times still count as timestamps although their order makes them
        // useless for a rate.
        QVERIFY(s.hasTimestamps());
    }
};

QV_TEST_CLASS(TimelineSeriesTest)
#include "TimelineSeriesTest.moc"
