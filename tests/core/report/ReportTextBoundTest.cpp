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

// Ordinary words, fifty times the bound.
QString veryLongText()
{
    return repeated(QStringLiteral("words "), 50 * bound / 6);
}

// A reply whose results hold a list of numbers and then `value` under "a", the list long enough that
// the value's opening quote is at byte `quoteAt`: a stretch of the reply without any text before it.
QByteArray afterNumbers(qsizetype quoteAt, const QByteArray& value)
{
    const QByteArray start = "{\"results\": {\"n\": [0";
    const QByteArray end = "], \"a\": ";
    const qsizetype fill = quoteAt - start.size() - end.size();
    return start + QByteArray(",0").repeated(fill / 2) + QByteArray(fill % 2, ' ') + end + value + "}}";
}

// The places of a reply a long text may come in, each with the reader of what the report made of it.
struct Place
{
    const char* name;
    QByteArray reply;
    Read read;
};

QList<Place> places()
{
    using Job = const JobReport&;
    return {
        {"scene headline", QByteArray(R"({"results": {"cinematic": {"scenes": [{"id": "s1", "headline": "LONG"}]}}})"),
            Read([](Job job) { return job.report->scenes.value(0).headline; })},
        {"thesis",
            QByteArray(
                R"({"results": {"cinematic": {"globalThesis": "LONG", "scenes": [{"id": "s1", "headline": "H"}]}}})"),
            Read([](Job job) { return job.report->globalThesis; })},
        {"text in a list",
            QByteArray(
                R"({"results": {"cinematic": {"actionPlan": ["Talk.", "LONG"], "scenes": [{"id": "s1", "headline": "H"}]}}})"),
            Read([](Job job) { return job.report->actionPlan.value(1); })},
        {"server message", QByteArray(R"({"status": "completed", "message": "LONG"})"),
            Read([](Job job) { return job.serverMessage; })},
        {"metric summary",
            QByteArray(R"({"results": {"metrics": {"tone": {"data": {"summary": "LONG", "score": 0.4}}}}})"),
            Read([](Job job) { return job.metrics.summary(QStringLiteral("tone")); })},
        {"analyzer error", QByteArray(R"({"results": {"metrics": {"tone": {"success": false, "error": "LONG"}}}})"),
            Read([](Job job) { return job.dossier.analyzers.value(0).error; })},
        {"excerpt", QByteArray(R"({"results": {"messageExcerpts": [{"id": "m1", "quote": "LONG"}]}})"),
            Read([](Job job) { return std::optional(job.dossier.excerpts.value(0).text); })},
        {"key", QByteArray(R"({"results": {"metrics": {"LONG": {"score": 0.4}}}})"),
            Read([](Job job) { return std::optional(job.metrics.names().value(0)); })},
        {"kept for the raw view", QByteArray(R"({"results": {"note": "LONG"}})"),
            Read([](Job job) { return job.dossier.unmapped.value(QStringLiteral("note")).stringValue(); })},
        {"deep in the results tree", QByteArray(R"({"results": {"extra": [{"inner": [[1, {"text": "LONG"}]]}]}})"),
            Read([](Job job) {
                const JSONValue inner = job.results[u"extra"]->at(0);
                return inner[u"inner"]->at(0).at(1)[u"text"]->stringValue();
            })},
    };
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
        QTest::newRow("millions over") << repeated(a, 3000000) << repeated(a, bound - 1) + ellipsis;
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
        QTest::addColumn<QString>("text");
        // Each place twice: a text a few times the bound, and one long enough to be shortened before
        // the reply is read.
        for (const Place& place : places()) {
            QTest::newRow(place.name) << place.reply << place.read << longText();
            QTest::newRow(qPrintable(QStringLiteral("%1, shortened").arg(QLatin1String(place.name))))
                << place.reply << place.read << veryLongText();
        }
    }

    void boundsEveryTextOfAReport()
    {
        QFETCH(QByteArray, reply);
        QFETCH(Read, read);
        QFETCH(QString, text);
        const QByteArray bytes = reply.replace("LONG", text.toUtf8());
        QString error;
        const std::optional<JobReport> job = ReportPayload::parse(bytes, &error);
        QVERIFY2(job, qPrintable(error));
        const std::optional<QString> bounded = read(*job);
        QVERIFY(bounded);
        QCOMPARE(bounded->size(), bound);
        QVERIFY(bounded->endsWith(ellipsis));
        QVERIFY(text.startsWith(bounded->chopped(1)));
    }

    // A reply's long values are shortened before it is read, and that changes nothing the report
    // holds, however the text is written where the cut falls. Keys are never shortened.
    void shortenedReadsAsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("shortens");
        const qsizetype kept = 6 * (bound + 2);
        const auto in = [](const QByteArray& text) { return "{\"a\": [1, \"" + text + "\"], \"b\": \"after\"}"; };
        const auto times = [](const char* unit, qsizetype count) { return QByteArray(unit).repeated(count); };

        QTest::newRow("words") << in(times("words ", 100000)) << true;
        QTest::newRow("too short to shorten") << in(times("a", kept)) << false;
        QTest::newRow("escaped line breaks") << in(times("\\n", 300000)) << true;
        QTest::newRow("escaped letters") << in(times("\\u00e9", 100000)) << true;
        // The second half of an escaped pair starts where the kept start could end.
        QTest::newRow("escaped pairs across the cut") << in("xxxxxx" + times("\\ud83d\\ude00", 50000)) << true;
        QTest::newRow("escaped quotes and backslashes") << in(times("\\\"\\\\", 150000)) << true;
        // Bytes inside a code point sit where the kept start could end.
        QTest::newRow("two-byte letters") << in("x" + times("\u00e9", 300000)) << true;
        QTest::newRow("four-byte emoji") << in("xx" + QString(QStringLiteral("\U0001F600")).repeated(150000).toUtf8())
                                         << true;
        QTest::newRow("flag at the bound")
            << in(times("a", bound - 3) + QStringLiteral("\U0001F1EB\U0001F1F7").toUtf8() + times("b", 600000)) << true;
        QTest::newRow("long key") << "{\"" + times("k", 600000) + "\": 1}" << false;
        QTest::newRow("long key, spaces before the colon") << "{\"" + times("k", 600000) + "\" \n\t : 1}" << false;
        QTest::newRow("long key and value")
            << "{\"" + times("k", 600000) + "\": \"" + times("v", 1800000) + "\"}" << true;
        QTest::newRow("several values") << "{\"a\": {\"b\": [\"" + times("x", 600000) + "\", {\"c\": \""
                + times("y", 2500000) + "\"}]}, \"d\": \"" + times("z", 600000)
                + "\"}" << true;
        // Long stretches without a text, or texts with escapes, come before the long value.
        QTest::newRow("after a long list of numbers") << afterNumbers(40000, "\"" + times("w", 600000) + "\"") << true;
        QTest::newRow("after short texts with escapes") << "{\"e\": [" + QByteArray("\"a\\\"b\\\\\", ").repeated(3000)
                + "0], \"a\": \"" + times("w", 600000)
                + "\"}" << true;
        for (const qsizetype at : {4095, 4096, 8191, 8192})
            QTest::newRow(qPrintable(QStringLiteral("opening at byte %1").arg(at)))
                << afterNumbers(at, "\"" + times("w", 600000) + "\"") << true;
    }

    void shortenedReadsAsTheWhole()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, shortens);
        const std::optional<QByteArray> shortened = ReportTextBound::shortened(json);
        QCOMPARE(bool(shortened), shortens);
        if (!shortened)
            return;
        QVERIFY(shortened->size() < json.size() / 2);
        QJsonParseError error;
        const QJsonDocument whole = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonDocument read = QJsonDocument::fromJson(*shortened, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(
            ReportTextBound::bounded(QJsonValue(read.object())), ReportTextBound::bounded(QJsonValue(whole.object())));
    }

    // The scan says when a text may be over the bound, so that a reply without one is not walked;
    // it never misses one, and the report holds what bounding the whole read tree gives.
    void scanFindsEveryTextOverTheBound_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("mayExceed");
        const auto in
            = [](const QByteArray& text) { return "{\"results\": {\"a\": [1, \"" + text + "\"], \"b\": \"after\"}}"; };
        const auto times = [](const char* unit, qsizetype count) { return QByteArray(unit).repeated(count); };

        QTest::newRow("short texts") << in("A short headline.") << false;
        QTest::newRow("at the bound") << in(times("a", bound)) << false;
        QTest::newRow("one over the bound") << in(times("a", bound + 1)) << true;
        QTest::newRow("over the bound, shortened") << in(times("a", 100 * bound)) << true;
        QTest::newRow("key over the bound") << "{\"results\": {\"" + times("k", bound + 1) + "\": 1}}" << true;
        QTest::newRow("escaped line breaks at the bound") << in(times("\\n", bound / 2)) << false;
        QTest::newRow("escaped quotes over the bound") << in(times("\\\"", bound)) << true;
        QTest::newRow("escaped letters over the bound") << in(times("\\u00e9", bound)) << true;
        // Over the bound in bytes, within it in letters: walked, and left as it is.
        QTest::newRow("two-byte letters") << in(QStringLiteral("\u00e9").repeated(bound / 2 + 1).toUtf8()) << true;
        QTest::newRow("emoji over the bound")
            << in(QStringLiteral("\U0001F600").repeated(bound / 2 + 1).toUtf8()) << true;
        // An escaped quote does not end a text; a quote after an escaped backslash does.
        QTest::newRow("escaped quote inside a long text") << in("x\\\"" + times("y", bound)) << true;
        QTest::newRow("escaped backslash at a short text's end")
            << "{\"results\": {\"a\": \"x\\\\\", \"b\": \"" + times("y", bound + 1) + "\"}}" << true;
        QTest::newRow("many short texts with escapes")
            << "{\"results\": {\"e\": [" + QByteArray("\"a\\\"b\\\\\", ").repeated(5000) + "0]}}" << false;
        QTest::newRow("short text after a long list of numbers") << afterNumbers(40000, "\"short\"") << false;
        QTest::newRow("long text after a long list of numbers")
            << afterNumbers(40000, "\"" + times("w", bound + 1) + "\"") << true;
        // The long text opens at and about a few places where the scan may look at a new stretch.
        for (const qsizetype at : {4094, 4095, 4096, 4097, 8191, 8192, 12288})
            QTest::newRow(qPrintable(QStringLiteral("long text opening at byte %1").arg(at)))
                << afterNumbers(at, "\"" + times("w", bound + 1) + "\"") << true;
    }

    void scanFindsEveryTextOverTheBound()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, mayExceed);
        QCOMPARE(ReportTextBound::scan(json).mayExceedBound, mayExceed);

        QJsonParseError error;
        const QJsonDocument whole = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonValue bounded = ReportTextBound::bounded(QJsonValue(whole.object()));
        if (bounded != QJsonValue(whole.object()))
            QVERIFY(mayExceed);
        const std::optional<JobReport> job = ReportPayload::parse(json);
        QVERIFY(job);
        QCOMPARE(job->results.anyValue(), bounded.toObject().value(QStringLiteral("results")));
    }

    // A fault in a long value, wherever it lies, fails the reply with the reader's own words.
    void aFaultInALongValueIsReported_data()
    {
        QTest::addColumn<QByteArray>("json");
        const QByteArray words = QByteArray("words ").repeated(100000);
        const auto in = [](const QByteArray& text) { return "{\"a\": [1, \"" + text + "\"], \"b\": \"after\"}"; };

        QTest::newRow("unfinished escape") << in(words + "\\u12zz" + words);
        QTest::newRow("byte that is not UTF-8") << in(words + "\xff" + words);
        QTest::newRow("byte that is not UTF-8, past the first megabyte") << in(words.repeated(3) + "\xff" + words);
        QTest::newRow("code point cut short") << in(words + "\xe2\x82" + words);
        QTest::newRow("text without its end") << "{\"a\": \"" + words;
        QTest::newRow("fault after the text") << "{\"a\": \"" + words + "\" \"b\": 1}";
    }

    void aFaultInALongValueIsReported()
    {
        QFETCH(QByteArray, json);
        QJsonParseError expected;
        QJsonDocument::fromJson(json, &expected);
        QVERIFY(expected.error != QJsonParseError::NoError);
        QString error;
        QVERIFY(!ReportPayload::parse(json, &error));
        QCOMPARE(error, expected.errorString());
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
