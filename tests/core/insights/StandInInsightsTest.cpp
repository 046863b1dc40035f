/*
 * Uploads one short conversation to an in-process service and checks what three report models make
 * of it: answers to questions, a streamed analysis and a memory lane. initTestCase builds the read
 * store, the service and the API client, then drives an upload through to a completed read. The
 * tests reach that read through the shared jobId, each with models of its own, so model state does
 * not pass from one test to the next. The last test uses no service and checks how streamed text
 * is cut into pieces.
 */
#include "StandInInsights.h"
#include "RunTask.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/QuorvelAPI.h"
#include "core/insights/DeepAnalysisModel.h"
#include "core/insights/MemoryLaneModel.h"
#include "core/insights/ReportChatModel.h"
#include "core/jobs/ChunkedUploader.h"
#include "core/report/ReportPayload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;
using standin::StandInInsights;
using standin::StandInReads;

namespace {

// Ana and Bo over three days: replies within minutes, a thank-you, an apology, an "I love you".
const QByteArray conversation = "[3/1/24, 9:00:00 AM] Ana: Are you around this weekend?\n"
                                "[3/1/24, 9:12:00 AM] Bo: Yes! Saturday works\n"
                                "[3/1/24, 9:20:00 AM] Ana: Thank you so much for yesterday, it meant a lot\n"
                                "[3/2/24, 8:00:00 PM] Bo: Sorry, missed your call\n"
                                "[3/2/24, 8:05:00 PM] Ana: No worries at all\n"
                                "[3/4/24, 7:30:00 AM] Bo: Good morning, I love you\n"
                                "[3/4/24, 7:45:00 AM] Ana: Miss you already\n";

// qFatal ends the whole run, because QVERIFY expands to a plain return and cannot stand in a
// function that returns bytes. Past the check the optional is sure to hold a value.
QByteArray sampleReport()
{
    const std::optional<QByteArray> bytes = ReportPayload::readSample();
    if (!bytes)
        qFatal("The sample report is not among the resources.");
    return *bytes;
}

} // namespace

// The stand-in's report tabs for a read uploaded to it, as the three models see them.
class StandInInsightsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // These three depend on each other in this order: reads installs its routes on the service,
    // and the client is built from the service's base URL.
    std::unique_ptr<StandInReads> reads;
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> api;
    // Set once by the upload in initTestCase and not written afterwards.
    QString jobId;

private Q_SLOTS:
    // Qt Test runs this first and skips the tests if a check in it fails, so they can count on
    // jobId naming a completed read.
    void initTestCase()
    {
        reads = std::make_unique<StandInReads>(sampleReport(), StandInReads::Timings::fast());
        service = std::make_unique<StandInService>();
        reads->install(*service);
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t"})"));
        api = std::make_unique<QuorvelAPI>(service->baseUrl());

        const QString path = dir.filePath("Ana and Bo.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conversation);
        // The text may still sit in QFile's buffer. Closing flushes it before the uploader reads
        // the same path.
        file.close();
        ChunkedUploader uploader(*api);
        const auto noPhases = [](const UploadPhase&) {};
        // upload() comes back while the read is still unfinished, which leaves room to ask a
        // question too early.
        jobId = runTask(uploader.upload(path, RelationshipContext(), std::nullopt, noPhases)).jobId;

        // Before the read has finished, its tabs are refused as still being built.
        ReportChatModel early {ReportInsightsAPI(*api)};
        runTask(early.ask("Who replies faster?", jobId));
        QCOMPARE(early.turns().constLast().body.text, ReportChatModel::stillBuildingNotice);

        // Ana, given first, is the "you" of the later tests and Bo the other person. The names are
        // confirmed before follow(), which then brings the read to completed.
        runTask(uploader.confirmParticipants(jobId, "Ana", "Bo", std::nullopt, false));
        runTask(uploader.follow(jobId, 60s, noPhases));
        QCOMPARE(reads->status(jobId), std::optional<QString>("completed"));
    }

    // Takes things down in the reverse order of construction, so the client goes before its
    // service and the service before the store whose routes it carries.
    void cleanupTestCase()
    {
        api.reset();
        service.reset();
        reads.reset();
    }

    // Ana replies after 8, 5 and 15 minutes: 28 / 3 is 9.3, shown as 9. Bo's only counted reply
    // took 12 minutes; his messages of March 2 and March 4 follow gaps of more than a day and are
    // left out of his average.
    void measuredAnswerComesFromTheMessages()
    {
        ReportChatModel chat {ReportInsightsAPI(*api)};
        runTask(chat.ask("Who replies faster?", jobId));
        // One ask adds two turns, the question and then its reply, so replies sit at the odd
        // indexes.
        QCOMPARE(chat.turns().size(), 2);
        const AskAnswer& answer = chat.turns().at(1).body.answer;
        QVERIFY(answer.isAnswered());
        QCOMPARE(answer.claims.at(0).text, "You reply in about 9 minutes on average, across 3 replies.");
        QCOMPARE(answer.claims.at(1).text, "Bo replies in about 12 minutes on average, across 1 reply.");
        QVERIFY(answer.verification && answer.verification->isVerified());
    }

    // Both questions go through one model, because the second reply has to show that the first
    // exchange was sent along and that the conversation id was kept.
    void otherQuestionsGoOnToTheReportChat()
    {
        ReportChatModel chat {ReportInsightsAPI(*api)};
        runTask(chat.ask("What should we cook together?", jobId));
        runTask(chat.ask("And what about the weekend?", jobId));
        QCOMPARE(chat.turns().size(), 4);
        QCOMPARE(chat.turns().at(1).body.kind, ReportChatModel::Turn::Body::Kind::discussed);
        QVERIFY(chat.turns().at(1).body.reply.response.contains("7 messages between you and Bo"));
        QVERIFY(chat.turns().at(3).body.reply.response.contains("a moment ago")); // it saw the history
        QCOMPARE(chat.turns().at(1).body.reply.conversationId, chat.turns().at(3).body.reply.conversationId);
        QCOMPARE(chat.suggestions().size(), 4);
    }

    void deepAnalysisStreamsWithHeartbeats()
    {
        DeepAnalysisModel analysis(*api);
        analysis.start(jobId, 7, 0.8);
        // start() returns with the stream still running. The macro keeps the event loop turning
        // until the state changes or the time is up.
        QTRY_VERIFY_WITH_TIMEOUT(analysis.state().kind != DeepAnalysisModel::State::Kind::running, stateTimeoutMs);
        QCOMPARE(analysis.state(), DeepAnalysisModel::State::done());
        QVERIFY(analysis.text().startsWith("## The shape of it\n\nAcross 7 messages"));
        QVERIFY(!analysis.text().contains("[["));
        // The dash takes three bytes in UTF-8, so decoding each piece on its own would damage it.
        QVERIFY(analysis.text().contains(QString::fromUtf8("\u2014"))); // whole, though cut across pieces
    }

    // One model goes through both faults, which also shows that start() works again after a
    // failure. Each fault is armed before the start it is meant for.
    void deepAnalysisFaults()
    {
        DeepAnalysisModel analysis(*api);
        reads->breakNextAnalysis();
        analysis.start(jobId, 7, 0.8);
        QTRY_VERIFY_WITH_TIMEOUT(analysis.state().kind != DeepAnalysisModel::State::Kind::running, stateTimeoutMs);
        QCOMPARE(analysis.state(),
            DeepAnalysisModel::State::failed("The analysis model stopped part-way. Try again in a minute."));

        reads->refuseNextAnalysis(503);
        analysis.start(jobId, 7, 0.8);
        // This wait ends at once unless start() has already replaced the earlier failure with
        // running. The two failure sentences differ, so a leftover state cannot pass the
        // comparison below.
        QTRY_VERIFY_WITH_TIMEOUT(analysis.state().kind != DeepAnalysisModel::State::Kind::running, stateTimeoutMs);
        QCOMPARE(analysis.state(), DeepAnalysisModel::State::failed(DeepAnalysisModel::unavailableSentence));
    }

    void memoryLaneIsBuiltFromTheMessages()
    {
        MemoryLaneModel lane(*api);
        runTask(lane.load(jobId));
        QCOMPARE(lane.state(), MemoryLaneModel::State::ready());
        // A failed QCOMPARE returns from the test, so the packet is dereferenced only in the ready
        // state.
        const MemoryLanePacket& packet = *lane.packet();
        // Joining name and value lets one comparison check labels, numbers and order. March 1 to
        // March 4 makes 4 days together, but only the 1st, 2nd and 4th have messages, hence 3
        // active days.
        QStringList names;
        for (const auto& plate : packet.summary->plates())
            names.append(plate.name + " " + plate.value);
        QCOMPARE(names,
            (QStringList {
                "Messages read 7", "I love you 1", "Affection 3", "Repair 2", "Days together 4", "Active days 3"}));
        QCOMPARE(packet.range->label(), QString::fromUtf8("2024-03-01 \u2192 2024-03-04"));
        QVERIFY(!packet.memories.isEmpty());
        QCOMPARE(packet.memories.first().text, "Good morning, I love you");
        QCOMPARE(packet.memories.first().isYou, std::optional<bool>(false));
        QVERIFY(packet.memories.first().at);
    }

    // Seeding adds reads that were never uploaded here: one ready and one unfinished. The same
    // model loads both, so the second result has to replace the first.
    void seededReadsHaveTheirOwnConversation()
    {
        reads->seed(StandInReads::guest());
        MemoryLaneModel lane(*api);
        runTask(lane.load("standin-ready-guest"));
        QCOMPARE(lane.state(), MemoryLaneModel::State::ready());
        QCOMPARE(lane.packet()->memories.size(), 6);
        QVERIFY(lane.packet()->summary->iLoveYouTotal.value_or(0) > 0);
        runTask(lane.load("standin-question-guest"));
        QCOMPARE(lane.state(), MemoryLaneModel::State::failed("This read is still being built."));
    }

    void unknownReadIsNotFound()
    {
        MemoryLaneModel lane(*api);
        runTask(lane.load("no-such-read"));
        QCOMPARE(lane.state(), MemoryLaneModel::State::failed("No such read."));
    }

    void streamPiecesSplitMarkers()
    {
        const QByteArray marker(StandInInsights::heartbeat);
        const QByteArray text(600, 'a');
        const QList<QByteArray> pieces = StandInInsights::streamPieces(text, false);
        int splits = 0;
        // Tries each inner cut of the marker at each border between pieces: for k = 1, one piece
        // ends with its first byte and the next begins with the rest. A reader that searches piece
        // by piece would miss such a marker.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            for (qsizetype k = 1; k < marker.size(); ++k)
                splits += pieces[i].endsWith(marker.left(k)) && pieces[i + 1].startsWith(marker.mid(k));
        QVERIFY(splits >= 2);
        // Taking the markers out must give back the 600 bytes exactly, so cutting neither loses
        // nor repeats text.
        QCOMPARE(pieces.join().replace(marker, ""), text);
        QVERIFY(pieces.contains(marker)); // one alone, too
    }
};

QV_TEST_CLASS(StandInInsightsTest)
#include "StandInInsightsTest.moc"
