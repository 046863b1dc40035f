/*
 * Checks how a job's status and age are turned into the situation shown to the user, and that the
 * sample tables keep their size and typography. The situation cases are a table of status, age and
 * expected result, measured against a fixed moment so that the limits can be tested to the second.
 */
#include "TestRegistry.h"

#include "core/shell/ReadSituation.h"
#include "core/shell/SampleContent.h"

#include <QTest>

using namespace qv;

class ReadSituationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void situation_data()
    {
        QTest::addColumn<JobStatus>("status");
        // Seconds between the job's creation and `now`.
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<ReadSituation>("expected");
        QTest::newRow("completed is ready") << JobStatus::completed << 10 << ReadSituation::ready;
        QTest::newRow("awaiting participants")
            << JobStatus::awaitingParticipants << 10 << ReadSituation::needsParticipants;
        QTest::newRow("failed") << JobStatus::failed << 10 << ReadSituation::failed;
        // The two upload rows sit on either side of the limit: 900 seconds still counts as
        // running, 901 as interrupted.
        QTest::newRow("uploading, fresh") << JobStatus::uploadingChunks << 900 << ReadSituation::running;
        QTest::newRow("uploading, quiet too long") << JobStatus::uploadFinalizing << 901 << ReadSituation::interrupted;
        // Pending and preparing are given longer: 2700 seconds is running, 2701 interrupted.
        QTest::newRow("pending, fresh") << JobStatus::pending << 2700 << ReadSituation::running;
        QTest::newRow("preparing, quiet too long") << JobStatus::preparing << 2701 << ReadSituation::interrupted;
        QTest::newRow("processing, three hours") << JobStatus::processing << 10800 << ReadSituation::running;
        // Four hours are 14400 seconds, so this is one second past them; the row above is at three
        // hours.
        QTest::newRow("processing, past four hours") << JobStatus::processing << 14401 << ReadSituation::interrupted;
    }

    void situation()
    {
        QFETCH(JobStatus, status);
        QFETCH(int, ageSeconds);
        QFETCH(ReadSituation, expected);
        const QDateTime now(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        JobSummary job;
        job.status = status;
        // With 900 seconds the job was created at 11:45:00, with 14401 at 07:59:59.
        job.createdAt = now.addSecs(-ageSeconds);
        QCOMPARE(readSituation(job, now), expected);
    }

    void aReadWithoutACreationTimeKeepsRunning()
    {
        JobSummary job;
        job.status = JobStatus::processing;
        // Without a creation time there is no age to judge, so the job is not called interrupted.
        QCOMPARE(readSituation(job, QDateTime::currentDateTimeUtc()), ReadSituation::running);
    }

    void sampleTablesKeepTheirRowsAndTypography()
    {
        QCOMPARE(SampleContent::signalRows().size(), 6);
        QCOMPARE(SampleContent::pipeline().size(), 5);
        QCOMPARE(SampleContent::signalRows().first().num, QStringLiteral("01"));
        QCOMPARE(SampleContent::pipeline().last().number, QStringLiteral("05"));
        // Looks for the real middle dot here and the em dash below, so a plain ASCII substitute in
        // the texts would show.
        QVERIFY(SampleContent::signalRows().first().metric.contains(QChar(0x00b7)));
        QVERIFY(SampleContent::signalRows()[1].sub.contains(QChar(0x2014)));
        QCOMPARE(SampleContent::sceneChips().size(), 7);
        QVERIFY(!AppEnvironment::isPrototype);
    }
};

QV_TEST_CLASS(ReadSituationTest)
#include "ReadSituationTest.moc"
