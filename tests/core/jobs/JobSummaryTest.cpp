/*
 * Checks how one entry of the job list is read from JSON into a JobSummary, and which subtitle,
 * label and flags it then gives. Reading is more lenient than for a JobSnapshot: numbers may
 * arrive as strings, and a count loses its fraction. Most tests go through row, which parses a
 * body and unwraps the result, and utc builds the dates to compare with. The default locale is
 * fixed for the whole class because the expected subtitle contains a grouped number.
 */
#include "TestRegistry.h"

#include "core/jobs/JobSummary.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(qv::JobStatus)

namespace {

// Because of object(), a list or unparsable text arrives as an empty object. The refusal of a
// value that is not an object is therefore tested by calling fromJson directly in sparseRow.
JobSummary row(const QByteArray& text)
{
    const auto summary = JobSummary::fromJson(QJsonDocument::fromJson(text).object());
    if (!summary)
        qFatal("fixture is not a row");
    return *summary;
}

QDateTime utc(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 14), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

class JobSummaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so that 1234 is written as "1,234" on any machine. The
    // default locale belongs to the whole process, which is why cleanupTestCase puts the system's
    // back.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void sparseRow()
    {
        const JobSummary sparse = row(R"({"jobId":"j1","status":"archived"})");
        // An unknown text gives the job list's fallback, pending, and not the processing of a
        // snapshot.
        QCOMPARE(sparse.status, JobStatus::pending);
        QCOMPARE(sparse.stage, std::nullopt);
        QCOMPARE(sparse.messageCount, std::nullopt);
        QCOMPARE(sparse.createdAt, std::nullopt);
        QCOMPARE(sparse.subtitle(), QString());
        // A missing id does not refuse the row; it is read with an empty jobId.
        QCOMPARE(row(R"({"status":"completed"})").jobId, QString());
        QVERIFY(!JobSummary::fromJson(QJsonValue(QStringLiteral("j1"))));
    }

    void longTextsAreBoundedAsTheyAreRead_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("file name") << "fileName";
        QTest::newRow("message") << "message";
        QTest::newRow("error") << "error";
        QTest::newRow("stage") << "stage";
    }

    void longTextsAreBoundedAsTheyAreRead()
    {
        QFETCH(QString, key);
        // Puts the text under the key being tested and returns the member read from it. The map
        // ties each JSON key to its member, so one test body serves four fields; a member without
        // a value comes back as an empty text.
        const auto field = [&](const QString& text) {
            const JobSummary summary
                = *JobSummary::fromJson(QJsonObject {{QStringLiteral("jobId"), QStringLiteral("j1")},
                    {QStringLiteral("status"), QStringLiteral("failed")}, {key, text}});
            const QMap<QString, std::optional<QString>> texts {{QStringLiteral("fileName"), summary.fileName},
                {QStringLiteral("message"), summary.message}, {QStringLiteral("error"), summary.error},
                {QStringLiteral("stage"), summary.stage}};
            return texts.value(key).value_or(QString());
        };
        // 14 characters repeated 100,000 times make 1,400,000.
        const QString longText = QStringLiteral("chat-with-sam ").repeated(100'000);
        const QString read = field(longText);
        QCOMPARE(read.size(), JobSummary::maximumTextLength);
        // Apart from the closing ellipsis the result is the untouched start of the text; blanks at
        // the cut are not trimmed.
        QCOMPARE(read.chopped(1), longText.left(JobSummary::maximumTextLength - 1));
        QCOMPARE(read.back(), QChar(0x2026));
        // A text within the bound is kept as it is.
        const QString fits = longText.left(JobSummary::maximumTextLength);
        // A text of exactly maximumTextLength is not cut; shortening starts one character later.
        QCOMPARE(field(fits), fits);
    }

    void progress_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::newRow("first key wins") << QByteArray(R"({"progressPercentage":37.5,"progress":90})")
                                        << std::optional(37.5);
        QTest::newRow("number in a string") << QByteArray(R"({"progress":"42"})") << std::optional(42.0);
        // A string that is not a number does not end the search, so the next key supplies 7.
        QTest::newRow("unreadable string falls back")
            << QByteArray(R"({"progressPercentage":"soon","progress":7})") << std::optional(7.0);
        QTest::newRow("exponent and sign") << QByteArray(R"({"progress":"+1.5e1"})") << std::optional(15.0);
        // 1.8 in hexadecimal is 1.5, and p1 multiplies it by 2, which gives 3.
        QTest::newRow("hexadecimal form") << QByteArray(R"({"progress":"0x1.8p1"})") << std::optional(3.0);
        // The whole string has to be a number: a blank in front or a percent sign behind makes it
        // unreadable, and neither is stripped.
        QTest::newRow("leading blank") << QByteArray(R"({"progress":" 42"})") << std::optional<double>();
        QTest::newRow("trailing text") << QByteArray(R"({"progress":"42%"})") << std::optional<double>();
        QTest::newRow("Boolean") << QByteArray(R"({"progress":true})") << std::optional<double>();
    }

    void progress()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<double>, progress);
        QCOMPARE(row(body).progressPercentage, progress);
    }

    void messageCount_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::newRow("fraction dropped") << QByteArray(R"({"messageCount":12.9})") << std::optional<qint64>(12);
        QTest::newRow("string") << QByteArray(R"({"messageCount":"12"})") << std::optional<qint64>(12);
        // The fraction is cut, not floored: -3.7 becomes -3, where flooring would give -4. The
        // sign is kept.
        QTest::newRow("negative toward zero") << QByteArray(R"({"messageCount":-3.7})") << std::optional<qint64>(-3);
        // Neither infinity nor 1e30 fits a qint64, whose largest value is about 9.2e18. Converting
        // such a double is undefined in C++, so the count has to be dropped before any cast.
        QTest::newRow("infinity") << QByteArray(R"({"messageCount":"inf"})") << std::optional<qint64>();
        QTest::newRow("too large") << QByteArray(R"({"messageCount":1e30})") << std::optional<qint64>();
    }

    void messageCount()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, count);
        QCOMPARE(row(body).messageCount, count);
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::newRow("fraction and Z") << QByteArray(R"("2026-03-14T09:30:00.250Z")")
                                        << std::optional(utc(9, 30, 0, 250));
        QTest::newRow("no fraction") << QByteArray(R"("2026-03-14T09:30:00Z")") << std::optional(utc(9, 30, 0));
        // 11:30 at two hours ahead of UTC is 09:30 UTC. QDateTime compares moments, so the row
        // holds whichever offset the result carries.
        QTest::newRow("offset") << QByteArray(R"("2026-03-14T11:30:00+02:00")") << std::optional(utc(9, 30, 0));
        QTest::newRow("date only") << QByteArray(R"("2026-03-14")") << std::optional<QDateTime>();
        // This is the same moment as 09:30 UTC in the rows above, yet a bare number is not taken
        // as a date.
        QTest::newRow("seconds since 1970") << QByteArray("1773480600") << std::optional<QDateTime>();
        QTest::newRow("empty") << QByteArray(R"("")") << std::optional<QDateTime>();
        QTest::newRow("month 13") << QByteArray(R"("2026-13-14T09:30:00Z")") << std::optional<QDateTime>();
    }

    void dates()
    {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QDateTime>, date);
        // One value goes under both keys, so the two dates are held to the same rules.
        const JobSummary read = row("{\"createdAt\":" + value + ",\"completedAt\":" + value + "}");
        QCOMPARE(read.createdAt, date);
        QCOMPARE(read.completedAt, date);
    }

    void subtitles_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("processing with grouped count and message")
            << QByteArray(R"({"status":"processing","messageCount":1234,"message":"Reading replies"})")
            << QStringLiteral("1,234 messages \u00B7 Reading replies");
        // A completed row shows its health in place of the message; 0.42 times 100 gives 42.
        QTest::newRow("completed with health, message left out")
            << QByteArray(R"({"status":"completed","messageCount":1,"message":"Done","healthScore":0.42})")
            << QStringLiteral("1 messages \u00B7 Health 42");
        // 0.005 times 100 is 0.5, which rounds up to 1, while 0.4 in the next row goes down to 0.
        // A health of 0 is still shown, unlike a count of 0.
        QTest::newRow("half rounds away from zero")
            << QByteArray(R"({"status":"completed","healthScore":0.005})") << QStringLiteral("Health 1");
        QTest::newRow("below half rounds down")
            << QByteArray(R"({"status":"completed","healthScore":0.004})") << QStringLiteral("Health 0");
        // An empty message adds no part, so no separator is left behind either.
        QTest::newRow("health only when completed")
            << QByteArray(R"({"status":"failed","healthScore":0.9,"message":""})") << QString();
        QTest::newRow("zero messages left out") << QByteArray(R"({"messageCount":0})") << QString();
        // 1e300 is a valid JSON number but far too large for a percentage held in an integer, so
        // the part is omitted.
        QTest::newRow("huge health left out")
            << QByteArray(R"({"status":"completed","healthScore":1e300})") << QString();
    }

    void subtitles()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, subtitle);
        QCOMPARE(row(body).subtitle(), subtitle);
    }

    void statusFacts_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("attention");
        QTest::newRow("uploading") << JobStatus::uploadingChunks << "Uploading" << false << false;
        QTest::newRow("finalizing") << JobStatus::uploadFinalizing << "Finalizing upload" << false << false;
        QTest::newRow("pending") << JobStatus::pending << "Queued" << false << false;
        // Pending and preparing share one label, so the label cannot be turned back into a status.
        QTest::newRow("preparing") << JobStatus::preparing << "Queued" << false << false;
        QTest::newRow("processing") << JobStatus::processing << "Analyzing" << false << false;
        QTest::newRow("awaiting") << JobStatus::awaitingParticipants << "Needs you" << false << true;
        QTest::newRow("completed") << JobStatus::completed << "Full report" << true << false;
        // A failed job needs attention here, although needsUserAction is false for it in
        // JobStatusTest.
        QTest::newRow("failed") << JobStatus::failed << "Failed" << false << true;
    }

    void statusFacts()
    {
        QFETCH(JobStatus, status);
        QFETCH(QString, label);
        QFETCH(bool, readable);
        QFETCH(bool, attention);
        // Only the status is set, so the label and both flags have to follow from it while the
        // other members keep their defaults.
        JobSummary summary;
        summary.status = status;
        QCOMPARE(summary.statusLabel(), label);
        QCOMPARE(summary.isReadable(), readable);
        QCOMPARE(summary.needsAttention(), attention);
    }
};

QV_TEST_CLASS(JobSummaryTest)
#include "JobSummaryTest.moc"
