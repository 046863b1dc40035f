/*
 * Checks how values read from JSON cope with missing, mistyped and oversized members, and how the
 * answer about participants is written back. Candidates are read leniently, so a bad member is
 * dropped and the rest survives, while conversation threads are read strictly, so one bad member
 * fails the whole read. Where a test has a twin ending in _data, Qt Test calls the twin first to
 * fill a table and then runs the test once per row. The other tests build their own input in
 * place.
 */
#include "TestRegistry.h"

#include "core/jobs/ConversationThread.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/jobs/ParticipantCandidate.h"
#include "core/jobs/ParticipantConfirmation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Text that does not parse, or whose root is not an object, becomes an empty object instead of an
// error, so a mistyped row shows up only as missing members.
QJsonValue json(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class ParticipantCandidateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lenientReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<QStringList>("samples");
        // A name that is not text reads as empty without failing the candidate.
        QTest::newRow("number name and snake count") << QByteArray(R"({"name":7,"message_count":12})") << QString()
                                                     << std::optional<qint64>(12) << QStringList();
        // A null camel-case count is treated as absent, so the snake-case 3 is used.
        QTest::newRow("null count falls to snake") << QByteArray(R"({"name":"Ana","messageCount":null,
            "message_count":3})") << QStringLiteral("Ana")
                                                   << std::optional<qint64>(3) << QStringList();
        QTest::newRow("camel count wins") << QByteArray(R"({"name":"Ana","messageCount":5,"message_count":3,
            "samples":["hi","ok"]})") << QStringLiteral("Ana")
                                          << std::optional<qint64>(5) << QStringList {"hi", "ok"};
        // 2.5 is not a whole number, so no count is kept, and one sample that is not text empties
        // the whole list, "hi" included.
        QTest::newRow("fraction count and mixed samples")
            << QByteArray(R"({"name":"Bo","messageCount":2.5,"samples":["hi",3]})") << QStringLiteral("Bo")
            << std::optional<qint64>() << QStringList();
    }

    void lenientReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(std::optional<qint64>, count);
        QFETCH(QStringList, samples);
        const auto candidate = ParticipantCandidate::fromJson(json(body));
        QVERIFY(candidate);
        QCOMPARE(candidate->name, name);
        QCOMPARE(candidate->messageCount, count);
        QCOMPARE(candidate->samples, samples);
    }

    void longSamplesAreBoundedAndTheNameKeptWhole()
    {
        const QString name = QStringLiteral("Sam ").repeated(100'000);
        // Makes 1,700,000 characters (17 times 100,000), so that this sample has to be cut while
        // the short "ok" beside it passes unchanged.
        const QString sample = QStringLiteral("see you at eight ").repeated(100'000);
        const auto candidate = ParticipantCandidate::fromJson(QJsonObject {
            {QStringLiteral("name"), name}, {QStringLiteral("samples"), QJsonArray {sample, QStringLiteral("ok")}}});
        QVERIFY(candidate);
        // The choice is sent back by the name, so it is kept as the service wrote it.
        QCOMPARE(candidate->name, name);
        QCOMPARE(candidate->samples.size(), 2);
        QCOMPARE(candidate->samples.at(0).size(), ParticipantCandidate::maximumSampleLength);
        // The limit counts the last character too. Only the ones before it must match the source,
        // so the comparison leaves open what the cut text ends with.
        QCOMPARE(candidate->samples.at(0).chopped(1), sample.left(ParticipantCandidate::maximumSampleLength - 1));
        QCOMPARE(candidate->samples.at(1), QStringLiteral("ok"));
    }

    // json() always returns an object, so the bare string is passed directly.
    void nonObjectFails() { QVERIFY(!ParticipantCandidate::fromJson(QJsonValue(QStringLiteral("Ana")))); }

    void confirmationBody()
    {
        const QJsonObject plain = ParticipantConfirmation::make("Ana", "Bo", std::nullopt, false).toJson();
        // Compares the whole body, which proves that no displayNames or resolverDecisions key is
        // written when neither was asked for. QJsonObject keeps its keys sorted, so the text is
        // stable.
        QCOMPARE(QJsonDocument(plain).toJson(QJsonDocument::Compact),
            QByteArray(R"({"mapping":{"Ana":"YOU","Bo":"THEM"}})"));
        const QJsonObject acknowledged = ParticipantConfirmation::make("Ana", "Bo", std::nullopt, true).toJson();
        QCOMPARE(
            acknowledged.value("resolverDecisions").toObject(), (QJsonObject {{"acknowledge_extraction_yield", true}}));
        // The map goes from the participant's name in the mapping to the name to show, here Bo to
        // Bob.
        const QJsonObject named
            = ParticipantConfirmation::make("Ana", "Bo", QMap<QString, QString> {{"Bo", "Bob"}}, false).toJson();
        QCOMPARE(named.value("displayNames").toObject(), (QJsonObject {{"Bo", "Bob"}}));
    }

    void extractionNeedsAcknowledgement()
    {
        // An empty object is still a valid notice and asks for acknowledgement by default.
        QVERIFY(ExtractionNotice::fromJson(json("{}"))->needsAcknowledgement());
        // Blocking wins over the explicit request: with both true, needsAcknowledgement() is
        // false.
        QVERIFY(!ExtractionNotice::fromJson(json(R"({"blocking":true,"requiresAcknowledgement":true})"))
                     ->needsAcknowledgement());
        // Flags are not converted from numbers: a 1 for blocking fails the whole notice.
        QVERIFY(!ExtractionNotice::fromJson(json(R"({"blocking":1})")));
        QCOMPARE(ExtractionNotice::reviewRequiredCode, QStringLiteral("QUORVEL_EXTRACTION_REVIEW_REQUIRED"));
    }

    void noticeAndThreadTextsAreBounded()
    {
        const QString longText = QStringLiteral("fewer messages than expected ").repeated(100'000);
        const auto notice = ExtractionNotice::fromJson(QJsonObject {{QStringLiteral("title"), longText},
            {QStringLiteral("message"), longText}, {QStringLiteral("code"), QStringLiteral("low_yield")}});
        QVERIFY(notice && notice->title && notice->message);
        QCOMPARE(notice->title->size(), ExtractionNotice::maximumTextLength);
        QCOMPARE(notice->message->size(), ExtractionNotice::maximumTextLength);
        QCOMPARE(notice->message->chopped(1), longText.left(ExtractionNotice::maximumTextLength - 1));
        QCOMPARE(notice->code, QStringLiteral("low_yield"));

        const auto thread = ConversationThread::fromJson(
            QJsonObject {{QStringLiteral("threadId"), QStringLiteral("t")}, {QStringLiteral("messageCount"), 3},
                {QStringLiteral("title"), longText}, {QStringLiteral("counterpartName"), longText}});
        QVERIFY(thread && thread->title && thread->counterpartName);
        QCOMPARE(thread->title->size(), ConversationThread::maximumNameLength);
        QCOMPARE(thread->counterpartName->size(), ConversationThread::maximumNameLength);
        QCOMPARE(thread->threadId, QStringLiteral("t"));
    }

    void conversationThreadIsStrict_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reads");
        QTest::newRow("required only") << QByteArray(R"({"threadId":"t","messageCount":3})") << true;
        // A null optional member counts as absent, and a time may carry a fraction, unlike the
        // count, which must be whole.
        QTest::newRow("every member") << QByteArray(R"({"threadId":"t","messageCount":3,"title":"Trip",
            "counterpartName":null,"participantCount":4,"isGroup":true,"offerable":false,
            "firstMessageAt":1700000000000,"lastMessageAt":1700000000500.5})")
                                      << true;
        QTest::newRow("missing id") << QByteArray(R"({"messageCount":3})") << false;
        QTest::newRow("null count") << QByteArray(R"({"threadId":"t","messageCount":null})") << false;
        QTest::newRow("fractional count") << QByteArray(R"({"threadId":"t","messageCount":3.5})") << false;
        // Optional members may be missing but not mistyped: a 1 for isGroup fails the read.
        QTest::newRow("number for a Boolean")
            << QByteArray(R"({"threadId":"t","messageCount":3,"isGroup":1})") << false;
        QTest::newRow("text for a time") << QByteArray(R"({"threadId":"t","messageCount":3,"firstMessageAt":"x"})")
                                         << false;
    }

    void conversationThreadIsStrict()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, reads);
        QCOMPARE(ConversationThread::fromJson(json(body)).has_value(), reads);
    }
};

QV_TEST_CLASS(ParticipantCandidateTest)
#include "ParticipantCandidateTest.moc"
