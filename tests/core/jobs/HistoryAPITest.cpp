#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/JsonBounds.h"
#include "core/api/QuorvelAPI.h"
#include "core/api/QuorvelAPIError.h"
#include "core/jobs/HistoryAPI.h"

#include <memory>

#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Member order matters: `api` needs the running service's address and `history` points at `api`,
// so each must be built after the one it uses. Destruction then runs the other way round.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    HistoryAPI history {&api};
};

// A "jobs" reply of `count` rows "job-0", "job-1", ...
QByteArray jobList(int count)
{
    QByteArray body = R"({"jobs":[)";
    for (int i = 0; i < count; ++i) {
        // The comma goes before each row but the first, so a count of 0 still gives the valid body
        // {"jobs":[]}.
        if (i > 0)
            body += ',';
        body += R"({"jobId":"job-)" + QByteArray::number(i) + R"(","status":"completed"})";
    }
    return body + "]}";
}

} // namespace

class HistoryAPITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limit sent lies between 1 and 100: 0 and -4 go up to 1, 250 comes down to 100, and 20
    // passes unchanged.
    void limitIsClamped_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("sent");
        QTest::newRow("default") << HistoryAPI::defaultLimit << "50";
        QTest::newRow("zero") << 0 << "1";
        QTest::newRow("negative") << -4 << "1";
        QTest::newRow("above the most") << 250 << "100";
        QTest::newRow("within") << 20 << "20";
    }

    void limitIsClamped()
    {
        QFETCH(int, limit);
        QFETCH(QString, sent);
        Rig rig;
        rig.service.on("GET", "/quorvel/jobs", StandInReply::json(200, R"({"jobs":[]})"));
        QVERIFY(runTask(rig.history.jobs(limit)).isEmpty());
        QCOMPARE(rig.service.requests().front().query.queryItemValue("limit"), sent);
        // The raw target is compared as well, which shows that the limit is the one query item
        // sent.
        QCOMPARE(rig.service.requests().front().target, QByteArray("/quorvel/jobs?limit=") + sent.toLatin1());
    }

    // A field of the wrong type or with an unknown value costs that field, not the row or the
    // list. This is the counterpart of `brokenListFailsWithTheDecodingError`, where the shape of
    // the list itself is wrong.
    void rowsComeInReplyOrderAndReadLeniently()
    {
        Rig rig;
        rig.service.on("GET", "/quorvel/jobs", StandInReply::json(200, R"({"jobs":[
            {"jobId":"b","status":"completed","healthScore":0.42,"messageCount":"12"},
            {"jobId":"a","status":"mystery","progress":"42","createdAt":"yesterday"},
            {"status":"failed","error":7}]})"));
        const QList<JobSummary> rows = runTask(rig.history.jobs());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).jobId, QStringLiteral("b"));
        // A number sent as the string "12" is still read as a number.
        QCOMPARE(rows.at(0).messageCount, 12);
        // The unknown status "mystery" falls back to pending.
        QCOMPARE(rows.at(1).status, JobStatus::pending);
        QCOMPARE(rows.at(1).progressPercentage, 42.0);
        QCOMPARE(rows.at(1).createdAt, std::nullopt);
        // A row without an id is kept with an empty one. Its error is the number 7, which is not
        // text and so counts as no error.
        QCOMPARE(rows.at(2).jobId, QString());
        QCOMPARE(rows.at(2).error, std::nullopt);
    }

    void brokenListFailsWithTheDecodingError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no jobs key") << QByteArray(R"({"items":[]})");
        QTest::newRow("jobs not a list") << QByteArray(R"({"jobs":{}})");
        // The first row is good, yet the whole list fails: one element that is no object is
        // enough.
        QTest::newRow("a row that is a string") << QByteArray(R"({"jobs":[{"jobId":"a"},"b"]})");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }

    // Both calls get the same body with status 200, so the body alone causes the failure. `jobs`
    // reports it as a decoding error and `activeJobs` gives an empty list.
    void brokenListFailsWithTheDecodingError()
    {
        QFETCH(QByteArray, body);
        Rig rig;
        rig.service.on("GET", "/quorvel/jobs", StandInReply::json(200, body));
        rig.service.on("GET", "/quorvel/active-jobs", StandInReply::json(200, body));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(rig.history.jobs()).kind(), QuorvelAPIError::Kind::decoding);
        QVERIFY(runTask(rig.history.activeJobs()).isEmpty());
    }

    void activeJobsNeverFail_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("rows");
        QTest::newRow("two running") << 200 << QByteArray(R"({"jobs":[{"jobId":"a"},{"jobId":"b"}]})") << 2;
        QTest::newRow("JSON null") << 200 << QByteArray("null") << 0;
        QTest::newRow("status 500") << 500 << QByteArray("{}") << 0;
        QTest::newRow("status 401") << 401 << QByteArray("{}") << 0;
    }

    // The rows with status 500 and 401 come back as an empty list rather than an exception, so a
    // caller can't tell a failure from no running jobs.
    void activeJobsNeverFail()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, rows);
        Rig rig;
        rig.service.on("GET", "/quorvel/active-jobs", StandInReply::json(status, body));
        QCOMPARE(runTask(rig.history.activeJobs()).size(), rows);
        // `activeJobs` takes no limit and sends no query at all.
        QVERIFY(!rig.service.requests().front().target.contains('?'));
    }

    // The service may send more rows than were asked for, so the limit is applied again to the
    // reply. A shorter reply is kept whole.
    void aListKeepsAtMostTheRowsAskedFor_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("kept");
        QTest::newRow("fewer than asked") << 50 << 30 << 30;
        QTest::newRow("as many as asked") << 50 << 50 << 50;
        QTest::newRow("thousands for fifty") << 50 << 5'000 << 50;
        QTest::newRow("thousands for twenty") << 20 << 5'000 << 20;
        // The cut follows the clamped limit, not the 250 passed in.
        QTest::newRow("thousands for more than the most") << 250 << 5'000 << HistoryAPI::maximumLimit;
    }

    void aListKeepsAtMostTheRowsAskedFor()
    {
        QFETCH(int, limit);
        QFETCH(int, sent);
        QFETCH(int, kept);
        Rig rig;
        rig.service.on("GET", "/quorvel/jobs", StandInReply::json(200, jobList(sent)));
        const QList<JobSummary> rows = runTask(rig.history.jobs(limit));
        QCOMPARE(rows.size(), kept);
        // The first rows of the reply, in its order.
        QCOMPARE(rows.front().jobId, QStringLiteral("job-0"));
        // Ids count from 0, so 50 kept rows end at "job-49". With the check on the first row this
        // shows that the cut takes rows off the end.
        QCOMPARE(rows.back().jobId, QStringLiteral("job-%1").arg(kept - 1));
    }

    void aRowPastTheLimitThatIsNoObjectStillFailsTheList()
    {
        Rig rig;
        QByteArray body = jobList(60);
        // Putting the string before the last "]" makes it row 61, while the default limit keeps
        // 50. The list still fails, so rows are checked before or apart from the cut.
        body.insert(body.lastIndexOf(']'), ",\"b\"");
        rig.service.on("GET", "/quorvel/jobs", StandInReply::json(200, body));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(rig.history.jobs()).kind(), QuorvelAPIError::Kind::decoding);
    }

    // A list of reads carrying, in a member no reader knows, eight thousand arrays nested a thousand
    // deep (16 MB): Qt alone builds eight million nodes of it. Held to its bounds, what is parsed
    // is a thirtieth of the bytes and the reads read as they are.
    void deepNestingInAnUnknownMemberLeavesTheReads()
    {
        // One chain is 2000 bytes. With the commas between them, 8000 chains come to 16,007,999
        // bytes.
        const QByteArray chain = QByteArray(1000, '[') + QByteArray(1000, ']');
        QByteArray body = R"({"nested":[)";
        for (int i = 0; i < 8000; ++i)
            body += (i > 0 ? "," : "") + chain;
        // `mid(1)` drops the opening brace of the job list, so its "jobs" member continues the
        // object begun with "nested" and the whole stays one valid JSON object.
        body += "]," + jobList(3).mid(1);
        QVERIFY(body.size() > 16'000'000);
        // Pruning is first checked by itself, for the number of containers and the bytes left. The
        // request further down then shows that the rows survive on the real path.
        const JsonBounds::Pruned pruned = JsonBounds::prune(body);
        QVERIFY(pruned.containers <= JsonBounds::maximumContainers);
        QVERIFY(pruned.bytes.size() < body.size() / 25);

        // Streamed, as a body that compresses this well is refused by the network layer as a bomb.
        QList<QByteArray> pieces;
        // Pieces of 1 MiB; `mid` returns a shorter last one when fewer bytes are left.
        for (qsizetype at = 0; at < body.size(); at += 1 << 20)
            pieces.append(body.mid(at, 1 << 20));
        Rig rig;
        rig.service.on("GET", "/quorvel/jobs", StandInReply::stream(pieces, {}, "application/json"));
        const QList<JobSummary> rows = runTask(rig.history.jobs());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(2).jobId, "job-2");
    }

    // With no limit of its own to go by, `activeJobs` keeps at most `maximumLimit` rows of the
    // 5000 sent.
    void runningJobsKeepAtMostTheMost()
    {
        Rig rig;
        rig.service.on("GET", "/quorvel/active-jobs", StandInReply::json(200, jobList(5'000)));
        QCOMPARE(runTask(rig.history.activeJobs()).size(), HistoryAPI::maximumLimit);
    }

    void activeJobsWithoutAConnection()
    {
        QUrl gone;
        {
            // The inner scope ends the service before the calls below, so the address was in use a
            // moment ago but nothing answers there now. The URL has to be copied out before the
            // scope closes.
            StandInService closed;
            gone = closed.baseUrl();
        }
        QuorvelAPI api(gone);
        HistoryAPI history(&api);
        QVERIFY(runTask(history.activeJobs()).isEmpty());
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(history.jobs()).kind(), QuorvelAPIError::Kind::network);
    }

    // Deleting first needs a token from /csrf-token, which the DELETE must then carry in its
    // x-csrf-token header. The 204 has no body, and the task must end without trying to read one.
    void deleteSucceedsOnAnEmpty204()
    {
        Rig rig;
        rig.service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        rig.service.on("DELETE", "/quorvel/job/a b", StandInReply::text(204, {}));
        runTask(rig.history.deleteJob(QStringLiteral("a b")));
        const auto deletes = rig.service.requests("DELETE", "/quorvel/job/a b");
        QCOMPARE(deletes.size(), size_t(1));
        // The route is registered under the decoded path, while `target` holds what was sent,
        // where the space has to be %20.
        QCOMPARE(deletes.front().target, QByteArray("/quorvel/job/a%20b"));
        QCOMPARE(deletes.front().header("x-csrf-token"), QByteArray("t1"));
    }

    // An empty id would leave the path without its last segment, and "." or ".." would be resolved
    // away as dot segments, so the request would address something other than a job.
    void deleteRefusesAnIdThatIsNoSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void deleteRefusesAnIdThatIsNoSegment()
    {
        QFETCH(QString, id);
        Rig rig;
        QCOMPARE(
            runTaskExpecting<QuorvelAPIError>(rig.history.deleteJob(id)).kind(), QuorvelAPIError::Kind::badRequest);
        // The refusal comes before any traffic; not even the token is fetched.
        QVERIFY(rig.service.requests().empty());
    }

    // Unlike `activeJobs`, a delete does not hide its failure: the 404 reaches the caller as
    // `notFound`.
    void deleteFailurePassesOn()
    {
        Rig rig;
        rig.service.on("DELETE", "/quorvel/job/a", StandInReply::json(404, "{}"));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(rig.history.deleteJob("a")).kind(), QuorvelAPIError::Kind::notFound);
    }
};

// As a .cpp file with a Q_OBJECT class, it has to include its own moc output after the class.
QV_TEST_CLASS(HistoryAPITest)
#include "HistoryAPITest.moc"
