#include "RunTask.h"
#include "StandInService.h"
#include "TestRegistry.h"

#include "core/api/AccountAPI.h"
#include "core/util/Broadcasts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

class AccountAPITest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandInService> service;
    std::unique_ptr<QuorvelAPI> client;

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<StandInService>();
        client = std::make_unique<QuorvelAPI>(service->baseUrl());
        // Deletion is a POST and carries this token in its X-CSRF-Token header.
        service->on("GET", "/csrf-token", StandInReply::json(200, R"({"csrfToken":"t1"})"));
    }

    void cleanup()
    {
        // The client goes first, while the service it was pointed at still exists.
        client.reset();
        service.reset();
    }

    void deletionSendsTheConfirmation()
    {
        // The body is HTML on purpose: a successful deletion must not depend on a JSON reply, nor
        // on any body, as the 204 below shows.
        service->on("POST", "/privacy/user-deletion", StandInReply::text(200, "<html>bye</html>"));
        AccountAPI account(*client);
        runTask(account.deleteAccount());
        const auto request = service->requests("POST", "/privacy/user-deletion").at(0);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(
            QJsonDocument::fromJson(request.body).object(), (QJsonObject { { "confirmation", "DELETE_MY_ACCOUNT" } }));
        QCOMPARE(request.header("X-CSRF-Token"), QByteArray("t1"));
        service->on("POST", "/privacy/user-deletion", StandInReply::text(204, ""));
        runTask(account.deleteAccount());
    }

    void exportReturnsTheBodyUnchanged()
    {
        AccountAPI account(*client);
        service->on("GET", "/privacy/export-my-data", StandInReply::text(200, "a,b\n1,2", "text/csv"));
        QCOMPARE(runTask(account.exportData()), QByteArray("a,b\n1,2"));
        // Setting a route again replaces its reply. An empty body with status 200 is an empty
        // export, not an error.
        service->on("GET", "/privacy/export-my-data", StandInReply::text(200, ""));
        QCOMPARE(runTask(account.exportData()), QByteArray());
    }

    void expiredSessionIsAnnounced()
    {
        service->on("GET", "/privacy/export-my-data", StandInReply::json(401, "{}"));
        // The spy must exist before the request runs, since it records only signals sent after it
        // connects.
        QSignalSpy spy(&Broadcasts::instance(), &Broadcasts::sessionExpired);
        AccountAPI account(*client);
        QCOMPARE(runTaskExpecting<QuorvelAPIError>(account.exportData()).kind(), QuorvelAPIError::Kind::unauthorized);
        QCOMPARE(spy.count(), 1);
    }
};

QV_TEST_CLASS(AccountAPITest)
#include "AccountAPITest.moc"
