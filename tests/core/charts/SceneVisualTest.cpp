/*
 * Checks how a cinematic scene, an optional timeline and a bag of metrics are turned into the one
 * visual a scene shows, and how a timeline ranks and averages its signals. The helpers build small
 * fixtures and translate visuals to and from short strings such as "lines:repair,warmth", so a
 * table row can state the previous and expected visual as text. Most rows pass through parse,
 * SceneVisual::resolve and describe in that order, against the same three-signal timeline and
 * metrics bag. Changing a value in those shared fixtures therefore shifts the expected result of
 * many rows at once.
 */
#include "ChartFixtures.h"
#include "TestRegistry.h"

#include "core/charts/SceneVisual.h"

#include <QJsonArray>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A timeline whose signals have the given values per bucket, user and other person alike unless a
// signal name ends in "!", which puts the values on the other person only.
TimelineSeries timelineOf(const QList<std::pair<QString, QList<double>>>& signalValues, int bucketCount)
{
    // A value list shorter than bucketCount leaves the signal out of the later buckets altogether
    // rather than storing 0 there, which lets a test tell absent values from real zeros. Bucket
    // indexes start at 1.
    TimelineSeries timeline;
    for (int i = 0; i < bucketCount; ++i) {
        TimelineBucket bucket;
        bucket.index = i + 1;
        for (const auto& [name, values] : signalValues) {
            if (i >= values.size())
                continue;
            // The marker is cut off before storing, so "solo!" is filed as "solo" on the received
            // side and has no sent entry at all.
            if (name.endsWith(u'!')) {
                bucket.receivedSignals.insert(name.chopped(1), values[i]);
            } else {
                bucket.sentSignals.insert(name, values[i]);
                bucket.receivedSignals.insert(name, values[i]);
            }
        }
        timeline.buckets.append(bucket);
    }
    return timeline;
}

// Spreads: warmth 5, conflict 9, repair 9 (so conflict, repair, warmth).
TimelineSeries threeSignals()
{
    // Conflict and repair tie at 9 (10 - 1 and 9 - 0), so the fixture also pins how a tie is
    // ordered. Rotation rows rely on the resulting positions: conflict 0, repair 1, warmth 2.
    return timelineOf({{"warmth", {0, 5}}, {"conflict", {1, 10}}, {"repair", {0, 9}}}, 2);
}

// Holds one metric of each shape the resolve rows need: a pair of counts that can be drawn as a
// comparison, a single score that becomes a gauge, and text only, which gives no visual.
MetricsBag metricsBag()
{
    return MetricsBag(jsonObject(R"({
        "reply_balance": {"data": {"counts": {"you": 40, "them": 60}}},
        "health_index": {"score": 0.62},
        "notes_only": {"data": {"summary": "nothing numeric"}}})"));
}

// The hint is passed as raw text rather than as a Kind, so a test can hand over spellings that
// match no kind. Without a hint the scene has no visualSpec set.
CinematicScene scene(QStringList signalKeys = {}, QStringList bindings = {}, std::optional<QString> kind = {})
{
    CinematicScene made;
    made.id = QStringLiteral("scene");
    made.signalKeys = signalKeys;
    made.metricBindings = bindings;
    if (kind)
        made.visualSpec = CinematicScene::VisualSpec {kind};
    return made;
}

// Keeps signal keys in their drawn order, so a row fails on a wrong order as well as on a wrong
// set. The strings have the same form that parse reads.
QString describe(const SceneVisual& visual)
{
    switch (visual.which()) {
    case SceneVisual::Case::signalLines:
        return "lines:" + visual.signalKeys().join(',');
    case SceneVisual::Case::comparison:
        return "comparison:" + visual.metric();
    case SceneVisual::Case::gauge:
        return "gauge:" + visual.metric();
    case SceneVisual::Case::bloom:
        return QStringLiteral("bloom");
    case SceneVisual::Case::volume:
        break;
    }
    // Reached only through the volume case. The switch has no default, which lets a compiler warn
    // when a new case is added to SceneVisual without a description here.
    return QStringLiteral("volume");
}

// Reverse of describe, used for the previous visual; empty text means no scene came before.
std::optional<SceneVisual> parse(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text == "bloom")
        return SceneVisual::bloom();
    if (text == "volume")
        return SceneVisual::volume();
    // Takes everything after the first colon, so "lines:repair,warmth" leaves "repair,warmth" to
    // be split into two keys.
    const QString payload = text.section(':', 1);
    if (text.startsWith("lines:"))
        return SceneVisual::signalLines(payload.split(','));
    if (text.startsWith("comparison:"))
        return SceneVisual::comparison(payload);
    // The "gauge:" prefix is not tested, so any text not matched above ends here. A new form of
    // visual needs its own branch before this line.
    return SceneVisual::gauge(payload);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus "_data" fills the
// table first. The other slot then runs once per row, and its QFETCH names and types have to match
// the columns added there.
class SceneVisualTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captions()
    {
        // Keys become captions by splitting at underscores and capitalising each word; several
        // signals are joined with a middle dot.
        QCOMPARE(SceneVisual::signalLines({"warmth", "reply_gap"}).caption(), QStringLiteral("Warmth · Reply Gap"));
        QCOMPARE(SceneVisual::comparison("reply_balance").caption(), QStringLiteral("Reply Balance"));
        QCOMPARE(SceneVisual::gauge("health_index").caption(), QStringLiteral("Health Index"));
        QCOMPARE(SceneVisual::bloom().caption(), QStringLiteral("Signal balance"));
        QCOMPARE(SceneVisual::volume().caption(), QStringLiteral("Messages over time"));

        QVERIFY(SceneVisual::signalLines({"a"}).isTimeSeries());
        QVERIFY(SceneVisual::volume().isTimeSeries());
        QVERIFY(!SceneVisual::bloom().isTimeSeries());
        QVERIFY(!SceneVisual::gauge("m").hasDuotone());
        QVERIFY(SceneVisual::comparison("m").hasDuotone());
        QVERIFY(SceneVisual::volume().hasDuotone());
    }

    void equality()
    {
        QVERIFY(SceneVisual::signalLines({"a", "b"}) == SceneVisual::signalLines({"a", "b"}));
        // Order is part of a visual's identity, which is why resolve may follow a pair of lines
        // with the same pair reversed.
        QVERIFY(!(SceneVisual::signalLines({"a", "b"}) == SceneVisual::signalLines({"b", "a"})));
        QVERIFY(!(SceneVisual::comparison("m") == SceneVisual::gauge("m")));
        QVERIFY(SceneVisual::bloom() == SceneVisual::bloom());
    }

    void kinds()
    {
        QVERIFY(SceneVisual::kindFromRawValue(u"signal_bloom") == SceneVisual::Kind::signalBloom);
        QVERIFY(SceneVisual::kindFromRawValue(u"changepoint_axis") == SceneVisual::Kind::changepointAxis);
        // Matching is exact: neither letter case nor a leading space is forgiven.
        QVERIFY(!SceneVisual::kindFromRawValue(u"SIGNAL_BLOOM"));
        QVERIFY(!SceneVisual::kindFromRawValue(u" pulse_orbit"));
        QCOMPARE(
            SceneVisual::rawValue(SceneVisual::Kind::weightedSignalBloom), QStringLiteral("weighted_signal_bloom"));
    }

    void timelineHelpers()
    {
        const TimelineSeries timeline = threeSignals();
        // Conflict and repair both spread over 9, and conflict is expected first; warmth follows
        // with 5.
        QCOMPARE(timeline.signalsByVariability(), (QStringList {"conflict", "repair", "warmth"}));
        QCOMPARE(timeline.mostVariableSignal().value_or(QString()), QStringLiteral("conflict"));
        QVERIFY(!TimelineSeries().mostVariableSignal());

        // A bucket without a signal counts 0 on that side, for the spread and for the averages.
        const TimelineSeries partial = timelineOf({{"late", {4, 4}}, {"solo!", {3, 1}}}, 4);
        // Over four buckets late runs 4, 4, 0, 0 and spreads over 4, while solo runs 3, 1, 0, 0
        // and spreads over 3. If absent values were skipped, late would spread over 0 and solo
        // would come first.
        QCOMPARE(partial.signalsByVariability(), (QStringList {"late", "solo"}));
        const QList<TimelineSeries::SignalAverage> averages = partial.signalAverages();
        QCOMPARE(averages.size(), 2);
        // The sums are divided by all four buckets, not by those holding a value: late gives 8 / 4
        // = 2 on both sides, solo 0 sent and 4 / 4 = 1 received.
        QCOMPARE(averages[0], (TimelineSeries::SignalAverage {"late", 2, 2}));
        QCOMPARE(averages[1], (TimelineSeries::SignalAverage {"solo", 0, 1}));
        QVERIFY(TimelineSeries().signalAverages().isEmpty());
    }

    void resolve_data()
    {
        QTest::addColumn<QStringList>("signalKeys");
        QTest::addColumn<QStringList>("bindings");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("timeline"); // "three", "one", "empty" or "none"
        QTest::addColumn<QString>("previous");
        QTest::addColumn<int>("sceneIndex");
        QTest::addColumn<QString>("visual");

        const QStringList none;
        // Only unknown keys are dropped. The second "repair" stays, so duplicates are not merged.
        QTest::newRow("scene signals in scene order, unknown dropped")
            << QStringList {"repair", "missing", "warmth", "repair"} << none << ""
            << "three"
            << "" << 0 << "lines:repair,warmth,repair";
        // The scene's own lines equal the previous visual, so resolve moves on to the metric, and
        // its pair of counts makes it a comparison.
        QTest::newRow("same keys do not repeat; metric pair")
            << QStringList {"repair", "warmth"} << QStringList {"reply_balance"} << ""
            << "three"
            << "lines:repair,warmth" << 1 << "comparison:reply_balance";
        QTest::newRow("same keys in another order differ") << QStringList {"warmth", "repair"} << none << ""
                                                           << "three"
                                                           << "lines:repair,warmth" << 1 << "lines:warmth,repair";
        QTest::newRow("unknown metric ignored, score gives gauge")
            << none << QStringList {"absent_metric", "notes_only", "health_index"} << ""
            << "three"
            << "" << 0 << "gauge:health_index";
        QTest::newRow("second metric when the first repeats")
            << none << QStringList {"reply_balance", "health_index"} << ""
            << "three"
            << "comparison:reply_balance" << 0 << "gauge:health_index";
        QTest::newRow("bloom hint") << none << none << "signal_bloom"
                                    << "three"
                                    << "" << 0 << "bloom";
        QTest::newRow("weighted bloom hint") << none << none << "weighted_signal_bloom"
                                             << "three"
                                             << "" << 0 << "bloom";
        QTest::newRow("orbit hint") << none << none << "reciprocal_orbit"
                                    << "three"
                                    << "" << 0 << "bloom";
        QTest::newRow("bloom hint after bloom rotates") << none << none << "signal_bloom"
                                                        << "three"
                                                        << "bloom" << 0 << "lines:conflict";
        // The timeline here has three buckets but no signals, so there is nothing for a bloom to
        // show and message volume takes over.
        QTest::newRow("bloom hint without signals") << none << none << "signal_bloom"
                                                    << "empty"
                                                    << "" << 0 << "volume";
        QTest::newRow("pulse hint") << none << none << "pulse_orbit"
                                    << "three"
                                    << "" << 2 << "volume";
        // Volume would repeat, so rotation decides: index 2 among conflict, repair, warmth gives
        // warmth.
        QTest::newRow("pulse hint after volume rotates") << none << none << "pulse_orbit"
                                                         << "three"
                                                         << "volume" << 2 << "lines:warmth";
        QTest::newRow("pulse hint after volume without signals") << none << none << "pulse_orbit"
                                                                 << "empty"
                                                                 << "volume" << 0 << "volume";
        // Index 2 would give warmth by rotation, so getting conflict proves that the hint picked
        // the most variable signal.
        QTest::newRow("fracture hint") << none << none << "fracture_curve"
                                       << "three"
                                       << "" << 2 << "lines:conflict";
        // The hinted line repeats, and rotation at index 0 lands on the same conflict line, so the
        // next signal is taken.
        QTest::newRow("changepoint hint after its line") << none << none << "changepoint_axis"
                                                         << "three"
                                                         << "lines:conflict" << 0 << "lines:repair";
        QTest::newRow("threshold gate after hint step") << none << none << "threshold_gate"
                                                        << "three"
                                                        << "" << 0 << "bloom";
        QTest::newRow("threshold gate not twice") << none << none << "threshold_gate"
                                                  << "three"
                                                  << "bloom" << 0 << "lines:conflict";
        QTest::newRow("threshold gate loses to a metric") << none << QStringList {"health_index"} << "threshold_gate"
                                                          << "three"
                                                          << "" << 0 << "gauge:health_index";
        QTest::newRow("capitalised hint is no kind") << none << none << "SIGNAL_BLOOM"
                                                     << "three"
                                                     << "" << 0 << "lines:conflict";
        QTest::newRow("no timeline") << QStringList {"warmth"} << QStringList {"notes_only"} << ""
                                     << "none"
                                     << "" << 3 << "volume";
        // Volume is the last resort and the one visual that may follow itself, as there is nothing
        // else to draw.
        QTest::newRow("no timeline twice") << none << none << ""
                                           << "none"
                                           << "volume" << 4 << "volume";
        // The index wraps over the three ranked signals: 4 mod 3 = 1, which is repair.
        QTest::newRow("rotation by scene index") << none << none << ""
                                                 << "three"
                                                 << "" << 4 << "lines:repair";
        QTest::newRow("rotation skips the previous line") << none << none << ""
                                                          << "three"
                                                          << "lines:repair" << 4 << "lines:warmth";
        // Index 2 is warmth, which was just shown, so the step to the next signal goes round to
        // position 0.
        QTest::newRow("rotation wraps") << none << none << ""
                                        << "three"
                                        << "lines:warmth" << 2 << "lines:conflict";
        QTest::newRow("single signal already shown") << none << none << ""
                                                     << "one"
                                                     << "lines:only" << 0 << "volume";
        // A plain C++ remainder would give -1 % 3 = -1, outside the list; the expected result is
        // the last position, 2.
        QTest::newRow("negative index stays in range") << none << none << ""
                                                       << "three"
                                                       << "" << -1 << "lines:warmth";
    }
    void resolve()
    {
        QFETCH(QStringList, signalKeys);
        QFETCH(QStringList, bindings);
        QFETCH(QString, kind);
        QFETCH(QString, timeline);
        QFETCH(QString, previous);
        QFETCH(int, sceneIndex);
        QFETCH(QString, visual);

        std::optional<TimelineSeries> series;
        if (timeline == "three")
            series = threeSignals();
        else if (timeline == "one")
            series = timelineOf({{"only", {1, 2}}}, 2);
        else if (timeline == "empty")
            series = timelineOf({}, 3);
        const CinematicScene s
            = scene(signalKeys, bindings, kind.isEmpty() ? std::nullopt : std::optional<QString>(kind));
        QCOMPARE(describe(SceneVisual::resolve(s, series, metricsBag(), parse(previous), sceneIndex)), visual);
    }

    // A scene naming thousands of keys, or one key thousands of times, draws the first few.
    void aSceneDrawsAFewSignals_data()
    {
        QTest::addColumn<QStringList>("signalKeys");
        QTest::addColumn<QStringList>("drawn");
        const qsizetype bound = SceneVisual::maxSceneSignals;
        QStringList repeated;
        // Each round adds one unknown and one known key, giving 10000 entries whose known ones
        // alternate warmth, repair.
        for (int i = 0; i < 5000; ++i)
            repeated += {"missing", i % 2 ? "repair" : "warmth"};
        QStringList expected;
        for (qsizetype i = 0; i < bound; ++i)
            expected.append(i % 2 ? "repair" : "warmth");
        QTest::newRow("thousands") << repeated << expected;
        // Twice the bound in entries holds exactly the bound in known keys, so this row fails if
        // unknown keys use up places.
        QTest::newRow("at the bound") << repeated.mid(0, 2 * bound) << expected;
        QTest::newRow("below it") << repeated.mid(0, 6) << expected.mid(0, 3);
    }

    void aSceneDrawsAFewSignals()
    {
        QFETCH(QStringList, signalKeys);
        QFETCH(QStringList, drawn);
        const SceneVisual visual = SceneVisual::resolve(scene(signalKeys), threeSignals(), metricsBag(), {}, 0);
        QCOMPARE(visual.signalKeys(), drawn);
    }

    // Averages are drawn a row per signal; a timeline naming thousands keeps the most variable.
    void averagesAreBounded_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("averaged");
        QTest::addColumn<QString>("first");
        const int bound = int(TimelineSeries::maxAveragedSignals);
        QTest::newRow("at the bound") << bound << bound << "s0000";
        QTest::newRow("one over") << bound + 1 << bound << "s0001";
        // Names s19880 to s19999 make up 120 entries, so this literal is tied to the current bound
        // and has to move with it.
        QTest::newRow("thousands") << 20000 << bound << "s19880";
    }

    void averagesAreBounded()
    {
        QFETCH(int, names);
        QFETCH(int, averaged);
        QFETCH(QString, first);
        // One bucket, read from a reply and built in place; each name worth a little more than the
        // one before, so later names vary more.
        TimelineBucket bucket;
        QJsonObject sent;
        for (int i = 0; i < names; ++i) {
            const QString name = QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0'));
            // With a single bucket and nothing received, the absent side counts 0 and the spread
            // equals the sent value, from 0.00001 for s0000 up to 0.2 for s19999.
            bucket.sentSignals.insert(name, (i + 1) / 100000.0);
            sent.insert(name, (i + 1) / 100000.0);
        }
        const QJsonObject reply {
            {"buckets", QJsonArray {QJsonObject {{"participant_signals", QJsonObject {{"sent", sent}}}}}}};
        const std::optional<TimelineSeries> decoded = TimelineSeries::decode(reply);
        // Stops the test before decoded is dereferenced if the reply could not be read. The built
        // and decoded timelines must then give identical answers in the loop below.
        QVERIFY(decoded && decoded->signalsIndexed());
        TimelineSeries built;
        built.buckets.append(bucket);
        for (const TimelineSeries& timeline : {built, *decoded}) {
            // The bound applies to the averages alone; the full list of names stays available.
            QCOMPARE(timeline.signalNames().size(), names);
            const QList<TimelineSeries::SignalAverage> averages = timeline.signalAverages();
            QCOMPARE(averages.size(), averaged);
            QCOMPARE(averages.front().signal, first);
            QCOMPARE(averages.back().signal, QStringLiteral("s%1").arg(names - 1, 4, 10, QLatin1Char('0')));
            // The kept signals are listed by name, not by spread, and no name appears twice.
            for (qsizetype i = 1; i < averages.size(); ++i)
                QVERIFY(averages[i - 1].signal < averages[i].signal);
            // In the larger rows s0000 has lost its place among the averages but still counts as a
            // signal of the timeline.
            QVERIFY(timeline.hasSignal(QStringLiteral("s0000")));
            // A lookup needs the whole name; a shared prefix is not enough.
            QVERIFY(!timeline.hasSignal(QStringLiteral("s")));
        }
    }
};

// The .moc include below has to come after the class, because a Q_OBJECT class defined in a source
// file gets its generated code compiled into that same source.
QV_TEST_CLASS(SceneVisualTest)
#include "SceneVisualTest.moc"
