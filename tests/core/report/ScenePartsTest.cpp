/*
 * Feeds small JSON literals to the decoders of a scene's parts and pins how forgiving each one is.
 * A quote loses only the field that has the wrong type, while a call to action or an answer is
 * refused whole for one such field. Absent fields are accepted by these decoders.
 */
#include "ReportTestUtil.h"
#include "TestRegistry.h"

#include "core/report/SceneParts.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

class ScenePartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quoteIsTrimmedAndLenient()
    {
        // A timestamp written as a string is not converted and a numeric speaker is not turned
        // into text; both are left unset while the quote survives.
        const SceneQuote quote
            = *SceneQuote::decode(rawJson(R"({"quote": "  hi there \n", "tsMs": "12", "speaker": 3})"));
        QCOMPARE(quote.quote, QStringLiteral("hi there"));
        QVERIFY(!quote.tsMs);
        QVERIFY(!quote.speaker);
        QCOMPARE(SceneQuote::decode(rawJson(R"({})"))->quote, QString());
        QVERIFY(!SceneQuote::decode(rawJson(R"("text")")));
    }

    void quoteId_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        // The id joins the timestamp, a hyphen and at most the first 40 characters of the quote,
        // so these 50 digits lose their last ten. A missing timestamp counts as 0.0.
        QTest::newRow("no timestamp, long quote")
            << QByteArray(R"({"quote": "01234567890123456789012345678901234567890123456789"})")
            << "0.0-0123456789012345678901234567890123456789";
        // Whole timestamps keep a trailing .0 and are written out in full, without an exponent.
        QTest::newRow("epoch milliseconds")
            << QByteArray(R"({"quote": "ok", "tsMs": 1714567890123})") << "1714567890123.0-ok";
        QTest::newRow("fraction") << QByteArray(R"({"quote": "ok", "tsMs": 2.5})") << "2.5-ok";
    }

    void quoteId()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QCOMPARE(SceneQuote::decode(rawJson(json))->id(), id);
    }

    void turningPointKeepsTwoQuotesWithText()
    {
        // Quotes without text are dropped before the limit of two applies: the empty one goes, b
        // and c stay, d is over the limit.
        const TurningPoint point = *TurningPoint::decode(rawJson(
            R"({"quotePair": [{"quote": ""}, {"quote": "b"}, {"quote": "c"}, {"quote": "d"}], "verdict": " "})"));
        QCOMPARE(point.quotePair.size(), 2);
        QCOMPARE(point.quotePair[0].quote, QStringLiteral("b"));
        QCOMPARE(point.quotePair[1].quote, QStringLiteral("c"));
        QVERIFY(!point.isEmpty()); // a blank verdict still counts

        // One element that is not an object empties the whole pair, the valid quote before it
        // included.
        const TurningPoint mixed = *TurningPoint::decode(rawJson(R"({"quotePair": [{"quote": "a"}, 3]})"));
        QVERIFY(mixed.quotePair.isEmpty());
        QVERIFY(TurningPoint::decode(rawJson(R"({"startTsMs": 1, "endTsMs": 2})"))->isEmpty());
    }

    void callToActionIsAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("label a number") << QByteArray(R"({"label": 3, "body": "b"})") << false;
        QTest::newRow("only body") << QByteArray(R"({"body": "b"})") << true;
        // Null is treated like an absent label, unlike the number in the first row.
        QTest::newRow("null label") << QByteArray(R"({"label": null})") << true;
        QTest::newRow("not an object") << QByteArray(R"("x")") << false;
    }

    void callToActionIsAllOrNothing()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const std::optional<SceneCTA> cta = SceneCTA::decode(rawJson(json));
        QCOMPARE(cta.has_value(), decodes);
        // The test looks for the word in the raw text, which the first row also has, so the check
        // on cta must come first.
        if (cta && json.contains("body"))
            QCOMPARE(cta->body, QStringLiteral("b"));
    }

    void answerIsAllOrNothing()
    {
        // The answer text is valid here, yet the boolean status alone makes the decode fail.
        QVERIFY(!QuestionResponse::decode(rawJson(R"({"status": true, "answer": "a"})")));
        const QuestionResponse answer = *QuestionResponse::decode(rawJson(R"({"answer": "a"})"));
        QCOMPARE(answer.answer, QStringLiteral("a"));
        QVERIFY(!answer.question && !answer.status && !answer.limitation && !answer.nextStep);
    }
};

QV_TEST_CLASS(ScenePartsTest)
#include "ScenePartsTest.moc"
