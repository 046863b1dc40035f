#pragma once

// The state of the runnable stand-in service: accounts and open sessions, in memory, with each
// account's reads kept by StandInReads. Requests arrive on the server's own threads, so every
// operation takes the lock.

#include "StandInReads.h"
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
    // The reads must outlive every service these accounts are installed on.
    explicit StandInAccounts(StandInReads& reads);

    // Installs every route on the service, the reads' routes among them, each read belonging to
    // the account signed in by the request's session cookie.
    void install(test::StandInService& service);

private:
    struct Account
    {
        QString id;
        QString email;
        QString username;
        QString password;
    };

    test::StandInReply registerAccount(const test::StandInRequest& request);
    test::StandInReply login(const test::StandInRequest& request);
    test::StandInReply session(const test::StandInRequest& request);
    test::StandInReply logout(const test::StandInRequest& request);
    test::StandInReply exportData(const test::StandInRequest& request);
    test::StandInReply deleteAccount(const test::StandInRequest& request);
    // The id of the request's signed-in account; empty when there is none.
    QString ownerOf(const test::StandInRequest& request);

    // The signed-in account of a request, by its session cookie; nullptr when there is none.
    Account* accountOf(const test::StandInRequest& request);
    test::StandInReply signedIn(Account& account, int status);
    static QJsonObject userJson(const Account& account);

    QMutex m_lock;
    StandInReads& m_reads;
    QHash<QString, Account> m_accounts; // by lower-cased e-mail
    QHash<QString, QString> m_sessions; // session token to lower-cased e-mail
    int m_nextId = 1;
};

} // namespace qv::standin
