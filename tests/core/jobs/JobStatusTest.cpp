/*
 * Checks the mapping between JobStatus values and their raw texts in both directions, and what
 * happens to a status that cannot be read. decodeJobStatus reports such a value as nullopt, while
 * jobStatusInSnapshot turns it into processing and jobStatusInJobList into pending. The same
 * unreadable input therefore gives a different status depending on where it was found.
 */
#include "TestRegistry.h"

#include "core/jobs/JobStatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace qv;

// Makes the enum known to Qt's metatype system so that a table column can hold it. The macro
// specializes a Qt template, so it stands outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(qv::JobStatus)

namespace {

// Text that does not parse gives an undefined value, so a misspelt row would quietly test a
// missing status instead of the intended one.
QJsonValue statusValue(const QByteArray& json)
{
    // Wrapped in an object so that bare scalars and null can be written as JSON text.
    return QJsonDocument::fromJson("{\"status\":" + json + "}").object().value(QStringLiteral("status"));
}

} // namespace

class JobStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValuesRoundTrip_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("needsUser");
        QTest::newRow("uploading chunks") << JobStatus::uploadingChunks << "uploading_chunks" << false << false;
        QTest::newRow("finalizing upload") << JobStatus::uploadFinalizing << "upload_finalizing" << false << false;
        QTest::newRow("pending") << JobStatus::pending << "pending" << false << false;
        QTest::newRow("preparing") << JobStatus::preparing << "preparing" << false << false;
        QTest::newRow("processing") << JobStatus::processing << "processing" << false << false;
        QTest::newRow("awaiting participants")
            << JobStatus::awaitingParticipants << "awaiting_participants" << false << true;
        // Completed and failed are the terminal states. Awaiting participants is the one state
        // that needs the user, and it is not terminal.
        QTest::newRow("completed") << JobStatus::completed << "completed" << true << false;
        QTest::newRow("failed") << JobStatus::failed << "failed" << true << false;
    }

    void rawValuesRoundTrip()
    {
        QFETCH(JobStatus, status);
        QFETCH(QString, raw);
        QFETCH(bool, terminal);
        QFETCH(bool, needsUser);
        QCOMPARE(jobStatusRawValue(status), raw);
        QCOMPARE(jobStatusFromRawValue(raw), std::optional<JobStatus>(status));
        // This strict reading is what proves that "processing" and "pending" are known texts: the
        // two calls below would return those same values through their fallbacks.
        QCOMPARE(decodeJobStatus(QJsonValue(raw)), std::optional<JobStatus>(status));
        QCOMPARE(jobStatusInSnapshot(QJsonValue(raw)), status);
        QCOMPARE(jobStatusInJobList(QJsonValue(raw)), status);
        QCOMPARE(isTerminal(status), terminal);
        QCOMPARE(needsUserAction(status), needsUser);
    }

    void unreadableStatusFallsBack_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("number") << QByteArray("3");
        QTest::newRow("boolean") << QByteArray("true");
        // A status nested inside an object is not looked up, even though its text is valid.
        QTest::newRow("object") << QByteArray("{\"status\":\"completed\"}");
        QTest::newRow("unknown text") << QByteArray("\"archived\"");
        QTest::newRow("capitals") << QByteArray("\"AWAITING_PARTICIPANTS\"");
        // The text is compared as it stands, without trimming or a change of case.
        QTest::newRow("padded") << QByteArray("\" completed\"");
        QTest::newRow("empty text") << QByteArray("\"\"");
    }

    void unreadableStatusFallsBack()
    {
        QFETCH(QByteArray, json);
        const QJsonValue value = statusValue(json);
        QCOMPARE(decodeJobStatus(value), std::nullopt);
        QCOMPARE(jobStatusInSnapshot(value), JobStatus::processing);
        QCOMPARE(jobStatusInJobList(value), JobStatus::pending);
    }

    void missingStatusFallsBack()
    {
        // Looking up an absent key gives an undefined QJsonValue, which is a different type from
        // the null in the table above but has to end in the same fallbacks.
        const QJsonValue missing = QJsonObject().value(QStringLiteral("status"));
        QCOMPARE(jobStatusInSnapshot(missing), JobStatus::processing);
        QCOMPARE(jobStatusInJobList(missing), JobStatus::pending);
    }

    void statusesHashApart()
    {
        const QSet<JobStatus> all { JobStatus::uploadingChunks, JobStatus::uploadFinalizing, JobStatus::pending,
            JobStatus::preparing, JobStatus::processing, JobStatus::awaitingParticipants, JobStatus::completed,
            JobStatus::failed };
        // A set merges equal members, so a size of 8 shows that no two of the listed statuses
        // compare equal.
        QCOMPARE(all.size(), 8);
        QVERIFY(all.contains(JobStatus::failed));
    }
};

QV_TEST_CLASS(JobStatusTest)
#include "JobStatusTest.moc"
