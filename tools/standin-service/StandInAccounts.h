#pragma once

// The state of the runnable stand-in service: accounts, open sessions and each account's reads,
// all in memory. Requests arrive on the server's own thread, so every operation takes the lock.

#include "StandInService.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

namespace qv::standin {

class StandInAccounts
{
public:
    explicit StandInAccounts(QByteArray sampleReport);

    // Installs every route on the service.
    void install(test::StandInService& service);

private:
    struct Account
    {
        QString id;
        QString email;
        QString username;
        QString password;
        QJsonArray jobs;
    };

    test::StandInReply registerAccount(const test::StandInRequest& request);
    test::StandInReply login(const test::StandInRequest& request);
    test::StandInReply session(const test::StandInRequest& request);
    test::StandInReply logout(const test::StandInRequest& request);
    test::StandInReply exportData(const test::StandInRequest& request);
    test::StandInReply deleteAccount(const test::StandInRequest& request);
    test::StandInReply jobs(const test::StandInRequest& request, bool activeOnly);
    test::StandInReply job(const test::StandInRequest& request);
    test::StandInReply deleteJob(const test::StandInRequest& request);

    // The signed-in account of a request, by its session cookie; nullptr when there is none.
    Account* accountOf(const test::StandInRequest& request);
    test::StandInReply signedIn(Account& account, int status);
    static QJsonObject userJson(const Account& account);
    static QJsonArray seedJobs();

    QMutex m_lock;
    QByteArray m_sampleReport;
    QHash<QString, Account> m_accounts; // by lower-cased e-mail
    QHash<QString, QString> m_sessions; // session token to lower-cased e-mail
    int m_nextId = 1;
};

} // namespace qv::standin
