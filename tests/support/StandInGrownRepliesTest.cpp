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

    void kindAnswersGrownReply_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("scale");
        // Signed in as account 1, whose reads are "standin-ready-1" (finished) and
        // "standin-question-1" (waiting on who is who).
        const auto add = [](const char* name, const QString& kind, const QByteArray& method, const QString& path,
                             const QByteArray& body = {}) {
            QTest::addRow("%s, over the network", name) << kind << method << path << body << networkScale;
            QTest::addRow("%s, full size", name) << kind << method << path << body << 1;
        };
        add("who is who", "crowded-who-is-who", "GET", "/quorvel/job/standin-question-1");
        add("measured answer", "claim-flood", "POST", "/quorvel/job/standin-ready-1/ask",
            R"({"question":"Who replies faster?"})");
        add("chat answer", "long-chat-answer", "POST", "/quorvel/report-chat",
            R"({"jobId":"standin-ready-1","message":"Hello"})");
        add("reads", "read-flood", "GET", "/quorvel/jobs?limit=50");
        add("file names", "long-file-names", "GET", "/quorvel/jobs?limit=50");
        add("account", "long-account", "GET", "/auth/session");
        add("deep analysis", "unbroken-analysis", "POST", "/quorvel/analyze-with-llm",
            R"({"jobId":"standin-ready-1"})");
    }

    // Over the network on a small grown reply, as a client reads it; at full size in process.
    void kindAnswersGrownReply()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, scale);
        QVERIFY(m_accounts->grow(kind, scale));
        Client client(*m_service, scale != 1);
        const Received signedUp = client.send("POST", QStringLiteral("/register"),
            R"({"email":"you@example.com","password":"long enough","username":"Jordan"})");
        QCOMPARE(signedUp.status, 201);

        const Received received = client.send(method, path, body);
        QCOMPARE(received.status, 200);
        QVERIFY2(received.body.size() <= ReplyLimits().replyBytes, qPrintable(QString::number(received.body.size())));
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

private:
    std::unique_ptr<StandInReads> m_reads;
    std::unique_ptr<StandInAccounts> m_accounts;
    std::unique_ptr<StandInService> m_service;
};

QV_TEST_CLASS(StandInGrownRepliesTest)
#include "StandInGrownRepliesTest.moc"
