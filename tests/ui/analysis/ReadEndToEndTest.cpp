#include "FakeTime.h"
#include "Snapshot.h"
#include "SourceFixtures.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/analysis/AnalyzeModel.h"
#include "core/api/QuorvelAPI.h"
#include "core/report/ReportPayload.h"
#include "core/shell/AppAnalytics.h"
#include "core/shell/ReadNotifier.h"
#include "ui/analysis/AnalyzeSheet.h"
#include "ui/design/SheetHost.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using standin::StandInReads;
using Kind = AnalyzeModel::Stage::Kind;

namespace {

constexpr int patience = test::stateTimeoutMs; // a read on the stand-in takes a second or two

class QuietDesktop : public ReadNotifier::Backend
{
public:
    bool isApplicationActive() const override { return false; }
    void requestAttention() override { }
    bool deliver(const ReadNotifier::Notification&) override { return true; }
    void setBadgeCount(int) override { }
    void activateApplication() override { }
};

QByteArray sampleReport()
{
    const std::optional<QByteArray> bytes = ReportPayload::readSample();
    if (!bytes)
        qFatal("The sample report is not among the resources.");
    return *bytes;
}

// A phone's chat export: Ana and Bo, a few days of talk.
QByteArray exportFile()
{
    QByteArray bytes;
    for (int i = 0; i < 120; ++i) {
        bytes += QStringLiteral("%1/3/24, %2:%3 - %4: %5\n")
                     .arg(1 + i / 40)
                     .arg(9 + i % 12)
                     .arg(10 + i % 50)
                     .arg(QLatin1String(i % 3 == 2 ? "Bo" : "Ana"))
                     .arg(i % 3 == 2 ? QStringLiteral("sure, see you then") : QStringLiteral("are we still on?"))
                     .toUtf8();
    }
    return bytes;
}

QList<QAbstractButton*> buttonsTitled(QWidget* root, const QString& text)
{
    QList<QAbstractButton*> found;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisible())
            found.append(button);
    return found;
}

QAbstractButton* buttonTitled(QWidget* root, const QString& text)
{
    const QList<QAbstractButton*> found = buttonsTitled(root, text);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// One read from start to finish through the real model and the real sheet, against the stand-in
// service over loopback HTTP: the sheet is presented as a sheet over a window, its buttons are
// clicked as a user would, and the service's jobs move on by themselves.
class ReadEndToEndTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<QuorvelAPI> m_api;
    ScaledSleeper m_sleeper;
    std::shared_ptr<QuietDesktop> m_desktop = std::make_shared<QuietDesktop>();
    QString m_chatDb;
    ChatDatabase::Conversation m_conversation;

    // One presented read: a window, the model a view would own, and the sheet over the window.
    struct Presented
    {
        // The model outlives the window, the sheet host and the sheet in it.
        std::unique_ptr<AnalyzeModel> model;
        QWidget window;
        QPointer<AnalyzeSheet> sheet;
        QPointer<VitrelUI::SheetHost> host;
        QStringList finished; // job ids the sheet asked to open
        int shownReads = 0;
    };

    std::unique_ptr<Presented> present(const QString& title, qint64 messageCount, AnalyzeSheet::Run run,
        bool supportsVeil, std::unique_ptr<AnalyzeModel> model)
    {
        auto presented = std::make_unique<Presented>();
        Presented* p = presented.get();
        p->model = std::move(model);
        p->window.resize(1000, 760);
        p->window.show();
        auto* sheet = new AnalyzeSheet(
            title, messageCount, std::move(run), *p->model, [p] { ++p->shownReads; }, supportsVeil,
            [p] {
                if (p->host)
                    p->host->close();
            },
            [p](const QString& jobId) { p->finished.append(jobId); });
        p->sheet = sheet;
        p->host = VitrelUI::SheetHost::present(
            &p->window, sheet, AnalyzeSheet::preferredSheetSize(), [sheet] { sheet->cancel(); });
        return presented;
    }

    std::unique_ptr<AnalyzeModel> newModel()
    {
        return std::make_unique<AnalyzeModel>(*m_api, Clock::system(), m_sleeper, m_chatDb);
    }

    std::unique_ptr<Presented> presentFile(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(exportFile()) < 0)
            qFatal("The export file could not be written.");
        file.close();
        std::unique_ptr<AnalyzeModel> model = newModel();
        AnalyzeModel* raw = model.get();
        return present(
            QFileInfo(path).completeBaseName(), 0, [raw, path] { return raw->analyzeFile(path); }, false,
            std::move(model));
    }

    std::unique_ptr<Presented> presentConversation()
    {
        std::unique_ptr<AnalyzeModel> model = newModel();
        AnalyzeModel* raw = model.get();
        const ChatDatabase::Conversation conversation = m_conversation;
        return present(
            conversation.displayName, conversation.messageCount,
            [raw, conversation] { return raw->analyze(conversation); }, true, std::move(model));
    }

    static void clickAnalyze(Presented& p)
    {
        QAbstractButton* analyze = buttonTitled(p.sheet, QStringLiteral("Analyze"));
        QVERIFY(analyze);
        analyze->click();
    }

    // Waits for the question of who is who, says the first sender is the user and the second the
    // other person, and confirms.
    void answerWhoIsWho(Presented& p, const QString& snapshotName = {})
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            p.model->stage().kind == Kind::needsParticipants || p.model->stage().kind == Kind::finished, patience);
        if (p.model->stage().kind == Kind::finished)
            return; // answered by the model itself
        QTRY_VERIFY(buttonTitled(p.sheet, QStringLiteral("You")));
        if (!snapshotName.isEmpty())
            save(p, snapshotName);
        buttonTitled(p.sheet, QStringLiteral("You"))->click();
        // The picker draws its rows again after each choice: look the buttons up afresh.
        QTRY_COMPARE(buttonsTitled(p.sheet, QStringLiteral("Them")).size(), 2);
        buttonsTitled(p.sheet, QStringLiteral("Them")).at(1)->click();
        QTRY_VERIFY(p.model->selection().isValid());
        QTRY_VERIFY(!p.sheet->actionButtons().isEmpty());
        p.sheet->actionButtons().constLast()->click();
    }

    void finishAndOpen(Presented& p, const QString& snapshotName = {})
    {
        QTRY_COMPARE_WITH_TIMEOUT(p.model->stage().kind, Kind::finished, patience);
        const QString jobId = p.model->stage().jobId;
        QCOMPARE(m_reads->status(jobId).value_or(QString()), QStringLiteral("completed"));
        QTRY_VERIFY(buttonTitled(p.sheet, QStringLiteral("Open report")));
        if (!snapshotName.isEmpty())
            save(p, snapshotName);
        buttonTitled(p.sheet, QStringLiteral("Open report"))->click();
        QCOMPARE(p.finished, QStringList {jobId});
    }

    static void save(Presented& p, const QString& name)
    {
        QTest::qWait(400); // the sheet's height springs to its new size
        test::snapshot(*p.sheet, name);
    }

    void dismiss(std::unique_ptr<Presented>& p)
    {
        if (p->host)
            p->host->close();
        p.reset();
        // Requests still under way (usage events, a following that outlived its sheet) end before
        // the next test.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_api->findChildren<QNetworkReply*>().isEmpty() && AppAnalytics::eventsInFlight() == 0; },
            120000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_reads = std::make_unique<StandInReads>(sampleReport(), StandInReads::Timings::fast());
        m_service = std::make_unique<StandInService>();
        m_reads->install(*m_service);
        m_service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t"})"));
        m_service->on("POST", "/analytics/cinematic", StandInReply::json(204, {}));
        m_api = std::make_unique<QuorvelAPI>(m_service->baseUrl());
        AppAnalytics::setClientForTesting(m_api.get());
        ReadNotifier::shared().setBackend(m_desktop);

        m_chatDb = m_dir.filePath(QStringLiteral("chat.db"));
        {
            ChatDbBuilder db(m_chatDb);
            const qint64 sam = db.addHandle(QStringLiteral("+15551230001"));
            const qint64 chat = db.addChat(QStringLiteral("+15551230001"), QStringLiteral("Sam"), {sam});
            const qint64 base = 760000000; // seconds after 2001-01-01
            for (int i = 0; i < 40; ++i) {
                const bool mine = i % 2 == 0;
                db.addMessage(chat, mine ? QStringLiteral("dinner at eight?") : QStringLiteral("yes, see you there"),
                    base + i * 3600, mine ? 1 : 0, mine ? 0 : sam);
            }
        }
        const QList<ChatDatabase::Conversation> conversations
            = ChatDatabase(QUrl::fromLocalFile(m_chatDb)).conversations();
        QCOMPARE(conversations.size(), 1);
        m_conversation = conversations.first();
    }

    void cleanupTestCase()
    {
        AppAnalytics::setClientForTesting(nullptr);
        ReadNotifier::shared().setBackend(nullptr);
        m_api.reset();
        m_service.reset(); // before the reads its streams look at
        m_reads.reset();
    }

    void cleanup() { m_reads->release(); }

    void exportFileGoesToAFinishedRead()
    {
        auto p = presentFile(QStringLiteral("Chat with Bo.txt"));
        clickAnalyze(*p);
        answerWhoIsWho(*p, QStringLiteral("e2e-file-who-is-who"));
        finishAndOpen(*p, QStringLiteral("e2e-file-finished"));

        const QString jobId = p->model->stage().jobId;
        QCOMPARE(m_reads->participantsAnswer(jobId).value(QStringLiteral("Ana")).toString(), QStringLiteral("YOU"));
        QCOMPARE(m_reads->participantsAnswer(jobId).value(QStringLiteral("Bo")).toString(), QStringLiteral("THEM"));
        QVERIFY(!m_reads->activeJobIds().contains(jobId));
        QVERIFY(m_reads->jobIds().contains(jobId));
        // The quick figures came while the read ran.
        QTRY_VERIFY(p->model->preReport() && p->model->preReport()->isRenderable());
        QCOMPARE(*p->model->preReport()->messageCount, 120);
        dismiss(p);
    }

    void messagesConversationGoesToAFinishedRead()
    {
        auto p = presentConversation();
        QString transcript;
        AnalyzeModel* model = p->model.get();
        connect(model, &AnalyzeModel::changed, model, [model, &transcript] {
            if (model->receipt() && transcript.isEmpty())
                transcript = model->receipt()->filePath();
        });
        clickAnalyze(*p);
        answerWhoIsWho(*p);
        finishAndOpen(*p, QStringLiteral("e2e-messages-finished"));

        QVERIFY(!transcript.isEmpty());
        QVERIFY(!QFile::exists(transcript));
        const QJsonObject answer = m_reads->participantsAnswer(p->model->stage().jobId);
        QCOMPARE(answer.size(), 2);
        QStringList roles;
        for (const QJsonValue& role : answer)
            roles.append(role.toString());
        roles.sort();
        QCOMPARE(roles, (QStringList {QStringLiteral("THEM"), QStringLiteral("YOU")}));
        dismiss(p);
    }

    void droppedStreamFallsBackToPolling()
    {
        m_reads->dropNextStream();
        m_service->clearLog();
        auto p = presentFile(QStringLiteral("Dropped.txt"));
        clickAnalyze(*p);
        answerWhoIsWho(*p);
        finishAndOpen(*p);

        const QString jobId = p->model->stage().jobId;
        // The first stream broke mid-way and the job's stream was gone after it, so after the
        // answer the job was followed by polling it: with a stream, nothing would fetch it then.
        QVERIFY(m_service->count("GET", "/quorvel/job/" + jobId + "/stream") >= 2);
        bool answered = false;
        int pollsAfterAnswer = 0;
        for (const StandInRequest& request : m_service->requests()) {
            answered = answered || request.path == "/quorvel/job/" + jobId + "/participants";
            if (answered && request.method == "GET" && request.path == "/quorvel/job/" + jobId)
                ++pollsAfterAnswer;
        }
        QVERIFY(answered);
        QVERIFY(pollsAfterAnswer >= 1);
        dismiss(p);
    }

    void failedChunkIsRetried()
    {
        m_reads->failChunkOnce(0);
        m_service->clearLog();
        auto p = presentFile(QStringLiteral("Retried.txt"));
        clickAnalyze(*p);
        answerWhoIsWho(*p);
        finishAndOpen(*p);

        const QString jobId = p->model->stage().jobId;
        QCOMPARE(m_service->count("PUT", "/quorvel/upload-chunks/" + jobId + "/file/0/chunk/0"), 2);
        QCOMPARE(m_reads->hashMismatches(), 0);
        dismiss(p);
    }

    void closingTheSheetMidRunLeavesTheJobRunning_data()
    {
        QTest::addColumn<bool>("viewGoesAway");
        QTest::newRow("the view keeps its model") << false;
        QTest::newRow("the view goes away with its model") << true;
    }

    void closingTheSheetMidRunLeavesTheJobRunning()
    {
        QFETCH(bool, viewGoesAway);
        m_reads->holdAt(StandInReads::Stage::analyzing);
        auto p = presentConversation();
        QString transcript;
        AnalyzeModel* model = p->model.get();
        connect(model, &AnalyzeModel::changed, model, [model, &transcript] {
            if (model->receipt() && transcript.isEmpty())
                transcript = model->receipt()->filePath();
        });
        clickAnalyze(*p);
        QTRY_VERIFY_WITH_TIMEOUT(
            p->model->jobId() && m_reads->status(*p->model->jobId()) == QStringLiteral("processing"), patience);
        QTRY_COMPARE_WITH_TIMEOUT(p->model->stage().kind, Kind::analyzing, patience);
        const QString jobId = *p->model->jobId();
        QVERIFY(QFile::exists(transcript));
        // Held before the question of who is who: no figures name the user yet.
        QVERIFY(!p->model->preReport());
        save(*p, QStringLiteral("e2e-messages-analyzing"));

        // Escape on the sheet is its cancel: the presenter closes it, and with a job under way the
        // reads are offered.
        QTest::keyClick(p->sheet, Qt::Key_Escape);
        QTRY_VERIFY(!p->sheet);
        QTRY_VERIFY(!p->host);
        QCOMPARE(p->shownReads, 1);
        QCOMPARE(m_reads->activeJobIds(), QStringList {jobId});

        if (viewGoesAway) {
            p->model.reset();
            QVERIFY(!QFile::exists(transcript));
            QCOMPARE(m_reads->activeJobIds(), QStringList {jobId});
        } else {
            // The model still follows the job without a sheet; the transcript goes when the upload
            // call ends, here when the server asks who is who or finishes.
            m_reads->release();
            QTRY_VERIFY_WITH_TIMEOUT(!p->model->isRunning(), patience);
            QVERIFY(!QFile::exists(transcript));
        }
        QVERIFY(m_reads->jobIds().contains(jobId));
        dismiss(p);
    }
};

QV_TEST_CLASS(ReadEndToEndTest)
#include "ReadEndToEndTest.moc"
