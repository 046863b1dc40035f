/*
 * Checks how AskAnswer and ReportChatReply are read from JSON, and how a ReportChatTurn is written
 * to it. Reading is lenient inside the object, where missing or mistyped fields fall back to
 * defaults or are dropped, but strict about the top level being an object. The last reading tests
 * build very large replies and check that lists and texts are cut to the limits the classes
 * publish.
 */
#include "TestRegistry.h"

#include "core/api/AskAnswer.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/ReportChatReply.h"
#include "core/api/ReportChatTurn.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv;

class AskAnswerTest : public QObject
{
    Q_OBJECT

private:
    static AskAnswer answer(const QByteArray& json) { return AskAnswer::fromJson(QuorvelAPI::parseJson(json)); }
    static ReportChatReply reply(const QByteArray& json)
    {
        return ReportChatReply::fromJson(QuorvelAPI::parseJson(json));
    }

private Q_SLOTS:
    void emptyAnswer()
    {
        const AskAnswer empty = answer("{}");
        // An absent status reads as "not_measured", which is also what makes the fallback sentence
        // below the right one to show.
        QCOMPARE(empty.status, "not_measured");
        QVERIFY(empty.claims.isEmpty());
        QVERIFY(!empty.jobId && !empty.rejected && !empty.message && !empty.verification);
        QVERIFY(!empty.isAnswered());
        QCOMPARE(empty.unavailableMessage(), "Your report does not measure that.");
    }

    void fullAnswer()
    {
        const AskAnswer full = answer(R"({"jobId":"j1","status":"answered","rejected":1,"claims":[
            {"text":"You reply faster.","citations":[{"type":"metric","id":"reply_time","summary":"12 vs 40 min"}]},
            {"text":"Few questions.","citations":[]}],
            "verification":{"status":"verified","checked":2,"removed":[{"reason":"off"}],"latencyMs":12.5}})");
        QVERIFY(full.isAnswered());
        QCOMPARE(full.claims.size(), 2);
        // A claim has no id of its own in the JSON; its text serves as one.
        QCOMPARE(full.claims[0].id(), "You reply faster.");
        QCOMPARE(full.claims[0].citations[0].summary, std::optional<QString>("12 vs 40 min"));
        QVERIFY(full.verification->isVerified());
        QCOMPARE(full.verification->removed->size(), 1);
        QCOMPARE(full.rejected, std::optional<qint64>(1));
    }

    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("claims");
        QTest::addColumn<bool>("verified");
        // Being answered takes both the exact status and at least one claim, so this row fails on
        // the empty list alone.
        QTest::newRow("answered without claims")
            << QByteArray(R"({"status":"answered","claims":[]})") << false << 0 << false;
        // The status is compared with its case. The claim is still kept, only the answer does not
        // count as answered.
        QTest::newRow("status in other case")
            << QByteArray(R"({"status":"Answered","claims":[{"text":"t","citations":[]}]})") << false << 1 << false;
        // The list is read as a whole: claim "b" lacks its citations key, so claim "a" is lost
        // with it. An empty citations array, as in "a", is fine.
        QTest::newRow("one claim without citations empties the list")
            << QByteArray(R"({"status":"answered","claims":[{"text":"a","citations":[]},{"text":"b"}]})") << false << 0
            << false;
        QTest::newRow("a citation of the wrong type empties the list")
            << QByteArray(R"({"status":"answered","claims":[{"text":"a","citations":[{"id":3}]}]})") << false << 0
            << false;
        // The count "2" is text where a number is expected, which drops the whole verification
        // although its status is readable. The claims are read apart from it and still count as
        // answered.
        QTest::newRow("unreadable verification is dropped, claims stay")
            << QByteArray(R"({"status":"answered","claims":[{"text":"a","citations":[]}],)"
                          R"("verification":{"status":"verified","checked":"2"}})")
            << true << 1 << false;
        // A status of the wrong type does not throw; the claim survives but the answer is not
        // answered.
        QTest::newRow("numeric status reads as not measured")
            << QByteArray(R"({"status":42,"claims":[{"text":"a","citations":[]}]})") << false << 1 << false;
        QTest::newRow("verified") << QByteArray(R"({"verification":{"status":"verified"}})") << false << 0 << true;
    }

    void lenientReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, answered);
        QFETCH(int, claims);
        QFETCH(bool, verified);
        const AskAnswer read = answer(json);
        QCOMPARE(read.isAnswered(), answered);
        QCOMPARE(read.claims.size(), claims);
        // has_value() comes first because a dropped or absent verification must read as not
        // verified.
        QCOMPARE(read.verification.has_value() && read.verification->isVerified(), verified);
    }

    void emptyMessageIsKept()
    {
        // An empty message is a message: the fallback sentence replaces only an absent one.
        QCOMPARE(answer(R"({"message":""})").unavailableMessage(), QString(""));
        QCOMPARE(answer(R"({"message":"Not in this report."})").unavailableMessage(), "Not in this report.");
    }

    void topLevelMustBeAnObject()
    {
        // Here leniency ends, as an array or a bare string holds no fields to fall back from.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, answer("[]"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, reply("\"text\""));
    }

    void chatReplies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("conversation"); // "-" for absent
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("hasSuggestions");
        // The service may send the id as a number or as text; whole numbers are turned into text
        // so that both end up as a string.
        QTest::newRow("number id") << QByteArray(R"({"conversationId":1234,"response":"Hi"})") << "1234"
                                   << "Hi" << false;
        QTest::newRow("text id kept") << QByteArray(R"({"conversationId":"c-9"})") << "c-9"
                                      << "" << false;
        // 12.5 is no whole number, so the id is left absent instead of being rounded or written as
        // "12.5".
        QTest::newRow("fraction id") << QByteArray(R"({"conversationId":12.5})") << "-"
                                     << "" << false;
        QTest::newRow("boolean id") << QByteArray(R"({"conversationId":true})") << "-"
                                    << "" << false;
        QTest::newRow("suggestions") << QByteArray(R"({"suggestedQuestions":["Why?"]})") << "-"
                                     << "" << true;
        // One entry that is not text drops the whole list, so "Why?" is not kept by itself.
        QTest::newRow("suggestions holding a number") << QByteArray(R"({"suggestedQuestions":["Why?",3]})") << "-"
                                                      << "" << false;
    }

    void chatReplies()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, conversation);
        QFETCH(QString, response);
        QFETCH(bool, hasSuggestions);
        const ReportChatReply read = reply(json);
        QCOMPARE(read.conversationId, conversation == "-" ? std::nullopt : std::optional<QString>(conversation));
        QCOMPARE(read.response, response);
        QCOMPARE(read.suggestedQuestions.has_value(), hasSuggestions);
    }

    // A reply within the caps can carry tens of thousands of claims, citations or suggestions, or one
    // text of megabytes; each is kept only as far as the chat shows it.
    void answersAreBoundedAtRead_data()
    {
        QTest::addColumn<int>("claims");
        QTest::addColumn<int>("citations");
        QTest::addColumn<int>("textLength");
        QTest::newRow("a few short claims") << 3 << 2 << 20;
        QTest::newRow("50,000 claims") << 50'000 << 1 << 20;
        // The citation limit applies within each claim, so a single claim is enough to test it.
        QTest::newRow("one claim of 3,000 citations") << 1 << 3'000 << 20;
        // Two claims, so that the text limit is seen to hold for each claim and not just the
        // first.
        QTest::newRow("a claim of a megabyte") << 2 << 1 << 1'000'000;
    }

    void answersAreBoundedAtRead()
    {
        QFETCH(int, claims);
        QFETCH(int, citations);
        QFETCH(int, textLength);
        // Every claim gets the same citations, whose summaries are as long as the claim texts, so
        // one length drives both text limits.
        QJsonArray cited;
        for (int i = 0; i < citations; ++i)
            cited.append(QJsonObject {{"id", QString::number(i)}, {"summary", QString(textLength, 's')}});
        QJsonArray list;
        QJsonArray removed;
        for (int i = 0; i < claims; ++i) {
            list.append(QJsonObject {{"text", QString(textLength, 'c')}, {"citations", cited}});
            // As many removals as claims, which lets the claims column test the removal limit as
            // well.
            removed.append(QJsonObject {{"reason", "off"}});
        }
        const AskAnswer read = AskAnswer::fromJson(QJsonObject {{"status", "answered"}, {"claims", list},
            {"verification", QJsonObject {{"status", "verified"}, {"removed", removed}}}});
        // Below the limit the list keeps its full size, so the short row guards against cutting
        // too much: 3 claims must stay 3 unless the limit is smaller.
        QCOMPARE(read.claims.size(), std::min<qsizetype>(claims, AskAnswer::claimLimit));
        QCOMPARE(read.verification->removed->size(), std::min<qsizetype>(claims, AskAnswer::removalLimit));
        for (const AskAnswer::Claim& claim : read.claims) {
            QCOMPARE(claim.citations.size(), std::min<qsizetype>(citations, AskAnswer::citationLimit));
            QVERIFY(claim.text.size() <= AskAnswer::claimTextLimit);
            // The texts are built from plain letters, so a closing "…" can only come from the cut.
            // It must be there exactly when the text was too long, and it counts towards the limit
            // checked above.
            QCOMPARE(claim.text.endsWith(QChar(0x2026)), textLength > AskAnswer::claimTextLimit);
            for (const AskAnswer::Claim::Citation& citation : claim.citations)
                QVERIFY(citation.summary->size() <= AskAnswer::noteTextLimit);
        }
    }

    void chatRepliesAreBoundedAtRead_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("textLength");
        QTest::newRow("a short reply") << 3 << 200;
        QTest::newRow("20,000 suggestions") << 20'000 << 20;
        // Six million characters at two bytes each in a QString. One entry suffices, since the
        // reply text does not depend on the number of entries.
        QTest::newRow("12 MB of reply text") << 1 << 6'000'000;
        QTest::newRow("long suggestions") << 3 << 50'000;
    }

    void chatRepliesAreBoundedAtRead()
    {
        QFETCH(int, entries);
        QFETCH(int, textLength);
        QJsonArray questions;
        QJsonArray limitations;
        for (int i = 0; i < entries; ++i) {
            questions.append(QString(textLength, 'q'));
            limitations.append(QString(textLength, 'l'));
        }
        // Built as an object and read directly, so the size of the reply meets no parser on the
        // way and only the reading limits are at work.
        const ReportChatReply read = ReportChatReply::fromJson(QJsonObject {
            {"response", QString(textLength, 'r')}, {"suggestedQuestions", questions}, {"limitations", limitations}});
        QCOMPARE(
            read.suggestedQuestions->size(), std::min<qsizetype>(entries, ReportChatReply::suggestedQuestionLimit));
        QCOMPARE(read.limitations->size(), std::min<qsizetype>(entries, ReportChatReply::limitationLimit));
        // The size is exact, not just an upper bound: a long reply fills the limit with the "…" as
        // its last character.
        QCOMPARE(read.response.size(), std::min<qsizetype>(textLength, ReportChatReply::responseLimit));
        QCOMPARE(read.response.endsWith(QChar(0x2026)), textLength > ReportChatReply::responseLimit);
        // A long suggestion is shortened, not dropped, so the number of entries and their length
        // are limited independently.
        for (const QString& question : *read.suggestedQuestions)
            QCOMPARE(question.size(), std::min<qsizetype>(textLength, ReportChatReply::entryTextLimit));
    }

    void turnsWriteRoleAndContent()
    {
        QCOMPARE(ReportChatTurn::user("Hi").toJson(), (QJsonObject {{"role", "user"}, {"content", "Hi"}}));
        QCOMPARE(ReportChatTurn::assistant("Yo").role, "assistant");
    }
};

QV_TEST_CLASS(AskAnswerTest)
#include "AskAnswerTest.moc"
