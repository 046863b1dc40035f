#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/analysis/ParticipantResolveModel.h"
#include "core/api/QuorvelAPI.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using Kind = ParticipantResolveModel::Phase::Kind;

// Lets the phase kind be used as a data column in the tables below.
Q_DECLARE_METATYPE(qv::ParticipantResolveModel::Phase::Kind)

namespace {

const QString snapshotPath = QStringLiteral("/quorvel/job/job-1");
const QString participantsPath = QStringLiteral("/quorvel/job/job-1/participants");
const QString conversationPath = QStringLiteral("/quorvel/job/job-1/conversation");

// "Me" is a self word, so load() settles this pair without help. Tests that confirm straight after
// loading rely on that.
const QByteArray twoCandidates = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Me","messageCount":12}]})";
// None of these names is a role word, so nothing is chosen automatically and a test has to assign
// both sides itself.
const QByteArray threeCandidates = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Bob","messageCount":30},{"name":"Carol","messageCount":3}]})";
// Alice and Bob carry no role word either, so this snapshot brings a notice but no automatic pair.
const QByteArray extractionNotice = R"({"status":"awaiting_participants",
    "extractionNotice":{"code":"low_yield","title":"Fewer messages than expected","usableMessages":80},
    "participantCandidates":[{"name":"Alice","messageCount":40},{"name":"Bob","messageCount":30}]})";
// Offers threads and candidates at once, to show which of the two the model takes up first.
const QByteArray conversationsAndCandidates = R"({"status":"awaiting_participants",
    "awaitingAction":"choose_conversation",
    "conversationThreads":[{"threadId":"t-1","messageCount":5},{"threadId":"t-2","messageCount":50}],
    "participantCandidates":[{"name":"Alice"},{"name":"Me"}]})";

// Member order matters: the api takes its address from the service and the model takes the api, so
// they are built in that order. Destruction runs in reverse, so the model goes first, while the
// api and the event list it uses still exist.
struct Rig
{
    StandInService service;
    QuorvelAPI api {service.baseUrl()};
    QStringList events;
    ParticipantResolveModel model {
        QStringLiteral("job-1"), api, [this](const QString& event) { events.append(event); }};

    // The token route is answered for each Rig, so tests that post do not have to register it
    // themselves.
    Rig() { service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})")); }

    void snapshot(const QByteArray& body) { service.on("GET", snapshotPath, StandInReply::json(200, body)); }
    void load() { runTask(model.load()); }
    // Reads the body of the latest POST to the participants path. With no such POST it returns an
    // empty object, so a comparison with expected content fails instead of reading past the end of
    // the list.
    QJsonObject sentConfirmation() const
    {
        const auto posts = service.requests("POST", participantsPath);
        return posts.empty() ? QJsonObject() : QJsonDocument::fromJson(posts.back().body).object();
    }
};

} // namespace

class ParticipantResolveModelTest : public QObject
{
    Q_OBJECT

private slots:
    void startsLoading()
    {
        Rig rig;
        QCOMPARE(rig.model.id(), QStringLiteral("job-1"));
        // The model reports loading from construction, before load() has been called.
        QCOMPARE(rig.model.phase().kind, Kind::loading);
        QVERIFY(rig.model.selection().candidates().isEmpty());
        QVERIFY(!rig.model.conversation());
    }

    void loadDecidesThePhase_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<Kind>("phase");
        QTest::addColumn<QString>("failure");
        QTest::newRow("two candidates") << twoCandidates << Kind::choosing << QString();
        QTest::newRow("three candidates") << threeCandidates << Kind::choosing << QString();
        // A pair needs two names, so a single candidate fails with the fixed sentence, just as a
        // snapshot without a candidate list does.
        QTest::newRow("one candidate") << QByteArray(R"({"participantCandidates":[{"name":"Alice"}]})") << Kind::failed
                                       << ParticipantResolveModel::cannotResolveSentence;
        QTest::newRow("no candidate list") << QByteArray(R"({"status":"awaiting_participants"})") << Kind::failed
                                           << ParticipantResolveModel::cannotResolveSentence;
        QTest::newRow("conversations win over candidates")
            << conversationsAndCandidates << Kind::choosingConversation << QString();
    }

    void loadDecidesThePhase()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(Kind, phase);
        QFETCH(QString, failure);
        Rig rig;
        rig.snapshot(snapshot);
        rig.load();
        QCOMPARE(rig.model.phase().kind, phase);
        QCOMPARE(rig.model.phase().failure, failure);
        // One load means one GET, in the failed rows too: an unusable snapshot is not fetched
        // again.
        QCOMPARE(rig.service.count("GET", snapshotPath), 1);
        if (phase == Kind::choosingConversation) {
            QVERIFY(rig.model.conversation());
            // The thread with 50 messages is preselected over the one with 5, although it comes
            // second in the list.
            QCOMPARE(rig.model.conversation()->selectedId(), QStringLiteral("t-2"));
            // While a conversation has to be chosen, the candidates in the same snapshot are not
            // loaded into the selection.
            QVERIFY(rig.model.selection().candidates().isEmpty());
        }
    }

    void candidatesAreDecidedWithTheUserCalledMe()
    {
        Rig rig;
        rig.snapshot(twoCandidates);
        rig.load();
        // Alice is listed first and has 40 messages against 12, yet "Me" becomes the user's side:
        // the word decides, not the position or the count.
        QCOMPARE(rig.model.selection().meName(), QStringLiteral("Me"));
        QCOMPARE(rig.model.selection().themName(), QStringLiteral("Alice"));
        QVERIFY(rig.model.selection().isSettled());
    }

    void failedFetchShowsTheErrorSentence()
    {
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(404, R"({"message":"That read is gone."})"));
        rig.load();
        QCOMPARE(rig.model.phase().kind, Kind::failed);
        // Checks that some sentence is shown, without fixing its wording.
        QVERIFY(!rig.model.phase().failure.isEmpty());
    }

    void emptyJobIdIsRefusedBeforeSending()
    {
        StandInService service;
        QuorvelAPI api {service.baseUrl()};
        // Built without the event callback, which is optional.
        ParticipantResolveModel model {QString(), api};
        runTask(model.load());
        QCOMPARE(model.phase().kind, Kind::failed);
        // Counts requests on all paths, so not even a token may be fetched for an empty job id.
        // QCOMPARE wants the same type on both sides, hence size_t.
        QCOMPARE(service.requests().size(), size_t(0));
    }

    void confirmSendsThePairAndRecordsTheEvent()
    {
        Rig rig;
        rig.snapshot(twoCandidates);
        rig.service.on("POST", participantsPath, StandInReply::json(200, "{}"));
        rig.load();
        runTask(rig.model.confirm());
        QCOMPARE(rig.model.phase().kind, Kind::done);
        const QJsonObject sent = rig.sentConfirmation();
        // The mapping is keyed by the candidate's name, with the role as value: "Me" maps to YOU
        // and "Alice" to THEM.
        QCOMPARE(sent.value("mapping").toObject(), (QJsonObject {{"Me", "YOU"}, {"Alice", "THEM"}}));
        // The snapshot had no extraction notice, so there is nothing to acknowledge and the key
        // must be absent, not just empty.
        QVERIFY(!sent.contains("resolverDecisions"));
        QCOMPARE(rig.events, QStringList {ParticipantResolveModel::participantsConfirmedEvent});
        // The model never follows the job: one snapshot, one answer.
        QCOMPARE(rig.service.count("GET", snapshotPath), 1);
    }

    void confirmWithTheNoticeAcknowledgesIt()
    {
        Rig rig;
        rig.snapshot(extractionNotice);
        rig.service.on("POST", participantsPath, StandInReply::json(200, "{}"));
        rig.load();
        QVERIFY(rig.model.extractionNotice());
        // Both roles are set by hand, because confirm() does nothing without a valid pair.
        rig.model.selection().assign(QStringLiteral("Bob"), ParticipantSelection::Role::me);
        rig.model.selection().assign(QStringLiteral("Alice"), ParticipantSelection::Role::them);
        runTask(rig.model.confirm());
        QCOMPARE(rig.model.phase().kind, Kind::done);
        // Confirming while a notice is present sends the acknowledgement along with the mapping,
        // with no separate call.
        QCOMPARE(rig.sentConfirmation().value("resolverDecisions").toObject(),
            (QJsonObject {{"acknowledge_extraction_yield", true}}));
    }

    void confirmWithoutValidSelectionDoesNothing()
    {
        Rig rig;
        rig.snapshot(threeCandidates);
        rig.load();
        // Fills one side only, so the pair stays invalid.
        rig.model.selection().assign(QStringLiteral("Alice"), ParticipantSelection::Role::me);
        QSignalSpy phase(&rig.model, &ParticipantResolveModel::phaseChanged);
        runTask(rig.model.confirm());
        QCOMPARE(rig.model.phase().kind, Kind::choosing);
        // Zero signals show that the model did not pass through submitting and back. The end phase
        // alone would not reveal that.
        QCOMPARE(phase.count(), 0);
        QCOMPARE(rig.service.count("POST", participantsPath), 0);
        QVERIFY(rig.events.isEmpty());
    }

    void reviewRequiredReloadsWithTheNotice()
    {
        Rig rig;
        // The first GET answers load(), and the second answers the reload that the refused
        // confirmation sets off.
        rig.service.onSequence(
            "GET", snapshotPath, {StandInReply::json(200, threeCandidates), StandInReply::json(200, extractionNotice)});
        // This code is what separates a reload from a failure. The same 400 status with another
        // code, or with none, ends in failed, as otherBadRequestsFail shows.
        rig.service.on("POST", participantsPath,
            StandInReply::json(400, R"({"code":"QUORVEL_EXTRACTION_REVIEW_REQUIRED","message":"Review the notice."})"));
        rig.load();
        rig.model.selection().assign(QStringLiteral("Bob"), ParticipantSelection::Role::me);
        rig.model.selection().assign(QStringLiteral("Alice"), ParticipantSelection::Role::them);
        QList<Kind> phases;
        // Connected after the first load, so the list holds just the phases caused by confirm().
        // The lambda reads the phase while the signal is being delivered, so the model must store
        // the new phase before it emits.
        connect(&rig.model, &ParticipantResolveModel::phaseChanged, &rig.model,
            [&] { phases.append(rig.model.phase().kind); });
        runTask(rig.model.confirm());
        QCOMPARE(phases, (QList<Kind> {Kind::submitting, Kind::loading, Kind::choosing}));
        QVERIFY(rig.model.extractionNotice());
        // The user is back at choosing with a notice to read, so the refusal must not also appear
        // as a failure. Nothing was confirmed, so no event is recorded either.
        QCOMPARE(rig.model.phase().failure, QString());
        QVERIFY(rig.events.isEmpty());
    }

    void otherBadRequestsFail_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("without a code") << QByteArray(R"({"message":"Those names are not in the file."})");
        QTest::newRow("with another code") << QByteArray(R"({"code":"OTHER","message":"Not now."})");
    }

    void otherBadRequestsFail()
    {
        QFETCH(QByteArray, reply);
        Rig rig;
        rig.snapshot(twoCandidates);
        rig.service.on("POST", participantsPath, StandInReply::json(400, reply));
        rig.load();
        runTask(rig.model.confirm());
        QCOMPARE(rig.model.phase().kind, Kind::failed);
        QVERIFY(!rig.model.phase().failure.isEmpty());
        // Still one GET: these refusals do not set off the reload.
        QCOMPARE(rig.service.count("GET", snapshotPath), 1);
    }

    void confirmConversation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Kind>("phase");
        QTest::newRow("accepted") << 200 << Kind::done;
        QTest::newRow("refused") << 500 << Kind::failed;
    }

    void confirmConversation()
    {
        QFETCH(int, status);
        QFETCH(Kind, phase);
        Rig rig;
        rig.snapshot(conversationsAndCandidates);
        rig.service.on("POST", conversationPath, StandInReply::json(status, R"({"jobId":"job-2"})"));
        rig.load();
        // Moves away from the preselected t-2, so that the posted body proves the user's choice is
        // sent and not the default.
        rig.model.conversation()->setSelectedId(QStringLiteral("t-1"));
        runTask(rig.model.confirmConversation());
        QCOMPARE(rig.model.phase().kind, phase);
        const auto posts = rig.service.requests("POST", conversationPath);
        // Holds for the 500 row as well: a refused choice is posted once and not retried.
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(QJsonDocument::fromJson(posts.front().body).object(), (QJsonObject {{"threadId", "t-1"}}));
        // The conversation object survives both outcomes, done and failed.
        QVERIFY(rig.model.conversation());
    }

    void confirmConversationWithoutChoiceDoesNothing()
    {
        Rig rig;
        rig.snapshot(twoCandidates);
        rig.load();
        // This snapshot has no threads, so there is no conversation to confirm and the call must
        // leave the phase alone.
        runTask(rig.model.confirmConversation());
        QCOMPARE(rig.model.phase().kind, Kind::choosing);
        QCOMPARE(rig.service.count("POST", conversationPath), 0);
    }

    void anOperationOutlivingTheModelEndsQuietly()
    {
        StandInService service;
        service.on("GET", snapshotPath, StandInReply::json(200, twoCandidates));
        QuorvelAPI api {service.baseUrl()};
        // Allocated on the heap so that it can be destroyed while its own coroutine is still
        // waiting for the reply. The service and the api outlive both.
        auto* model = new ParticipantResolveModel(QStringLiteral("job-1"), api);
        QCoro::Task<void> loading = model->load();
        // From here on the coroutine must not touch the model when it resumes.
        delete model;
        // The task can be moved but not copied. Running it to its end shows that the pending load
        // still finishes, after the one GET.
        runTask(std::move(loading));
        QCOMPARE(service.count("GET", snapshotPath), 1);
    }
};

QV_TEST_CLASS(ParticipantResolveModelTest)
#include "ParticipantResolveModelTest.moc"
