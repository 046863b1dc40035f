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
#include <QUrlQuery>

using namespace qv;
using namespace qv::test;
using standin::StandInAccounts;
using standin::StandInReads;

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;
// A grown reply goes over the network this many times smaller than the stand-in grows it; at its
// full size it is looked at as the stand-in built it. Taking tens of megabytes through the client
// under the sanitizers takes minutes and shows nothing more of the reply.
constexpr int networkScale = 1000;

struct Received
{
    int status = 0;
    QByteArray body;
};

QJsonObject object(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Sends requests to the stand-in as an account's client does, over the network, or hands them to
// the service in process and reads its reply's bytes as it built them.
class Client
{
public:
    Client(StandInService& service, bool overNetwork)
        : m_service(service)
        , m_overNetwork(overNetwork)
    {
    }

    Received send(const QByteArray& method, const QString& path, const QByteArray& body = {})
    {
        return m_overNetwork ? sendOverNetwork(method, path, body) : sendInProcess(method, path, body);
    }

private:
    Received sendOverNetwork(const QByteArray& method, const QString& path, const QByteArray& body)
    {
        QNetworkRequest request(m_service.baseUrl().resolved(QUrl(path.mid(1))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = m_manager.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(120000))
            qWarning("No reply to %s %s", method.constData(), qPrintable(path));
        Received received {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return received;
    }

    Received sendInProcess(const QByteArray& method, const QString& path, const QByteArray& body)
    {
        StandInRequest request;
        request.method = method;
        request.target = path.toUtf8();
        const QUrl url(path);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        if (!m_cookie.isEmpty())
            request.headers.append({QByteArray("Cookie"), m_cookie});
        request.body = body;
        const StandInReply reply = m_service.answer(request);
        for (const auto& [name, value] : reply.headers) {
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                m_cookie = value.left(value.indexOf(';'));
        }
        if (reply.live)
            qWarning("A live reply to %s %s", method.constData(), qPrintable(path));
        Received received {reply.status, reply.body};
        if (!reply.chunks.isEmpty())
            received.body = reply.chunks.join();
        return received;
    }

    StandInService& m_service;
    const bool m_overNetwork;
    QNetworkAccessManager m_manager;
    QByteArray m_cookie;
};

// The requests each grown kind answers, signed in as account 1, whose reads are "standin-ready-1"
// (finished) and "standin-question-1" (waiting on who is who); with a text each entry of the grown
// list writes once, how many entries it has and the least the reply weighs at full size.
void requests()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qsizetype>("entries");
    QTest::addColumn<qsizetype>("leastBytes");
    QTest::newRow("who is who") << QStringLiteral("crowded-who-is-who") << QByteArray("GET")
                                << QStringLiteral("/quorvel/job/standin-question-1") << QByteArray()
                                << QByteArray("\"samples\":") << qsizetype(50000) << 4 * mebibyte;
    QTest::newRow("measured answer") << QStringLiteral("claim-flood") << QByteArray("POST")
                                     << QStringLiteral("/quorvel/job/standin-ready-1/ask")
                                     << QByteArray("{\"question\":\"Who replies faster?\"}")
                                     << QByteArray("\"citations\":") << qsizetype(50000) << 8 * mebibyte;
    QTest::newRow("chat answer") << QStringLiteral("long-chat-answer") << QByteArray("POST")
                                 << QStringLiteral("/quorvel/report-chat")
                                 << QByteArray("{\"jobId\":\"standin-ready-1\",\"message\":\"Hello\"}")
                                 << QByteArray("What changed in week") << qsizetype(20000) << 12 * mebibyte;
    QTest::newRow("reads") << QStringLiteral("read-flood") << QByteArray("GET")
                           << QStringLiteral("/quorvel/jobs?limit=50") << QByteArray() << QByteArray("\"jobId\":")
                           << qsizetype(100002) << 8 * mebibyte;
    QTest::newRow("file names") << QStringLiteral("long-file-names") << QByteArray("GET")
                                << QStringLiteral("/quorvel/jobs?limit=50") << QByteArray() << QByteArray(".txt\"")
                                << qsizetype(10) << 15 * mebibyte;
    QTest::newRow("account") << QStringLiteral("long-account") << QByteArray("GET") << QStringLiteral("/auth/session")
                             << QByteArray() << QByteArray("\"email\":") << qsizetype(1) << 12 * mebibyte;
    QTest::newRow("deep analysis") << QStringLiteral("unbroken-analysis") << QByteArray("POST")
                                   << QStringLiteral("/quorvel/analyze-with-llm")
                                   << QByteArray("{\"jobId\":\"standin-ready-1\"}") << QByteArray() << qsizetype(0)
                                   << 15 * mebibyte;
}

Received signUp(Client& client)
{
    return client.send("POST", QStringLiteral("/register"),
        R"({"email":"you@example.com","password":"long enough","username":"Jordan"})");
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
    }

    void cleanup()
    {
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

    void kindAnswersGrownReply_data() { requests(); }

    // Over the network on a grown reply made small, as a client reads it.
    void kindAnswersGrownReply()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const int scale = networkScale;
        QVERIFY(m_accounts->grow(kind, scale));
        Client client(*m_service, true);
        const Received signedUp = signUp(client);
        QCOMPARE(signedUp.status, 201);

        const Received received = client.send(method, path, body);
        QCOMPARE(received.status, 200);
        const QJsonObject reply = object(received.body);
        if (kind == QLatin1String("crowded-who-is-who")) {
            const QJsonArray candidates = reply.value("participantCandidates").toArray();
            QCOMPARE(candidates.size(), 50000 / scale);
            // The file's own senders first (two of them), and a made-up one can be named in the answer.
            const QString lastMember = QStringLiteral("Member %1").arg(50000 / scale - 2, 5, 10, QLatin1Char('0'));
            QCOMPARE(candidates.first().toObject().value("name").toString(), QStringLiteral("Alex"));
            QCOMPARE(candidates.last().toObject().value("name").toString(), lastMember);
            const Received answered
                = client.send("POST", QStringLiteral("/quorvel/job/standin-question-1/participants"),
                    QStringLiteral(R"({"mapping":{"%1":"YOU","Alex":"THEM"}})").arg(lastMember).toUtf8());
            QCOMPARE(answered.status, 200);
        } else if (kind == QLatin1String("claim-flood")) {
            QCOMPARE(reply.value("status").toString(), QStringLiteral("answered"));
            QCOMPARE(reply.value("claims").toArray().size(), 50000 / scale);
        } else if (kind == QLatin1String("long-chat-answer")) {
            QCOMPARE(reply.value("response").toString().size(), 12 * mebibyte / scale);
            QCOMPARE(reply.value("suggestedQuestions").toArray().size(), 20000 / scale);
        } else if (kind == QLatin1String("read-flood")) {
            const QJsonArray jobs = reply.value("jobs").toArray();
            QCOMPARE(jobs.size(), 100002 / scale);
            // The account's own reads come first, newest first.
            QCOMPARE(jobs.at(0).toObject().value("jobId").toString(), QStringLiteral("standin-question-1"));
            QCOMPARE(jobs.at(1).toObject().value("jobId").toString(), QStringLiteral("standin-ready-1"));
        } else if (kind == QLatin1String("long-file-names")) {
            const QJsonArray jobs = reply.value("jobs").toArray();
            QCOMPARE(jobs.size(), 10);
            for (const QJsonValue& job : jobs) {
                const QString name = job.toObject().value("fileName").toString();
                QCOMPARE(name.size(), 3 * mebibyte / 2 / scale);
                QVERIFY(name.endsWith(QLatin1String(".txt")));
            }
        } else if (kind == QLatin1String("long-account")) {
            QVERIFY(reply.value("authenticated").toBool());
            const QJsonObject user = reply.value("user").toObject();
            for (const char* key : {"id", "email", "username"})
                QCOMPARE(user.value(QLatin1String(key)).toString().size(), 4 * mebibyte / scale);
            QVERIFY(user.value("email").toString().startsWith(QLatin1String("you.and.more")));
            QVERIFY(user.value("email").toString().endsWith(QLatin1String("@example.com")));
            // The sign-up's own reply was grown as well.
            QCOMPARE(
                object(signedUp.body).value("user").toObject().value("email").toString().size(), 4 * mebibyte / scale);
        } else if (kind == QLatin1String("unbroken-analysis")) {
            QCOMPARE(received.body.size(), 15 * mebibyte / scale);
            QVERIFY(!received.body.contains('\n'));
        }
    }

    void fullSizeReplyKeepsWithinTheCap_data() { requests(); }

    // At full size the reply is looked at as the stand-in built it, in process: within the client's
    // cap, as heavy as it is meant to be, with all its entries.
    void fullSizeReplyKeepsWithinTheCap()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, entry);
        QFETCH(qsizetype, entries);
        QFETCH(qsizetype, leastBytes);
        Client client(*m_service, false);
        QCOMPARE(signUp(client).status, 201);
        QVERIFY(m_accounts->grow(kind));

        const Received received = client.send(method, path, body);
        QCOMPARE(received.status, 200);
        QVERIFY2(received.body.size() <= ReplyLimits().replyBytes, qPrintable(QString::number(received.body.size())));
        QVERIFY2(received.body.size() >= leastBytes, qPrintable(QString::number(received.body.size())));
        if (!entry.isEmpty())
            QCOMPARE(received.body.count(entry), entries);
    }

private:
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInAccounts> m_accounts;
    std::unique_ptr<StandInService> m_service;
};

QV_TEST_CLASS(StandInGrownRepliesTest)
#include "StandInGrownRepliesTest.moc"
