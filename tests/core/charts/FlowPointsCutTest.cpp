/*
 * Checks that a report reply read with its list of flow points cut out of the text ends up the
 * same as one parsed whole. Small builders assemble replies around a taxonomy analyzer, and the
 * rows state whether a cut is expected and how many readings the whole tree gives. The main test
 * follows one reply through the text scan, the cut and ReportPayload::parse, comparing each stage
 * with the fully parsed and bounded tree. Other tests require malformed replies to fail with the
 * parser's own reason, and a damaged kept text to yield no data.
 */
#include "TestRegistry.h"

#include "core/charts/FlowPointsCut.h"
#include "core/charts/SceneSignalModel.h"
#include "core/report/ReportPayload.h"
#include "core/report/ReportTextBound.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

// Flow points sent and received in turn, an hour apart, with every kind of source a point may carry.
QByteArray points(int count)
{
    QByteArrayList list;
    for (int i = 0; i < count; ++i) {
        // The index is widened before it is multiplied: point 19999 lies about 7.2e10 ms after the
        // first, beyond a 32-bit int. The signal values repeat after 7, 5 and 3 points, so
        // neighbouring points differ and a swapped or lost one shows up.
        list << QByteArray(R"({"ts_ms": )") + QByteArray::number(1700000000000 + qint64(i) * 3600000)
                + R"(, "direction": ")" + (i % 2 ? "received" : "sent") + R"(", "metrics": {"empathy_statement": )"
                + QByteArray::number((i % 7) / 7.0) + R"(, "harm_pressure": )" + QByteArray::number((i % 5) / 5.0)
                + R"(}, "families": {"positive_bonding": )" + QByteArray::number((i % 3) / 3.0)
                + R"(}, "top_labels": [{"label": "emotion.affection", "score": 0.5}]})";
    }
    return "[" + list.join(", ") + "]";
}

// A reply whose taxonomy analyzer holds `data` (the text of an object's members) beside other
// analyzers.
QByteArray reply(const QByteArray& data)
{
    // The braces of the data object are written here, so callers pass its members bare. Text
    // follows the points in every reply, which means a cut must also leave what comes after it
    // readable.
    return R"({"id": "j1", "status": "completed", "results": {"metrics": {"reply_rate": {"score": 0.4},
        "taxonomy_142": {"success": true, "data": {)"
        + data + R"(}}}, "llmSummary": {"text": "Warm."}}})";
}

// One scene for each configured id, with nothing but the id set, so that comparing playbacks
// covers every scene the model knows.
QList<CinematicScene> everyScene()
{
    QList<CinematicScene> scenes;
    for (const QString& id : SceneSignalModel::configs().keys()) {
        CinematicScene scene;
        scene.id = id;
        scenes.append(scene);
    }
    return scenes;
}

// The reply's results as the report held them before any member was cut: parsed whole, texts bounded.
QJsonObject wholeResults(const QByteArray& reply)
{
    const QJsonObject whole = QJsonDocument::fromJson(reply).object();
    return ReportTextBound::bounded(QJsonValue(whole)).toObject().value(u"results").toObject();
}

// A step that is missing or is not an object turns into an empty object, so a reply without this
// analyzer gives empty data rather than an error.
QJsonObject taxonomyData(const QJsonObject& results)
{
    return results.value(u"metrics").toObject().value(u"taxonomy_142").toObject().value(u"data").toObject();
}

// The pointer refers into the job's own list and is valid only while that job lives unchanged. It
// is null when the analyzer is absent.
const AnalyzerResult* taxonomyAnalyzer(const JobReport& job)
{
    const auto found = std::find_if(job.dossier.analyzers.cbegin(), job.dossier.analyzers.cend(),
        [](const AnalyzerResult& analyzer) { return analyzer.key == u"taxonomy_142"; });
    return found == job.dossier.analyzers.cend() ? nullptr : &*found;
}

// The tables of the tests below, kept outside their class: moc misreads the quotes of some of their
// raw texts and would leave the class out.
void cutReplyReadsAsWholeRows()
{
    // "cut" says whether FlowPointsCut must find a list to remove. "moments" counts the readings
    // of the whole tree, and can be above zero even where nothing is cut.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("moments");

    // A sample that cannot be read becomes an empty text, in which no cut can be found, so the row
    // fails instead of being skipped.
    const QByteArray sample = ReportPayload::readSample().value_or(QByteArray());
    QTest::newRow("the sample") << sample << true
                                << int(taxonomyData(wholeResults(sample)).value(u"neon_flow_points").toArray().size());
    QTest::newRow("points last") << reply(R"("version": 1, "neon_flow_points": )" + points(40)) << true << 40;
    QTest::newRow("points first") << reply(R"("neon_flow_points": )" + points(40) + R"(, "version": 1)") << true << 40;
    // White space stands around the colon and both commas, so the range removed cannot rely on a
    // fixed layout.
    QTest::newRow("points between, loosely spaced")
        << reply("\"version\": 1 ,\n\t\"neon_flow_points\" :\r\n " + points(3) + " \n, \"summary\": \"x\"") << true
        << 3;
    // An empty list is still cut: the member is there, although it gives no readings.
    QTest::newRow("empty list") << reply(R"("version": 1, "neon_flow_points": [ ])") << true << 0;
    // The strings hold brackets, escaped quotes and the member's own name, and a similar key
    // follows. A search for bare bytes would stop at the wrong place; only the real list, with its
    // two points, may be removed.
    QTest::newRow("texts with quotes, brackets and the member's name") << reply(
        R"("note": "\"neon_flow_points\": [1, {\\", "neon_flow_points": [{"ts_ms": 1,
            "direction": "sent", "label": "a ] } [ { \" \\ \u005d neon_flow_points", "metrics":
            {"harm_pressure": 0.5}}, {"ts_ms": 2, "direction": "received", "x": "\"neon_flow_points\":"}],
            "neon_flow_points_v2": "]]")") << true << 2;
    // The name occurs five times, and only the one in results, metrics, taxonomy_142, data counts.
    // The decoys hold one number each, so the four points expected show that the right list was
    // chosen.
    QTest::newRow("the member's name in other places")
        << QByteArray(R"({"results": {"metrics": {"pattern": {"data": {"v": 1, "neon_flow_points": [5]}},
            "taxonomy_142": {"neon_flow_points": [6], "data": {"version": 1, "neon_flow_points": )"
               + points(4) + R"(}}}, "neon_flow_points": [7]}, "neon_flow_points": [8]})")
        << true << 4;
    QTest::newRow("grown") << reply(R"("version": 1, "neon_flow_points": )" + points(20000)) << true << 20000;
    // Texts of 70000 characters inside a point have to come out of the cut just as they do when
    // the whole tree is bounded.
    QTest::newRow("a point's long text") << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1, "direction": ")"
        + QByteArray(70000, 's') + R"(", "top_labels": [{"label": ")" + QByteArray(70000, 'x')
        + R"(", "score": 0.5}]}])") << true
                                         << 1;
    // Mixes points that FlowPointText takes itself, such as the first, the empty one and the last,
    // with four it leaves to the parser: an escaped key, a non-ASCII text, a repeated time and a
    // subnormal number. All seven readings must still come out in the order of the points.
    QTest::newRow("points read from their text beside points parsed alone")
        << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1700000000000, "direction": "sent",
            "metrics": {"harm_pressure": 5e-1, "risk_pressure": -0.25}}, { },
            {"ts_ms": 1700003600000, "metrics": {"harm\u005fpressure": 0.75}},
            {"ts_ms": 1700007200000, "direction": "received", "note": "café", "metrics": {"harm_pressure": 0.5}},
            {"ts_ms": 1, "ts_ms": 1700010800000, "families": {"harm_pressure": 0.1}},
            {"ts_ms": 1700014400000, "metrics": {"harm_pressure": 1e-310, "toxicity": "0.5"}},
            {"ts_ms": 1700018000000, "top_labels": [{"label": "harm.darvo", "score": 0.9}, 5],
                "topLabels": [{"label": " emotion.joy ", "score": "0.5"}]}])")
        << true << 7;
    QTest::newRow("member absent") << reply(R"("version": 1)") << false << 0;
    // Only a list is cut. An object under the same name stays in the tree and gives no readings.
    QTest::newRow("member not a list") << reply(R"("version": 1, "neon_flow_points": {"a": {"ts_ms": 1}})") << false
                                       << 0;
    // A single entry that is not an object rules out the cut, and the whole tree gives no readings
    // for such a list either.
    QTest::newRow("odd points") << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1}, 5])") << false << 0;
    // With no other member in the data, a cut would leave it empty, so the list stays. Its three
    // readings then come from the tree.
    QTest::newRow("points all the data holds") << reply(R"("neon_flow_points": )" + points(3)) << false << 3;
    // The parser keeps the last of two equal keys, hence two moments although the first list is
    // empty. The cut does not choose between them.
    QTest::newRow("member written twice")
        << reply(R"("neon_flow_points": [], "version": 1, "neon_flow_points": )" + points(2)) << false << 2;
    // The parser decodes the key and finds both points, while the cut declines a key that is not
    // spelled out plainly.
    QTest::newRow("member's key escaped")
        << reply(R"("version": 1, "neon\u005fflow_points": )" + points(2)) << false << 2;
    QTest::newRow("data written twice") << QByteArray(
        R"({"results": {"metrics": {"taxonomy_142": {"data": {"v": 1}, "data": {"version": 1,
            "neon_flow_points": )"
        + points(2) + "}}}}}") << false << 2;
    // The readings accept points placed directly under the analyzer, but the cut looks for them
    // only inside its data.
    QTest::newRow("points beside no data") << QByteArray(
        R"({"results": {"metrics": {"taxonomy_142": {"success": true, "neon_flow_points": )" + points(2) + "}}}}")
                                           << false << 2;
    QTest::newRow("points under other metrics")
        << QByteArray(R"({"results": {"fullMetrics": {"taxonomy_142": {"data": {"version": 1,
            "neon_flow_points": )"
               + points(2) + R"(}}}, "metrics": {"reply_rate": {"score": 0.4}}}})")
        << false << 0;
}

// Replies that the parser refuses, with faults inside the points, before them and after them.
// Faults inside matter most, since those bytes are taken out and the remaining text may parse
// without complaint.
void malformedReplyFailsAsBeforeRows()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("a point that does not read")
        << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1}, {"ts_ms": }])");
    QTest::newRow("a number in a point past the range of a double")
        << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1}, {"ts_ms": 1e400}])");
    QTest::newRow("a trailing comma in a point")
        << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1,}, {"ts_ms": 2}])");
    QTest::newRow("a misspelt word in a point")
        << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1, "flag": nul}])");
    QTest::newRow("a point's text not closed") << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": "1}])");
    QTest::newRow("list not closed") << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": 1})");
    QTest::newRow("brackets crossed") << reply(R"("version": 1, "neon_flow_points": [{"ts_ms": [1}]})");
    // The list itself is sound here, so the fault shows only when the rest of the reply is parsed.
    QTest::newRow("fault after the points")
        << reply(R"("version": 1, "neon_flow_points": )" + points(3) + R"(, "summary": tru)");
    QTest::newRow("fault before the points") << reply(R"("version": 1,, "neon_flow_points": )" + points(3));
    QTest::newRow("cut off in the points") << reply(R"("version": 1, "neon_flow_points": )" + points(3)).left(150);
}

} // namespace

class FlowPointsCutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A reply read with its flow points cut out holds, charts and shows what it did parsed whole: the
    // rest of the text reads as the whole tree less the member, the readings are those of the parsed
    // points, and the analyzer's raw view puts the list back as it was.
    void cutReplyReadsAsWhole_data() { cutReplyReadsAsWholeRows(); }

    // Checks the cut twice: first by calling the scan and FlowPointsCut::find directly, then
    // through ReportPayload::parse as a whole. Both are measured against the tree from
    // wholeResults.
    void cutReplyReadsAsWhole()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, cut);
        QFETCH(int, moments);

        const QJsonObject results = wholeResults(reply);
        const QJsonObject metrics = results.value(u"metrics").toObject();
        const ReportTextBound::Scan texts = ReportTextBound::scan(reply);
        // The scan may return a shortened copy of the reply. The offsets found below refer to this
        // text and not to the original, so the removal further down has to use it as well.
        const QByteArray read = texts.shortened.value_or(reply);
        const std::optional<FlowPointsCut> found = FlowPointsCut::find(read, texts.mayExceedBound);
        QCOMPARE(found.has_value(), cut);
        QCOMPARE(FlowReadings::read(metrics).size(), moments);

        const std::optional<JobReport> job = ReportPayload::parse(reply);
        QVERIFY(job);
        // The job carries ready-made readings only when the points were cut. Otherwise they are
        // still in its tree and can be read from there.
        QCOMPARE(bool(job->metrics.flowReadings()), cut);
        // Playbacks have to match whether or not a cut took place, so this comparison comes before
        // the early return.
        QCOMPARE(SceneSignalModel::playbacks(job->metrics, everyScene()),
            SceneSignalModel::playbacks(MetricsBag(metrics), everyScene()));
        if (!cut) {
            QCOMPARE(job->results.anyValue().toObject(), results);
            return;
        }

        QCOMPARE(found->readings, FlowReadings::read(metrics));
        QByteArray rest = read;
        // "to" is one past the last byte removed. The range must take a comma along with the
        // member, or the remaining text would not parse, which the NoError check below would show.
        rest.remove(found->from, found->to - found->from);
        QJsonParseError error;
        // The remaining text is bounded again because strings outside the points may be too long
        // as well, and the tree it is compared with was bounded.
        const QJsonObject restResults = ReportTextBound::bounded(QJsonDocument::fromJson(rest, &error).object())
                                            .toObject()
                                            .value(u"results")
                                            .toObject();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QJsonObject data = taxonomyData(results);
        // take() removes the list from this copy and returns it. What is left is the expected data
        // after a cut, and the list is what the kept text must give back; "results" itself stays
        // whole for the last comparison.
        const QJsonValue list = data.take(u"neon_flow_points");
        QCOMPARE(taxonomyData(restResults), data);
        QCOMPARE(found->points.value(), std::optional<QJsonValue>(list));

        QCOMPARE(taxonomyData(job->results.anyValue().toObject()), data);
        const AnalyzerResult* analyzer = taxonomyAnalyzer(*job);
        // The analyzer must hold the list set aside, since its own data no longer contains it and
        // wholeData() has to join the two again.
        QVERIFY(analyzer && analyzer->setAside);
        const std::optional<JSONValue> whole = analyzer->wholeData();
        QVERIFY(whole);
        QCOMPARE(whole->anyValue(), QJsonValue(taxonomyData(results)));
    }

    // A reply that does not read fails as it did, with the parser's reason for the whole text, wherever
    // its fault lies.
    void malformedReplyFailsAsBefore_data() { malformedReplyFailsAsBeforeRows(); }

    void malformedReplyFailsAsBefore()
    {
        QFETCH(QByteArray, reply);

        QJsonParseError expected;
        QJsonDocument::fromJson(reply, &expected);
        // Guards the table itself: a row that parsed after all would prove nothing about failures.
        QVERIFY(expected.error != QJsonParseError::NoError);
        QString reason;
        QVERIFY(!ReportPayload::parse(reply, &reason));
        // The reason must be the one for the full text, not one that arises from parsing a point
        // or the shortened rest by itself.
        QCOMPARE(reason, expected.errorString());
    }

    // A kept text that does not read again gives no data, so the raw view says so rather than show
    // part of it.
    void damagedTextReadsAsNothing()
    {
        std::optional<SetAsideMember> member = SetAsideMember::ofText(QStringLiteral("neon_flow_points"), "[1, 2]");
        QVERIFY(member);
        QCOMPARE(member->value(), std::optional<QJsonValue>(QJsonArray {1, 2}));
        // Dropping the last two characters turns "[1, 2]" into "[1, ", which no longer parses. The
        // value read just before shows that the text was sound until then.
        member->text.chop(2);
        QVERIFY(!member->value());
        AnalyzerResult analyzer;
        // The analyzer's own data is valid here, so the empty result of wholeData() can come only
        // from the damaged member.
        analyzer.data = JSONValue(QJsonValue(QJsonObject {{QStringLiteral("version"), 1}}));
        analyzer.setAside = member;
        QVERIFY(!analyzer.wholeData());
    }
};

QV_TEST_CLASS(FlowPointsCutTest)
#include "FlowPointsCutTest.moc"
