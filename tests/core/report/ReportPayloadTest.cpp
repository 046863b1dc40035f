/*
 * Checks the path from a reply's bytes to a JobReport, and two helpers on their own: the search
 * for a timeline inside the metrics and the inflating of raw DEFLATE data. parse() is tested for
 * what it refuses, for what it keeps when the results are unusable, and for the fields it
 * completes from the results. The timeline rows call timelineFromMetrics() directly to pin the
 * search order, and derivedTimelineThroughParse shows the same search taking effect in a whole
 * reply.
 */
#include "TestRegistry.h"

#include "core/report/ReportPayload.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace qv;

namespace {

// qCompress writes a 4-byte length, then a zlib stream: a 2-byte header, the raw DEFLATE data and
// a 4-byte checksum.
QByteArray deflateRaw(const QByteArray& data)
{
    return qCompress(data).mid(6).chopped(4);
}

// Text that is not a JSON object gives an empty object rather than an error, so a mistyped row
// would look like metrics without a timeline.
QJsonObject object(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class ReportPayloadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void refusesWhatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Valid JSON is not enough: the top level must be an object.
        QTest::newRow("array") << QByteArray("[1, 2]");
        QTest::newRow("not json") << QByteArray("<html>busy</html>");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << QByteArray("{\"jobId\": \"j");
    }

    void refusesWhatIsNotAnObject()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!ReportPayload::parse(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    void resultsThatAreNotAnObjectLeaveTheDecodedFields()
    {
        // Results of the wrong type do not fail the reply. The job's own fields survive, and what
        // would be drawn from the results stays null, unset or empty.
        const JobReport job = *ReportPayload::parse(R"({"jobId": "j", "status": "completed", "results": "x"})");
        QCOMPARE(job.jobId, QStringLiteral("j"));
        QVERIFY(job.metrics.names().isEmpty());
        QVERIFY(job.results.isNull());
        QVERIFY(!job.route);
        QVERIFY(job.dossier.isEmpty());
    }

    void completesFromTheResults()
    {
        const JobReport job = *ReportPayload::parse(R"({"results": {
            "personalization": {"relationshipTrack": "Platonic"},
            "healthScore": 71,
            "metrics": {"reply_rate": {"score": 0.5}}}})");
        // The route is not sent as such; the personalization in the results is what sets it.
        QVERIFY(job.route);
        QCOMPARE(job.metrics.names(), QStringList { "reply_rate" });
        QCOMPARE(job.dossier.healthScore, 71.0);
        QCOMPARE(job.dossier.analyzers.size(), 1);
        QCOMPARE(job.results[u"healthScore"]->rawNumber(), 71.0);
    }

    void decodedTimelineIsKept()
    {
        const JobReport job = *ReportPayload::parse(R"({"results": {
            "timeline": {"buckets": [{"index": 7}]},
            "metrics": {"taxonomy_142": {"data": {"timeline": [{"index": 1}, {"index": 2}]}}}}})");
        // The metrics offer two buckets, so a single bucket with index 7 proves that the timeline
        // sent in the results was neither replaced nor merged.
        QCOMPARE(job.timeline->buckets.size(), 1);
        QCOMPARE(job.timeline->buckets[0].index, 7);
    }

    void timelineFromMetrics_data()
    {
        QTest::addColumn<QByteArray>("metrics");
        // An empty list means that no timeline is expected at all.
        QTest::addColumn<QList<qint64>>("indexes");
        // The second bucket shows that "bucket_index" is read as "index" is.
        QTest::newRow("data timeline") << QByteArray(
            R"({"taxonomy_142": {"data": {"timeline": [{"index": 1}, {"bucket_index": 2}]}}})")
                                       << QList<qint64> { 1, 2 };
        QTest::newRow("canonical first") << QByteArray(
            R"({"taxonomy_142": {"canonical_timeline": [{"index": 5}], "timeline": [{"index": 1}]}})")
                                         << QList<qint64> { 5 };
        // An empty canonical list is still an answer: it ends the search with no timeline,
        // although "timeline" next to it holds a bucket.
        QTest::newRow("empty canonical stops the search")
            << QByteArray(R"({"taxonomy_142": {"data": {"canonical_timeline": [], "timeline": [{"index": 1}]}}})")
            << QList<qint64> {};
        // One element that is not an object rules out the whole list, including its good bucket 5,
        // and the search moves on to "timeline". Compare the empty list above, which stops it.
        QTest::newRow("non-object element skips the key")
            << QByteArray(R"({"taxonomy_142": {"canonical_timeline": [{"index": 5}, 3], "timeline": [{"index": 1}]}})")
            << QList<qint64> { 1 };
        QTest::newRow("product canonical timeline")
            << QByteArray(R"({"taxonomy_142": {"product_v1": {"canonicalTimeline": [{"index": 9}]}}})")
            << QList<qint64> { 9 };
        QTest::newRow("taxonomy not an object") << QByteArray(R"({"taxonomy_142": [1]})") << QList<qint64> {};
        // When "data" is not an object, the keys are looked up on the taxonomy entry itself.
        QTest::newRow("data not an object reads the entry")
            << QByteArray(R"({"taxonomy_142": {"data": [1], "timeline": [{"index": 4}]}})") << QList<qint64> { 4 };
    }

    void timelineFromMetrics()
    {
        QFETCH(QByteArray, metrics);
        QFETCH(QList<qint64>, indexes);
        const std::optional<TimelineSeries> timeline = ReportPayload::timelineFromMetrics(object(metrics));
        // A timeline without buckets must come back as no value, not as an empty series.
        QCOMPARE(timeline.has_value(), !indexes.isEmpty());
        if (timeline) {
            QList<qint64> actual;
            for (const TimelineBucket& bucket : timeline->buckets)
                actual.append(bucket.index);
            QCOMPARE(actual, indexes);
        }
    }

    void derivedTimelineThroughParse()
    {
        const JobReport job = *ReportPayload::parse(R"({"results": {
            "metrics": {"taxonomy_142": {"data": {"timeline": [
                {"index": 0, "participant_message_count": {"sent": 3, "received": 1}},
                {"index": 1, "participant_message_count": {"sent": 2, "received": 2}}]}}}}})");
        QCOMPARE(job.timeline->buckets.size(), 2);
        // Only the sent side is added up over the buckets: 3 + 2 = 5, leaving out the 3 received.
        QCOMPARE(job.timeline->totalSent(), 5);
    }

    void inflateRaw()
    {
        const QByteArray text = QByteArray("{\"k\": \"") + QByteArray(5000, 'x') + "\"}";
        const QByteArray packed = deflateRaw(text);
        QCOMPARE(ReportPayload::inflateRaw(packed), text);
        // A stream that stops early gives no value instead of the part that could be inflated.
        QVERIFY(!ReportPayload::inflateRaw(packed.left(packed.size() / 2)));
        QVERIFY(!ReportPayload::inflateRaw(QByteArray("not deflate at all")));
        // The limit concerns the inflated size: the text is 7 + 5000 + 2 = 5009 bytes, well over
        // 100, so it is refused rather than cut.
        QVERIFY(!ReportPayload::inflateRaw(packed, 100));
        // A zlib stream (with header) is not the raw form.
        QVERIFY(!ReportPayload::inflateRaw(qCompress(text).mid(4)));
    }
};

QV_TEST_CLASS(ReportPayloadTest)
#include "ReportPayloadTest.moc"
