/*
 * Decodes job replies into JobReport and checks how missing, mistyped and nested parts come out.
 * Top-level fields fail one by one, but the parts inside "results" are tied together: a malformed
 * cinematic or llmSummary also costs the timeline. The report found there then decides, along with
 * resultsAvailable, whether needsFullFetch() asks for more. Tables splice raw JSON into the reply,
 * so cells have to be valid JSON themselves.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/JobReport.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Dereferences without a check, so it may be used only where the top level is an object. The array
// case calls JobReport::decode itself for that reason.
JobReport decode(const QByteArray& json)
{
    return *JobReport::decode(rawJson(json));
}

} // namespace

class JobReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObject()
    {
        // Absence takes two shapes: optional fields hold nothing, while metrics, results and
        // dossier are present but empty or null.
        const JobReport job = decode("{}");
        QVERIFY(!job.jobId && !job.status && !job.messageCount && !job.report && !job.timeline && !job.serverMessage);
        QVERIFY(job.metrics.names().isEmpty());
        QVERIFY(job.results.isNull());
        QVERIFY(!job.needsFullFetch());
        QVERIFY(job.dossier.isEmpty());
        QVERIFY(!JobReport::decode(rawJson("[]")));
    }

    void fieldsFailOnTheirOwn()
    {
        // Each bad value has the wrong type or an unknown name: "exploded" is no status and the
        // text "12" is not converted to a count. completedAt is kept as plain text, so "whenever"
        // passes.
        const JobReport job = decode(R"({"jobId": "j1", "status": "exploded", "messageCount": "12",
                                         "totalMessages": 40, "resultsInline": "yes", "stage": "done",
                                         "completedAt": "whenever"})");
        QCOMPARE(job.jobId, QStringLiteral("j1"));
        QVERIFY(!job.status);
        QVERIFY(!job.messageCount);
        QCOMPARE(job.totalMessages, 40);
        QVERIFY(!job.resultsInline);
        QCOMPARE(job.completedAt, QStringLiteral("whenever"));
        QCOMPARE(decode(R"({"status": "completed"})").status, JobStatus::completed);
    }

    void serverMessage_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The choice goes by type, not content: an empty message still beats the progress text,
        // while the number 3 counts as no message and lets it through.
        QTest::newRow("empty message wins") << QByteArray(R"({"message": "", "progressMessage": "p"})") << "";
        QTest::newRow("progress when no message") << QByteArray(R"({"progressMessage": "p"})") << "p";
        QTest::newRow("message not text") << QByteArray(R"({"message": 3, "progressMessage": "p"})") << "p";
        QTest::newRow("neither") << QByteArray("{}") << "<absent>";
    }

    void serverMessage()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QCOMPARE(decode(json).serverMessage.value_or(QStringLiteral("<absent>")), message);
    }

    void narratedReportSources_data()
    {
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("thesis");
        QTest::addColumn<bool>("timeline");
        // A cinematic with no scenes and no thesis is still a report, hence the empty thesis and
        // not the absent marker.
        QTest::newRow("summary cinematic")
            << QByteArray(R"({"llmSummary": {"cinematic": {"scenes": []}}})") << "" << false;
        // The cinematic directly under results is preferred to the one inside llmSummary.
        QTest::newRow("first wins") << QByteArray(
            R"({"cinematic": {"globalThesis": "A"}, "llmSummary": {"cinematic": {"globalThesis": "B"}}})")
                                    << "A" << false;
        QTest::newRow("malformed cinematic costs the timeline")
            << QByteArray(R"({"cinematic": "text", "timeline": {"buckets": []}})") << "<absent>" << false;
        // The summary is malformed although the cinematic beside it is sound, and both the report
        // and the timeline are lost.
        QTest::newRow("malformed summary costs both")
            << QByteArray(R"({"cinematic": {"globalThesis": "A"}, "timeline": {}, "llmSummary": 3})") << "<absent>"
            << false;
        // Null is treated as missing, not malformed, so the timeline survives.
        QTest::newRow("null parts are missing")
            << QByteArray(R"({"cinematic": null, "timeline": {"buckets": []}, "llmSummary": null})") << "<absent>"
            << true;
        QTest::newRow("results not an object") << QByteArray(R"("text")") << "<absent>" << false;
    }

    void narratedReportSources()
    {
        QFETCH(QByteArray, results);
        QFETCH(QString, thesis);
        QFETCH(bool, timeline);
        const JobReport job = decode("{\"results\": " + results + "}");
        // Keeps two cases apart: no report gives the marker, a report without a thesis gives an
        // empty string.
        const QString actual = job.report ? job.report->globalThesis.value_or(QString()) : QStringLiteral("<absent>");
        QCOMPARE(actual, thesis);
        QCOMPARE(job.timeline.has_value(), timeline);
    }

    void needsFullFetch_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("needed");
        // A fetch is needed only when results are declared available and no report came with the
        // reply. An empty cinematic object already counts as a report, and a missing flag counts
        // as not available.
        QTest::newRow("available, no report") << QByteArray(R"({"resultsAvailable": true})") << true;
        QTest::newRow("available with report")
            << QByteArray(R"({"resultsAvailable": true, "results": {"cinematic": {}}})") << false;
        QTest::newRow("not available") << QByteArray(R"({"resultsAvailable": false})") << false;
        QTest::newRow("unknown") << QByteArray("{}") << false;
    }

    void needsFullFetch()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, needed);
        QCOMPARE(decode(json).needsFullFetch(), needed);
    }
};

QV_TEST_CLASS(JobReportTest)
#include "JobReportTest.moc"
