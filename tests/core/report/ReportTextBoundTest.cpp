#include "TestRegistry.h"

#include "core/report/ReportPayload.h"
#include "core/report/ReportTextBound.h"

#include <functional>

#include <QJsonDocument>
#include <QTest>

using namespace qv;

namespace {

using Read = std::function<std::optional<QString>(const JobReport&)>;

constexpr qsizetype bound = ReportTextBound::maximumLength;
const QString ellipsis(QChar(0x2026));

QString repeated(const QString& unit, qsizetype times)
{
    return unit.repeated(times);
}

// Ordinary words, three times the bound.
QString longText()
{
    return repeated(QStringLiteral("words "), 3 * bound / 6);
}

} // namespace

Q_DECLARE_METATYPE(Read)

class ReportTextBoundTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsOnAGraphemeBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");

        QTest::newRow("short") << QStringLiteral("A short headline.") << QStringLiteral("A short headline.");
        QTest::newRow("exactly at the bound") << repeated(a, bound) << repeated(a, bound);
        QTest::newRow("one over") << repeated(a, bound + 1) << repeated(a, bound - 1) + ellipsis;
        QTest::newRow("millions over") << repeated(a, 3'000'000) << repeated(a, bound - 1) + ellipsis;
        // The cut falls between a letter and its accent: both go.
        QTest::newRow("combining mark at the cut")
            << repeated(a, bound - 2) + QStringLiteral("e\u0301") + repeated(b, 5) << repeated(a, bound - 2) + ellipsis;
        // The cut falls between the two halves of a surrogate pair.
        QTest::newRow("emoji at the cut") << repeated(a, bound - 2) + QStringLiteral("\U0001F600") + repeated(b, 5)
                                          << repeated(a, bound - 2) + ellipsis;
        // The cut falls inside a family joined by zero-width joiners.
        QTest::newRow("joined emoji at the cut")
            << repeated(a, bound - 5) + QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") + repeated(b, 5)
            << repeated(a, bound - 5) + ellipsis;
        // The cut falls between the two regional indicators of a flag.
        QTest::newRow("flag at the cut") << repeated(a, bound - 3) + QStringLiteral("\U0001F1EB\U0001F1F7")
                + repeated(b, 5) << repeated(a, bound - 3) + ellipsis;
        QTest::newRow("emoji just before the cut") << repeated(a, bound - 3) + QStringLiteral("\U0001F600")
                + repeated(b, 5) << repeated(a, bound - 3) + QStringLiteral("\U0001F600") + ellipsis;
        // One grapheme longer than the bound is cut between code points, never inside a pair.
        QTest::newRow("one grapheme longer than the bound")
            << QStringLiteral("e") + repeated(QStringLiteral("\u0301"), 2 * bound)
            << QStringLiteral("e") + repeated(QStringLiteral("\u0301"), bound - 2) + ellipsis;
        QTest::newRow("one grapheme of paired marks")
            << QStringLiteral("e\u0301") + repeated(QStringLiteral("\U0001D167"), bound)
            << QStringLiteral("e\u0301") + repeated(QStringLiteral("\U0001D167"), (bound - 4) / 2) + ellipsis;
        // A grapheme that runs past the bound after others is dropped whole.
        QTest::newRow("long grapheme after a short start")
            << QStringLiteral("ab") + repeated(QStringLiteral("\u0301"), 2 * bound) << QStringLiteral("a") + ellipsis;
    }

    void cutsOnAGraphemeBoundary()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString bounded = ReportTextBound::bounded(text);
        QCOMPARE(bounded.size(), expected.size());
        QCOMPARE(bounded, expected);
        QVERIFY(bounded.size() <= bound);
    }

    // A long text anywhere in a reply reaches every reader of the report already bounded.
    void boundsEveryTextOfAReport_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Read>("read");
        using Job = const JobReport&;

        QTest::newRow("scene headline") << QByteArray(
            R"({"results": {"cinematic": {"scenes": [{"id": "s1", "headline": "LONG"}]}}})")
                                        << Read([](Job job) { return job.report->scenes.value(0).headline; });
        QTest::newRow("thesis") << QByteArray(
            R"({"results": {"cinematic": {"globalThesis": "LONG", "scenes": [{"id": "s1", "headline": "H"}]}}})")
                                << Read([](Job job) { return job.report->globalThesis; });
        QTest::newRow("text in a list") << QByteArray(
            R"({"results": {"cinematic": {"actionPlan": ["Talk.", "LONG"], "scenes": [{"id": "s1", "headline": "H"}]}}})")
                                        << Read([](Job job) { return job.report->actionPlan.value(1); });
        QTest::newRow("server message") << QByteArray(R"({"status": "completed", "message": "LONG"})")
                                        << Read([](Job job) { return job.serverMessage; });
        QTest::newRow("metric summary") << QByteArray(
            R"({"results": {"metrics": {"tone": {"data": {"summary": "LONG", "score": 0.4}}}}})")
                                        << Read([](Job job) { return job.metrics.summary(QStringLiteral("tone")); });
        QTest::newRow("analyzer error") << QByteArray(
            R"({"results": {"metrics": {"tone": {"success": false, "error": "LONG"}}}})")
                                        << Read([](Job job) { return job.dossier.analyzers.value(0).error; });
        QTest::newRow("excerpt") << QByteArray(R"({"results": {"messageExcerpts": [{"id": "m1", "quote": "LONG"}]}})")
                                 << Read([](Job job) { return std::optional(job.dossier.excerpts.value(0).text); });
        QTest::newRow("key") << QByteArray(R"({"results": {"metrics": {"LONG": {"score": 0.4}}}})")
                             << Read([](Job job) { return std::optional(job.metrics.names().value(0)); });
        QTest::newRow("kept for the raw view")
            << QByteArray(R"({"results": {"note": "LONG"}})")
            << Read([](Job job) { return job.dossier.unmapped.value(QStringLiteral("note")).stringValue(); });
        QTest::newRow("deep in the results tree")
            << QByteArray(R"({"results": {"extra": [{"inner": [[1, {"text": "LONG"}]]}]}})") << Read([](Job job) {
                   const JSONValue inner = job.results[u"extra"]->at(0);
                   return inner[u"inner"]->at(0).at(1)[u"text"]->stringValue();
               });
    }

    void boundsEveryTextOfAReport()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Read, read);
        const QByteArray bytes = reply.replace("LONG", longText().toUtf8());
        QString error;
        const std::optional<JobReport> job = ReportPayload::parse(bytes, &error);
        QVERIFY2(job, qPrintable(error));
        const std::optional<QString> text = read(*job);
        QVERIFY(text);
        QCOMPARE(text->size(), bound);
        QVERIFY(text->endsWith(ellipsis));
        QVERIFY(longText().startsWith(text->chopped(1)));
    }

    // Texts within the bound come through exactly as sent, ellipsis and all.
    void leavesTextsWithinTheBound()
    {
        const QString atBound = repeated(QStringLiteral("x"), bound - 1) + ellipsis;
        const QJsonObject reply {
            {"message", atBound}, {"results", QJsonObject {{"note", QStringLiteral("kept")}, {"long", atBound}}}};
        const JobReport job = *ReportPayload::parse(QJsonDocument(reply).toJson());
        QCOMPARE(job.serverMessage, atBound);
        QCOMPARE(job.results[u"long"]->stringValue(), atBound);
        QCOMPARE(job.results[u"note"]->stringValue(), QStringLiteral("kept"));
    }
};

QV_TEST_CLASS(ReportTextBoundTest)
#include "ReportTextBoundTest.moc"
