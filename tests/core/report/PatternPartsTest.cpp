/*
 * Feeds small JSON trees to the build functions of several report parts and checks which input
 * yields a part, which yields none, and how rival keys, units and kinds of value are settled. A
 * build that finds nothing of use returns an empty optional, so some cases negate the result and
 * others dereference it at once. The class has no fields, so the cases share no state through it.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/ForecastCalibration.h"
#include "core/report/GapInsights.h"
#include "core/report/PatternMemory.h"
#include "core/report/RerunTimeline.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// The rerun timeline, forecast, gap figures and pattern memory of the pattern layer.
class PatternPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rerunTimelineRuns()
    {
        // A run counts as the first when no previous run was read; whether a current run is
        // present does not matter.
        QVERIFY(!RerunTimeline::build(tree(R"({"previousRun": {"jobId": "j1"}})"))->isFirstRun());
        QVERIFY(RerunTimeline::build(tree(R"({"currentRun": {"jobId": "j2"}})"))->isFirstRun());
        // The lower-case word "unknown" counts as no direction, and with nothing else in the tree
        // no timeline is built. The match is exact, so "Unknown" is kept as text.
        QVERIFY(!RerunTimeline::build(tree(R"({"direction": "unknown"})")));
        QCOMPARE(RerunTimeline::build(tree(R"({"direction": "Unknown"})"))->direction, QStringLiteral("Unknown"));
        // Parts fail one by one: a currentRun that is text is dropped, and a createdAt without a
        // time leaves only that date absent. The count of 12 beside it is still read.
        const auto timeline = RerunTimeline::build(tree(R"({"changeSummary": "c", "currentRun": "text",
            "previousRun": {"createdAt": "2024-05-01", "messageCount": 12}})"));
        QVERIFY(!timeline->currentRun);
        QVERIFY(!timeline->previousRun->createdAt);
        QCOMPARE(timeline->previousRun->messageCount, 12);
        // A list is not turned into an id, and a run with nothing else to show is not built.
        QVERIFY(!TimelineRun::build(tree(R"({"jobId": ["x"]})")));
    }

    void runDates_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<bool>("dated");
        QTest::newRow("fraction and Z") << "2024-05-01T12:30:00.250Z" << true;
        QTest::newRow("no fraction") << "2024-05-01T12:30:00Z" << true;
        // A date needs its time part; fractions of a second are optional.
        QTest::newRow("bare date") << "2024-05-01" << false;
    }

    void runDates()
    {
        QFETCH(QString, createdAt);
        QFETCH(bool, dated);
        // The jobId keeps the run present when its date is refused, so the dereference below has
        // something to read.
        const auto run
            = TimelineRun::build(tree(QStringLiteral(R"({"jobId": "j", "createdAt": "%1"})").arg(createdAt).toUtf8()));
        QCOMPARE(run->createdAt.has_value(), dated);
    }

    void deltasKeepNumericReadings()
    {
        // Of four entries three remain: true reads as 1 and the text "1.5" as a number, while "up"
        // has no numeric reading and is left out.
        const auto timeline = RerunTimeline::build(tree(R"({"deltas": {"a": 2, "b": true, "c": "1.5", "d": "up"}})"));
        QCOMPARE(timeline->deltas.size(), 3);
        QCOMPARE(timeline->deltas.value(QStringLiteral("b")), 1.0);
        QCOMPARE(timeline->deltas.value(QStringLiteral("c")), 1.5);
        QVERIFY(!RerunTimeline::build(tree(R"({"deltas": [1, 2]})")));
    }

    void points()
    {
        // Two of the four entries survive. A timestamp alone is not enough for a point, and 7 is
        // not an object.
        const auto timeline = RerunTimeline::build(tree(R"({"points": [
            {"timestamp": "2024-05-01T12:30:00Z"}, {"state": "calm"}, {"confidence": 0, "messageCount": 4}, 7]})"));
        QCOMPARE(timeline->points.size(), 2);
        QCOMPARE(timeline->points[0].label, QStringLiteral("calm"));
        // A point without a confidence reads as 0.0, not as absent.
        QCOMPARE(timeline->points[0].confidence, 0.0);
        QVERIFY(!timeline->points[0].at);
        QCOMPARE(timeline->points[1].messageCount, 4);
    }

    void forecast()
    {
        // The flag for thin evidence does not make a forecast by itself. One watchlist entry does,
        // and the flag is then kept with it.
        QVERIFY(!ForecastCalibration::build(tree(R"({"insufficient_evidence": true})")));
        const auto thin = ForecastCalibration::build(tree(R"({"insufficient_evidence": true, "watchlist": ["w"]})"));
        QVERIFY(thin->insufficientEvidence);
        QVERIFY(thin->horizons.isEmpty());
        QCOMPARE(thin->watchlist, QStringList { "w" });

        // A horizon holding only a confidence is dropped. The empty horizonThreeDays does not
        // block horizon_72h, the other key for the same span, so one horizon is left.
        const auto later = ForecastCalibration::build(tree(R"({"summary": "s",
            "horizon_24h": {"confidence": 0.9}, "horizonThreeDays": {}, "horizon_72h": {"repairLikelihood": 0.4}})"));
        QCOMPARE(later->horizons.size(), 1);
        QCOMPARE(later->horizons[0].label, QStringLiteral("Next 3 days"));
        // Only likelihoods that were given become risks, so a single repairLikelihood of 0.4
        // yields one entry.
        const auto risks = later->horizons[0].risks();
        QCOMPARE(risks.size(), 1);
        QCOMPARE(risks[0].label, QStringLiteral("Repair"));
        QCOMPARE(risks[0].value, 0.4);
        QVERIFY(!risks[0].rising);
    }

    void forecastHit_data()
    {
        QTest::addColumn<QByteArray>("hit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QByteArray("0") << "false";
        QTest::newRow("one") << QByteArray("1") << "true";
        QTest::newRow("text") << QByteArray("\"yes\"") << "absent";
    }

    void forecastHit()
    {
        QFETCH(QByteArray, hit);
        QFETCH(QString, expected);
        const auto forecast = ForecastCalibration::build(tree("{\"summary\": \"s\", \"forecastHit\": " + hit + "}"));
        // The outer test asks whether a value is present and the inner one reads it. Testing
        // presence alone would report a forecast that missed as a hit.
        const QString actual = forecast->forecastHit ? (*forecast->forecastHit ? "true" : "false") : "absent";
        QCOMPARE(actual, expected);
    }

    void gapSeconds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("median");
        QTest::addColumn<QStringList>("extras");
        // Milliseconds are divided by 1000, so 90000 gives 90 seconds. The 45 under medianGap is
        // not used, because the millisecond key is tried first.
        QTest::newRow("first key wins") << QByteArray(R"({"medianGapMs": 90000, "medianGap": 45})") << 90.0
                                        << QStringList();
        QTest::newRow("snake milliseconds") << QByteArray(R"({"median_gap_ms": 1500})") << 1.5 << QStringList();
        QTest::newRow("seconds") << QByteArray(R"({"medianGap": 45})") << 45.0 << QStringList();
        // This key supplies the median of 30 and is still listed among the extras, unlike the
        // other spellings in this table.
        QTest::newRow("seconds key stays in extras")
            << QByteArray(R"({"median_gap_seconds": 30})") << 30.0 << QStringList { "median_gap_seconds" };
        // Text under the first key is passed over, so 12 comes from the next key, and the unusable
        // word does not end up in the extras.
        QTest::newRow("word passed over")
            << QByteArray(R"({"medianGapMs": "long", "medianGap": 12})") << 12.0 << QStringList();
    }

    void gapSeconds()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, median);
        QFETCH(QStringList, extras);
        const auto gaps = GapInsights::build(tree(json));
        QCOMPARE(gaps->medianGap, median);
        QCOMPARE(gaps->extras.keys(), extras);
    }

    void gapFiguresPresence()
    {
        // A count of 0 is a figure and is enough to build the part. A blank note is not.
        QCOMPARE(GapInsights::build(tree(R"({"message_count": 0})"))->messageCount, 0);
        QVERIFY(!GapInsights::build(tree(R"({"note": " "})")));
        QVERIFY(!GapInsights::build(tree("{}")));
    }

    void patternMemory()
    {
        // The blank text and the object without a label are dropped. The word is humanised and
        // true becomes "Yes", which leaves two states.
        const auto memory = PatternMemory::build(tree(R"({"dominant_states": ["calm_repair", " ", true, {"x": 1}]})"));
        QCOMPARE(memory->dominantStates.size(), 2);
        QCOMPARE(memory->dominantStates[0].label, QStringLiteral("Calm repair"));
        QCOMPARE(memory->dominantStates[0].share, 0.0);
        QCOMPARE(memory->dominantStates[1].label, QStringLiteral("Yes"));

        // Text under dominant_loops hides the second key, so nothing is built. An empty list
        // there, as in the next case, lets dominant_loop_types be read.
        QVERIFY(!PatternMemory::build(tree(R"({"dominant_loops": "x", "dominant_loop_types": ["a"]})")));
        const auto types = PatternMemory::build(tree(R"({"dominant_loops": [], "dominant_loop_types": [
            {"loop_type": "pursue_withdraw", "share": 0.4, "state_confidence": 0.7, "recurrence_strength": 0.5}]})"));
        QCOMPARE(types->dominantLoops.size(), 1);
        QCOMPARE(types->dominantLoops[0].label, QStringLiteral("Pursue withdraw"));
        // The confidence comes from state_confidence, 0.7, and not from the recurrence strength of
        // 0.5 beside it.
        QCOMPARE(types->dominantLoops[0].confidence, 0.7);
        const auto runs = PatternMemory::build(tree(R"({"runs": 3})"));
        QCOMPARE(runs->runCount, 3);
        QVERIFY(runs->dominantStates.isEmpty());
    }
};

QV_TEST_CLASS(PatternPartsTest)
#include "PatternPartsTest.moc"
