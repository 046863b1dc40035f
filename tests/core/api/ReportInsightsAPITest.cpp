#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/ReportInsightsAPI.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv;
using namespace qv::test;

class ReportInsightsAPITest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;

    // Needs at least one recorded request, since back() on an empty list is undefined. A body that
    // is not a JSON object comes out as an empty object.
    QJsonObject lastBody() { return QJsonDocument::fromJson(service->requests().back().body).object(); }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        // The token that askSendsTheQuestion expects back in the X-CSRF-Token header. Without this
        // route the POST calls would have no token to fetch.
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    void cleanup()
    {
        // The client goes first, because it was built on the address of the service.
        client.reset();
        service.reset();
    }

    void preReportFigures()
    {
        service->on("GET", "/quorvel/job/j1/pre-report",
            StandInReply::json(200, R"({"jobId":"j1","status":"processing","preReport":{"messageCount":5}})"));
        ReportInsightsAPI insights(*client);
        const auto report = runTask(insights.preReport("j1"));
        QVERIFY(report.has_value());
        QCOMPARE(report->messageCount, std::optional<qint64>(5));
    }

    // Each row is a reply that must yield no report at all, whether the status, the shape of the
    // body or one field in it is at fault.
    void preReportAbsent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("null") << 200 << QByteArray("null");
        QTest::newRow("no preReport") << 200 << QByteArray(R"({"jobId":"j1"})");
        QTest::newRow("empty body") << 200 << QByteArray();
        QTest::newRow("array") << 200 << QByteArray("[]");
        // The count is the text "5" where a number is expected. The whole report is dropped, not
        // just this figure.
        QTest::newRow("unreadable figures") << 200 << QByteArray(R"({"preReport":{"messageCount":"5"}})");
        // Here preReport itself is present and an object, but the numeric status next to it is
        // enough to reject the reply.
        QTest::newRow("status of the wrong type") << 200 << QByteArray(R"({"status":1,"preReport":{}})");
        QTest::newRow("500") << 500 << QByteArray("{}");
    }

    void preReportAbsent()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        service->on("GET", "/quorvel/job/j1/pre-report", StandInReply::json(status, body));
        ReportInsightsAPI insights(*client);
        QVERIFY(!runTask(insights.preReport("j1")).has_value());
    }

    void preReportRefusesAnUnusableId()
    {
        ReportInsightsAPI insights(*client);
        // As a path segment ".." would climb out of the job's path. The id is refused before any
        // traffic, so the count below is zero even for token requests.
        QVERIFY(!runTask(insights.preReport("..")).has_value());
        QCOMPARE(service->requests().size(), size_t(0));
    }

    void askSendsTheQuestion()
    {
        service->on("POST", "/quorvel/job/j1/ask",
            StandInReply::json(200, R"({"status":"answered","claims":[{"text":"t","citations":[]}]})"));
        ReportInsightsAPI insights(*client);
        const AskAnswer answer = runTask(insights.ask("j1", "Who texts first?"));
        QVERIFY(answer.isAnswered());
        // Compares the whole object, so an extra key in the body fails the test too.
        QCOMPARE(lastBody(), (QJsonObject { { "question", "Who texts first?" } }));
        QCOMPARE(service->requests().back().header("X-CSRF-Token"), QByteArray("t1"));
    }

    // Registering the same route again takes the place of the earlier reply, so the order of each
    // on() and the call after it matters. Only the 404 has an error type of its own; the other
    // cases differ by kind or message within QuorvelAPIError.
    void askFailures()
    {
        ReportInsightsAPI insights(*client);
        service->on("POST", "/quorvel/job/j1/ask", StandInReply::json(404, "{}"));
        runTaskExpecting<AskUnavailable>(insights.ask("j1", "q"));
        service->on("POST", "/quorvel/job/j1/ask", StandInReply::json(409, R"({"message":"Busy."})"));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(insights.ask("j1", "q")).errorDescription(), "Busy.");
        service->on("POST", "/quorvel/job/j1/ask", StandInReply::json(429, "{}"));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(insights.ask("j1", "q")).kind(), QuorvelAPIError::Kind::rateLimited);
        // The status is a success, but an array is not the object an answer is read from, so the
        // failure is one of decoding.
        service->on("POST", "/quorvel/job/j1/ask", StandInReply::json(200, "[]"));
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(insights.ask("j1", "q")).kind(), QuorvelAPIError::Kind::decoding);
    }

    void jobIdIsOneSegment()
    {
        // Matches any POST path, so that a wrongly encoded target still gets a reply and shows up
        // in the comparison below.
        service->onMatch(
            "POST", QRegularExpression(".*"), [](const StandInRequest&) { return StandInReply::json(200, "{}"); });
        ReportInsightsAPI insights(*client);
        runTask(insights.ask("a/../b?x", "q"));
        // The slashes become %2F and the question mark %3F, so the id can neither add path
        // segments nor start a query. The dots need no encoding once they no longer stand alone
        // between slashes.
        QCOMPARE(service->requests().back().target, QByteArray("/quorvel/job/a%2F..%2Fb%3Fx/ask"));
    }

    void runHeavy()
    {
        ReportInsightsAPI insights(*client);
        // An empty list of metrics returns false without sending anything.
        QVERIFY(!runTask(insights.runHeavy("j1", {})));
        QCOMPARE(service->requests().size(), size_t(0));

        // Success is judged by the status alone: a 202 counts although its body is not JSON.
        service->on("POST", "/quorvel/job/j1/run-heavy", StandInReply::text(202, "not json"));
        QVERIFY(runTask(insights.runHeavy("j1", { "love_language" })));
        QCOMPARE(lastBody(), (QJsonObject { { "metrics", QJsonArray { "love_language" } } }));

        service->on("POST", "/quorvel/job/j1/run-heavy", StandInReply::json(500, "{}"));
        QVERIFY(!runTask(insights.runHeavy("j1", { "love_language" })));
    }

    void chatBody()
    {
        service->on(
            "POST", "/quorvel/report-chat", StandInReply::json(200, R"({"conversationId":77,"response":"Hi"})"));
        ReportInsightsAPI insights(*client);
        const ReportChatReply first = runTask(insights.chat("j1", "Hello", std::nullopt));
        // The service sent the number 77, and the reply holds it as text, the form in which the
        // next call passes it back.
        QCOMPARE(first.conversationId, std::optional<QString>("77"));
        // Without a conversation the conversationId key is left out rather than sent as null,
        // while history is sent even when empty.
        QCOMPARE(lastBody(), (QJsonObject { { "jobId", "j1" }, { "message", "Hello" }, { "history", QJsonArray {} } }));

        runTask(insights.chat(
            "j1", "More", QString("77"), { ReportChatTurn::user("Hello"), ReportChatTurn::assistant("Hi") }));
        const QJsonObject second = lastBody();
        QCOMPARE(second.value("conversationId").toString(), "77");
        QCOMPARE(second.value("history").toArray().size(), 2);
        // Index 1 is the second turn passed in, so this checks the order of the history as well as
        // the role name.
        QCOMPARE(second.value("history").toArray().at(1).toObject().value("role").toString(), "assistant");
    }

    void pendingHeavy_data()
    {
        QTest::addColumn<QString>("status"); // "-" for none
        QTest::addColumn<QJsonValue>("entry"); // undefined for none
        QTest::addColumn<bool>("pending");
        QTest::newRow("running in capitals with blanks")
            << " \tRUNNING \t" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("running with a line break") << "running\n" << QJsonValue(QJsonValue::Undefined) << true;
        // A status outranks the entry: a queued metric is still pending although a result for it
        // is already there.
        QTest::newRow("queued with a result") << "queued" << QJsonValue(QJsonObject { { "a", 1 } }) << true;
        QTest::newRow("completed") << "completed" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("error") << "error" << QJsonValue(QJsonValue::Undefined) << false;
        // From here on there is no status and the entry decides. A missing entry, {} and [] mean
        // pending; any other value tried here, even false or null, counts as a result.
        QTest::newRow("no status, no entry") << "-" << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("no status, empty object") << "-" << QJsonValue(QJsonObject {}) << true;
        QTest::newRow("no status, empty array") << "-" << QJsonValue(QJsonArray {}) << true;
        QTest::newRow("no status, object") << "-" << QJsonValue(QJsonObject { { "a", 1 } }) << false;
        QTest::newRow("no status, array") << "-" << QJsonValue(QJsonArray { 1 }) << false;
        QTest::newRow("no status, number") << "-" << QJsonValue(3) << false;
        QTest::newRow("no status, text") << "-" << QJsonValue("x") << false;
        QTest::newRow("no status, false") << "-" << QJsonValue(false) << false;
        QTest::newRow("no status, null") << "-" << QJsonValue(QJsonValue::Null) << false;
    }

    void pendingHeavy()
    {
        QFETCH(QString, status);
        QFETCH(QJsonValue, entry);
        QFETCH(bool, pending);
        QMap<QString, QString> statuses;
        // "-" leaves the metric out of the map, which is a different case from a status that is an
        // empty string.
        if (status != "-")
            statuses.insert("love_language", status);
        QJsonObject metrics;
        if (!entry.isUndefined())
            metrics.insert("love_language", entry);
        QCOMPARE(ReportInsightsAPI::pendingHeavyMetrics(metrics, statuses),
            pending ? QStringList { "love_language" } : QStringList {});
    }
};

QV_TEST_CLASS(ReportInsightsAPITest)
#include "ReportInsightsAPITest.moc"
