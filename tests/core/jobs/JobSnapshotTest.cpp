/*
 * Feeds small JSON bodies to JobSnapshot::fromJson and checks which fields survive, which fall
 * back to a default and which end up empty. Bodies go through read, which yields an optional, or
 * through snapshot, which unwraps it and ends the run when the body is refused. The tests then
 * compare fields or call the pending methods, which work out what the user still has to answer.
 * Table-driven tests come in pairs: the _data slot fills the rows and the slot of the same name
 * runs once per row.
 */
#include "TestRegistry.h"

#include "core/jobs/JobSnapshot.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

// Parse errors are not reported here. A document that failed to parse is not an array and its
// object() is empty, so a misspelt fixture reads like "{}" and takes the defaults.
std::optional<JobSnapshot> read(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    // An array is handed on as an array so that fromJson can refuse it; object() on such a
    // document would give an empty object, which is accepted.
    return JobSnapshot::fromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
}

JobSnapshot snapshot(const QByteArray& text)
{
    const auto result = read(text);
    // QVERIFY returns without a value when it fails, so it cannot stand in a function that returns
    // one.
    if (!result)
        qFatal("fixture is not a snapshot");
    return *result;
}

} // namespace

class JobSnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyObjectIsProcessing()
    {
        const JobSnapshot empty = snapshot("{}");
        // A missing status has a default, while the other missing members stay nullopt, which
        // keeps "not sent" apart from zero or an empty list.
        QCOMPARE(empty.status, JobStatus::processing);
        QCOMPARE(empty.jobId, std::nullopt);
        QCOMPARE(empty.progressPercentage, std::nullopt);
        QCOMPARE(empty.participantCandidates, std::nullopt);
        QCOMPARE(empty.pendingTimestampNotice(), std::nullopt);
    }

    void onlyANonObjectFails()
    {
        QCOMPARE(read("[]"), std::nullopt);
        // Three members of the wrong type cost their own values but not the snapshot, so the
        // optional is still filled.
        QVERIFY(read(R"({"status":5,"messageCount":"x","qualityReport":[]})"));
    }

    void statusFallsBackToProcessing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("null") << QByteArray(R"({"status":null})");
        QTest::newRow("number") << QByteArray(R"({"status":2})");
        // The right word in capitals is as unknown as a number, because the text is matched with
        // its case.
        QTest::newRow("capitals") << QByteArray(R"({"status":"AWAITING_PARTICIPANTS"})");
    }

    void statusFallsBackToProcessing()
    {
        QFETCH(QByteArray, body);
        QCOMPARE(snapshot(body).status, JobStatus::processing);
    }

    void alternativeKeys_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<std::optional<QString>>("message");
        // Neither null nor the text "40" counts as a number here, so the search moves on to
        // progress and takes 0.5. JobSummary differs: it does read a number held in a string.
        QTest::newRow("null and text passed over")
            << QByteArray(R"({"progressPercentage":null,"progress_percentage":"40","progress":0.5})")
            << std::optional(0.5) << std::optional<QString>();
        // The value is kept as sent: 40 and the 0.5 above are not brought to one scale.
        QTest::newRow("first key wins") << QByteArray(R"({"progressPercentage":40,"progress":0.9})")
                                        << std::optional(40.0) << std::optional<QString>();
        // An empty text ends the search, so message is not consulted. QString() equals "" in a
        // comparison; what matters is that the optional holds a value.
        QTest::newRow("empty message is a value") << QByteArray(R"({"progressMessage":"","message":"Reading replies"})")
                                                  << std::optional<double>() << std::optional(QString());
        QTest::newRow("null snake key falls through")
            << QByteArray(R"({"progress_message":null,"message":"Reading replies"})") << std::optional<double>()
            << std::optional(QStringLiteral("Reading replies"));
    }

    void alternativeKeys()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<double>, progress);
        QFETCH(std::optional<QString>, message);
        const JobSnapshot read = snapshot(body);
        QCOMPARE(read.progressPercentage, progress);
        QCOMPARE(read.progressMessage, message);
    }

    void oneBadFieldLosesOnlyItself()
    {
        // One wrong element discards its whole collection: the 3 among the candidates and the 7
        // under "Bo" leave nullopt, not a shortened list or map. A count of 12.5 is refused
        // because it is not whole, where JobSummary would cut it to 12.
        const JobSnapshot read = snapshot(R"({"jobId":"j1","status":"completed","messageCount":12.5,"totalMessages":40,
            "participantCandidates":[{"name":"Ana"},3],"participantDisplayNames":{"Ana":"A","Bo":7},
            "timestampNotice":{"code":5},"resultsInline":true,"error":"x"})");
        QCOMPARE(read.messageCount, std::nullopt);
        QCOMPARE(read.participantCandidates, std::nullopt);
        QCOMPARE(read.participantDisplayNames, std::nullopt);
        QCOMPARE(read.timestampNotice, std::nullopt);
        QCOMPARE(read.totalMessages, 40);
        QCOMPARE(read.jobId, QStringLiteral("j1"));
        QCOMPARE(read.status, JobStatus::completed);
        QCOMPARE(read.resultsInline, true);
        QCOMPARE(read.error, QStringLiteral("x"));
    }

    // A stage, progress message or error of a megabyte is held to the upload sheet's lines; the id,
    // which names the job in later requests, is kept whole.
    void longTextsAreHeldToWhatTheSheetShows()
    {
        // One-byte characters make the byte count equal to the QString length, which the
        // comparison of jobId sizes relies on.
        const QByteArray mega(1 << 20, 'w');
        const JobSnapshot read = snapshot(R"({"jobId":")" + mega + R"(","stage":")" + mega + R"(","progressMessage":")"
            + mega + R"(","error":")" + mega + R"("})");
        QCOMPARE(read.jobId->size(), mega.size());
        for (const std::optional<QString>& text : {read.stage, read.progressMessage, read.error}) {
            // The ellipsis counts toward the bound, so maximumTextLength - 1 characters come
            // before it.
            QCOMPARE(text->size(), JobSnapshot::maximumTextLength);
            QVERIFY(text->endsWith(QChar(0x2026)));
        }
        QCOMPARE(snapshot(R"({"error":"Short."})").error, std::optional<QString>("Short."));
    }

    void pendingConversationThreads_data()
    {
        QTest::addColumn<QByteArray>("body");
        // -1 stands for nullopt, which keeps "nothing pending" apart from a list of size 0.
        QTest::addColumn<int>("threads");
        QTest::newRow("two threads") << QByteArray(R"({"awaitingAction":"choose_conversation","conversationThreads":[
            {"threadId":"a","messageCount":3},{"threadId":"b","messageCount":4,"isGroup":null}]})")
                                     << 2;
        // A single unreadable thread withdraws the whole choice: the result is -1, not 1 for the
        // thread that could be read.
        QTest::newRow("one thread lacks its id") << QByteArray(R"({"awaitingAction":"choose_conversation",
            "conversationThreads":[{"threadId":"a","messageCount":3},{"messageCount":4}]})")
                                                 << -1;
        QTest::newRow("empty list") << QByteArray(
            R"({"awaitingAction":"choose_conversation","conversationThreads":[]})")
                                    << -1;
        // The list itself is readable, but it is pending only while awaitingAction asks for a
        // conversation.
        QTest::newRow("other action") << QByteArray(R"({"awaitingAction":"confirm_participants",
            "conversationThreads":[{"threadId":"a","messageCount":3}]})")
                                      << -1;
    }

    void pendingConversationThreads()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, threads);
        const auto pending = snapshot(body).pendingConversationThreads();
        QCOMPARE(pending ? int(pending->size()) : -1, threads);
    }

    void pendingTimestampNotice_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("pending");
        // A negative coverage tells the test to leave the notice's contents unchecked; the other
        // rows expect a notice built from qualityReport.
        QTest::addColumn<double>("coverage");
        // An empty acknowledgedAt counts as not acknowledged.
        QTest::newRow("server notice, empty acknowledgement")
            << QByteArray(R"({"timestampNotice":{"code":"other","acknowledgedAt":""}})") << true << -1.0;
        QTest::newRow("server notice acknowledged")
            << QByteArray(R"({"timestampNotice":{"acknowledgedAt":"2026-01-01"}})") << false << -1.0;
        // The limit is strict: 5 of 10 is not more than half, so no notice. With 6 of 10 there is
        // one, and its coverage is 1 - 6/10 = 0.4.
        QTest::newRow("exactly half missing") << QByteArray(R"({"qualityReport":{"parsedMessages":10,
            "missingTimestamps":5}})") << false
                                              << -1.0;
        QTest::newRow("six of ten missing") << QByteArray(R"({"qualityReport":{"parsedMessages":10,
            "missingTimestamps":6}})") << true
                                            << 0.4;
        // 1 - 12/10 would be -0.2; coverage is held at 0.
        QTest::newRow("more missing than parsed") << QByteArray(R"({"qualityReport":{"parsedMessages":10,
            "missingTimestamps":12}})") << true << 0.0;
        // With no parsed messages there is no share to work out, so the 6 missing ones raise no
        // notice.
        QTest::newRow("nothing parsed") << QByteArray(R"({"qualityReport":{"parsedMessages":0,
            "missingTimestamps":6}})") << false
                                        << -1.0;
    }

    void pendingTimestampNotice()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, pending);
        QFETCH(double, coverage);
        const auto notice = snapshot(body).pendingTimestampNotice();
        QCOMPARE(notice.has_value(), pending);
        if (notice && coverage >= 0) {
            QCOMPARE(notice->code, QStringLiteral("timestamps_missing"));
            QCOMPARE(notice->coverage, coverage);
            // The total is the report's parsedMessages, which is 10 in both rows that get this
            // far.
            QCOMPARE(notice->total, 10);
            QCOMPARE(notice->unavailable, (QStringList {"reply_times", "silences", "timeline", "turning_points"}));
            QCOMPARE(notice->acknowledgedAt, std::nullopt);
        }
    }

    void pendingExtractionNotice_data()
    {
        QTest::addColumn<QByteArray>("notice");
        QTest::addColumn<bool>("pending");
        // A blocking notice is not pending even when it asks to be acknowledged.
        QTest::newRow("blocking") << QByteArray(R"({"blocking":true,"requiresAcknowledgement":true})") << false;
        // An absent requiresAcknowledgement counts as required; an explicit false is what turns it
        // off.
        QTest::newRow("requirement unspecified") << QByteArray("{}") << true;
        QTest::newRow("not required") << QByteArray(R"({"requiresAcknowledgement":false})") << false;
        QTest::newRow("acknowledged") << QByteArray(R"({"acknowledgedAt":"now"})") << false;
    }

    void pendingExtractionNotice()
    {
        QFETCH(QByteArray, notice);
        QFETCH(bool, pending);
        QCOMPARE(snapshot("{\"extractionNotice\":" + notice + "}").pendingExtractionNotice().has_value(), pending);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it.
QV_TEST_CLASS(JobSnapshotTest)
#include "JobSnapshotTest.moc"
