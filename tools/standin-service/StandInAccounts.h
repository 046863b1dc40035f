#pragma once

// The state of the runnable stand-in service: accounts and open sessions, in memory, with each
// account's reads kept by StandInReads. Requests arrive on the server's own threads, so every
// operation takes the lock.

#include "StandInReads.h"
#include "StandInService.h"

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace qv::standin {

class StandInAccounts
{
public:
    // The reads must outlive every service these accounts are installed on.
    explicit StandInAccounts(StandInReads& reads);

    // Installs every route on the service, the reads' routes among them, each read belonging to
    // the account signed in by the request's session cookie.
    void install(test::StandInService& service);

    // The replies grown far past what a sound service sends that the runnable stand-in can answer
    // with (`--misbehave <kind>`), each within the client's own cap on a reply:
    //   crowded-who-is-who   who is who offers 50,000 people
    //   claim-flood          a measured answer (the job's ask) makes 50,000 claims
    //   long-chat-answer     a report chat answer of 12 MiB with 20,000 suggested questions
    //   read-flood           the list of reads holds 100,002 whatever limit was asked for
    //   long-file-names      the list of reads holds ten, each file name 1.5 MiB long
    //   long-account         the signed-in account's e-mail, name and id are 4 MiB each
    //   unbroken-analysis    the deep analysis is 15 MiB of text without a line break
    static const QStringList& grownKinds();

    // Each sign-out is answered (and its session ended) only once `hold` has returned; it runs on
    // the server's thread. A test holds the answer until it lets it go; the runnable stand-in takes
    // its time, as a slow service does.
    void holdLogouts(std::function<void()> hold);
    // Grows the replies of `kind` from now on; false for a kind not among them. Each count and length
    // is divided by `scale`, so that a test can look at a grown reply's shape on a small one.
    bool grow(const QString& kind, int scale = 1);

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
    QJsonObject userJson(const Account& account) const;

    QMutex m_lock;
    StandInReads& m_reads;
    QHash<QString, Account> m_accounts; // by lower-cased e-mail
    QHash<QString, QString> m_sessions; // session token to lower-cased e-mail
    int m_nextId = 1;
    // The length of the e-mail, name and id the account replies carry; 0 for their own.
    qsizetype m_grownAccount = 0;
    std::function<void()> m_holdLogout;
};

} // namespace qv::standin
