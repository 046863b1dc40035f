/*
 * Checks how a report's JSON results become a ReportDossier, and how a single metric entry becomes
 * an AnalyzerResult. Short JSON texts go through tree(), which wraps them in an array so that bare
 * values such as null or a lone string parse too, and then into build(). The expectations pin the
 * reading rules: which key wins, what counts as missing, which entries are dropped and how the
 * rest are ordered. The tests share no state apart from the default locale, which is set before
 * they run.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/ReportDossier.h"

#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;
using namespace qv::test;

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once per row,
// so the column names and types there must match the QFETCH lines.
class ReportDossierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale holds for the whole process; fixing it first keeps locale-dependent
    // formatting or ordering from varying with the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void healthScore_data()
    {
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("score");
        QTest::newRow("snake key, numeric text") << QByteArray(R"({"health_score": "72"})") << "72";
        // The blank makes the number unreadable and is not trimmed, unlike the padding around a
        // success text in analyzerSuccess.
        QTest::newRow("leading blank") << QByteArray(R"({"healthScore": " 72"})") << "none";
        QTest::newRow("no fallback into summary") << QByteArray(R"({"llmSummary": {"healthScore": 5}})") << "none";
    }

    void healthScore()
    {
        QFETCH(QByteArray, results);
        QFETCH(QString, score);
        const ReportDossier dossier = ReportDossier::build(tree(results));
        // Writing a missing score as "none" lets one text column expect either a number or no
        // value.
        QCOMPARE(dossier.healthScore ? QString::number(*dossier.healthScore) : QStringLiteral("none"), score);
    }

    void summaryFields()
    {
        // The empty outer verdictLabel counts as missing, so the one in llmSummary is taken;
        // healthScore has no such fallback.
        const ReportDossier dossier = ReportDossier::build(tree(
            R"({"verdictLabel": "", "llmSummary": {"verdictLabel": "Warm", "text": "S", "keyTakeaways": ["a", "b"]}})"));
        QCOMPARE(dossier.verdictLabel, QStringLiteral("Warm"));
        QCOMPARE(dossier.summaryText, QStringLiteral("S"));
        QCOMPARE(dossier.takeaways, (QStringList { "a", "b" }));
    }

    void completedAtReadsTheFirstKey()
    {
        // "date" is looked at before "createdAt", and its unreadable text ends the search: the
        // valid createdAt beside it is not tried.
        QVERIFY(!ReportDossier::build(tree(R"({"createdAt": "2024-05-01T12:30:00Z", "date": "soon"})")).completedAt);
        QCOMPARE(ReportDossier::build(tree(R"({"createdAt": "2024-05-01T12:30:00Z"})")).completedAt,
            QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::UTC));
    }

    void analyzersSortedByLabel()
    {
        const ReportDossier dossier = ReportDossier::build(
            tree(R"({"metrics": {"reply_rate": {"score": 0.42}, "Tone": {"data": {"you": 3, "them": 1}},
                                 "empty": {}, "broken": 5, "attachment": {"data": {"summary": "Secure"}}}})"));
        // Five entries go in and three come out: the empty object and the bare 5 make no analyzer.
        QCOMPARE(dossier.analyzers.size(), 3);
        QCOMPARE(dossier.analyzers[0].label, QStringLiteral("Attachment"));
        QCOMPARE(dossier.analyzers[0].headline, QStringLiteral("Secure"));
        QCOMPARE(dossier.analyzers[1].label, QStringLiteral("Reply rate"));
        QCOMPARE(dossier.analyzers[1].score, 0.42);
        QCOMPARE(dossier.analyzers[1].displayValue(), QStringLiteral("42%"));
        QCOMPARE(dossier.analyzers[2].label, QStringLiteral("Tone"));
        QCOMPARE(dossier.analyzers[2].pair, (AnalyzerResult::Pair { 3, 1 }));
        // A pair alone is enough for an analyzer: the score stays unset, and success is true
        // because the entry does not say otherwise.
        QVERIFY(!dossier.analyzers[2].score);
        QVERIFY(dossier.analyzers[2].success);
    }

    void analyzersSortedByLabelsSharingALongStart()
    {
        // Labels as long as a report's texts run, told apart only at their ends; a capital, which
        // code-point order would put first, sorts as its small letter.
        const QString start = QStringLiteral("tone_") + QStringLiteral("a\u05D0").repeated(4'990);
        QJsonObject metrics;
        // QJsonObject keeps its keys in code-point order, so "_C" is handed over before "_a"
        // whatever the insertion order, and only the sort by label can put it last.
        for (const char* end : {"_C", "_a", "_b"})
            metrics.insert(start + QLatin1String(end), QJsonObject {{QStringLiteral("score"), 0.5}});
        const ReportDossier dossier
            = ReportDossier::build(JSONValue(QJsonValue(QJsonObject {{QStringLiteral("metrics"), metrics}})));
        QCOMPARE(dossier.analyzers.size(), 3);
        QStringList ends;
        for (const AnalyzerResult& analyzer : dossier.analyzers)
            ends << analyzer.key.right(1);
        QCOMPARE(ends, (QStringList {"a", "b", "C"}));
    }

    void analyzerSuccess_data()
    {
        QTest::addColumn<QByteArray>("success");
        QTest::addColumn<bool>("expected");
        // A JSON null stands for absence here, and absence means success.
        QTest::newRow("absent") << QByteArray("null") << true;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("other text") << QByteArray("\"done\"") << true;
        QTest::newRow("text no") << QByteArray("\"no\"") << false;
        // Padding and letter case are ignored for the negative words, while a text that is not one
        // of them, such as "done", counts as success.
        QTest::newRow("text False padded") << QByteArray("\" False \"") << false;
        QTest::newRow("text 0") << QByteArray("\"0\"") << false;
        QTest::newRow("object") << QByteArray("{\"a\": 1}") << true;
    }

    void analyzerSuccess()
    {
        QFETCH(QByteArray, success);
        QFETCH(bool, expected);
        const auto result = AnalyzerResult::build(
            QStringLiteral("k"), tree("{\"success\": " + success + ", \"error\": \"timeout\"}"));
        QCOMPARE(result->success, expected);
        // The entry carries an error in each row, so it is unhealthy even where success is true.
        QVERIFY(!result->isHealthy());
    }

    void analyzerReaders_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("pair");
        // Once "counts" supplies the pair 10/4, the "you" of 7 beside it is not mixed in.
        QTest::newRow("container decides")
            << QByteArray(R"({"data": {"counts": {"me": 10, "them": 4}, "you": 7}})") << "none"
            << "10/4";
        QTest::newRow("nested text number") << QByteArray(R"({"value": {"ratio": "0.5"}})") << "0.5"
                                            << "none";
        // A value that cannot be read as a number leaves the score unset but does not discard the
        // entry: the test still requires a result.
        QTest::newRow("list is no score") << QByteArray(R"({"value": [1], "label": "x"})") << "none"
                                          << "none";
        QTest::newRow("word is no score") << QByteArray(R"({"value": "n/a"})") << "none"
                                          << "none";
    }

    void analyzerReaders()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, score);
        QFETCH(QString, pair);
        const auto result = AnalyzerResult::build(QStringLiteral("k"), tree(entry));
        QVERIFY(result);
        QCOMPARE(result->score ? QString::number(*result->score) : QStringLiteral("none"), score);
        QCOMPARE(result->pair ? QStringLiteral("%1/%2").arg(result->pair->you).arg(result->pair->them)
                              : QStringLiteral("none"),
            pair);
    }

    void displayValue_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        // Scores above 0 and up to 1 are shown as percentages, so 1.0 gives "100%"; 0 and 1.5 lie
        // outside that range and are shown as plain numbers.
        QTest::newRow("one") << 1.0 << "100%";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("above one") << 1.5 << "1.5";
        QTest::newRow("whole") << 75.0 << "75";
        // NaN is a set score that has no number to show, so a dash takes its place.
        QTest::newRow("nan") << qQNaN() << "\u2014";
    }

    void displayValue()
    {
        QFETCH(double, score);
        QFETCH(QString, text);
        AnalyzerResult result;
        result.score = score;
        QCOMPARE(result.displayValue(), text);
    }

    void unmappedKeepsUnclaimedNonEmptyKeys()
    {
        const ReportDossier dossier = ReportDossier::build(tree(
            R"({"stats": {"x": 1}, "relationshipIntelligence": {"story": {}}, "extra": "  ", "note": "kept", "count": 0})"));
        // "stats" is missing because the dossier claims that key, and "extra" because it is only
        // blanks. A count of 0 is a value and stays, as does an object whose only member is itself
        // empty. The keys come back in alphabetical order.
        QCOMPARE(dossier.unmapped.keys(), (QStringList { "count", "note", "relationshipIntelligence" }));
        QVERIFY(!dossier.isEmpty());
    }

    void nonObjectResultsGiveTheEmptyDossier_data()
    {
        QTest::addColumn<QByteArray>("results");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("text") << QByteArray("\"x\"");
    }

    void nonObjectResultsGiveTheEmptyDossier()
    {
        QFETCH(QByteArray, results);
        const ReportDossier dossier = ReportDossier::build(tree(results));
        QVERIFY(dossier.isEmpty());
        QVERIFY(dossier.unmapped.isEmpty());
        // Results of the wrong type must equal a dossier built from no value at all, not merely
        // report themselves empty.
        QVERIFY(dossier == ReportDossier::build(JSONValue()));
    }

    void excerpts()
    {
        const ReportDossier dossier = ReportDossier::build(
            tree(R"({"message_excerpts": [{"quote": "a", "speaker": "Sam"}, {"id": "x"}, {"excerpt": "b"}]})"));
        // The entry with only an id has no text and is dropped, so the one using "excerpt" instead
        // of "quote" moves up to index 1.
        QCOMPARE(dossier.excerpts.size(), 2);
        QCOMPARE(dossier.excerpts[1].text, QStringLiteral("b"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file
// rather than a header.
QV_TEST_CLASS(ReportDossierTest)
#include "ReportDossierTest.moc"
