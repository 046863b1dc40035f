/*
 * Checks how the flow points of a report turn into chart playbacks: which scenes draw, what each
 * ribbon reads at each point, and the texts, bands and positions that go with them. Many tests
 * build JSON for a few points with point() and bagOf(), run it through
 * SceneSignalModel::playbacks() and compare a ribbon, written as text by describe(), with values
 * that can be worked out by hand. Smoothing, subtitles, bands, canonical ids, positions and time
 * order are called directly, without a report. The tests share no changing state, so each can be
 * read alone.
 */
#include "ChartFixtures.h"
#include "TestRegistry.h"

#include "core/charts/SceneSignalModel.h"

#include <cmath>

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// A double, so that offsets in minutes or days can be added before anything is rounded. Whole
// milliseconds of this size are far below 2^53 and stay exact.
constexpr double kStartMs = 1700000000000; // 14 November 2023, 22:13:20 UTC

// One flow point: "you", "them" or "?" (sender unknown), minutes after the start (NaN for none), and the "metrics"
// source.
QByteArray point(const char* who, double minutes, const QByteArray& metrics = "{}")
{
    // The direction key is left out for any name but the two below, which is how a point of
    // unknown sender looks to the model. The metrics are always written and come last, so the
    // comma after each optional key has something to separate.
    QByteArray json = "{";
    if (QByteArray(who) == "you")
        json += R"("direction": "sent", )";
    else if (QByteArray(who) == "them")
        json += R"("direction": "received", )";
    // Fixed notation without decimals keeps all the digits: ten minutes in is 1700000600000, where
    // the default six significant digits would give 1.7e+12.
    if (!std::isnan(minutes))
        json += R"("ts_ms": )" + QByteArray::number(kStartMs + minutes * 60000, 'f', 0) + ", ";
    json += R"("metrics": )" + metrics + "}";
    return json;
}

// Wraps the points as the taxonomy_142 entry of a report, with the list either under data, as by
// default, or directly in the entry. pointsDirectlyOrUnderData() expects the same playbacks from
// both forms.
MetricsBag bagOf(const QList<QByteArray>& points, bool underData = true)
{
    const QByteArray list = "[" + QByteArrayList(points).join(", ") + "]";
    const QByteArray taxonomy = underData ? R"({"success": true, "data": {"neon_flow_points": )" + list + "}}"
                                          : R"({"neon_flow_points": )" + list + "}";
    return MetricsBag(jsonObject(R"({"taxonomy_142": )" + taxonomy + "}"));
}

// Sets only the two fields that most scenes here need; subtitles() adds sceneMetrics and
// turningPoint itself.
CinematicScene scene(const QString& id, const QStringList& bindings = {})
{
    CinematicScene made;
    made.id = id;
    made.metricBindings = bindings;
    return made;
}

QList<CinematicScene> scenes(const QStringList& ids)
{
    QList<CinematicScene> made;
    for (const QString& id : ids)
        made.append(scene(id));
    return made;
}

// Writes a line as text such as -,20,80,80, where - is a point without a value. QString::number
// keeps six significant digits, so an expected 66.67 also shows that the model rounds to two
// decimals: two thirds of 100 left unrounded would read 66.6667.
QString describe(const SignalLine& values)
{
    QStringList parts;
    for (const std::optional<double> value : values)
        parts.append(value ? QString::number(*value) : QStringLiteral("-"));
    return parts.join(',');
}

// Finds a ribbon by id, or gives null when the playback has none of that id. The pointer leads
// into the playback's own list, so it holds only while that playback lives and its ribbons stay
// unchanged.
const SignalRibbon* ribbon(const SceneSignalPlayback& playback, const QString& id)
{
    for (const SignalRibbon& candidate : playback.ribbons) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

// NaN stands for a point without a time and becomes an empty optional. Other days are counted from
// kStartMs and may be fractions: 0.5 would be twelve hours later.
QList<std::optional<QDateTime>> datedAfter(const QList<double>& days)
{
    QList<std::optional<QDateTime>> dates;
    for (double day : days) {
        if (std::isnan(day))
            dates.append(std::nullopt);
        else
            dates.append(QDateTime::fromMSecsSinceEpoch(qint64(kStartMs + day * 86400000), Qt::UTC));
    }
    return dates;
}

// Ids in the spelling that canonicalSceneId() turns into the chart's own keys. Playbacks come back
// in the order of the scenes asked for, so tests find one by its position in this list.
const QStringList kNativeIds {"hook", "origin_warmth", "contradiction_drift", "fracture_point", "pursuit_withdraw",
    "repair_window", "turning_point", "trajectory", "missing_context", "next_move"};

} // namespace

// Qt Test runs a slot whose name ends in _data first, then the slot without that ending once for
// each row. The values of a row must follow the order and the types of the columns.
class SceneSignalModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToDraw_data()
    {
        QTest::addColumn<QByteArray>("metrics");
        QTest::newRow("no taxonomy") << QByteArray(R"({"other": {}})");
        QTest::newRow("taxonomy not an object") << QByteArray(R"({"taxonomy_142": [1, 2]})");
        QTest::newRow("no flow points") << QByteArray(R"({"taxonomy_142": {"data": {"top_labels": []}}})");
        QTest::newRow("points not a list") << QByteArray(R"({"taxonomy_142": {"neon_flow_points": {"a": {}}}})");
        // Two of the three entries are objects, yet with the 5 between them nothing is drawn.
        QTest::newRow("a point that is not an object")
            << QByteArray(R"({"taxonomy_142": {"neon_flow_points": [{"ts_ms": 1700000000000}, 5, {}]}})");
        // Two points are the least that draw; startsAfterGaps_data() has rows with two that do.
        QTest::newRow("one point") << QByteArray(R"({"taxonomy_142": {"neon_flow_points": [{"direction": "sent"}]}})");
        // The data object is there, though empty, so the model does not fall back on the three
        // points beside it.
        QTest::newRow("data shadows the direct list")
            << QByteArray(R"({"taxonomy_142": {"data": {}, "neon_flow_points": [{}, {}, {}]}})");
    }
    void nothingToDraw()
    {
        QFETCH(QByteArray, metrics);
        const QList<std::optional<SceneSignalPlayback>> playbacks
            = SceneSignalModel::playbacks(MetricsBag(jsonObject(metrics)), scenes(kNativeIds));
        // The result holds an empty optional for each scene, not an empty list, so playbacks and
        // scenes can still be paired by index.
        QCOMPARE(playbacks.size(), kNativeIds.size());
        for (const auto& playback : playbacks)
            QVERIFY(!playback);
    }

    void emptySceneList()
    {
        // These two points would be enough to draw a scene, so the empty result comes from the
        // empty scene list alone.
        const MetricsBag bag = bagOf({point("you", 0), point("them", 5)});
        QVERIFY(SceneSignalModel::playbacks(bag, {}).isEmpty());
    }

    // Thirty points give each of the ten scenes something to draw: both senders appear, the times
    // run on in steps of 45 minutes, and repair_strength goes through sevenths from 0 to 6/7.
    void pointsDirectlyOrUnderData()
    {
        QList<QByteArray> points;
        for (int i = 0; i < 30; ++i)
            points.append(point(
                i % 3 ? "you" : "them", i * 45.0, R"({"repair_strength": )" + QByteArray::number(i % 7 / 7.0) + "}"));
        const auto direct = SceneSignalModel::playbacks(bagOf(points, false), scenes(kNativeIds));
        const auto nested = SceneSignalModel::playbacks(bagOf(points, true), scenes(kNativeIds));
        QCOMPARE(direct.size(), kNativeIds.size());
        QVERIFY(direct == nested);
        for (const auto& playback : direct)
            QVERIFY(playback);
    }

    // An id is trimmed and lower-cased before it is looked up, and one that is not found comes
    // back in that cleaned form. So TRAJECTORY between blanks is first trajectory and then
    // verdict, while Late_Night ends as late_night.
    void canonicalIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("trajectory in capitals with spaces") << " \tTRAJECTORY  "
                                                            << "verdict";
        QTest::newRow("hook in capitals") << "Hook"
                                          << "hook";
        QTest::newRow("origin warmth") << "origin_warmth"
                                       << "early_warmth";
        QTest::newRow("turning point") << "turning_point"
                                       << "point_of_no_return";
        QTest::newRow("contradiction drift") << "contradiction_drift"
                                             << "ownership_gap";
        QTest::newRow("fracture point") << "fracture_point"
                                        << "break_point";
        QTest::newRow("pursuit withdraw") << "pursuit_withdraw"
                                          << "pursuit_withdraw";
        QTest::newRow("repair window") << "repair_window"
                                       << "pressure_balance";
        QTest::newRow("next move") << "next_move"
                                   << "what_now";
        QTest::newRow("missing context") << "missing_context"
                                         << "intimacy_window";
        QTest::newRow("canonical id stays") << "break_point"
                                            << "break_point";
        QTest::newRow("unknown id lower-cased") << " Late_Night "
                                                << "late_night";
        // Trimming takes spaces and tabs but not line breaks, so the lookup does not find
        // trajectory here and the id keeps its line break.
        QTest::newRow("line break not trimmed") << "trajectory\n"
                                                << "trajectory\n";
    }
    void canonicalIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, canonical);
        QCOMPARE(SceneSignalModel::canonicalSceneId(id), canonical);
    }

    // Keeps the tables in step: each key that the id map or a spec refers to must have a config. A
    // new scene needs its entries in all of them, and new counts here.
    void tablesCoverEveryScene()
    {
        QCOMPARE(SceneSignalModel::configs().size(), 10);
        for (const QString& canonical : SceneSignalModel::modelNativeToCanonical())
            QVERIFY2(SceneSignalModel::configs().contains(canonical), qPrintable(canonical));
        QStringList ribbonIds;
        for (const SceneSignalModel::Spec& spec : SceneSignalModel::specs()) {
            QVERIFY(SceneSignalModel::configs().contains(spec.scene));
            for (const SceneSignalModel::Spec::Metric& metric : spec.metrics)
                ribbonIds.append(metric.slug);
        }
        // Counts metrics, not scenes, since one spec can carry several.
        QCOMPARE(ribbonIds.size(), 10);
        // Other tests lean on both settings: unknownSceneTakesTheVerdictChart() expects no note,
        // and titles_data() expects what_now to take its title from a binding.
        QVERIFY(!SceneSignalModel::configs()[QStringLiteral("verdict")].note);
        QVERIFY(!SceneSignalModel::configs()[QStringLiteral("what_now")].lockTitle);
    }

    // An id outside the tables keeps its own cleaned key, late_night, but is drawn with the
    // ribbons and profile of verdict. Its title comes from the first binding, reply_rate, written
    // as Reply Rate.
    void unknownSceneTakesTheVerdictChart()
    {
        QList<QByteArray> points;
        for (int i = 0; i < 4; ++i)
            points.append(point(i % 2 ? "them" : "you", i * 10.0, R"({"repair_strength": 0.5})"));
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene(" Late_Night ", {"reply_rate"})});
        QCOMPARE(playbacks.size(), 1);
        QVERIFY(playbacks[0]);
        const SceneSignalPlayback& playback = *playbacks[0];
        QCOMPARE(playback.sceneKey, QStringLiteral("late_night"));
        QCOMPARE(playback.title, QStringLiteral("Reply Rate across the relationship"));
        QVERIFY(!playback.note);
        QVERIFY(playback.bands.isEmpty());
        QVERIFY(playback.profile == SceneSignalPlayback::Profile::standard);
        // One metric with two owners: the user's ribbon comes first, the other person's second.
        QCOMPARE(playback.ribbons.size(), 2);
        QCOMPARE(playback.ribbons[0].id, QStringLiteral("you-repair-readiness"));
        QCOMPARE(playback.ribbons[1].id, QStringLiteral("partner-repair-readiness"));
        QVERIFY(playback.ribbons[1].owner == SignalRibbon::Owner::them);
        QCOMPARE(playback.ribbons[1].metric, QStringLiteral("Repair readiness"));
    }

    // Each side keeps its last reading until it has a new one, and a point of unknown sender
    // counts for both. The user's line is 50, still 50 while the other person writes, 80 from the
    // unknown sender, then 10. The other line has no value before its first reading, then 20, 80,
    // and 80 again.
    void twoSidedRule()
    {
        // Empathy readings 50, 20, 80, 10 from you, them, an unknown sender and you.
        const QList<QByteArray> points {point("you", 0, R"({"empathy_statement": 0.5})"),
            point("them", 1, R"({"empathy_statement": 0.2})"), point("?", 2, R"({"empathy_statement": 0.8})"),
            point("you", 3, R"({"empathy_statement": 0.1})")};
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene("origin_warmth")});
        QVERIFY(playbacks[0]);
        const SceneSignalPlayback& playback = *playbacks[0];
        QCOMPARE(playback.pointCount(), 4);
        QVERIFY(playback.profile == SceneSignalPlayback::Profile::taxonomyContrast);
        QCOMPARE(describe(ribbon(playback, "you-empathy-statements")->values), QStringLiteral("50,50,80,10"));
        QCOMPARE(describe(ribbon(playback, "partner-empathy-statements")->values), QStringLiteral("-,20,80,80"));
        QCOMPARE(ribbon(playback, "partner-empathy-statements")->finiteCount(), 3);
    }

    // The other nine scenes need values on both sides, so points from the user alone leave them
    // empty. Starts are shares of a common count, which gives the silent side a real 0: with half
    // an hour between points the opening is the only start, and the user has 1 of 1.
    void userOnlyPointsLeaveOnlyStarts()
    {
        QList<QByteArray> points;
        for (int i = 0; i < 5; ++i)
            points.append(point("you", i * 30.0, R"({"communication_openness": 0.6, "harm_pressure": 0.3})"));
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), scenes(kNativeIds));
        for (qsizetype i = 0; i < kNativeIds.size(); ++i)
            QCOMPARE(bool(playbacks[i]), kNativeIds[i] == "missing_context");
        const SceneSignalPlayback& starts = *playbacks[kNativeIds.indexOf("missing_context")];
        QCOMPARE(describe(ribbon(starts, "you-initiation-load")->values), QStringLiteral("100,100,100,100,100"));
        QCOMPARE(describe(ribbon(starts, "partner-initiation-load")->values), QStringLiteral("0,0,0,0,0"));
    }

    // Each value is a side's share of the starts so far. The first point counts for its sender,
    // the second counts when it comes from the other known side, and later ones count after a
    // pause of at least 360 minutes since the point before. Both shares are missing until there is
    // a start, and from then on they add up to 100.
    void startsAfterGaps_data()
    {
        QTest::addColumn<QList<QByteArray>>("points");
        QTest::addColumn<QString>("you");
        QTest::addColumn<QString>("them");
        // The reply counts although ten minutes are no pause, since it is the second point and
        // comes from the other side. The user has 1 of 1 starts, then 1 of 2.
        QTest::newRow("two senders ten minutes apart")
            << QList<QByteArray> {point("you", 0), point("them", 10)} << "100,50"
            << "0,50";
        // The pause is 370 - 10 = 360 minutes. Whoever starts here is the user, so the shares stay
        // at 100 and 0.
        QTest::newRow("third message after six hours")
            << QList<QByteArray> {point("you", 0), point("you", 10), point("you", 370)} << "100,100,100"
            << "0,0,0";
        // The wait is 360 - 1 = 359 minutes, one short of a pause. Counted as a start, the last
        // point would have brought both sides to 50.
        QTest::newRow("359 minutes is no pause")
            << QList<QByteArray> {point("you", 0), point("you", 1), point("them", 360)} << "100,100,100"
            << "0,0,0";
        // Here 361 - 1 = 360 minutes is just long enough, so the other side gets its first start
        // and has 1 of 2. The answer a minute later is no start and leaves both at 50.
        QTest::newRow("pause restarted by the other side")
            << QList<QByteArray> {point("you", 0), point("you", 1), point("them", 361), point("you", 362)}
            << "100,100,50,50"
            << "0,0,50,50";
        // The unknown sender uses up the opening, and the second point does not take its place.
        // The first start comes at minute 400, after a pause of 390 minutes, and goes to the other
        // side: 1 of 1.
        QTest::newRow("unknown first sender counts nothing")
            << QList<QByteArray> {point("?", 0), point("you", 10), point("them", 400), point("you", 410)} << "-,-,0,0"
            << "-,-,100,100";
        QTest::newRow("second point of the same sender")
            << QList<QByteArray> {point("them", 0), point("them", 5)} << "0,0"
            << "100,100";
        // No pause can be measured without times, so the first two points give one start to each
        // side and the third changes nothing. A start for it would have made the shares 33.33 and
        // 66.67.
        QTest::newRow("without times only the opening counts")
            << QList<QByteArray> {point("you", NAN), point("them", NAN), point("them", NAN)} << "100,50,50"
            << "0,50,50";
        // Starts fall at 0, 1 and 400 minutes. The user has 2 of 3, rounded to 66.67, and the
        // other side 1 of 3.
        QTest::newRow("thirds") << QList<QByteArray> {point("you", 0), point("them", 1), point("you", 400)}
                                << "100,50,66.67"
                                << "0,50,33.33";
    }
    void startsAfterGaps()
    {
        QFETCH(QList<QByteArray>, points);
        QFETCH(QString, you);
        QFETCH(QString, them);
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene("missing_context")});
        QVERIFY(playbacks[0]);
        QCOMPARE(playbacks[0]->title, QStringLiteral("Who starts after the pause"));
        QCOMPARE(describe(ribbon(*playbacks[0], "you-initiation-load")->values), you);
        QCOMPARE(describe(ribbon(*playbacks[0], "partner-initiation-load")->values), them);
    }

    // The load grows with the logarithm of the wait: the numbers fit 100 × ln(1 + minutes) / ln(1
    // + 10080), where 10080 minutes are a week. One minute gives 7.52, ten give 26.01, an hour
    // 44.59 and a week 100. Each side shows its latest reading, not an average, and has no value
    // before its first one.
    void replyGapLoad_data()
    {
        QTest::addColumn<QList<QByteArray>>("points");
        QTest::addColumn<QString>("you");
        QTest::addColumn<QString>("them");
        // The user answers after 10081 - 1 = 10080 minutes, exactly a week, hence 100. The last
        // point has the same time as the one before; a wait of zero gives no new reading, so the
        // other side stays at 7.52.
        QTest::newRow("a minute, then a week")
            << QList<QByteArray> {point("you", 0), point("them", 1), point("you", 10081), point("them", 10081)}
            << "-,-,100,100"
            << "-,7.52,7.52,7.52";
        // The point at 60 minutes may be from either side, so its hour of waiting goes to both.
        QTest::newRow("unknown sender feeds both")
            << QList<QByteArray> {point("you", 0), point("?", 60), point("you", 120)} << "-,44.59,44.59"
            << "-,44.59,44.59";
        // The last point has no wait to measure, so the user keeps the 7.52 of the earlier reply
        // after one minute.
        QTest::newRow("no time keeps the values")
            << QList<QByteArray> {point("them", 0), point("you", 1), point("them", 2), point("you", NAN)}
            << "-,7.52,7.52,7.52"
            << "-,-,7.52,7.52";
        // The third point lies five minutes before the second. A negative wait gives no reading,
        // and the 26.01 of the ten minutes stays.
        QTest::newRow("time going back keeps the values")
            << QList<QByteArray> {point("you", 0), point("?", 10), point("?", 5)} << "-,26.01,26.01"
            << "-,26.01,26.01";
        // The formula would give about 112 for 30000 minutes, so the load is capped at 100. The
        // user's next reply, after one minute, brings it straight back to 7.52.
        QTest::newRow("longer than a week reads 100")
            << QList<QByteArray> {point("them", 0), point("you", 30000), point("them", 30001), point("you", 30002)}
            << "-,100,100,7.52"
            << "-,-,7.52,7.52";
    }
    void replyGapLoad()
    {
        QFETCH(QList<QByteArray>, points);
        QFETCH(QString, you);
        QFETCH(QString, them);
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene("next_move")});
        QVERIFY(playbacks[0]);
        QCOMPARE(playbacks[0]->sceneKey, QStringLiteral("what_now"));
        QCOMPARE(describe(ribbon(*playbacks[0], "you-response-gap-load")->values), you);
        QCOMPARE(describe(ribbon(*playbacks[0], "partner-response-gap-load")->values), them);
    }

    // Two metrics in one scene give four ribbons, ordered by metric and then by side. Both ribbons
    // of a metric have the same pairIndex, so the two lines that belong together can be matched.
    void measuredScenesAndTheirRibbons()
    {
        QList<QByteArray> points;
        for (int i = 0; i < 6; ++i)
            points.append(point(i % 2 ? "them" : "you", i * 20.0,
                R"({"consent_respect": 0.5, "boundary_pressure": 0.25, "harm_pressure": 0.6})"));
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene("repair_window")});
        QVERIFY(playbacks[0]);
        const SceneSignalPlayback& playback = *playbacks[0];
        QCOMPARE(playback.sceneKey, QStringLiteral("pressure_balance"));
        QStringList ids;
        QList<int> pairs;
        for (const SignalRibbon& r : playback.ribbons) {
            ids.append(r.id);
            pairs.append(r.pairIndex);
            QCOMPARE(r.values.size(), playback.pointCount());
        }
        QCOMPARE(ids,
            (QStringList {
                "you-consent-respect", "partner-consent-respect", "you-control-pressure", "partner-control-pressure"}));
        QCOMPARE(pairs, (QList<int> {0, 0, 1, 1}));
        // Consent: max(0.5, 0.64 × 0.5) = 50. Control: 0.28 × 0.25 + 0.16 × 0.5 = 0.15.
        QCOMPARE(describe(playback.ribbons[0].values), QStringLiteral("50,50,50,50,50,50"));
        // The other person's first point is at index 1, hence the gap in front. The 15 is made up
        // in full of 0.07 from boundary_pressure and 0.08 from consent; the harm_pressure of 0.6
        // adds nothing to it.
        QCOMPARE(describe(playback.ribbons[3].values), QStringLiteral("-,15,15,15,15,15"));
        QCOMPARE(playback.ribbons[2].metric, QStringLiteral("Control pressure"));
    }

    // The hook's four lines are stretched with one common lowest and highest reading, so warmth
    // and pressure stay comparable. The capitals in the id do not change the key, and the binding
    // does not change the title, which is locked.
    void hookContrastStretch()
    {
        // Both inputs of a metric are given the same number in each of these sources, so the
        // reading is easy to tell: two inputs of 0.2 read 20.
        const QByteArray warmLow =
            R"({"flirtingIntensity": 1, "affectionateMomentum": 1, "hurtPressure": 0.2,
            "conflictPressure": 0.2})";
        const QByteArray mixed =
            R"({"flirtingIntensity": 0.5, "affectionateMomentum": 0.5, "hurtPressure": 0.6,
            "conflictPressure": 0.6})";
        const QByteArray even =
            R"({"flirtingIntensity": 0.4, "affectionateMomentum": 0.4, "hurtPressure": 0.4,
            "conflictPressure": 0.4})";
        const auto playbacks = SceneSignalModel::playbacks(
            bagOf({point("you", 0, warmLow), point("them", 60, mixed), point("them", 120, even)}),
            {scene("HOOK", {"turn_taking"})});
        QVERIFY(playbacks[0]);
        const SceneSignalPlayback& playback = *playbacks[0];
        QCOMPARE(playback.sceneKey, QStringLiteral("hook"));
        QCOMPARE(playback.title, QStringLiteral("Honeymoon phase vs rupture pressure"));
        QStringList ids;
        for (const SignalRibbon& r : playback.ribbons)
            ids.append(r.id + "/" + r.metric + "/" + QString::number(r.pairIndex));
        QCOMPARE(ids,
            (QStringList {"user-honeymoon-phase/Flirting + warmth/0", "contact-honeymoon-phase/Flirting + warmth/0",
                "user-rupture-pressure/Hurt + conflict/1", "contact-rupture-pressure/Hurt + conflict/1"}));
        // Raw readings 100, 50, 40 (warmth) and 20, 60, 40 (pressure) pooled over 20 … 100.
        QCOMPARE(describe(playback.ribbons[0].values), QStringLiteral("95,95,95"));
        // Each reading becomes 5 + 90 × (reading - 20) / 80, which puts the ends of the pool at 5
        // and 95. So 50 gives 38.75, 40 gives 27.5 and 60 gives 50.
        QCOMPARE(describe(playback.ribbons[1].values), QStringLiteral("-,38.75,27.5"));
        QCOMPARE(describe(playback.ribbons[2].values), QStringLiteral("5,5,5"));
        QCOMPARE(describe(playback.ribbons[3].values), QStringLiteral("-,50,27.5"));
        // Three hours of dates: one risk band over the whole span.
        QCOMPARE(playback.bands.size(), 1);
        QVERIFY(playback.bands[0].tone == SignalBand::Tone::risk);
    }

    // With equal readings the range to divide by would be 0, so they are shown as they are, at 30.
    // The first point has an unknown sender, which gives both sides a value from the start.
    void hookEqualReadingsAreNotStretched()
    {
        const QByteArray same =
            R"({"flirtingIntensity": 0.3, "affectionateMomentum": 0.3, "hurtPressure": 0.3,
            "conflictPressure": 0.3})";
        const auto playbacks
            = SceneSignalModel::playbacks(bagOf({point("?", 0, same), point("you", 1, same)}), {scene("hook")});
        QVERIFY(playbacks[0]);
        for (const SignalRibbon& r : playbacks[0]->ribbons)
            QCOMPARE(describe(r.values), QStringLiteral("30,30"));
    }

    // Points without readings read alike, one value per line all along: lines that hold the same
    // values share one list, and every scene the one list of times, so such points cost what a few
    // lines of them do.
    void linesAlikeShareOneList()
    {
        const QList<QByteArray> empty(100, QByteArray("{}"));
        const auto playbacks = SceneSignalModel::playbacks(bagOf(empty), scenes(kNativeIds));
        const std::optional<QDateTime>* times = nullptr;
        QList<SignalLine> lines;
        int drawn = 0;
        for (const std::optional<SceneSignalPlayback>& playback : playbacks) {
            if (!playback)
                continue;
            ++drawn;
            QCOMPARE(playback->pointCount(), 100);
            // The first playback drawn sets the address that the others must match: one address
            // means one list in memory, not just equal times. constData() is used because it reads
            // without detaching, which would make a copy.
            times = times ? times : playback->timestamps.constData();
            QCOMPARE(playback->timestamps.constData(), times);
            for (const SignalRibbon& ribbon : playback->ribbons) {
                QCOMPARE(ribbon.values.size(), 100);
                QCOMPARE(std::count(ribbon.values.cbegin(), ribbon.values.cend(), ribbon.values[0]), 100);
                // Compares with the ribbons of earlier scenes and with those already seen in this
                // one. Only equal lines must share; a line with other values may have a list of
                // its own.
                for (const SignalLine& line : lines) {
                    if (line == ribbon.values)
                        QVERIFY(ribbon.values.sharesPointsWith(line));
                }
                lines.append(ribbon.values);
            }
        }
        // Who starts after a pause and the reply gaps need senders and times; every other scene draws.
        QCOMPARE(drawn, kNativeIds.size() - 2);
    }

    // A run of values is smoothed from 18 values on, and shorter ones come back unchanged. The
    // first and last value of a smoothed run keep their reading, 0 and 20 in the row of eighteen,
    // so the line still begins and ends where the data does.
    void smoothing_data()
    {
        QTest::addColumn<QList<double>>("values"); // NaN for a gap
        QTest::addColumn<QString>("smoothed");
        QList<double> seventeen;
        for (int i = 0; i < 17; ++i)
            seventeen.append((i % 5) * 10);
        QTest::newRow("17 values stay") << seventeen << "0,10,20,30,40,0,10,20,30,40,0,10,20,30,40,0,10";
        QList<double> eighteen = seventeen;
        eighteen.append(20);
        // The steps from 0 to 40 are flattened: the 40 at index 4 drops to 25.75, and the 0 after
        // it rises to 14.25.
        QTest::newRow("18 values, radius 3") << eighteen
                                             << "0,14.09,18.99,22.88,25.75,14.25,17.13,20,22.88,25.75,14.25,17.13,"
                                                "20,22.88,25.75,13.68,14.68,20";
        // A gap, 18 values, another gap and a single 3. The gaps stay where they are, the long run
        // is smoothed between its ends 0 and 9, and the lone 3 is a run too short to change.
        QList<double> runs {NAN};
        for (int i = 0; i < 18; ++i)
            runs.append(i * 7 % 11);
        runs << NAN << 3;
        QTest::newRow("a run of 18 between gaps")
            << runs
            << "-,0,5.36,4.62,6.87,6,4.61,6.39,5,3.61,5.39,4,3.14,5.43,4.57,6.87,6."
               "05,4.92,9,-,3";
        // The list still has 18 entries, but the gap at index 9 leaves runs of 9 and 8 values,
        // both too short to smooth.
        QList<double> broken = eighteen;
        broken[9] = NAN;
        QTest::newRow("runs of 9 and 8 stay") << broken << "0,10,20,30,40,0,10,20,30,-,0,10,20,30,40,0,10,20";
    }
    void smoothing()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, smoothed);
        SignalRibbon raw;
        for (double v : values)
            raw.values.append(std::isnan(v) ? std::nullopt : std::optional<double>(v));
        const SignalRibbon result = SceneSignalModel::smoothed(raw);
        QCOMPARE(describe(result.values), smoothed);
        QCOMPARE(result.values.size(), raw.values.size());
    }

    // The lengths 47 and 48, and again 119 and 120, stand on either side of a step in the radius.
    // The spike is in the middle, so its reach is not cut off by an end of the list: 47 values
    // give 2 × 3 + 1 = 7 touched, 48 give 9 and 420 give 15.
    void smoothingRadiusGrowsWithLength()
    {
        // A single spike spreads over 2r + 1 values, so its reach shows the radius.
        for (const auto& [n, radius] : {std::pair {47, 3}, {48, 4}, {119, 4}, {120, 5}, {240, 6}, {420, 7}}) {
            SignalRibbon raw;
            for (int i = 0; i < n; ++i)
                raw.values.append(i == n / 2 ? 100.0 : 0.0);
            const SignalRibbon result = SceneSignalModel::smoothed(raw);
            int touched = 0;
            for (const auto& v : result.values)
                touched += *v > 0 ? 1 : 0;
            QCOMPARE(touched, 2 * radius + 1);
        }
    }

    // A title that is not locked is made from the first binding, each word with a capital,
    // followed by "across the relationship". Without a first binding to use it is the name of the
    // metric. A locked title ignores the bindings.
    void titles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("bindings");
        QTest::addColumn<QString>("title");
        QTest::newRow("verdict from its binding")
            << "trajectory" << QStringList {"emotional_momentum"} << "Emotional Momentum across the relationship";
        QTest::newRow("verdict without bindings") << "trajectory" << QStringList {} << "Repair readiness";
        // An empty first binding is not passed over in favour of reply_rate; the scene is treated
        // as if it had none.
        QTest::newRow("verdict with an empty first binding")
            << "trajectory" << QStringList {"", "reply_rate"} << "Repair readiness";
        QTest::newRow("what now from its binding")
            << "next_move" << QStringList {"response_time"} << "Response Time across the relationship";
        QTest::newRow("hook is locked") << "hook" << QStringList {"turn_taking"}
                                        << "Honeymoon phase vs rupture pressure";
        QTest::newRow("empathy is locked")
            << "origin_warmth" << QStringList {"positivity_reciprocity"} << "Empathy statement progression";
    }
    void titles()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, bindings);
        QFETCH(QString, title);
        // Alternating senders ten minutes apart give next_move the reply gaps it needs, so the
        // scene of each row draws.
        QList<QByteArray> points;
        for (int i = 0; i < 4; ++i)
            points.append(point(i % 2 ? "them" : "you", i * 10.0, R"({"repair_strength": 0.4, "harm_pressure": 0.1})"));
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene(id, bindings)});
        QVERIFY(playbacks[0]);
        QCOMPARE(playbacks[0]->title, title);
    }

    // The subtitle is put together from sentences, and the fallback stands in only when there are
    // none. It opens with the scene's summary or, without one, with the sentence about progression
    // if a point has a time. A turning point or a second binding can add to that.
    void subtitles_data()
    {
        QTest::addColumn<QByteArray>("sceneMetrics");
        QTest::addColumn<QByteArray>("turningPoint");
        QTest::addColumn<QStringList>("bindings");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("subtitle");
        const QString fallback = "How ready each side looked for repair instead of more drift.";
        // The cross-check names the second binding, so a single one adds nothing and the fallback
        // is left.
        QTest::newRow("nothing to say") << QByteArray() << QByteArray() << QStringList {"a"} << false << fallback;
        // Only one of the two points has a time, and that is enough for the sentence about
        // progression.
        QTest::newRow("dated points") << QByteArray() << QByteArray() << QStringList {} << true
                                      << "Progression across the full thread, from the first usable window "
                                         "to the latest one.";
        // The first binding does not appear in the text; the second is written with a space for
        // its underscore.
        QTest::newRow("second binding") << QByteArray() << QByteArray() << QStringList {"a", "emotional_momentum"}
                                        << true
                                        << "Progression across the full thread, from the first usable window "
                                           "to the latest one. Cross-check "
                                           "against emotional momentum.";
        QTest::newRow("second binding without dates")
            << QByteArray() << QByteArray() << QStringList {"a", "emotional_momentum"} << false
            << "Cross-check against emotional momentum.";
        // The summary takes the place of the progression sentence although a point is dated, and
        // it gets the full stop it lacks.
        QTest::newRow("summary closed with a full stop")
            << QByteArray(R"({"summaryLine": "March: Sam sent 52% of 944 messages"})") << QByteArray() << QStringList {}
            << true << "March: Sam sent 52% of 944 messages.";
        QTest::newRow("summary ending in a question")
            << QByteArray(R"({"summary_line": "Who reached out first?"})") << QByteArray() << QStringList {} << true
            << "Who reached out first?";
        // Three full stops become one ellipsis character, which counts as an ending, so nothing is
        // added after it.
        QTest::newRow("summary ending in an ellipsis") << QByteArray(R"({"summaryLine": "It kept going..."})")
                                                       << QByteArray() << QStringList {} << false << "It kept going…";
        // Cleaning turns {{user}} into You and moves the space from before the comma to after it.
        QTest::newRow("summary cleaned for display")
            << QByteArray(R"({"summaryLine": "{{user}} sent more ,then waited"})") << QByteArray() << QStringList {}
            << false << "You sent more, then waited.";
        QTest::newRow("summary trimmed") << QByteArray(R"({"summaryLine": " Sam waited \t"})") << QByteArray()
                                         << QStringList {} << false << "Sam waited.";
        // Blanks alone count as no summary, so the dated points bring back the sentence about
        // progression.
        QTest::newRow("blank summary is none")
            << QByteArray(R"({"summaryLine": "   "})") << QByteArray() << QStringList {} << true
            << "Progression across the full thread, from the first usable window "
               "to the latest one.";
        // The window and the verdict become two sentences after the summary, the verdict with a
        // capital and a full stop added. The only binding is a first one, so no cross-check
        // follows.
        QTest::newRow("turning point")
            << QByteArray(R"({"summaryLine": "The rupture: Sam sent 71% of 257 messages."})")
            << QByteArray(R"({"windowLabel": "3 to 5 May", "verdict": "the loop at full strength"})")
            << QStringList {"emotional_momentum"} << true
            << "The rupture: Sam sent 71% of 257 messages. Turning point window: 3 "
               "to 5 May. The loop at full "
               "strength.";
        // The label goes in unchanged, and the full stop of the sentence follows whatever the
        // label ends in.
        QTest::newRow("window label as written") << QByteArray() << QByteArray(R"({"windowLabel": "week 3!"})")
                                                 << QStringList {} << false << "Turning point window: week 3!.";
        // An empty label drops only the sentence about the window; the verdict still appears and
        // keeps its own ending.
        QTest::newRow("empty window label, verdict kept")
            << QByteArray() << QByteArray(R"({"windowLabel": "", "verdict": "It held!"})") << QStringList {} << false
            << "It held!";
    }
    void subtitles()
    {
        QFETCH(QByteArray, sceneMetrics);
        QFETCH(QByteArray, turningPoint);
        QFETCH(QStringList, bindings);
        QFETCH(bool, dated);
        QFETCH(QString, subtitle);
        CinematicScene s = scene("trajectory", bindings);
        // An empty column leaves the field at its default, so the row stands for a scene without
        // it rather than for one with unreadable JSON.
        if (!sceneMetrics.isEmpty())
            s.sceneMetrics = JSONValue(jsonValue(sceneMetrics));
        if (!turningPoint.isEmpty())
            s.turningPoint = TurningPoint::decode(jsonValue(turningPoint));
        const auto timestamps = dated ? datedAfter({NAN, 1}) : datedAfter({NAN, NAN});
        // Read from the table because the first row expects the fallback text of this very config.
        const SceneSignalModel::Config config = SceneSignalModel::configs()[QStringLiteral("verdict")];
        QCOMPARE(SceneSignalModel::subtitle(s, config, timestamps), subtitle);
    }

    // Bands begin at the earliest date, are cut at 183 and 365 days, and end at the latest date.
    // Dates out of order or missing make no difference: 400, none, 0 and 200 give 0-183, 183-365
    // and 365-400.
    void hookBands_data()
    {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QStringList>("bands");
        QTest::newRow("100 days") << QList<double> {0, 40, 100} << QStringList {"0–6 months · below 25%:risk:0-100"};
        QTest::newRow("400 days, unordered")
            << QList<double> {400, NAN, 0, 200}
            << QStringList {"0–6 months · below 25%:risk:0-183", "6–12 months · stabilizing:watch:183-365",
                   "12+ months · 90% range:strength:365-400"};
        // The first band ends exactly where the data does, so no second band of zero length
        // follows.
        QTest::newRow("exactly 183 days")
            << QList<double> {0, 183} << QStringList {"0–6 months · below 25%:risk:0-183"};
        QTest::newRow("300 days") << QList<double> {
            0, 300} << QStringList {"0–6 months · below 25%:risk:0-183", "6–12 months · stabilizing:watch:183-300"};
        QTest::newRow("one dated point") << QList<double> {NAN, 5, NAN} << QStringList {};
        // Points at a single instant span no time, so there is no band, just as with one dated
        // point.
        QTest::newRow("one instant") << QList<double> {5, 5, 5} << QStringList {};
        QTest::newRow("no dates") << QList<double> {NAN, NAN} << QStringList {};
    }
    void hookBands()
    {
        QFETCH(QList<double>, days);
        QFETCH(QStringList, bands);
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(kStartMs), Qt::UTC);
        QStringList read;
        for (const SignalBand& band : SceneSignalModel::hookBands(datedAfter(days))) {
            const char* tone = band.tone == SignalBand::Tone::risk ? "risk"
                : band.tone == SignalBand::Tone::watch             ? "watch"
                                                                   : "strength";
            // The label and the tone are filled in by one call. The % sign in a label such as
            // "below 25%" has no digit after it, so the later arg() calls do not take it for a
            // place to fill.
            read.append(QStringLiteral("%1:%2:%3-%4")
                            .arg(band.label, QLatin1String(tone))
                            .arg(start.daysTo(band.start))
                            .arg(start.daysTo(band.end)));
        }
        QCOMPARE(read, bands);
    }

    // Positions measure time from the earliest point, scaled so that the latest lands on the
    // number of points minus one: days 0, 1 and 4 give 0, 1/4 × 2 = 0.5 and 2. If one point lacks
    // a time, or the span is zero, all positions are plain indexes.
    void positionsAlongTheChart_data()
    {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QString>("positions");
        QTest::newRow("by time") << QList<double> {0, 1, 4} << "0,0.5,2";
        QTest::newRow("out of order") << QList<double> {2, 0, 1} << "2,0,1";
        QTest::newRow("a point without time") << QList<double> {0, NAN, 9} << "0,1,2";
        QTest::newRow("one instant") << QList<double> {4, 4, 4} << "0,1,2";
        QTest::newRow("one point") << QList<double> {4} << "0";
        QTest::newRow("none") << QList<double> {} << "";
    }
    void positionsAlongTheChart()
    {
        QFETCH(QList<double>, days);
        QFETCH(QString, positions);
        SceneSignalPlayback playback;
        playback.timestamps = datedAfter(days);
        QStringList read;
        for (double x : playback.xPositions())
            read.append(QString::number(x));
        QCOMPARE(read.join(','), positions);
        QCOMPARE(playback.pointCount(), days.size());
        // Points at one instant are also placed by index, yet such a playback is not ordinal: that
        // depends on a missing time alone.
        QCOMPARE(playback.isOrdinal(), std::any_of(days.cbegin(), days.cend(), [](double d) { return std::isnan(d); }));
    }

    // Points in order of time, each reading moved with its point; points at one instant keep their
    // order, and a playback in order or spaced by position comes back as it is, sharing its lists.
    void inTimeOrder_data()
    {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<QString>("order");
        QTest::newRow("in order") << QList<double> {0, 1, 4} << "0,1,2";
        QTest::newRow("reversed") << QList<double> {4, 1, 0} << "2,1,0";
        // The two points of day 1 have indexes 1 and 2 and must stay in that order, which a sort
        // that is not stable would not promise.
        QTest::newRow("backwards with one instant twice") << QList<double> {4, 1, 1, 0} << "3,1,2,0";
        // Sorted by day, 0, 1, 2, 8 and 9 come from the indexes 0, 2, 4, 3 and 1.
        QTest::newRow("zigzag") << QList<double> {0, 9, 1, 8, 2} << "0,2,4,3,1";
        QTest::newRow("one instant among others keeps its order") << QList<double> {3, 1, 3, 0} << "3,1,0,2";
        QTest::newRow("all at one instant") << QList<double> {4, 4, 4} << "0,1,2";
        // One missing time leaves the points as given, even though day 2 stands before day 0.
        QTest::newRow("a point without time") << QList<double> {2, NAN, 0} << "0,1,2";
    }
    void inTimeOrder()
    {
        QFETCH(QList<double>, days);
        QFETCH(QString, order);
        SceneSignalPlayback given;
        given.timestamps = datedAfter(days);
        SignalRibbon ribbon;
        // Each value is ten times its own index, so it tells where its point came from: a 20 in
        // front means that point 2 is now first. Point 1 is a gap instead, which shows that gaps
        // move with their points; it is read back as 1.
        for (qsizetype k = 0; k < days.size(); ++k)
            ribbon.values.append(k == 1 ? std::nullopt : std::optional<double>(10.0 * double(k)));
        given.ribbons = {ribbon};
        given.bands = {SignalBand {
            QStringLiteral("Band"), *datedAfter({0}).first(), *datedAfter({1}).first(), SignalBand::Tone::risk}};
        const SceneSignalPlayback ordered = given.inTimeOrder();
        QStringList read;
        for (const std::optional<double>& v : ordered.ribbons.first().values)
            read.append(v ? QString::number(*v / 10) : QStringLiteral("1"));
        QCOMPARE(read.join(','), order);
        for (qsizetype k = 0; k < days.size(); ++k)
            QCOMPARE(ordered.timestamps.at(k), given.timestamps.at(read[k].toInt()));
        // Bands carry dates of their own rather than indexes of points, so a new order leaves them
        // alone.
        QCOMPARE(ordered.bands, given.bands);
        // The rows that stay as given all have three points, so this one list is enough to
        // recognise them. Their lists must still be shared with the original, while a new order
        // needs lists of its own.
        const bool asGiven = read == QStringList {"0", "1", "2"};
        QCOMPARE(ordered.timestamps.isSharedWith(given.timestamps), asGiven);
        QCOMPARE(ordered.ribbons.isSharedWith(given.ribbons), asGiven);
    }

    void outlandishTimesGiveNoDate()
    {
        // A time far outside any calendar is no date, yet its distance still reads as a long gap.
        const QList<QByteArray> points {R"({"direction": "sent", "ts_ms": 1700000000000})",
            R"({"direction": "received", "ts_ms": 1700000060000})", R"({"direction": "sent", "ts_ms": 1e300})",
            R"({"direction": "received", "ts_ms": 1700000120000})"};
        const auto playbacks = SceneSignalModel::playbacks(bagOf(points), {scene("next_move")});
        QVERIFY(playbacks[0]);
        QVERIFY(playbacks[0]->timestamps[1]);
        QVERIFY(!playbacks[0]->timestamps[2]);
        // One undated point makes the whole playback ordinal, so its points are placed by index
        // and the huge number cannot squeeze the others together.
        QVERIFY(playbacks[0]->isOrdinal());
        // The first reply took a minute and reads 7.52. The jump to 1e300 is longer than a week,
        // so the user reads 100. The last point goes back in time, and the other side still shows
        // 7.52.
        QCOMPARE(describe(playbacks[0]->ribbons[0].values), QStringLiteral("-,-,100,100"));
        QCOMPARE(describe(playbacks[0]->ribbons[1].values), QStringLiteral("-,7.52,7.52,7.52"));
    }
};

QV_TEST_CLASS(SceneSignalModelTest)
#include "SceneSignalModelTest.moc"
