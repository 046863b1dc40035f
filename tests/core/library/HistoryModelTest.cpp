/*
 * Runs HistoryModel through loads, deletions and account changes against a scripted HTTP service
 * and a hand-moved clock, and checks the rows, failure text, load time and signals that result. A
 * test sets the reply for a route, starts a model coroutine, runs it to its end and then reads the
 * model's state. Setting a route again replaces its earlier reply, which is how one test moves
 * from a good answer to a failing one. Tests of overlapping work keep a reply open, act while the
 * model waits, and then let the answer through. The merge of history and active jobs is checked on
 * its own from a table, without a service.
 */
#include "TestRegistry.h"

#include "FakeTime.h"
#include "RunTask.h"
#include "StandInService.h"
#include "StateTimeout.h"
#include "core/api/QuorvelAPI.h"
#include "core/library/HistoryModel.h"
#include "core/library/ReadTitles.h"

#include <atomic>
#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;

// QTest keeps data-table values in QVariant, so a type used in addColumn and QFETCH has to be
// known to the meta-type system. The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(qv::AccountIdentity)

namespace {

// An empty tag leaves fileName unset instead of setting it to an empty string, so brief() prints
// two parts for such a row and not a trailing colon.
JobSummary row(const QString& id, JobStatus status, const QString& tag = {})
{
    JobSummary job;
    job.jobId = id;
    job.status = status;
    if (!tag.isEmpty())
        job.fileName = tag;
    return job;
}

// "id:status" or "id:status:tag" per row, to compare lists at a glance.
QStringList brief(const QList<JobSummary>& jobs)
{
    QStringList out;
    // Rows are written in list order, so comparing two results checks the order as well as the
    // contents. A job "a" that is processing with the file name "old" comes out as
    // "a:processing:old".
    for (const JobSummary& job : jobs)
        out << job.jobId + QLatin1Char(':') + jobStatusRawValue(job.status)
                + (job.fileName ? QLatin1Char(':') + *job.fileName : QString());
    return out;
}

// Builds the body both job routes answer with, {"jobs":[{"jobId":"a","status":"completed"}]}.
// Statuses are given as the service's own strings, so the parsing from text to JobStatus is part
// of what a load test covers. No rows gives an empty array, which is a valid answer and not a
// failure.
QByteArray list(const QList<std::pair<const char*, const char*>>& rows)
{
    QJsonArray jobs;
    for (const auto& [id, status] : rows)
        jobs.append(QJsonObject {
            {QStringLiteral("jobId"), QString::fromUtf8(id)}, {QStringLiteral("status"), QString::fromUtf8(status)}});
    return QJsonDocument(QJsonObject {{QStringLiteral("jobs"), jobs}}).toJson(QJsonDocument::Compact);
}

// Goes through AccountIdentity::of so that the tests compare identities built from a user record.
// Either part may be missing, and with both missing the identity names nobody.
AccountIdentity account(std::optional<QString> id, std::optional<QString> email)
{
    return AccountIdentity::of(AuthAPI::User {std::move(id), std::move(email), std::nullopt});
}

// A reply held open until `release` is set: a load whose answer arrives only when the test says.
StandInReply held(const QByteArray& body, std::shared_ptr<std::atomic<bool>> release)
{
    // The flag is shared and on the heap because the closure below outlives this call. It belongs
    // to the reply, not to one request, so a held reply hands out its body once. A test that needs
    // a second answer from the route sets a new reply.
    auto sent = std::make_shared<std::atomic<bool>>(false);
    StandInReply reply = StandInReply::liveStream(
        [body, release, sent]() -> std::optional<QByteArray> {
            // No value ends the stream, which completes the response after the body has gone out.
            if (*sent)
                return std::nullopt;
            // An empty chunk means there is nothing to send yet and keeps the response open. It
            // must stay distinct from the missing value above, which would end the response with
            // no body.
            if (!*release)
                return QByteArray();
            *sent = true;
            return body;
        },
        std::chrono::milliseconds(5), "application/json");
    return reply;
}

// The order of the members matters. The API needs the service's address, and the model holds a
// pointer to the API and uses the clock. Members are destroyed in reverse, so the model goes
// first, while all it refers to still exists.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    ManualClock clock;
    HistoryModel model {&api, clock};

    Rig()
    {
        // Default answers for the routes most tests are not about: a token and an empty list of
        // active jobs. A test that cares about running jobs sets the second route again, which
        // replaces this reply.
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
    }
};

} // namespace

// QTest runs each private slot as a test and takes its rows from the slot of the same name ending
// in _data. Tests that need a service build a new one with a new model, so replies, counts and
// rows don't carry over. ReadTitles::shared() is the exception: it is one object for the whole
// process, so a test that fills it has to empty it.
class HistoryModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        using S = JobStatus;
        QTest::addColumn<QList<JobSummary>>("history");
        QTest::addColumn<QList<JobSummary>>("active");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
        // With nothing active the history isn't touched at all: even the two rows with id "a"
        // stay, in their places.
        QTest::newRow("no active jobs: the history as it came")
            << QList<JobSummary> {row(a, S::pending), row(b, S::completed), row(a, S::failed)} << QList<JobSummary> {}
            << QStringList {QStringLiteral("a:pending"), QStringLiteral("b:completed"), QStringLiteral("a:failed")};
        // The two lists come from separate requests, so the active one can be behind. A completed
        // entry must not go back to processing because of it.
        QTest::newRow("a finished history entry wins over a stale active one")
            << QList<JobSummary> {row(a, S::completed)} << QList<JobSummary> {row(a, S::processing)}
            << QStringList {QStringLiteral("a:completed")};
        // The replacement keeps the position: "a" was second of three and stays second, with the
        // active status.
        QTest::newRow("an unfinished history entry takes the active one in its place")
            << QList<JobSummary> {row(b, S::completed), row(a, S::pending), row(c, S::failed)}
            << QList<JobSummary> {row(a, S::processing)}
            << QStringList {QStringLiteral("b:completed"), QStringLiteral("a:processing"), QStringLiteral("c:failed")};
        // "c" and "b" come out in the order of the active list, not sorted, and the finished "a"
        // follows them.
        QTest::newRow("running jobs the history lacks go first, in the active order")
            << QList<JobSummary> {row(a, S::completed)}
            << QList<JobSummary> {row(c, S::uploadingChunks), row(b, S::processing)}
            << QStringList {
                   QStringLiteral("c:uploading_chunks"), QStringLiteral("b:processing"), QStringLiteral("a:completed")};
        // The tags tell the two active entries apart. The second is dropped: it neither overwrites
        // the first nor goes to the top as a new job, since its id is in the history.
        QTest::newRow("the first of two active entries with one id replaces the history entry")
            << QList<JobSummary> {row(a, S::processing, QStringLiteral("old"))}
            << QList<JobSummary> {row(a, S::processing, QStringLiteral("first")),
                   row(a, S::preparing, QStringLiteral("second"))}
            << QStringList {QStringLiteral("a:processing:first")};
        // Duplicates are judged against the history, not among the active entries, so two rows for
        // an id the history lacks both go in front.
        QTest::newRow("two new active entries with one id are both kept")
            << QList<JobSummary> {row(a, S::completed)}
            << QList<JobSummary> {row(b, S::processing, QStringLiteral("1")), row(b, S::pending, QStringLiteral("2"))}
            << QStringList {
                   QStringLiteral("b:processing:1"), QStringLiteral("b:pending:2"), QStringLiteral("a:completed")};
    }

    // Calls the static function directly. The compact text form makes a mismatch readable, where a
    // list of JobSummary values would not be.
    void merge()
    {
        QFETCH(QList<JobSummary>, history);
        QFETCH(QList<JobSummary>, active);
        QFETCH(QStringList, expected);
        QCOMPARE(brief(HistoryModel::merge(history, active)), expected);
    }

    // The two lists are asked for separately, so one failing must not hide the other. On a first
    // load there are no older rows to show, and the active jobs are all the user can be given.
    void firstLoadShowsRunningJobsEvenWhenTheHistoryFails()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/quorvel/active-jobs"),
            StandInReply::json(200, list({{"r1", "processing"}, {"r2", "uploading_chunks"}})));
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(500, R"({"message":"down"})"));
        runTask(rig.model.load());
        QCOMPARE(brief(rig.model.jobs()),
            (QStringList {QStringLiteral("r1:processing"), QStringLiteral("r2:uploading_chunks")}));
        QVERIFY(rig.model.failure().has_value());
        QVERIFY(!rig.model.failure()->isEmpty());
        // The load time stands for a history that arrived. Showing active jobs alone doesn't set
        // it, so the list can't pass for an up-to-date one.
        QCOMPARE(rig.model.loadedAt(), std::nullopt);
        QVERIFY(!rig.model.isLoading());
    }

    // The active list is the empty one from Rig. An empty answer there must not cover up the
    // failed history: no rows, but a failure to show.
    void firstLoadWithNothingRunningAndAFailingHistoryStaysEmpty()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(500, R"({"message":"down"})"));
        runTask(rig.model.load());
        QVERIFY(rig.model.jobs().isEmpty());
        QVERIFY(rig.model.failure().has_value());
    }

    void aLaterFailedLoadKeepsTheListAndItsTime()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a", "completed"}})));
        runTask(rig.model.load());
        // The manual clock stands still until it is advanced, so the time can be compared exactly
        // instead of within a margin.
        QCOMPARE(rig.model.loadedAt(), rig.clock.now());
        QCOMPARE(rig.model.jobs().size(), 1);
        // The page size is part of the request the service sees, so it is read from the recorded
        // query and not from the model.
        QCOMPARE(rig.service.requests("GET", QStringLiteral("/quorvel/jobs"))
                     .front()
                     .query.queryItemValue(QStringLiteral("limit")),
            QStringLiteral("50"));
        const QDateTime first = rig.clock.now();
        // Five minutes pass before the failing load. Without this step a load that wrongly updated
        // the time would store the same value and go unnoticed.
        rig.clock.advance(std::chrono::minutes(5));
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(500, R"({"message":"down"})"));
        runTask(rig.model.load());
        QCOMPARE(rig.model.jobs().size(), 1);
        QCOMPARE(rig.model.loadedAt(), first);
        QVERIFY(rig.model.failure().has_value());
        // The next good load clears the sentence and moves the time on.
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a", "completed"}})));
        // The clock hasn't moved since the failed load, so the new time is the first one plus five
        // minutes.
        runTask(rig.model.load());
        QCOMPARE(rig.model.failure(), std::nullopt);
        QCOMPARE(rig.model.loadedAt(), rig.clock.now());
    }

    void aLoadAskedForDuringALoadChangesNothing()
    {
        Rig rig;
        StandInReply slow = StandInReply::json(200, list({{"a", "completed"}}));
        // The delay keeps the first load open while the second is asked for. With an instant reply
        // the two might not overlap.
        slow.delay = std::chrono::milliseconds(200);
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), slow);
        // A QCoro task starts running when it is called and goes on to its first suspension, so
        // the loading flag is already set on the next line, before the event loop has run.
        QCoro::Task<void> first = rig.model.load();
        QVERIFY(rig.model.isLoading());
        // The spy is made after the first load has begun, so the notification for that start isn't
        // counted. A change seen now would come from the second call.
        QSignalSpy changes(&rig.model, &HistoryModel::changed);
        runTask(rig.model.load());
        QCOMPARE(changes.count(), 0);
        // The first load is awaited last, so the request counts below cover both calls. One
        // request per route shows the second call sent nothing of its own.
        runTask(std::move(first));
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 1);
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/active-jobs")), 1);
        QCOMPARE(rig.model.jobs().size(), 1);
    }

    // Views rebuild on these signals, so a reload that brings equal rows has to leave both silent.
    // The test checks just the list and failure signals.
    void anUnchangedReloadNotifiesOnlyTheLoadingFlagAndTime()
    {
        Rig rig;
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a", "completed"}})));
        runTask(rig.model.load());
        // Made after the first load, which does change the list from empty to one row and would
        // otherwise be counted.
        QSignalSpy jobs(&rig.model, &HistoryModel::jobsChanged);
        QSignalSpy failures(&rig.model, &HistoryModel::failureChanged);
        runTask(rig.model.load());
        QCOMPARE(jobs.count(), 0);
        QCOMPARE(failures.count(), 0);
    }

    void deletingDropsEveryRowOfTheJobOnlyWhenTheServiceAgrees()
    {
        Rig rig;
        // Two rows share the id "a", with "b" between them, so removing just the first match, or a
        // run of neighbours, would show up in the result.
        rig.model.setJobs({row(QStringLiteral("a"), JobStatus::completed), row(QStringLiteral("b"), JobStatus::failed),
            row(QStringLiteral("a"), JobStatus::processing)});
        ReadTitles::shared().remember(QStringLiteral("a"), QStringLiteral("Sam"));
        ReadTitles::shared().remember(QStringLiteral("b"), QStringLiteral("Alex"));
        rig.service.on("DELETE", QStringLiteral("/quorvel/job/a"), StandInReply::json(500, R"({"message":"no"})"));
        runTask(rig.model.deleteJob(QStringLiteral("a")));
        // A refused deletion changes nothing the user has: the three rows and the kept title stay,
        // and a failure says why. Rows must not be removed ahead of the service's answer.
        QCOMPARE(rig.model.jobs().size(), 3);
        QVERIFY(rig.model.failure().has_value());
        QVERIFY(ReadTitles::shared().title(QStringLiteral("a")));
        rig.service.on("DELETE", QStringLiteral("/quorvel/job/a"), StandInReply::json(200, "{}"));
        runTask(rig.model.deleteJob(QStringLiteral("a")));
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("b:failed")});
        // The title this computer kept for the read goes with it, and only that one.
        QCOMPARE(ReadTitles::shared().title(QStringLiteral("a")), std::nullopt);
        QCOMPARE(ReadTitles::shared().title(QStringLiteral("b")), std::optional(QStringLiteral("Alex")));
        // The titles are shared by the whole process, so they are emptied here to keep them from
        // reaching tests that run later.
        ReadTitles::shared().forgetAll();
        // A deletion that succeeds also clears the failure left by the refused one. The load time
        // is still unset, because neither setJobs nor deleteJob counts as a load.
        QCOMPARE(rig.model.failure(), std::nullopt);
        QCOMPARE(rig.model.loadedAt(), std::nullopt);
    }

    void deletingAnIdNotInTheListStillAsksTheService()
    {
        Rig rig;
        rig.model.setJobs({row(QStringLiteral("a"), JobStatus::completed)});
        // The id holds a space, so it must be escaped on the way out. Routes and lookups use the
        // decoded path, while target keeps the bytes as they were sent.
        rig.service.on("DELETE", QStringLiteral("/quorvel/job/x y"), StandInReply::json(200, "{}"));
        runTask(rig.model.deleteJob(QStringLiteral("x y")));
        const auto requests = rig.service.requests("DELETE", QStringLiteral("/quorvel/job/x y"));
        QCOMPARE(requests.size(), size_t(1));
        // The id is one encoded path segment.
        QCOMPARE(requests.front().target, QByteArray("/quorvel/job/x%20y"));
        // The service agreed, but no row has that id, so the list stays as it was and no failure
        // is set.
        QCOMPARE(rig.model.jobs().size(), 1);
        QCOMPARE(rig.model.failure(), std::nullopt);
    }

    void anEmptyIdIsRefusedBeforeAnythingIsSent()
    {
        Rig rig;
        // The row itself has an empty id, so a deletion that went ahead would match it. It has to
        // survive.
        rig.model.setJobs({row(QString(), JobStatus::failed)});
        runTask(rig.model.deleteJob(QString()));
        QCOMPARE(rig.model.failure(), std::optional<QString>(QStringLiteral("That read's id is not valid.")));
        QCOMPARE(rig.model.jobs().size(), 1);
        // Looks through every recorded request instead of one route, because with an empty id the
        // path a DELETE would have gone to isn't worth guessing.
        for (const StandInRequest& request : rig.service.requests())
            QVERIFY2(request.method != "DELETE", request.target.constData());
    }

    // The list is kept for the account it belongs to and cleared for any other, before that one's
    // first load: its rows, the failure that would say "the last list we had" and the load time.
    void anotherAccountFindsNothingOfTheList_data()
    {
        QTest::addColumn<AccountIdentity>("next");
        QTest::addColumn<bool>("kept");
        const std::optional<QString> none;
        QTest::newRow("the same account") << account(QStringLiteral("7"), QStringLiteral("a@example.com")) << true;
        // An address can change within one account, so an equal id is enough to keep the list.
        QTest::newRow("the same id under a new address")
            << account(QStringLiteral("7"), QStringLiteral("new@example.com")) << true;
        // The leading space and the capitals must not count, or one account would lose its list
        // over how its address was typed.
        QTest::newRow("the same address, no id, other case") << account(none, QStringLiteral(" A@Example.com")) << true;
        // The reverse case: the address is equal but the ids differ, so this is someone else and
        // the list goes.
        QTest::newRow("another id") << account(QStringLiteral("8"), QStringLiteral("a@example.com")) << false;
        QTest::newRow("another address, no id") << account(none, QStringLiteral("b@example.com")) << false;
        // With neither part there is nothing to match on, and the list is cleared rather than
        // shown to an unknown user.
        QTest::newRow("an account that names nobody") << account(none, none) << false;
    }
    void anotherAccountFindsNothingOfTheList()
    {
        QFETCH(AccountIdentity, next);
        QFETCH(bool, kept);
        Rig rig;
        // The return value says whether the list was dropped for a different account. The first
        // account replaces none, so it is false.
        QVERIFY(!rig.model.setAccount(account(QStringLiteral("7"), QStringLiteral("a@example.com"))));
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a", "completed"}})));
        runTask(rig.model.load());
        // One good load followed by a failing one leaves rows, load time and failure all set, so
        // the checks below can see each of them being kept or cleared.
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(500, R"({"message":"down"})"));
        runTask(rig.model.load());
        QVERIFY(rig.model.failure() && rig.model.loadedAt());

        QSignalSpy jobs(&rig.model, &HistoryModel::jobsChanged);
        QCOMPARE(rig.model.setAccount(next), !kept);
        QCOMPARE(brief(rig.model.jobs()), kept ? QStringList {QStringLiteral("a:completed")} : QStringList());
        QCOMPARE(rig.model.failure().has_value(), kept);
        QCOMPARE(rig.model.loadedAt().has_value(), kept);
        // Clearing notifies once, and keeping the list notifies nothing.
        QCOMPARE(jobs.count(), kept ? 0 : 1);
    }

    // A load the last account started is on its way when another account signs in: its request is
    // dropped, its list never shows, and the same load starts over for the new account, which sees
    // its own list or its own failure without asking again.
    void aLoadOfTheLastAccountLandsNowhere_data()
    {
        QTest::addColumn<bool>("ownLoadFails");
        QTest::newRow("its own list arrives") << false;
        QTest::newRow("its own list fails") << true;
    }
    void aLoadOfTheLastAccountLandsNowhere()
    {
        QFETCH(bool, ownLoadFails);
        Rig rig;
        rig.model.setAccount(account(QStringLiteral("1"), QStringLiteral("a@example.com")));
        auto release = std::make_shared<std::atomic<bool>>(false);
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), held(list({{"a-read", "completed"}}), release));
        QCoro::Task<void> last = rig.model.load();
        QVERIFY(rig.model.isLoading());
        // Waits until the service holds the request. The route gets a new reply further down, and
        // a request that arrived after that would receive the new account's answer, leaving
        // nothing of the old load to drop.
        QTRY_COMPARE_WITH_TIMEOUT(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 1, stateTimeoutMs);

        QStringList shown;
        QObject scope;
        // Records the rows at each change, so an old row that shows up briefly and is replaced is
        // caught too. The scope object is declared after the list it writes to and so is destroyed
        // first, which cuts the connection before the list goes.
        connect(&rig.model, &HistoryModel::jobsChanged, &scope, [&] { shown << brief(rig.model.jobs()); });
        // The new reply must be in place before the account changes, since the change itself
        // starts the load again.
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"),
            ownLoadFails ? StandInReply::json(500, R"({"message":"down"})")
                         : StandInReply::json(200, list({{"b-read", "processing"}})));
        QVERIFY(rig.model.setAccount(account(QStringLiteral("2"), QStringLiteral("b@example.com"))));
        // Loading still, now for the new account; a load it asks for meanwhile returns at once.
        QVERIFY(rig.model.isLoading());
        runTask(rig.model.load());
        *release = true;
        // The task of the first load also carries the restarted one: when it ends, the new
        // account's load is done and the loading flag is off.
        runTask(std::move(last));
        QVERIFY(!rig.model.isLoading());
        // Two requests on each route: one for the dropped load and one for its restart. The load
        // asked for in between added none.
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 2);
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/active-jobs")), 2);
        const QStringList own = ownLoadFails ? QStringList() : QStringList {QStringLiteral("b-read:processing")};
        QCOMPARE(brief(rig.model.jobs()), own);
        QCOMPARE(rig.model.failure().has_value(), ownLoadFails);
        QVERIFY2(!shown.join(QLatin1Char(',')).contains(QStringLiteral("a-read")), qPrintable(shown.join(u',')));
    }

    // The account's session ends while a load waits on its first answer: the load asks nothing
    // more (its next request would carry no session, or the next account's), keeps the list, and no
    // load starts until an account is set again; the same account back loads as before.
    void aLoadWhoseSessionEndedAsksNothingMore()
    {
        Rig rig;
        rig.model.setAccount(account(QStringLiteral("1"), QStringLiteral("a@example.com")));
        rig.model.setJobs({row(QStringLiteral("a-read"), JobStatus::completed)});
        auto release = std::make_shared<std::atomic<bool>>(false);
        // A load asks for the active jobs first and for the history after that. Holding the first
        // answer stops it between the two requests.
        rig.service.on("GET", QStringLiteral("/quorvel/active-jobs"), held(list({}), release));
        rig.service.on(
            "GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a-read", "completed"}})));
        QCoro::Task<void> load = rig.model.load();
        QTRY_COMPARE_WITH_TIMEOUT(rig.service.count("GET", QStringLiteral("/quorvel/active-jobs")), 1, stateTimeoutMs);

        // Ends the run without clearing the rows, unlike a change to another account. Releasing
        // the reply afterwards gives the load its chance to go on wrongly.
        rig.model.endAccountRun();
        *release = true;
        runTask(std::move(load));
        QVERIFY(!rig.model.isLoading());
        // Without an account this load has to return without a request, so the counts stay at the
        // one active-jobs request from before and no history request.
        runTask(rig.model.load());
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/active-jobs")), 1);
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 0);
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("a-read:completed")});

        // The held reply gives its body once, so the route gets a plain answer for the load that
        // follows.
        rig.service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
        // False, because the list still belongs to this account. Setting it is nevertheless what
        // allows loads again.
        QVERIFY(!rig.model.setAccount(account(QStringLiteral("1"), QStringLiteral("a@example.com"))));
        runTask(rig.model.load());
        QCOMPARE(rig.service.count("GET", QStringLiteral("/quorvel/jobs")), 1);
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("a-read:completed")});
    }

    // The model goes while a load or a deletion waits on the service: the request is cancelled and the
    // work ends with the model, never reaching into it afterwards.
    void workOnItsWayEndsWithTheModel_data()
    {
        // The row names the route whose answer is held. For the load that is the second request,
        // after the active jobs have been answered; for the deletion it is the DELETE itself.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("a load") << QByteArray("GET") << QStringLiteral("/quorvel/jobs");
        QTest::newRow("a deletion") << QByteArray("DELETE") << QStringLiteral("/quorvel/job/a");
    }
    void workOnItsWayEndsWithTheModel()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // Built by hand instead of with Rig, because the model has to be destroyed in the middle
        // of the test while the service, API and clock live on.
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        ManualClock clock;
        service.on("GET", QStringLiteral("/csrf-token"), StandInReply::json(200, R"({"csrfToken":"t"})"));
        service.on("GET", QStringLiteral("/quorvel/active-jobs"), StandInReply::json(200, R"({"jobs":[]})"));
        auto release = std::make_shared<std::atomic<bool>>(false);
        service.on(method, path, held(list({{"a", "completed"}}), release));
        auto model = std::make_unique<HistoryModel>(&api, clock);
        model->setJobs({row(QStringLiteral("a"), JobStatus::completed)});
        QCoro::Task<void> work = method == "GET" ? model->load() : model->deleteJob(QStringLiteral("a"));
        // The model may go only once the request is really open at the service, otherwise the test
        // would not cover work that waits on an answer.
        QTRY_COMPARE_WITH_TIMEOUT(service.count(method, path), 1, stateTimeoutMs);

        model.reset();
        // Were the request still open, its answer would now resume the work into the model gone.
        *release = true;
        // The task must still come to an end after its model is gone, so whoever awaits it isn't
        // left waiting.
        runTask(std::move(work));
    }

    void aReadDeletedWhileALoadRunsDoesNotComeBackWithThatLoad()
    {
        Rig rig;
        rig.model.setJobs(
            {row(QStringLiteral("a"), JobStatus::completed), row(QStringLiteral("b"), JobStatus::completed)});
        // The service listed the read before it deleted it, and answers only after the deletion.
        StandInReply stale = StandInReply::json(200, list({{"a", "completed"}, {"b", "completed"}}));
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Holds the complete answer back until the flag is set, so the list with "a" in it reaches
        // the model after the deletion has finished.
        stale.heldUntil = release;
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), stale);
        rig.service.on("DELETE", QStringLiteral("/quorvel/job/a"), StandInReply::json(200, "{}"));
        QCoro::Task<void> load = rig.model.load();
        runTask(rig.model.deleteJob(QStringLiteral("a")));
        // Confirms the overlap: the deletion ran from start to end while the load was still open.
        QVERIFY(rig.model.isLoading());
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("b:completed")});
        *release = true;
        runTask(std::move(load));
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("b:completed")});
        // Only that load: a later list that holds the id again shows it.
        rig.service.on("GET", QStringLiteral("/quorvel/jobs"), StandInReply::json(200, list({{"a", "completed"}})));
        // The model leaves out a deleted id for the load that was running at the time and then
        // forgets it. Keeping it longer would hide a row the service really lists.
        runTask(rig.model.load());
        QCOMPARE(brief(rig.model.jobs()), QStringList {QStringLiteral("a:completed")});
    }
};

// The class is declared in a .cpp file, so the moc output its Q_OBJECT needs is included below,
// where the full class is visible.
QV_TEST_CLASS(HistoryModelTest)
#include "HistoryModelTest.moc"
