/*
 * Runs AnalyzeModel against a scripted HTTP service, from an export file, a Messages database or a
 * mail correspondent to its last stage, and checks what was sent, announced and left on disk. A
 * Rig starts with replies for a run that succeeds at once, and a test overrides the ones it cares
 * about before it starts the run. Stages are recorded as they change, so the steps on the way can
 * be checked as well as the end. The model's waits go through a fake sleeper, while requests use
 * real connections, which is why many checks retry. AppAnalytics, ReadNotifier, AutoUpdate and
 * ReadTitles are shared by the process, so a test has to put back what it changes there.
 */
#include "FakeTime.h"
#include "JobsFixtures.h"
#include "RunTask.h"
#include "ScratchHome.h"
#include "SourceFixtures.h"
#include "StandInService.h"
#include "TestRegistry.h"
#include "UploadServiceScript.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/api/QuorvelAPI.h"
#include "core/jobs/ExtractionNotice.h"
#include "core/library/ReadTitles.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/AutoUpdate.h"
#include "core/shell/ReadNotifier.h"
#include "core/sources/ThreadExporter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using Kind = AnalyzeModel::Stage::Kind;
using Stage = AnalyzeModel::Stage;
using Milestone = AppAnalytics::Milestone;

// Declared as metatypes so that both can be columns of a data table and be read back with QFETCH.
Q_DECLARE_METATYPE(qv::AnalyzeModel::Stage)
Q_DECLARE_METATYPE(qv::UploadPhase)

namespace {

// The upload script hands out this id, and the paths below spell it out again, so they have to
// change together.
const QString jobId = QStringLiteral("job-42");
const QString streamPath = QStringLiteral("/quorvel/job/job-42/stream");
const QString snapshotPath = QStringLiteral("/quorvel/job/job-42");
const QString participantsPath = QStringLiteral("/quorvel/job/job-42/participants");
const QString preReportPath = QStringLiteral("/quorvel/job/job-42/pre-report");
const QString analyticsPath = QStringLiteral("/analytics/cinematic");
const QString initPath = QStringLiteral("/quorvel/upload-chunks/init");

const QByteArray completedFrame = sseFrame(R"({"status":"completed"})");
// Carries nothing but the status: what is being asked comes from the snapshot, so a test that
// streams this frame also scripts snapshotPath.
const QByteArray awaitingFrame = sseFrame(R"({"status":"awaiting_participants"})");

// One candidate is called "Me", the user name these runs send with the upload, and the model
// answers this question by itself.
const QByteArray settledCandidates = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Me","messageCount":12}]})";
// The candidates match the settled ones, so in a comparison the notice is the one thing that
// differs.
const QByteArray withTimestampNotice = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Me","messageCount":12}],
    "timestampNotice":{"code":"missing_timestamps","missing":90,"total":100}})";
// This notice also changes the answer: the confirmation has to carry an acknowledgement of the low
// yield.
const QByteArray withExtractionNotice = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Me","messageCount":12}],
    "extractionNotice":{"code":"low_yield","title":"Fewer messages than expected","usableMessages":80}})";
// Neither candidate is called "Me", so the model cannot settle this and the user has to choose.
const QByteArray unsettledCandidates = R"({"status":"awaiting_participants","participantCandidates":[
    {"name":"Alice","messageCount":40},{"name":"Bob","messageCount":30}]})";
// The second thread is the larger, 50 messages against 5, and is the one the model is expected to
// have chosen before the user touches anything.
const QByteArray twoConversations = R"({"status":"awaiting_participants","awaitingAction":"choose_conversation",
    "conversationThreads":[{"threadId":"t-1","messageCount":5},{"threadId":"t-2","messageCount":50}]})";

// Stands in for the desktop and keeps each notification, so tests can count them and read their
// texts.
class FakeDesktop : public ReadNotifier::Backend
{
public:
    QList<ReadNotifier::Notification> delivered;
    // The application counts as inactive, the situation in which the tests below expect
    // notifications.
    bool isApplicationActive() const override { return false; }
    void requestAttention() override { }
    bool deliver(const ReadNotifier::Notification& notification) override
    {
        delivered.append(notification);
        return true;
    }
    void setBadgeCount(int) override { }
    void activateApplication() override { }
};

QString nameOf(Milestone milestone)
{
    return AppAnalytics::eventName(milestone);
}

// One model on a scripted service with fake time. Usage events reach the service's log; desktop
// notifications reach a fake desktop.
struct Rig
{
    // The order of these members matters: the script and the API client need the running service,
    // the sleeper needs the clock, and the model is given the client, clock and sleeper, so it is
    // declared after them.
    StandInService service;
    UploadServiceScript script {service, jobId};
    QuorvelAPI api {service.baseUrl()};
    ManualClock clock;
    FakeSleeper sleeper {&clock};
    QTemporaryDir dir;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::unique_ptr<AnalyzeModel> model;
    QList<Stage> stages;

    explicit Rig(const QString& chatDatabasePath = {})
    {
        // These defaults let a run go straight through: the stream reports completion on the first
        // connection. A later on() or onSequence() for the same path takes their place.
        service.on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        service.on("POST", analyticsPath, StandInReply::json(200, "{}"));
        service.on("GET", streamPath, sseReply({completedFrame}));
        // A report of 0 messages is not enough to draw, so by default the model keeps asking for
        // the figures until it gives up.
        service.on("GET", preReportPath, StandInReply::json(200, R"({"preReport":{"messageCount":0}})"));
        // Usage events go through a process-wide client; it is pointed at this rig's API here and
        // cleared again in the destructor.
        AppAnalytics::setClientForTesting(&api);
        ReadNotifier::shared().setBackend(desktop);
        model = std::make_unique<AnalyzeModel>(api, clock, sleeper, chatDatabasePath);
        // Recording starts before any run, so the first entry of stages is the first change a run
        // makes.
        watch();
    }

    ~Rig()
    {
        // The model goes first, so it can start nothing new while the requests drain. stages is
        // declared after the model and would otherwise be destroyed before it, although the
        // recording connection writes to it.
        model.reset();
        // Requests still under way (usage events, a following that outlived its run) finish before
        // the client goes, and so do the operations waiting on them.
        QVERIFY(QTest::qWaitFor(
            [&] { return api.findChildren<QNetworkReply*>().isEmpty() && AppAnalytics::eventsInFlight() == 0; },
            120000));
        // No open requests does not yet mean that the code waiting on them has run to its end; the
        // event loop gets a little longer before the client is taken away.
        QTest::qWait(50);
        AppAnalytics::setClientForTesting(nullptr);
        ReadNotifier::shared().setBackend(nullptr);
    }

    void watch()
    {
        // The model is also the context object, so the connection ends with it. The stage is read
        // from the model when the signal arrives.
        QObject::connect(
            model.get(), &AnalyzeModel::stageChanged, model.get(), [this] { stages.append(model->stage()); });
    }

    QString file(const QByteArray& bytes = transcriptBytes(3000))
    {
        // The name is the same each time, so a second run in one rig overwrites the file of the
        // first.
        const QString path = dir.filePath(QStringLiteral("export.txt"));
        writeFile(path, bytes);
        return path;
    }

    // Returns when the analysis task ends. What the model goes on to do by itself, such as
    // answering a question or looking again, has to be waited for by the caller.
    void runFile() { runTask(model->analyzeFile(file())); }

    // The usage events the service received, in order.
    QStringList events() const
    {
        QStringList names;
        // One request can carry several events, so the names are collected from each body's array
        // rather than by counting requests.
        for (const StandInRequest& request : service.requests("POST", analyticsPath)) {
            const QJsonArray events = QJsonDocument::fromJson(request.body).object().value("events").toArray();
            for (const QJsonValue& event : events)
                names.append(event.toObject().value("name").toString());
        }
        return names;
    }

    int eventCount(Milestone milestone) const { return int(events().count(nameOf(milestone))); }

    QJsonObject sentContext() const
    {
        const auto inits = service.requests("POST", initPath);
        // Without an upload the result is an empty object, whose lookups give empty strings,
        // instead of a read from an empty list.
        if (inits.empty())
            return {};
        return QJsonDocument::fromJson(inits.front().body).object();
    }

    void stream(const QList<QList<QByteArray>>& replies)
    {
        // Each inner list holds the frames of one connection and the outer list the connections in
        // turn: {{awaiting}, {completed}} asks on the first stream and finishes on the one opened
        // after the answer.
        QList<StandInReply> scripted;
        for (const auto& frames : replies)
            scripted.append(sseReply(frames));
        service.onSequence("GET", streamPath, scripted);
    }
};

} // namespace

class AnalyzeModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixed for the whole class, so that times and numbers put into text do not depend on the
        // machine.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void startsIdle()
    {
        Rig rig;
        QCOMPARE(rig.model->stage(), Stage::idle());
        QVERIFY(!rig.model->isRunning());
        QVERIFY(!rig.model->jobId());
        QVERIFY(!rig.model->receipt());
        QVERIFY(!rig.model->conversation());
        // With no display title set, this stands in for it, and the notification texts checked
        // further down begin with it.
        QCOMPARE(rig.model->notificationTitle(), QStringLiteral("Your conversation"));
    }

    void phaseSetsStageAndLocalWork_data()
    {
        QTest::addColumn<UploadPhase>("phase");
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("localWork");
        QTest::newRow("preparing") << UploadPhase::makePreparing() << Stage::preparing() << true << true;
        // 50 of 100 chunks gives 0.5.
        QTest::newRow("half the chunks") << UploadPhase::makeUploading(50, 100) << Stage::uploading(0.5) << true
                                         << true;
        // A total of 0 has to give 0, not the result of dividing 0 by 0.
        QTest::newRow("no chunks at all") << UploadPhase::makeUploading(0, 0) << Stage::uploading(0) << true << true;
        // From here on the run still counts as running, but no longer as local work: the two flags
        // part at this phase.
        QTest::newRow("finalizing") << UploadPhase::makeFinalizing()
                                    << Stage::analyzing(0, QStringLiteral("Finishing the upload…")) << true << false;
        // The 10 of 20 given along with it would make 50 %, yet the stage has to keep the server's
        // own 42.
        QTest::newRow("server progress unscaled")
            << UploadPhase::makeAnalyzing(42, QStringLiteral("Reading replies"), 10, 20)
            << Stage::analyzing(42, QStringLiteral("Reading replies")) << true << false;
        QTest::newRow("no server message stays missing") << UploadPhase::makeAnalyzing(0, std::nullopt, std::nullopt,
            std::nullopt) << Stage::analyzing(0) << true << false;
        QTest::newRow("completed") << UploadPhase::makeCompleted(jobId) << Stage::finished(jobId) << false << false;
        // Waiting for the user is not running, so a question ends that state just as completion
        // does.
        QTest::newRow("conversation asked")
            << UploadPhase::makeChooseConversation(jobId, {}) << Stage::needsConversation(jobId) << false << false;
    }

    void phaseSetsStageAndLocalWork()
    {
        QFETCH(UploadPhase, phase);
        QFETCH(Stage, stage);
        QFETCH(bool, running);
        QFETCH(bool, localWork);
        Rig rig;
        // The flag starts at the opposite of what is expected, so a value left from before cannot
        // pass the check.
        AutoUpdate::shared().setLocalWorkInFlight(!localWork);
        rig.model->apply(phase);
        QCOMPARE(rig.model->stage(), stage);
        QCOMPARE(rig.model->isRunning(), running);
        QCOMPARE(AutoUpdate::shared().localWorkInFlight(), localWork);

        // The same stage again still sets the flag.
        AutoUpdate::shared().setLocalWorkInFlight(!localWork);
        rig.model->apply(phase);
        QCOMPARE(AutoUpdate::shared().localWorkInFlight(), localWork);
        // The flag is shared by the process; it is cleared so the next test does not start with
        // local work in flight.
        AutoUpdate::shared().setLocalWorkInFlight(false);
    }

    // A reset drops what belongs to the job, which is its id, notices, quick figures and the
    // asked-again mark, and keeps the title, the redaction choice and the context that the user
    // entered.
    void resetKeepsWhatTheUserChose()
    {
        Rig rig;
        rig.model->setDisplayTitle(QStringLiteral("Alice"));
        rig.model->setVeil(VitrelVeil::Options::everything());
        rig.model->context().contactName = QStringLiteral("Alice");
        rig.model->apply(UploadPhase::makeJobCreated(jobId));
        // A default notice is enough here: what counts is that one is present before the reset and
        // gone after it.
        rig.model->apply(
            UploadPhase::makeAwaitingParticipants(jobId, {}, std::nullopt, std::nullopt, ExtractionNotice {}));
        QCOMPARE(rig.model->stage(), Stage::needsParticipants(jobId));
        QVERIFY(rig.model->extractionNotice());

        rig.model->reset();
        QCOMPARE(rig.model->stage(), Stage::idle());
        QVERIFY(!rig.model->jobId());
        QVERIFY(!rig.model->extractionNotice());
        QVERIFY(!rig.model->preReport());
        QVERIFY(!rig.model->isReasking());
        QCOMPARE(rig.model->displayTitle(), QStringLiteral("Alice"));
        QCOMPARE(rig.model->veil(), VitrelVeil::Options::everything());
        QCOMPARE(rig.model->context().contactName, QStringLiteral("Alice"));
        QCOMPARE(AutoUpdate::shared().localWorkInFlight(), false);
    }

    void exportFileRunsToFinished()
    {
        Rig rig;
        // A contact name left blank has to reach the service blank, not replaced by some fallback
        // title.
        rig.model->context().contactName = QString();
        rig.runFile();

        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
        QCOMPARE(rig.model->jobId(), jobId);
        QVERIFY(rig.model->startedAt());
        // A receipt describes a transcript the model wrote itself; a file the user supplied has
        // none.
        QVERIFY(!rig.model->receipt());
        QCOMPARE(rig.stages.first(), Stage::preparing());
        QVERIFY(rig.stages.contains(Stage::analyzing(0, QStringLiteral("Finishing the upload…"))));
        QCOMPARE(rig.sentContext().value("userName").toString(), QStringLiteral("Me"));
        QCOMPARE(rig.sentContext().value("contactName").toString(), QString());

        // Each event goes out on a connection of its own: the last two, sent only a stream apart, may
        // reach the service in either order.
        QTRY_COMPARE(rig.events().size(), 3);
        QCOMPARE(rig.events().first(), nameOf(Milestone::analysisStarted));
        QCOMPARE(rig.eventCount(Milestone::uploadAccepted), 1);
        QCOMPARE(rig.eventCount(Milestone::readReady), 1);
        // Three usage events went out but one desktop notification: the read being ready is all
        // the user is told here.
        QCOMPARE(rig.desktop->delivered.size(), 1);
        // The identifier is built from the job's id.
        QCOMPARE(rig.desktop->delivered.first().identifier, QStringLiteral("qv.read.job-42"));
        QCOMPARE(rig.desktop->delivered.first().title, QStringLiteral("Your read is ready"));
        QVERIFY(rig.desktop->delivered.first().body.startsWith(QStringLiteral("Your conversation")));
    }

    // Reports that a finished job was created or completed may come again. They must not move the
    // stage, count as new events or raise a second notification, until a new run starts.
    void secondCompletionIsNotAnnouncedAgain()
    {
        Rig rig;
        rig.model->setDisplayTitle(QStringLiteral("Alice"));
        rig.runFile();
        // Applied by hand, straight after the run, to play a repeated report without another
        // stream.
        rig.model->apply(UploadPhase::makeCompleted(jobId));
        rig.model->apply(UploadPhase::makeJobCreated(jobId));

        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
        QTRY_COMPARE(rig.eventCount(Milestone::readReady), 1);
        QTRY_COMPARE(rig.eventCount(Milestone::uploadAccepted), 1);
        QCOMPARE(rig.desktop->delivered.size(), 1);
        QVERIFY(rig.desktop->delivered.first().body.startsWith(QStringLiteral("Alice")));

        // A new run announces again.
        rig.runFile();
        // The script gives out job-42 again, so announcing once has to be tied to the run and not
        // to the job's id.
        QTRY_COMPARE(rig.eventCount(Milestone::readReady), 2);
        QCOMPARE(rig.desktop->delivered.size(), 2);
    }

    // The redaction switches can be turned over during a run. The rows fix the moment that counts:
    // a change while reading still applies, and one made once the upload has begun does not.
    void messagesRunUploadsTheTranscript_data()
    {
        QTest::addColumn<bool>("startRedacted");
        QTest::addColumn<int>("flipAt"); // the stage at which the switches are turned over, or idle
        QTest::addColumn<bool>("redact");
        QTest::addColumn<QString>("contactName");
        QTest::newRow("names kept") << false << int(Kind::idle) << false << QStringLiteral("Alice");
        QTest::newRow("everything redacted") << true << int(Kind::idle) << true << QStringLiteral("Counterparty");
        QTest::newRow("switched on while reading")
            << false << int(Kind::reading) << true << QStringLiteral("Counterparty");
        // The transcript was written redacted, so the contact name sent with it has to stay hidden
        // too, although the switches are off by then.
        QTest::newRow("switched off once written")
            << true << int(Kind::uploading) << true << QStringLiteral("Counterparty");
    }

    // Follows a Messages conversation from the database to the uploaded bytes, and checks that the
    // transcript and the context sent with it agree on what was hidden.
    void messagesRunUploadsTheTranscript()
    {
        QFETCH(bool, startRedacted);
        QFETCH(int, flipAt);
        QFETCH(bool, redact);
        QFETCH(QString, contactName);
        QTemporaryDir dbDir;
        const QString dbPath = dbDir.filePath(QStringLiteral("chat.db"));
        {
            // The inner scope ends the builder before the model reads the database.
            ChatDbBuilder db(dbPath);
            const qint64 alice = db.addHandle(QStringLiteral("+15551230001"));
            const qint64 chat = db.addChat(QStringLiteral("+15551230001"), QStringLiteral("Alice"), {alice});
            // The mail address gives the redaction something to find; the check on the uploaded
            // bytes looks for it.
            db.addMessage(chat, QStringLiteral("hi, write to me at ann@example.com"), 700000000, 0, alice);
            db.addMessage(chat, QStringLiteral("will do"), 700000060, 1);
        }
        Rig rig(dbPath);
        const auto veil = [](bool on) { return on ? VitrelVeil::Options::everything() : VitrelVeil::Options::off(); };
        rig.model->setVeil(veil(startRedacted));
        QString transcript;
        bool ownerOnly = false;
        QObject::connect(rig.model.get(), &AnalyzeModel::stageChanged, rig.model.get(), [&] {
            // The signal is handled at once, so the switches turn over just as the model enters
            // that stage. Entering it again sets the same value again.
            if (int(rig.model->stage().kind) == flipAt)
                rig.model->setVeil(veil(!startRedacted));
            // The path has to be caught during the upload, because the file is expected to be gone
            // once the run ends.
            if (rig.model->stage().kind == Kind::uploading && rig.model->receipt()) {
                transcript = rig.model->receipt()->filePath();
                // Qt reports the rights of the owner and of the current user separately, and here
                // they are the same person, so both pairs are expected. The exact comparison also
                // rules out access by the group or others.
                ownerOnly = QFile::permissions(transcript)
                    == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                        | QFileDevice::WriteUser);
            }
        });
        const QList<ChatDatabase::Conversation> conversations
            = ChatDatabase(QUrl::fromLocalFile(dbPath)).conversations();
        QCOMPARE(conversations.size(), 1);
        runTask(rig.model->analyze(conversations.first()));

        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
        // Reading the database is a stage of its own before preparing; a run from a file starts
        // with preparing.
        QCOMPARE(rig.stages.mid(0, 2), (QList<Stage> {Stage::reading(), Stage::preparing()}));
        QVERIFY(rig.model->receipt());
        QCOMPARE(rig.model->receipt()->messageCount, 2);
        QCOMPARE(rig.model->receipt()->redactionTotal() > 0, redact);
        QVERIFY(!transcript.isEmpty());
        QVERIFY(ownerOnly);
        QVERIFY(!QFile::exists(transcript));
        QCOMPARE(rig.sentContext().value("userName").toString(), QStringLiteral("Me"));
        QCOMPARE(rig.sentContext().value("contactName").toString(), contactName);
        const QByteArray uploaded = rig.script.assembled();
        QCOMPARE(uploaded.contains("ann@example.com"), !redact);
        // Text ending in a newline splits into its lines and one empty piece at the end, as
        // "a\nb\n" gives "a", "b" and "". A blank line inside the transcript would make it two.
        QCOMPARE(uploaded.split('\n').count(QByteArray()), 1);
    }

    // Two ways for reading to fail: a database that cannot be opened, and a conversation that
    // opens but holds no text.
    void readingFailuresFailBeforeAnyUpload_data()
    {
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("no readable database") << false << QString();
        QTest::newRow("only attachments") << true << ThreadExporter::ExportError().errorDescription();
    }

    void readingFailuresFailBeforeAnyUpload()
    {
        QFETCH(bool, database);
        QFETCH(QString, sentence);
        QTemporaryDir dbDir;
        const QString dbPath = dbDir.filePath(QStringLiteral("chat.db"));
        ChatDatabase::Conversation conversation;
        conversation.id = 1;
        conversation.displayName = QStringLiteral("Alice");
        // In the other row no file is created at this path at all, and the model reports that as a
        // missing permission.
        if (database) {
            ChatDbBuilder db(dbPath);
            conversation.id = db.addChat(QStringLiteral("x"), QStringLiteral("Alice"));
            // The message has no text, so the export finds nothing it could write.
            db.addMessage(conversation.id, std::nullopt, 700000000, 0);
        }
        Rig rig(dbPath);
        runTask(rig.model->analyze(conversation));

        QCOMPARE(rig.model->stage().kind, Kind::failed);
        if (!sentence.isEmpty())
            QCOMPARE(rig.model->stage().failure, sentence);
        else
            QCOMPARE(rig.model->stage().failure, ChatDatabase::ReadError::notPermitted().errorDescription());
        // No upload was even begun, so nothing of the conversation left the machine.
        QCOMPARE(rig.service.count("POST", initPath), 0);
        QVERIFY(!rig.model->jobId());
    }

    void mailWithNothingReadableFails()
    {
        // Declared before the rig, so it is in place for the whole life of the model.
        const test::ScratchHome home;
        Rig rig;
        MailStore::Correspondent correspondent;
        correspondent.id = QStringLiteral("alice@example.com");
        correspondent.displayName = QStringLiteral("Alice");
        runTask(rig.model->analyzeMail(correspondent, {QStringLiteral("me@example.com")}));

        QCOMPARE(
            rig.model->stage(), Stage::failed(QStringLiteral("No readable messages found with that correspondent.")));
        QCOMPARE(rig.stages.first(), Stage::reading());
        QCOMPARE(rig.service.count("POST", initPath), 0);
        // The start of an analysis is counted before anything is read, so even a run that uploads
        // nothing leaves this event.
        QTRY_COMPARE(rig.events(), QStringList {nameOf(Milestone::analysisStarted)});
    }

    // Says when the model may answer who is who by itself. The first three rows share their
    // candidates, so a notice alone is enough to bring the question to the user.
    void participantsAnsweredOrAsked_data()
    {
        QTest::addColumn<QByteArray>("snapshot");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("resolver is sure") << settledCandidates << true;
        QTest::newRow("timestamp notice") << withTimestampNotice << false;
        QTest::newRow("extraction notice") << withExtractionNotice << false;
        QTest::newRow("resolver unsure") << unsettledCandidates << false;
    }

    // Plays the question through to the finished read on both paths: answered by the model without
    // showing it, or shown, announced and answered by the user.
    void participantsAnsweredOrAsked()
    {
        QFETCH(QByteArray, snapshot);
        QFETCH(bool, automatic);
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(200, snapshot));
        rig.service.on("POST", participantsPath, StandInReply::json(200, "{}"));
        // The first connection ends at the question. The second is opened only after an answer has
        // been sent, so a run that waits for the user stops in between.
        rig.stream({{awaitingFrame}, {completedFrame}});
        rig.runFile();

        if (automatic) {
            QTRY_COMPARE(rig.model->stage(), Stage::finished(jobId));
            QVERIFY(rig.stages.contains(Stage::analyzing(0, QStringLiteral("Confirming who is who…"))));
            // The user must not see the question flash by, so its stage may not appear even for a
            // moment.
            QVERIFY(!rig.stages.contains(Stage::needsParticipants(jobId)));
            const QJsonObject answer
                = QJsonDocument::fromJson(rig.service.requests("POST", participantsPath).front().body).object();
            QVERIFY(QJsonDocument(answer).toJson().contains("\"Me\""));
            QTRY_VERIFY(rig.events().contains(nameOf(Milestone::participantsConfirmed)));
            // A question the model settled itself is not counted as one put to the user.
            QCOMPARE(rig.eventCount(Milestone::participantsNeeded), 0);
            QCOMPARE(rig.desktop->delivered.size(), 1); // the read being ready
        } else {
            QCOMPARE(rig.model->stage(), Stage::needsParticipants(jobId));
            QCOMPARE(rig.service.count("POST", participantsPath), 0);
            // Each notice has to show up with the snapshot that carried it and with no other row.
            QCOMPARE(rig.model->timestampNotice().has_value(), snapshot == withTimestampNotice);
            QCOMPARE(rig.model->extractionNotice().has_value(), snapshot == withExtractionNotice);
            QTRY_COMPARE(rig.eventCount(Milestone::participantsNeeded), 1);
            // The question is announced on the desktop, since the run cannot go on without the
            // user.
            QCOMPARE(rig.desktop->delivered.size(), 1);
            QCOMPARE(rig.desktop->delivered.first().title, QStringLiteral("One question before your read runs"));
            QVERIFY(rig.desktop->delivered.first().body.startsWith(QStringLiteral("Your conversation")));

            // The user's answer goes out and the read carries on.
            rig.model->selection().assign(QStringLiteral("Alice"), ParticipantSelection::Role::them);
            // The user's own name differs by snapshot: the unsettled one offers Alice and Bob, the
            // others Alice and Me.
            rig.model->selection().assign(
                snapshot == unsettledCandidates ? QStringLiteral("Bob") : QStringLiteral("Me"),
                ParticipantSelection::Role::me);
            runTask(rig.model->confirmSelectedParticipants(jobId));
            QCOMPARE(rig.model->stage(), Stage::finished(jobId));
            QCOMPARE(rig.service.count("POST", participantsPath), 1);
            QVERIFY(!rig.model->extractionNotice());
            const QByteArray sent = rig.service.requests("POST", participantsPath).front().body;
            // The acknowledgement goes out when the notice was shown, and must be absent from the
            // other answers.
            QCOMPARE(sent.contains("acknowledge_extraction_yield"), snapshot == withExtractionNotice);
        }
    }

    // The model may answer by itself once in a run. When the service asks the same thing again,
    // that answer evidently did not settle it, so the user gets the question even though the
    // candidates are as clear as before.
    void askedAgainAfterAnAnswerGoesToTheUser()
    {
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(200, settledCandidates));
        rig.service.on("POST", participantsPath, StandInReply::json(200, "{}"));
        rig.stream({{awaitingFrame}, {awaitingFrame}, {completedFrame}});
        rig.runFile();

        QTRY_COMPARE(rig.model->stage(), Stage::needsParticipants(jobId));
        // The one answer sent is the automatic one; the second question did not trigger another.
        QCOMPARE(rig.service.count("POST", participantsPath), 1);
        QVERIFY(rig.model->isReasking());
        // The roles stay filled in, so the user can confirm at once, but the reason given for an
        // automatic choice is gone.
        QVERIFY(!rig.model->selection().autoReason());
        QVERIFY(rig.model->selection().isValid());

        // A third question in the same run is shown but not announced again.
        rig.model->apply(UploadPhase::makeAwaitingParticipants(jobId, {}, std::nullopt, std::nullopt, std::nullopt));
        QTRY_COMPARE(rig.eventCount(Milestone::participantsNeeded), 1);
        QCOMPARE(rig.desktop->delivered.size(), 1);
    }

    // The service refuses the automatic answer because the message count needs a look first. That
    // is not a failure of the read: the model follows the job again, shows the notice, and the
    // user's answer acknowledges it.
    void extractionReviewFollowsAgainThenAcknowledges()
    {
        Rig rig;
        // The first snapshot has no notice, which is why the model answers alone; the second
        // brings the notice that explains the refusal.
        rig.service.onSequence("GET", snapshotPath,
            {StandInReply::json(200, settledCandidates), StandInReply::json(200, withExtractionNotice)});
        // The code is taken from ExtractionNotice itself, so the script still matches if the
        // constant changes.
        rig.service.onSequence("POST", participantsPath,
            {StandInReply::json(400,
                 QByteArray(R"({"message":"Review the count first.","code":")")
                     + ExtractionNotice::reviewRequiredCode.toUtf8() + "\"}"),
                StandInReply::json(200, "{}")});
        rig.stream({{awaitingFrame}, {awaitingFrame}, {completedFrame}});
        rig.runFile();

        // The refused answer is not sent again by itself: the second question goes to the user.
        QTRY_COMPARE(rig.model->stage(), Stage::needsParticipants(jobId));
        // The text of the refusal must not surface as a failed stage, not even briefly.
        QVERIFY(!rig.stages.contains(Stage::failed(QStringLiteral("Review the count first."))));
        QCOMPARE(rig.service.count("POST", participantsPath), 1);
        QVERIFY(rig.model->isReasking());
        QVERIFY(rig.model->extractionNotice());

        // No roles are assigned here: the selection carried over from the first question is enough
        // to confirm.
        runTask(rig.model->confirmSelectedParticipants(jobId));
        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
        QVERIFY(!rig.model->extractionNotice());
        const auto answers = rig.service.requests("POST", participantsPath);
        QCOMPARE(answers.size(), size_t(2));
        QVERIFY(!answers.front().body.contains("acknowledge_extraction_yield"));
        QVERIFY(answers.back().body.contains("acknowledge_extraction_yield"));
        // Two answers were sent, but the refused one does not count as a confirmation.
        QTRY_COMPARE(rig.eventCount(Milestone::participantsConfirmed), 1);
    }

    // Choosing a conversation can move the read to another job. The model has to take up the id in
    // the reply and follow that job's stream instead of the old one.
    void conversationChoiceFollowsTheJobTheServiceNames()
    {
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(200, twoConversations));
        rig.service.on("POST", QStringLiteral("/quorvel/job/job-42/conversation"),
            StandInReply::json(200, R"({"jobId":"job-43"})"));
        // Only the new job's stream completes; a model still following job-42 would not reach the
        // finished stage under the new id.
        rig.service.on("GET", QStringLiteral("/quorvel/job/job-43/stream"), sseReply({completedFrame}));
        rig.stream({{awaitingFrame}});
        rig.runFile();

        QCOMPARE(rig.model->stage(), Stage::needsConversation(jobId));
        QVERIFY(rig.model->conversation());
        // Which conversation to read is counted under the same milestone as the question about
        // participants.
        QTRY_COMPARE(rig.eventCount(Milestone::participantsNeeded), 1);
        QCOMPARE(rig.desktop->delivered.size(), 1);

        // Confirmed without choosing, so what is sent is the preselected thread, t-2 with the 50
        // messages.
        runTask(rig.model->confirmConversation());
        QCOMPARE(rig.model->stage(), Stage::finished(QStringLiteral("job-43")));
        QCOMPARE(rig.model->jobId(), QStringLiteral("job-43"));
        QVERIFY(!rig.model->conversation());
        QVERIFY(rig.stages.contains(Stage::analyzing(0, QStringLiteral("Opening that conversation…"))));
        const QJsonObject sent = QJsonDocument::fromJson(
            rig.service.requests("POST", QStringLiteral("/quorvel/job/job-42/conversation")).front().body)
                                     .object();
        QCOMPARE(sent.value("threadId").toString(), QStringLiteral("t-2"));
    }

    void serverFailureFailsAndIsRecordedOnce()
    {
        Rig rig;
        rig.stream({{sseFrame(R"({"status":"failed"})")}});
        // The stream says only that the job failed; the sentence for the user comes from the
        // snapshot.
        rig.service.on("GET", snapshotPath, StandInReply::json(200, R"({"status":"failed","error":"Too short."})"));
        rig.runFile();
        QCOMPARE(rig.model->stage(), Stage::failed(QStringLiteral("Too short.")));
        // Looking again finds the same failure and must neither change the stage nor record it a
        // second time.
        runTask(rig.model->resumeFollowing());
        QCOMPARE(rig.model->stage(), Stage::failed(QStringLiteral("Too short.")));
        QTRY_COMPARE(rig.eventCount(Milestone::readFailed), 1);
        // A failed read raises no desktop notification.
        QCOMPARE(rig.desktop->delivered.size(), 0);
    }

    void lostConnectionDetachesAndResumesByItself()
    {
        Rig rig;
        // The upload's last request fails after the job was created, so the model cannot tell
        // whether the service has it. It detaches instead of failing, because the job may well be
        // running.
        rig.script.setCompleteReply(StandInReply::json(503, "{}"));
        rig.runFile();
        // Detached first, then looked at again after 15 s, which finds the job done.
        QVERIFY(rig.stages.contains(Stage::detached(jobId)));
        QTRY_COMPARE(rig.model->stage(), Stage::finished(jobId));
        QVERIFY(rig.stages.contains(Stage::analyzing(0, QStringLiteral("Checking on your read…"))));
        // The recorded waits show that the second look came after the model's own 15 s pause.
        QVERIFY(std::find(rig.sleeper.sleeps().begin(), rig.sleeper.sleeps().end(), 15s) != rig.sleeper.sleeps().end());
    }

    void autoResumeGivesUpAfterSixTries()
    {
        Rig rig;
        // With the last request, the stream and the snapshot all failing, each look ends detached
        // again.
        rig.script.setCompleteReply(StandInReply::json(503, "{}"));
        rig.service.on("GET", streamPath, StandInReply::json(503, "{}"));
        rig.service.on("GET", snapshotPath, StandInReply::json(503, "{}"));
        rig.runFile();
        // Six looks, 15 to 90 s apart, and no seventh; following's own waits are shorter, save 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(rig.stages.count(Stage::detached(jobId)), 7, stateTimeoutMs);
        // Time for a seventh look to show itself, if one had been planned.
        QTest::qWait(100);
        // Seven in all: the first loss of the connection and one more after each of the six looks.
        QCOMPARE(rig.stages.count(Stage::detached(jobId)), 7);
        QCOMPARE(rig.stages.count(Stage::analyzing(0, QStringLiteral("Checking on your read…"))), 6);
        QList<std::chrono::milliseconds> resumeWaits;
        for (const auto wait : rig.sleeper.sleeps()) {
            // Following a job has waits of its own, up to 30 s, in the same list. The 30 s pause
            // before the second look cannot be told apart from those, so it is left out, and five
            // of the six pauses remain.
            if (wait == 15s || wait >= 45s)
                resumeWaits.append(wait);
        }
        QCOMPARE(resumeWaits, (QList<std::chrono::milliseconds> {15s, 45s, 60s, 75s, 90s}));
        QCOMPARE(rig.model->stage(), Stage::detached(jobId));

        // The user can still look.
        rig.service.on("GET", streamPath, sseReply({completedFrame}));
        // Giving up ends the automatic looks only; a look asked for by hand still follows the job
        // to its end.
        runTask(rig.model->resumeFollowing());
        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
    }

    // Running out of time differs from a lost connection: the job is known to be working, so the
    // model detaches without planning another look and records no failure.
    void waitRunningOutDetachesWithoutLookingAgain()
    {
        Rig rig;
        // The stream ends with the job at 10 % and never reports an end.
        rig.stream({{sseFrame(R"({"status":"processing","progress":10})")}});
        QObject::connect(rig.model.get(), &AnalyzeModel::stageChanged, rig.model.get(), [&] {
            // Three hours and more pass while the server works.
            if (rig.model->stage() == Stage::analyzing(10))
                rig.clock.advance(4h);
        });
        rig.runFile();
        QCOMPARE(rig.model->stage(), Stage::detached(jobId));
        QTest::qWait(100);
        QCOMPARE(rig.model->stage(), Stage::detached(jobId));
        // A 15 s pause would be the sign of a planned look, so its absence is what is checked.
        QVERIFY(std::find(rig.sleeper.sleeps().begin(), rig.sleeper.sleeps().end(), 15s) == rig.sleeper.sleeps().end());
        QCOMPARE(rig.eventCount(Milestone::readFailed), 0);
    }

    void failureBeforeTheJobExistsFails()
    {
        Rig rig;
        rig.script.setInitReply(StandInReply::json(503, "{}"));
        rig.runFile();
        // Without a job there is nothing to come back to, so the same 503 that detaches a later
        // step is a plain failure here.
        QCOMPARE(rig.model->stage().kind, Kind::failed);
        QVERIFY(!rig.model->jobId());
    }

    // One row for each way the old job can settle. Each would normally set a stage, and some would
    // raise a notification or open a question.
    void resetLeavesAnEarlierRunBehind_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("snapshot");
        QTest::newRow("old job completes") << completedFrame << QByteArray("{}");
        QTest::newRow("old job fails") << sseFrame(R"({"status":"failed"})")
                                       << QByteArray(R"({"status":"failed","error":"Too short."})");
        QTest::newRow("old job asks who is who") << awaitingFrame << unsettledCandidates;
        QTest::newRow("old job asks which conversation") << awaitingFrame << twoConversations;
    }

    // Resets the model while the old job's stream is still open, then lets the stream answer. The
    // answer must leave no trace in the model, in the recorded stages or on the desktop.
    void resetLeavesAnEarlierRunBehind()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, snapshot);
        Rig rig;
        // The old job's stream answers only once the reset is done.
        auto release = std::make_shared<std::atomic<bool>>(false);
        StandInReply slow = sseReply({frame});
        // The service holds this reply back until the flag is set, which fixes the order of events
        // without relying on timing.
        slow.heldUntil = release;
        rig.service.on("GET", streamPath, slow);
        rig.service.on("GET", snapshotPath, StandInReply::json(200, snapshot));
        QObject::connect(rig.model.get(), &AnalyzeModel::stageChanged, rig.model.get(), [&] {
            // The upload is finishing at this stage, so the job exists already. The zero timer
            // moves the reset out of the model's own signal and into the event loop.
            if (rig.model->stage() == Stage::analyzing(0, QStringLiteral("Finishing the upload…")))
                QTimer::singleShot(0, rig.model.get(), [&] {
                    // The reset comes before the release; the other way round, the answer could
                    // arrive while the run still counted.
                    rig.model->reset();
                    *release = true;
                });
        });
        rig.runFile();

        // The old job settled on the server, but the sheet stays where the reset put it.
        QCOMPARE(rig.service.count("GET", streamPath), 1);
        QCOMPARE(rig.model->stage(), Stage::idle());
        // The last recorded change is the reset itself, so no other stage appeared after it, even
        // briefly.
        QCOMPARE(rig.stages.last(), Stage::idle());
        QVERIFY(!rig.model->jobId());
        QVERIFY(!rig.model->conversation());
        QCOMPARE(rig.desktop->delivered.size(), 0);
        // What happened before the reset stays counted; nothing about the old job's end is added.
        QTRY_COMPARE(
            rig.events(), (QStringList {nameOf(Milestone::analysisStarted), nameOf(Milestone::uploadAccepted)}));
    }

    // The transcript holds the user's messages in plain text, so the file has to go however the
    // run ends, and also when the model is destroyed in the middle of it.
    void transcriptIsRemovedOnEveryPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("finished") << "finished";
        QTest::newRow("question") << "question";
        QTest::newRow("failed") << "failed";
        QTest::newRow("detached") << "detached";
        QTest::newRow("model destroyed") << "destroyed";
    }

    // Runs a one-message conversation to the end named by the row, notes the transcript's path
    // while it uploads, and looks for the file afterwards.
    void transcriptIsRemovedOnEveryPath()
    {
        QFETCH(QString, path);
        QTemporaryDir dbDir;
        const QString dbPath = dbDir.filePath(QStringLiteral("chat.db"));
        ChatDatabase::Conversation conversation;
        {
            ChatDbBuilder db(dbPath);
            conversation.id = db.addChat(QStringLiteral("x"), QStringLiteral("Alice"));
            conversation.displayName = QStringLiteral("Alice");
            db.addMessage(conversation.id, QStringLiteral("hello"), 700000000, 0);
        }
        Rig rig(dbPath);
        if (path == "question") {
            rig.service.on("GET", snapshotPath, StandInReply::json(200, unsettledCandidates));
            rig.stream({{awaitingFrame}});
        } else if (path == "failed") {
            rig.stream({{sseFrame(R"({"status":"failed"})")}});
        } else if (path == "detached") {
            // The same failure as for a lost connection: the job exists, but the upload's last
            // request gets a 503.
            rig.script.setCompleteReply(StandInReply::json(503, "{}"));
        }
        // The stream of a model destroyed while it runs answers only once the model is gone.
        auto release = std::make_shared<std::atomic<bool>>(false);
        if (path == "destroyed") {
            StandInReply slow = sseReply({completedFrame});
            slow.heldUntil = release;
            rig.service.on("GET", streamPath, slow);
        }
        QString transcript;
        QObject::connect(rig.model.get(), &AnalyzeModel::stageChanged, rig.model.get(), [&] {
            if (rig.model->stage().kind == Kind::uploading && rig.model->receipt())
                transcript = rig.model->receipt()->filePath();
            // The timer has no context object, because its callback destroys the model and must
            // not depend on it. Waiting for the event loop also keeps the model from being deleted
            // inside its own signal.
            if (path == "destroyed" && rig.model->stage().kind == Kind::analyzing)
                QTimer::singleShot(0, [&] {
                    // The stream is let go only after the model is gone, so its reply finds nobody
                    // to report to.
                    rig.model.reset();
                    *release = true;
                });
        });
        bool existed = false;
        // Connected after the handler above and so called after it, which means the path is
        // already known when the file is looked up. Having seen the file once gives the later
        // check for its absence a meaning.
        QObject::connect(rig.model.get(), &AnalyzeModel::stageChanged, rig.model.get(), [&] {
            if (!transcript.isEmpty() && !existed)
                existed = QFile::exists(transcript);
        });
        if (path == "destroyed") {
            // The task is kept in a variable, since it has to outlive the model that started it.
            QCoro::Task<void> run = rig.model->analyze(conversation);
            QTRY_VERIFY(!rig.model);
            QVERIFY(existed);
            // Checked before the task is finished: destroying the model is what removes the file,
            // not the end of the run.
            QVERIFY(!QFile::exists(transcript));
            // The interrupted run is still taken to its end, so nothing of it is left when the
            // locals it may use go away. It has to get there without the model.
            runTask(std::move(run));
            return;
        }
        runTask(rig.model->analyze(conversation));
        QVERIFY(existed);
        QVERIFY(!QFile::exists(transcript));
        const QMap<QString, Kind> ends {{"finished", Kind::finished}, {"question", Kind::needsParticipants},
            {"failed", Kind::failed}, {"detached", Kind::detached}};
        // A detached run looks again by itself and may have finished by now, so for that row the
        // recorded stages decide and not the current one.
        QCOMPARE(
            rig.stages.contains(Stage::detached(jobId)) ? Kind::detached : rig.model->stage().kind, ends.value(path));
    }

    // The quick figures are asked for until they can be drawn, twelve times at most.
    void preReportIsPolledUntilItCanBeDrawn_data()
    {
        QTest::addColumn<int>("renderableAt");
        QTest::addColumn<int>("fetches");
        QTest::newRow("at once") << 1 << 1;
        QTest::newRow("on the third fetch") << 3 << 3;
        // No reply has number 0, so this row never gets figures that can be drawn.
        QTest::newRow("never") << 0 << 12;
    }

    void preReportIsPolledUntilItCanBeDrawn()
    {
        QFETCH(int, renderableAt);
        QFETCH(int, fetches);
        Rig rig;
        QList<StandInReply> replies;
        // One reply more than the limit, so a thirteenth request would be answered and show up in
        // the count.
        for (int i = 1; i <= 13; ++i) {
            replies.append(StandInReply::json(200,
                i == renderableAt ? R"({"preReport":{"messageCount":12,"participants":{"OWNER":{"messages":7}}}})"
                                  : R"({"preReport":{"messageCount":0}})"));
        }
        rig.service.onSequence("GET", preReportPath, replies);
        // Reported twice on purpose: a second report of the same job must not start a second
        // watch, which would double the requests.
        rig.model->apply(UploadPhase::makeJobCreated(jobId));
        rig.model->apply(UploadPhase::makeJobCreated(jobId));
        QTRY_COMPARE(rig.service.count("GET", preReportPath), fetches);
        QTRY_COMPARE(rig.model->preReport().has_value(), renderableAt > 0);
        // Figures on the third request mean two pauses before it. When they never come there are
        // twelve, so the model also pauses after its last try.
        QTRY_COMPARE(int(rig.sleeper.sleeps().size()), renderableAt > 0 ? renderableAt - 1 : 12);
        // Gives a surplus request the time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(rig.service.count("GET", preReportPath), fetches);
        for (const auto wait : rig.sleeper.sleeps())
            QCOMPARE(wait, std::chrono::milliseconds(10s));
    }

    // Which person is the user decides whose figures are shown, so an answer makes the earlier
    // figures stale, even though they could be drawn.
    void quickFiguresAreFetchedAgainOnceTheUserSaysWhoIsWho()
    {
        Rig rig;
        rig.service.on("GET", snapshotPath, StandInReply::json(200, unsettledCandidates));
        rig.service.on("POST", participantsPath, StandInReply::json(200, "{}"));
        rig.stream({{awaitingFrame}, {completedFrame}});
        // Before the answer the service took Alice, who wrote more, for the user; after it, Bob.
        rig.service.onSequence("GET", preReportPath,
            {StandInReply::json(200, R"({"preReport":{"messageCount":70,"participants":{"OWNER":{"messages":40}}}})"),
                StandInReply::json(
                    200, R"({"preReport":{"messageCount":70,"participants":{"OWNER":{"messages":30}}}})")});
        rig.runFile();
        QCOMPARE(rig.model->stage(), Stage::needsParticipants(jobId));
        QTRY_VERIFY(rig.model->preReport());
        // The figures already shown while the question is open still count Alice as the user, with
        // her 40 messages.
        QCOMPARE(rig.model->preReport()->owner()->messages, std::optional<qint64>(40));

        rig.model->selection().assign(QStringLiteral("Alice"), ParticipantSelection::Role::them);
        rig.model->selection().assign(QStringLiteral("Bob"), ParticipantSelection::Role::me);
        runTask(rig.model->confirmSelectedParticipants(jobId));
        // The first figures ended the watch, so a second request shows that the answer started it
        // anew.
        QTRY_COMPARE(rig.service.count("GET", preReportPath), 2);
        QTRY_COMPARE(rig.model->preReport()->owner()->messages, std::optional<qint64>(30));
    }

    void aReadFromMessagesKeepsItsTitleAFileDoesNot_data()
    {
        QTest::addColumn<bool>("messages");
        QTest::newRow("Messages conversation") << true;
        QTest::newRow("export file") << false;
    }
    void aReadFromMessagesKeepsItsTitleAFileDoesNot()
    {
        QFETCH(bool, messages);
        // Titles are kept by job id and shared by the process. Other tests use job-42 as well, so
        // the store is emptied before and after.
        ReadTitles::shared().forgetAll();
        QTemporaryDir dbDir;
        const QString dbPath = dbDir.filePath(QStringLiteral("chat.db"));
        {
            ChatDbBuilder db(dbPath);
            const qint64 alice = db.addHandle(QStringLiteral("+15551230001"));
            const qint64 chat = db.addChat(QStringLiteral("+15551230001"), QStringLiteral("Alice"), {alice});
            db.addMessage(chat, QStringLiteral("hello"), 700000000, 0, alice);
        }
        Rig rig(dbPath);
        // Both rows set the same title, so only the source of the read can make the difference.
        rig.model->setDisplayTitle(QStringLiteral("Alice Rivera"));
        if (messages)
            runTask(rig.model->analyze(ChatDatabase(QUrl::fromLocalFile(dbPath)).conversations().first()));
        else
            rig.runFile();
        QCOMPARE(rig.model->stage(), Stage::finished(jobId));
        // The file run leaves no title at all, although one was set on the model.
        QCOMPARE(ReadTitles::shared().title(jobId),
            messages ? std::optional(QStringLiteral("Alice Rivera")) : std::optional<QString>());
        ReadTitles::shared().forgetAll();
    }

    void resetStopsThePreReportWatch()
    {
        Rig rig;
        // This report could be drawn at once, so a watch that survived the reset would fill in the
        // figures.
        rig.service.on("GET", preReportPath,
            StandInReply::json(200, R"({"preReport":{"messageCount":12,"participants":{"OWNER":{}}}})"));
        rig.model->apply(UploadPhase::makeJobCreated(jobId));
        // Follows without returning to the event loop, so no reply can have been handled yet.
        rig.model->reset();
        QTest::qWait(100);
        QVERIFY(!rig.model->preReport());
        // The first request may or may not have gone out before the reset; a second would mean the
        // watch went on.
        QVERIFY(rig.service.count("GET", preReportPath) <= 1);
    }
};

// Q_OBJECT is used in a source file here, so the generated code has to be included below, after
// the class.
QV_TEST_CLASS(AnalyzeModelTest)
#include "AnalyzeModelTest.moc"
