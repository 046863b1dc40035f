#include "StandInAccounts.h"
#include "StandInReads.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/ReplyLimits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using standin::StandInAccounts;
using standin::StandInReads;

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;

struct Received
{
    int status = 0;
    QByteArray body;
};

Received send(QNetworkAccessManager& manager, const QUrl& url, const QByteArray& method, const QByteArray& body = {})
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(120000))
        qWarning("No reply to %s %s", method.constData(), qPrintable(url.path()));
    Received received {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return received;
}

QJsonObject object(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

// The replies the runnable stand-in grows on request (`--misbehave <kind>`): each kind answers its
// request with the grown reply at its full size, every one within the client's own cap.
class StandInGrownRepliesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reads = std::make_unique<StandInReads>(QByteArray("{}"), StandInReads::Timings::fast());
        m_accounts = std::make_unique<StandInAccounts>(*m_reads);
        m_service = std::make_unique<StandInService>();
        m_accounts->install(*m_service);
        m_manager = std::make_unique<QNetworkAccessManager>();
    }

    void cleanup()
    {
        m_manager.reset();
        m_service.reset();
        m_accounts.reset();
        m_reads.reset();
    }

    void everyKindIsKnown()
    {
        QCOMPARE(StandInAccounts::grownKinds().size(), 7);
        for (const QString& kind : StandInAccounts::grownKinds())
            QVERIFY2(m_accounts->grow(kind), qPrintable(kind));
        QVERIFY(!m_accounts->grow(QStringLiteral("report-without-end")));
        QVERIFY(!m_accounts->grow(QString()));
    }

    void kindAnswersGrownReply_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // Signed in as account 1, whose reads are "standin-ready-1" (finished) and
        // "standin-question-1" (waiting on who is who).
        QTest::newRow("who is who") << "crowded-who-is-who" << QByteArray("GET") << "/quorvel/job/standin-question-1"
                                    << QByteArray();
        QTest::newRow("measured answer") << "claim-flood" << QByteArray("POST") << "/quorvel/job/standin-ready-1/ask"
                                         << QByteArray(R"({"question":"Who replies faster?"})");
        QTest::newRow("chat answer") << "long-chat-answer" << QByteArray("POST") << "/quorvel/report-chat"
                                     << QByteArray(R"({"jobId":"standin-ready-1","message":"Hello"})");
        QTest::newRow("reads") << "read-flood" << QByteArray("GET") << "/quorvel/jobs?limit=50" << QByteArray();
        QTest::newRow("file names") << "long-file-names" << QByteArray("GET") << "/quorvel/jobs?limit=50"
                                    << QByteArray();
        QTest::newRow("account") << "long-account" << QByteArray("GET") << "/auth/session" << QByteArray();
        QTest::newRow("deep analysis") << "unbroken-analysis" << QByteArray("POST") << "/quorvel/analyze-with-llm"
                                       << QByteArray(R"({"jobId":"standin-ready-1"})");
    }

    void kindAnswersGrownReply()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QVERIFY(m_accounts->grow(kind));
        const Received signedUp = send(*m_manager, m_service->url(QStringLiteral("/register")), "POST",
            R"({"email":"you@example.com","password":"long enough","username":"Jordan"})");
        QCOMPARE(signedUp.status, 201);

        const Received received = send(*m_manager, m_service->baseUrl().resolved(QUrl(path.mid(1))), method, body);
        QCOMPARE(received.status, 200);
        QVERIFY2(received.body.size() <= ReplyLimits().replyBytes, qPrintable(QString::number(received.body.size())));
        const QJsonObject reply = object(received.body);

        if (kind == QLatin1String("crowded-who-is-who")) {
            const QJsonArray candidates = reply.value("participantCandidates").toArray();
            QCOMPARE(candidates.size(), 50000);
            // The file's own senders first, and a made-up one can be named in the answer.
            QCOMPARE(candidates.first().toObject().value("name").toString(), QStringLiteral("Alex"));
            QCOMPARE(candidates.last().toObject().value("name").toString(), QStringLiteral("Member 49998"));
            const Received answered
                = send(*m_manager, m_service->url(QStringLiteral("/quorvel/job/standin-question-1/participants")),
                    "POST", R"({"mapping":{"Member 49998":"YOU","Alex":"THEM"}})");
            QCOMPARE(answered.status, 200);
        } else if (kind == QLatin1String("claim-flood")) {
            QCOMPARE(reply.value("status").toString(), QStringLiteral("answered"));
            QCOMPARE(reply.value("claims").toArray().size(), 50000);
        } else if (kind == QLatin1String("long-chat-answer")) {
            QCOMPARE(reply.value("response").toString().size(), 12 * mebibyte);
            QCOMPARE(reply.value("suggestedQuestions").toArray().size(), 20000);
        } else if (kind == QLatin1String("read-flood")) {
            const QJsonArray jobs = reply.value("jobs").toArray();
            QCOMPARE(jobs.size(), 100002);
            // The account's own reads come first, newest first.
            QCOMPARE(jobs.at(0).toObject().value("jobId").toString(), QStringLiteral("standin-question-1"));
            QCOMPARE(jobs.at(1).toObject().value("jobId").toString(), QStringLiteral("standin-ready-1"));
        } else if (kind == QLatin1String("long-file-names")) {
            const QJsonArray jobs = reply.value("jobs").toArray();
            QCOMPARE(jobs.size(), 10);
            for (const QJsonValue& job : jobs) {
                const QString name = job.toObject().value("fileName").toString();
                QCOMPARE(name.size(), 3 * mebibyte / 2);
                QVERIFY(name.endsWith(QLatin1String(".txt")));
            }
        } else if (kind == QLatin1String("long-account")) {
            QVERIFY(reply.value("authenticated").toBool());
            const QJsonObject user = reply.value("user").toObject();
            for (const char* key : {"id", "email", "username"})
                QCOMPARE(user.value(QLatin1String(key)).toString().size(), 4 * mebibyte);
            QVERIFY(user.value("email").toString().startsWith(QLatin1String("you.and.more")));
            QVERIFY(user.value("email").toString().endsWith(QLatin1String("@example.com")));
            // The sign-up's own reply was grown as well.
            QCOMPARE(object(signedUp.body).value("user").toObject().value("email").toString().size(), 4 * mebibyte);
        } else if (kind == QLatin1String("unbroken-analysis")) {
            QCOMPARE(received.body.size(), 15 * mebibyte);
            QVERIFY(!received.body.contains('\n'));
        }
    }

private:
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInAccounts> m_accounts;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

QV_TEST_CLASS(StandInGrownRepliesTest)
#include "StandInGrownRepliesTest.moc"
