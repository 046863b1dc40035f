#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/insights/ReportChatModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

using Kind = ReportChatModel::Turn::Body::Kind;

const QString askPath = QStringLiteral("/quorvel/job/j1/ask");
const QString chatPath = QStringLiteral("/quorvel/report-chat");

// Builds a reply of the measured route that counts as an answer, with one citation of m1 for each
// claim. An empty list of claims would send the question on to the chat route.
QByteArray answered(const QStringList& claims)
{
    QJsonArray list;
    for (const QString& claim : claims)
        list.append(QJsonObject {{"text", claim}, {"citations", QJsonArray {QJsonObject {{"id", "m1"}}}}});
    return QJsonDocument(QJsonObject {{"status", "answered"}, {"claims", list}}).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object reads as an empty one, so a missing field and a broken body
// look the same to the caller.
QJsonObject bodyOf(const StandInRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class ReportChatModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;
    std::unique_ptr<ReportChatModel> model;

    // Asks the way a tapped suggestion does, without a draft being typed first, and returns once
    // the question is settled.
    void sendQuestion(const QString& question) { runTask(model->ask(question, "j1")); }

    // Only the requests to the chat route, in the order they came in; the token request and the
    // measured route are left out.
    std::vector<StandInRequest> chats() const { return service->requests("POST", chatPath); }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        // A POST carries a CSRF token that is fetched first, so this route has to be there for
        // every test that sends a question.
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
        model = std::make_unique<ReportChatModel>(ReportInsightsAPI(*client));
    }

    void cleanup()
    {
        // The model goes first, as it works through the client, and the service last, so that
        // nothing outlives what it talks to.
        model.reset();
        client.reset();
        service.reset();
    }

    void newModelIsEmptyWithTheStarters()
    {
        QVERIFY(model->turns().isEmpty());
        QVERIFY(model->draft().isEmpty());
        QVERIFY(!model->isAnswering());
        QVERIFY(!model->canSend());
        QCOMPARE(model->suggestions(),
            (QStringList {"Who replies faster?", "Who repairs more after a fight?",
                "How positive are we with each other?", "Who starts more conversations?"}));
    }

    void blankDraftSendsNothing()
    {
        QSignalSpy turns(model.get(), &ReportChatModel::turnsChanged);
        model->setDraft(" \n\t ");
        QVERIFY(!model->canSend());
        // Sending a blank draft ends at once: the draft keeps its spaces, no turn is added and not
        // even a token is fetched.
        runTask(model->send("j1"));
        QCOMPARE(model->draft(), " \n\t ");
        QCOMPARE(turns.count(), 0);
        QVERIFY(service->requests().empty());
    }

    void draftNotifiesOnlyOnRealChange()
    {
        QSignalSpy draft(model.get(), &ReportChatModel::draftChanged);
        QSignalSpy canSend(model.get(), &ReportChatModel::canSendChanged);
        model->setDraft("Who");
        model->setDraft("Who");
        model->setDraft("Who?");
        model->setDraft("  ");
        // Of the four calls the second repeats the same text and sends no signal, which leaves
        // three.
        QCOMPARE(draft.count(), 3);
        QCOMPARE(canSend.count(), 2); // on with "Who", off with the blank draft
    }

    void questionIsTrimmedAndCutByCharacters()
    {
        service->on("POST", askPath, StandInReply::json(200, answered({"A claim."})));
        // An accented letter written as a letter and a combining accent counts once.
        const QString accented = QString::fromUtf8("e\xCC\x81");
        // The spaces around the question are taken off before it is cut, so they use up none of
        // the 500 characters.
        model->setDraft("   \n" + accented.repeated(600) + "  ");
        runTask(model->send("j1"));
        // The 500 accented letters are 1,000 UTF-16 units. Counting units would keep only 250 of
        // them.
        const QString expected = accented.repeated(500);
        QCOMPARE(model->turns().first().body, ReportChatModel::Turn::Body::question(expected));
        // The service gets the same trimmed and cut text that the turn shows.
        QCOMPARE(bodyOf(service->requests("POST", askPath).front()).value("question").toString(), expected);
        QVERIFY(model->draft().isEmpty());
    }

    void measuredAnswerEndsTheQuestion()
    {
        service->on("POST", askPath, StandInReply::json(200, answered({"You reply first.", "They reply later."})));
        QSignalSpy answering(model.get(), &ReportChatModel::isAnsweringChanged);
        QSignalSpy turns(model.get(), &ReportChatModel::turnsChanged);
        sendQuestion("Who replies faster?");

        QCOMPARE(model->turns().size(), 2);
        QCOMPARE(model->turns().at(0).body.kind, Kind::question);
        QCOMPARE(model->turns().at(1).body.kind, Kind::measured);
        QCOMPARE(model->turns().at(1).body.answer.claims.size(), 2);
        QVERIFY(model->turns().at(0).id != model->turns().at(1).id);
        QVERIFY(!model->isAnswering());
        // One signal when answering starts and one when it ends.
        QCOMPARE(answering.count(), 2);
        // The question appears as a turn of its own at once, and the answer is added later, hence
        // two changes.
        QCOMPARE(turns.count(), 2);
        // Claims from the measured route settle the question, so the chat route is not asked.
        QCOMPARE(chats().size(), size_t(0));
        QCOMPARE(service->requests("POST", askPath).front().header("X-CSRF-Token"), QByteArray("t1"));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("askStatus");
        QTest::addColumn<QByteArray>("askBody");
        QTest::addColumn<int>("chatStatus"); // 0: the connection drops
        QTest::addColumn<QByteArray>("chatBody");
        // How often the chat route must have been asked: 0 where the measured reply alone ends the
        // question.
        QTest::addColumn<int>("chatRequests");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // of a notice

        const QByteArray blank = R"({"response":"  \n "})";
        const QByteArray reply = R"({"response":"From the report as a whole."})";
        // An answer without claims is treated as no answer. The chat is asked, its blank reply is
        // of no use, and the message from the measured route is shown in the end.
        QTest::newRow("no claims, blank reply: the service's message")
            << 200 << QByteArray(R"({"status":"answered","claims":[],"message":"Not in this read."})") << 200 << blank
            << 1 << int(Kind::notice) << "Not in this read.";
        // With no message at all, the model says in its own words that the report does not measure
        // this.
        QTest::newRow("not measured without a message, blank reply")
            << 200 << QByteArray(R"({"status":"not_measured"})") << 200 << blank << 1 << int(Kind::notice)
            << "Your report does not measure that.";
        // A message that is there but empty is not the same as a missing one: it leads to the
        // general sentence.
        QTest::newRow("empty message, blank reply")
            << 200 << QByteArray(R"({"status":"not_measured","message":""})") << 200 << blank << 1 << int(Kind::notice)
            << "That could not be answered right now.";
        // The last column is compared only for notices, so it stays empty for discussed answers.
        QTest::newRow("not measured, discussed") << 200 << QByteArray(R"({"status":"not_measured","message":"No."})")
                                                 << 200 << reply << 1 << int(Kind::discussed) << "";
        // A server error on the measured route does not end the question. Only when the chat fails
        // as well does the general sentence appear, as there is no message to fall back on.
        QTest::newRow("measured 500, chat drops") << 500 << QByteArray("{}") << 0 << QByteArray() << 1
                                                  << int(Kind::notice) << "That could not be answered right now.";
        // The message of the measured route is kept while the chat is asked, and shown when the
        // chat fails.
        QTest::newRow("note survives a failed chat")
            << 200 << QByteArray(R"({"status":"refused","message":"Not measured."})") << 500 << QByteArray("{}") << 1
            << int(Kind::notice) << "Not measured.";
        QTest::newRow("unreadable measured reply")
            << 200 << QByteArray("[1]") << 200 << reply << 1 << int(Kind::discussed) << "";
        // The chat reply is valid JSON but a text, not an object, so it counts as a failure. The
        // status "x" came without a message, which gives the sentence about not measuring.
        QTest::newRow("unreadable chat reply") << 200 << QByteArray(R"({"status":"x"})") << 200 << QByteArray("\"hi\"")
                                               << 1 << int(Kind::notice) << "Your report does not measure that.";
        // Too many questions, or a report still being built, ends the question on the measured
        // route. The good chat reply is set up only to show that it is not used.
        QTest::newRow("measured 429") << 429 << QByteArray("{}") << 200 << reply << 0 << int(Kind::notice)
                                      << "That is a lot of questions for one hour. Try again a little later.";
        QTest::newRow("measured 409") << 409 << QByteArray("{}") << 200 << reply << 0 << int(Kind::notice)
                                      << "This report is still being built. Ask once it has finished.";
        // A 409 from the chat takes precedence over the message "No." that the measured route gave
        // before.
        QTest::newRow("chat 409") << 200 << QByteArray(R"({"status":"x","message":"No."})") << 409 << QByteArray("{}")
                                  << 1 << int(Kind::notice)
                                  << "This report is still being built. Ask once it has finished.";
        QTest::newRow("chat 429") << 404 << QByteArray("{}") << 429 << QByteArray("{}") << 1 << int(Kind::notice)
                                  << "That is a lot of questions for one hour. Try again a little later.";
        // An expired session gets no sentence of its own here; it falls under the general one.
        QTest::newRow("chat 401") << 503 << QByteArray("{}") << 401 << QByteArray("{}") << 1 << int(Kind::notice)
                                  << "That could not be answered right now.";
    }

    void outcomes()
    {
        QFETCH(int, askStatus);
        QFETCH(QByteArray, askBody);
        QFETCH(int, chatStatus);
        QFETCH(QByteArray, chatBody);
        QFETCH(int, chatRequests);
        QFETCH(int, kind);
        QFETCH(QString, text);
        service->on("POST", askPath, StandInReply::json(askStatus, askBody));
        StandInReply chat = StandInReply::json(chatStatus, chatBody);
        // No HTTP status is 0, so the dropped connection is set up as a good 200 that breaks off
        // before its end.
        if (chatStatus == 0) {
            chat = StandInReply::json(200, R"({"response":"never whole"})");
            chat.cutOff = true;
        }
        service->on("POST", chatPath, chat);

        sendQuestion("Who repairs more?");

        QCOMPARE(int(chats().size()), chatRequests);
        // Whatever the outcome, a question leaves exactly two turns: itself and one reply.
        QCOMPARE(model->turns().size(), 2);
        QCOMPARE(model->turns().at(0).body, ReportChatModel::Turn::Body::question("Who repairs more?"));
        QCOMPARE(int(model->turns().at(1).body.kind), kind);
        // The body holds a different part for each kind: a notice has its text, a discussed turn
        // the whole chat reply.
        if (kind == int(Kind::notice))
            QCOMPARE(model->turns().at(1).body.text, text);
        else
            QCOMPARE(model->turns().at(1).body.reply.response, "From the report as a whole.");
        QVERIFY(!model->isAnswering());
        // The question does not come back into the draft, even when it could not be answered.
        QVERIFY(model->draft().isEmpty());
    }

    void discussedReplyIsKeptAsReceived()
    {
        service->on("POST", askPath, StandInReply::json(200, R"({"status":"not_measured"})"));
        service->on("POST", chatPath,
            StandInReply::json(
                200, R"({"success":true,"response":"  Both of you.\n","limitations":["Small sample."]})"));
        sendQuestion("Who cares more?");
        const ReportChatReply& reply = model->turns().at(1).body.reply;
        // Spaces are looked at only to tell whether a reply is blank; the reply itself keeps them.
        QCOMPARE(reply.response, "  Both of you.\n");
        QCOMPARE(reply.limitations, std::optional<QStringList>(QStringList {"Small sample."}));
        QCOMPARE(reply.success, std::optional<bool>(true));
    }

    void notFoundSwitchesTheMeasuredRouteOff()
    {
        // A 404 here means that the service has no measured route, not that a question went
        // unanswered, so later questions skip it.
        service->on("POST", askPath, StandInReply::json(404, R"({"message":"No such route."})"));
        service->on("POST", chatPath, StandInReply::json(200, R"({"response":"Discussed."})"));
        sendQuestion("One?");
        sendQuestion("Two?");
        model->clear();
        sendQuestion("Three?");
        // One request for three questions: the first learned that the route is missing, and
        // neither the second question nor clear makes the model try again.
        QCOMPARE(service->count("POST", askPath), 1);
        QCOMPARE(chats().size(), size_t(3));
        // Only the third question and its reply are left, since clear removed the four turns
        // before them.
        QCOMPARE(model->turns().size(), 2);
        QCOMPARE(model->turns().at(1).body.kind, Kind::discussed);
    }

    void suggestions_data()
    {
        QTest::addColumn<QByteArray>("suggested");
        QTest::addColumn<QStringList>("expected"); // empty: the starters stay
        // Empty entries are dropped before the list is cut to four, so a to d remain and e is left
        // out.
        QTest::newRow("an empty entry, then five")
            << QByteArray(R"(["","a","b","c","d","e"])") << QStringList {"a", "b", "c", "d"};
        QTest::newRow("only spaces count as empty") << QByteArray(R"([" ", "\t "])") << QStringList {};
        // An entry of spaces is dropped, but a question keeps the spaces around it.
        QTest::newRow("spaces between questions are dropped")
            << QByteArray(R"([" ", " Why? ", "  ", "How?"])") << QStringList {" Why? ", "How?"};
        QTest::newRow("none") << QByteArray("null") << QStringList {};
        QTest::newRow("empty list") << QByteArray("[]") << QStringList {};
        QTest::newRow("only empty entries") << QByteArray(R"(["",""])") << QStringList {};
        QTest::newRow("not a list") << QByteArray(R"("a")") << QStringList {};
    }

    void suggestions()
    {
        QFETCH(QByteArray, suggested);
        QFETCH(QStringList, expected);
        // The 404 sends the question straight on to the chat, whose reply carries the suggestions.
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on(
            "POST", chatPath, StandInReply::json(200, R"({"response":"r","suggestedQuestions":)" + suggested + "}"));
        QSignalSpy changed(model.get(), &ReportChatModel::suggestionsChanged);
        sendQuestion("Q?");
        QCOMPARE(model->suggestions(), expected.isEmpty() ? ReportChatModel::starterSuggestions : expected);
        // Keeping the starters is no change, so it sends no signal.
        QCOMPARE(changed.count(), expected.isEmpty() ? 0 : 1);
    }

    void conversationIdIsSentBackUntilCleared()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        // The id arrives as the number 77 and must go back as the text "77". The later replies
        // bring none.
        service->onSequence("POST", chatPath,
            {StandInReply::json(200, R"({"response":"one","conversationId":77})"),
                StandInReply::json(200, R"({"response":"two"})"), StandInReply::json(200, R"({"response":"three"})")});
        sendQuestion("First?");
        sendQuestion("Second?");
        sendQuestion("Third?");
        model->clear();
        sendQuestion("Fourth?");

        const auto sent = chats();
        QCOMPARE(sent.size(), size_t(4));
        QVERIFY(!bodyOf(sent[0]).contains("conversationId"));
        QCOMPARE(bodyOf(sent[1]).value("conversationId"), QJsonValue("77"));
        QCOMPARE(bodyOf(sent[2]).value("conversationId"), QJsonValue("77")); // a reply without one keeps it
        // The fourth question starts a new conversation, because clear forgets the id.
        QVERIFY(!bodyOf(sent[3]).contains("conversationId"));
        QCOMPARE(bodyOf(sent[0]).value("jobId"), QJsonValue("j1"));
        QCOMPARE(bodyOf(sent[0]).value("message"), QJsonValue("First?"));
        // The first question sends an empty list as its history and does not leave the field out.
        QCOMPARE(bodyOf(sent[0]).value("history"), QJsonValue(QJsonArray {}));
    }

    void historyHoldsTheLastEightEarlierEntries()
    {
        // Ten measured exchanges, then a question the measured route cannot answer.
        service->on("POST", askPath, [](const StandInRequest& request) {
            // Answers from the question itself, so that the exchanges can be told apart in the
            // history later.
            const QString question = bodyOf(request).value("question").toString();
            if (question == "Eleven?")
                return StandInReply::json(200, R"({"status":"not_measured"})");
            return StandInReply::json(200, answered({question + " one", question + " two"}));
        });
        service->on("POST", chatPath, StandInReply::json(200, R"({"response":"r"})"));
        for (int i = 1; i <= 10; ++i)
            sendQuestion(QString::number(i) + "?");
        sendQuestion("Eleven?");

        // The ten measured questions never reached the chat, so its first request is the one for
        // "Eleven?".
        const QJsonArray history = bodyOf(chats().front()).value("history").toArray();
        QJsonArray expected;
        // Eight entries are four exchanges of a question and an answer, so 7 to 10 remain out of
        // ten. "Eleven?" is the message itself and takes no place among them.
        for (int i = 7; i <= 10; ++i) {
            expected.append(QJsonObject {{"role", "user"}, {"content", QString::number(i) + "?"}});
            // The claims of a measured answer become one text, joined by a space.
            expected.append(QJsonObject {
                {"role", "assistant"}, {"content", QString::number(i) + "? one " + QString::number(i) + "? two"}});
        }
        QCOMPARE(history, expected);
    }

    void noticesAndTheCurrentQuestionStayOutOfTheHistory()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        // The first question is discussed, the second fails, and the third is there to show the
        // history.
        service->onSequence("POST", chatPath,
            {StandInReply::json(200, R"({"response":"Hello."})"), StandInReply::json(500, "{}"),
                StandInReply::json(200, R"({"response":"r"})")});
        sendQuestion("First?");
        sendQuestion("Second?"); // ends in a notice
        sendQuestion("Third?");

        // The turns are First?, Hello., Second? and then the notice at index 3.
        QCOMPARE(model->turns().at(3).body.kind, Kind::notice);
        const QJsonArray history = bodyOf(chats().back()).value("history").toArray();
        // The question that ended in a notice stays in the history although its notice does not,
        // so two user entries may follow each other.
        QCOMPARE(history,
            (QJsonArray {QJsonObject {{"role", "user"}, {"content", "First?"}},
                QJsonObject {{"role", "assistant"}, {"content", "Hello."}},
                QJsonObject {{"role", "user"}, {"content", "Second?"}}}));
    }

    void aSecondQuestionWaitsOutThePendingOne()
    {
        StandInReply slow = StandInReply::json(200, answered({"A."}));
        // Long enough for the second question to be asked while the first is still pending.
        slow.delay = 300ms;
        service->on("POST", askPath, slow);
        model->setDraft("First?");
        // The task runs up to its first wait before it returns, so the draft is already empty and
        // the model is answering on the next lines.
        QCoro::Task<void> first = model->send("j1");
        QVERIFY(model->isAnswering());
        QVERIFY(!model->canSend());
        QVERIFY(model->draft().isEmpty());

        // The chip still replaces the draft, but nothing is sent.
        runTask(model->ask("Second?", "j1"));
        QCOMPARE(model->draft(), "Second?");
        model->setDraft("Typed meanwhile");
        // The end of the first question must not empty a draft that was typed while it was
        // pending; the draft was cleared when sending began.
        runTask(std::move(first));

        QCOMPARE(model->turns().size(), 2);
        QCOMPARE(service->count("POST", askPath), 1);
        QCOMPARE(model->draft(), "Typed meanwhile");
        // Sending needs both a draft that is not blank and no pending question. The typed text was
        // there before, so it is the end of the answer that allows it.
        QVERIFY(model->canSend());
    }

    void clearKeepsSuggestionsAndTheRouteSwitch()
    {
        service->on("POST", askPath, StandInReply::json(404, "{}"));
        service->on("POST", chatPath, StandInReply::json(200, R"({"response":"r","suggestedQuestions":["Next?"]})"));
        sendQuestion("Q?");
        model->setDraft("half typed");
        // Watches only the two calls of clear. The second finds no turns left to remove and sends
        // no signal.
        QSignalSpy turns(model.get(), &ReportChatModel::turnsChanged);
        model->clear();
        model->clear();
        QCOMPARE(turns.count(), 1);
        QVERIFY(model->turns().isEmpty());
        QVERIFY(model->draft().isEmpty());
        // Clearing removes the turns and the draft, but the suggestions stay those of the last
        // reply, not the starters.
        QCOMPARE(model->suggestions(), QStringList {"Next?"});
        sendQuestion("Again?");
        // Still the single request from before clear: the missing route is remembered.
        QCOMPARE(service->count("POST", askPath), 1);
    }

    void unusableJobIdNeverReachesAPath()
    {
        service->on("POST", chatPath, StandInReply::json(200, R"({"response":"r"})"));
        // As a path segment ".." would mean the level above, so a URL built from it would lead to
        // another route.
        runTask(model->ask("Q?", ".."));
        for (const StandInRequest& request : service->requests())
            QVERIFY2(!request.path.contains("/ask"), qPrintable(request.path));
        // The chat route takes the job id in its body, where ".." is plain text, so the question
        // can still be asked there.
        QCOMPARE(bodyOf(chats().front()).value("jobId"), QJsonValue(".."));
    }

    void modelGoingAwayEndsThePendingQuestionQuietly()
    {
        StandInReply slow = StandInReply::json(200, answered({"A."}));
        // Longer than a task may take: the task must end without its reply.
        slow.delay = std::chrono::hours(1);
        service->on("POST", askPath, slow);
        model->setDraft("Q?");
        QCoro::Task<void> pending = model->send("j1");
        // Destroyed while the question waits for its reply. The task must still come to an end,
        // without touching the turns or the draft of the model.
        model.reset();
        runTask(std::move(pending));
    }
};

QV_TEST_CLASS(ReportChatModelTest)
#include "ReportChatModelTest.moc"
