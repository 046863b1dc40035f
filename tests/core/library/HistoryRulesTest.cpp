/*
 * Checks the rules that turn a job's status and age into what the history list shows: its
 * situation, place in the order, counts, label, note, age text, web address and health score. The
 * rules take the current time as an argument, so the tests pass one fixed moment and build jobs at
 * a chosen age before it. Situation is the base for much of the rest: labels and notes are worked
 * out from it together with the job. No service, model or shared state is involved, so the tests
 * can run in any order.
 */
#include "TestRegistry.h"

#include "core/library/HistoryRules.h"

#include <QTest>
#include <QUrlQuery>

using namespace qv;
using Situation = HistoryRules::Situation;

namespace {

// In UTC, so that a daylight saving change on the machine running the tests can't shift an age by
// an hour.
const QDateTime now(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);

// The age counts back from now: 60 gives a job made a minute ago, and -3600 one made an hour
// ahead. Passing no value leaves createdAt unset, which is a case of its own and not an age of
// zero.
JobSummary job(const QString& id, JobStatus status, std::optional<qint64> ageSeconds = 60)
{
    JobSummary summary;
    summary.jobId = id;
    summary.status = status;
    if (ageSeconds)
        summary.createdAt = now.addSecs(-*ageSeconds);
    return summary;
}

QStringList ids(const QList<JobSummary>& jobs)
{
    QStringList out;
    for (const JobSummary& summary : jobs)
        out << summary.jobId;
    return out;
}

} // namespace

// Most slots come in pairs, with the table in the _data slot and the check in the other. Limits
// are tested on both sides, so a change from "past" to "at" the limit makes a row fail.
class HistoryRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void situation_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<Situation>("expected");
        // QTest requires a streamed value to have exactly the column's type. Taking the age as
        // qint64 converts the plain int literals below once, here.
        const auto row = [](const char* name, JobStatus status, qint64 age, Situation expected) {
            QTest::newRow(name) << status << age << expected;
        };
        // The limit itself still counts as running: 14400 seconds, four hours, runs, and one
        // second more is interrupted.
        row("processing at its limit", JobStatus::processing, 14400, Situation::running);
        row("processing past its limit", JobStatus::processing, 14401, Situation::interrupted);
        // Uploads get a much shorter limit of 900 seconds, 15 minutes, and finalizing shares it.
        row("uploading at its limit", JobStatus::uploadingChunks, 900, Situation::running);
        row("uploading past its limit", JobStatus::uploadingChunks, 901, Situation::interrupted);
        row("finalizing at its limit", JobStatus::uploadFinalizing, 900, Situation::running);
        row("finalizing past its limit", JobStatus::uploadFinalizing, 901, Situation::interrupted);
        // Waiting jobs get 2700 seconds, 45 minutes.
        row("pending at its limit", JobStatus::pending, 2700, Situation::running);
        row("pending past its limit", JobStatus::pending, 2701, Situation::interrupted);
        row("preparing past its limit", JobStatus::preparing, 2701, Situation::interrupted);
        // A server clock ahead of this one gives a negative age, which must not count as past a
        // limit.
        row("created in the future", JobStatus::uploadingChunks, -3600, Situation::running);
        // Age matters just for jobs that should be moving. A finished one stays ready after a
        // year, and one that waits for the user still does after a week.
        row("completed, a year old", JobStatus::completed, 365 * 86400, Situation::ready);
        row("failed, fresh", JobStatus::failed, 5, Situation::failed);
        row("awaiting participants, a week old", JobStatus::awaitingParticipants, 7 * 86400,
            Situation::needsParticipants);
    }

    void situation()
    {
        QFETCH(JobStatus, status);
        QFETCH(qint64, age);
        QFETCH(Situation, expected);
        QCOMPARE(HistoryRules::situation(job(QStringLiteral("j"), status, age), now), expected);
    }

    void aJobWithoutACreationDateKeepsRunningAndHasNoAge()
    {
        const JobSummary old = job(QStringLiteral("j"), JobStatus::processing, std::nullopt);
        // Without a creation date no limit can be measured, so even three years on the job isn't
        // declared interrupted.
        QCOMPARE(HistoryRules::situation(old, now.addYears(3)), Situation::running);
    }

    void orderPutsTheUserFirstAndKeepsTheHistoryOrderWithinASituation()
    {
        // E is an upload of 5000 seconds, past its 900, so it is interrupted. The others are a
        // minute old and have the situation their status gives.
        const QList<JobSummary> jobs {job(QStringLiteral("A"), JobStatus::failed),
            job(QStringLiteral("B"), JobStatus::processing), job(QStringLiteral("C"), JobStatus::completed),
            job(QStringLiteral("D"), JobStatus::awaitingParticipants),
            job(QStringLiteral("E"), JobStatus::uploadingChunks, 5000), job(QStringLiteral("F"), JobStatus::completed),
            job(QStringLiteral("G"), JobStatus::pending)};
        // The groups come out as needs participants (D), interrupted (E), ready (C, F), running
        // (B, G) and failed (A). C before F and B before G shows the sort is stable.
        QCOMPARE(ids(HistoryRules::ordered(jobs, now)),
            (QStringList {QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("F"),
                QStringLiteral("B"), QStringLiteral("G"), QStringLiteral("A")}));
    }

    void countsOfReadsThatNeedTheUserAndThatRun()
    {
        // Two need the user: "a" waits for an answer, and "b" at 20000 seconds is past the 14400
        // of processing. "c", "d" and "e" run, while the failed and the completed job are in
        // neither count.
        const QList<JobSummary> jobs {job(QStringLiteral("a"), JobStatus::awaitingParticipants),
            job(QStringLiteral("b"), JobStatus::processing, 20000), job(QStringLiteral("c"), JobStatus::processing),
            job(QStringLiteral("d"), JobStatus::pending), job(QStringLiteral("e"), JobStatus::uploadingChunks),
            job(QStringLiteral("f"), JobStatus::failed), job(QStringLiteral("g"), JobStatus::completed)};
        QCOMPARE(HistoryRules::attentionCount(jobs, now), 2);
        QCOMPARE(HistoryRules::runningCount(jobs, now), 3);
    }

    void labels_data()
    {
        // A running job's label depends on its status, since one situation covers uploading,
        // finalizing, queued and analyzing. Pending and preparing share "Queued". At 20000 seconds
        // a processing job is interrupted and reads "Stopped".
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("label");
        QTest::newRow("ready") << JobStatus::completed << qint64(60) << QStringLiteral("Full report");
        QTest::newRow("needs you") << JobStatus::awaitingParticipants << qint64(60) << QStringLiteral("Needs you");
        QTest::newRow("uploading") << JobStatus::uploadingChunks << qint64(60) << QStringLiteral("Uploading");
        QTest::newRow("finalizing") << JobStatus::uploadFinalizing << qint64(60) << QStringLiteral("Finalizing");
        QTest::newRow("pending") << JobStatus::pending << qint64(60) << QStringLiteral("Queued");
        QTest::newRow("preparing") << JobStatus::preparing << qint64(60) << QStringLiteral("Queued");
        QTest::newRow("processing") << JobStatus::processing << qint64(60) << QStringLiteral("Analyzing");
        QTest::newRow("stopped") << JobStatus::processing << qint64(20000) << QStringLiteral("Stopped");
        QTest::newRow("failed") << JobStatus::failed << qint64(60) << QStringLiteral("Failed");
    }

    void labels()
    {
        QFETCH(JobStatus, status);
        QFETCH(qint64, age);
        QFETCH(QString, label);
        const JobSummary summary = job(QStringLiteral("j"), status, age);
        // The situation comes from the same job and moment instead of being written in the table,
        // so the label is tested for pairs that can really occur.
        QCOMPARE(HistoryRules::label(HistoryRules::situation(summary, now), summary), label);
    }

    void notes_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<std::optional<QString>>("note");
        // A typed empty value, because a bare std::nullopt would not have the type of the column.
        const std::optional<QString> none;
        const auto text = [](const char* value) { return std::optional<QString>(QString::fromUtf8(value)); };
        QTest::newRow("failed, error trimmed")
            << JobStatus::failed << qint64(60) << text("  \n The file was empty \t\n") << text("ignored")
            << text("The file was empty");
        // A blank error still counts as an error: the rule falls back to its own sentence and not
        // to the message, which may describe progress from before the failure.
        QTest::newRow("failed, blank error hides the message")
            << JobStatus::failed << qint64(60) << text("   ") << text("Still working")
            << text("The analysis stopped before it finished.");
        QTest::newRow("failed, message when no error")
            << JobStatus::failed << qint64(60) << none << text("Out of credits") << text("Out of credits");
        // Leftover server text on a completed job is ignored, both the error and the message.
        QTest::newRow("ready never has a note")
            << JobStatus::completed << qint64(60) << text("odd") << text("Done") << none;
        QTest::newRow("running without server text") << JobStatus::processing << qint64(60) << none << none << none;
        QTest::newRow("running with a message")
            << JobStatus::processing << qint64(60) << none << text("Reading replies") << text("Reading replies");
        // A message of just spaces counts as none, so the built-in sentence is shown instead of an
        // empty line.
        QTest::newRow("needs you, own words")
            << JobStatus::awaitingParticipants << qint64(60) << none << text(" ")
            << text("This export does not say which side is you. One tap settles it and the read starts on its "
                    "own.");
        QTest::newRow("interrupted while analysing speaks of the upload")
            << JobStatus::processing << qint64(20000) << none << none
            << text("This upload stopped before the server had the whole file \u2014 usually the app closing or the "
                    "network dropping. Starting over is the fix; nothing was analysed.");
    }

    void notes()
    {
        QFETCH(JobStatus, status);
        QFETCH(qint64, age);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<QString>, message);
        QFETCH(std::optional<QString>, note);
        JobSummary summary = job(QStringLiteral("j"), status, age);
        summary.error = error;
        summary.message = message;
        QCOMPARE(HistoryRules::note(HistoryRules::situation(summary, now), summary), note);
    }

    void age_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        // Anything under 90 seconds, and anything in the future, reads "just now". From 90 seconds
        // on it counts in whole minutes, rounded down, so 1.5 minutes gives 1.
        QTest::newRow("89.9 seconds") << qint64(89'900) << QStringLiteral("just now");
        QTest::newRow("in the future") << qint64(-600'000) << QStringLiteral("just now");
        QTest::newRow("90 seconds") << qint64(90'000) << QStringLiteral("1 minute ago");
        QTest::newRow("59 minutes") << qint64(59 * 60'000) << QStringLiteral("59 minutes ago");
        // The extra five seconds must not matter, as units are cut and not rounded. In the same
        // way 25 hours is 1 day, and 15 days is 2 weeks.
        QTest::newRow("2 hours") << qint64(2 * 3'600'000 + 5'000) << QStringLiteral("2 hours ago");
        QTest::newRow("1 day") << qint64(25 * 3'600'000) << QStringLiteral("1 day ago");
        QTest::newRow("3 days") << qint64(3 * 86'400'000) << QStringLiteral("3 days ago");
        QTest::newRow("2 weeks") << qint64(15 * 86'400'000LL) << QStringLiteral("2 weeks ago");
        // The LL suffix is needed here: 62 days is 5,356,800,000 ms, more than a 32-bit int holds,
        // and the product would overflow before it became a qint64.
        QTest::newRow("2 months") << qint64(62 * 86'400'000LL) << QStringLiteral("2 months ago");
        QTest::newRow("1 year") << qint64(400 * 86'400'000LL) << QStringLiteral("1 year ago");
    }

    void age()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        // Subtracting the elapsed time means the row with -600,000 ms lies ten minutes ahead of
        // now.
        QCOMPARE(HistoryRules::age(now.addMSecs(-elapsedMs), now), text);
    }

    void webAddressCarriesTheJobAsItsOneQueryItem()
    {
        // The id holds the characters that have a meaning in a URL, so one left unescaped would
        // break the address apart in a way the checks below notice.
        const std::optional<QUrl> url = HistoryRules::webURL(job(QStringLiteral("a b&c=d#e/f?"), JobStatus::completed));
        QVERIFY(url.has_value());
        QCOMPARE(url->scheme(), QStringLiteral("https"));
        QCOMPARE(url->host(), HistoryRules::webDomain());
        QCOMPARE(url->path(), QStringLiteral("/quorvel"));
        // An unescaped '#' would cut the id short and turn the rest into the fragment. An
        // unescaped '&' would make a second query item, which the count below rules out.
        QCOMPARE(url->fragment(), QString());
        const QUrlQuery query(*url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("job"), QUrl::FullyDecoded), QStringLiteral("a b&c=d#e/f?"));
        // Checks the escaped form itself, since decoding could also succeed on looser escaping:
        // '/' and '?' are legal in a query but are escaped here too.
        QVERIFY(url->toString(QUrl::FullyEncoded).endsWith(QStringLiteral("?job=a%20b%26c%3Dd%23e%2Ff%3F")));
    }

    void healthShowsTheFractionOutOf100_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<std::optional<int>>("score");
        // 0.725 is 72.5 out of 100 and goes up to 73, while 0.724 is 72.4 and goes down to 72.
        QTest::newRow("half up") << 0.725 << std::optional<int>(73);
        QTest::newRow("below half") << 0.724 << std::optional<int>(72);
        QTest::newRow("zero") << 0.0 << std::optional<int>(0);
        QTest::newRow("whole") << 1.0 << std::optional<int>(100);
        // Converting a double that doesn't fit an int is undefined in C++, and so is converting
        // NaN. Both must give no score instead of a number.
        QTest::newRow("too large") << 1e300 << std::optional<int>();
        QTest::newRow("not a number") << std::nan("") << std::optional<int>();
    }

    void healthShowsTheFractionOutOf100()
    {
        QFETCH(double, fraction);
        QFETCH(std::optional<int>, score);
        // Compares the optionals themselves, so a missing score and a score of 0 stay different
        // results.
        QCOMPARE(HistoryRules::healthOutOf100(fraction), score);
    }
};

QV_TEST_CLASS(HistoryRulesTest)
#include "HistoryRulesTest.moc"
