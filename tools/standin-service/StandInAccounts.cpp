#include "StandInAccounts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QUuid>

namespace qv::standin {

using test::StandInReply;
using test::StandInRequest;

namespace {

const QByteArray sessionCookie = "qv_standin_session";

StandInReply json(int status, const QJsonObject& object)
{
    return StandInReply::json(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

StandInReply failure(int status, const QString& message)
{
    return json(status, {{QStringLiteral("message"), message}, {QStringLiteral("status"), status}});
}

QJsonObject bodyOf(const StandInRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QString sessionToken(const StandInRequest& request)
{
    for (const QByteArray& part : request.header("Cookie").split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.startsWith(sessionCookie + '='))
            return QString::fromLatin1(trimmed.mid(sessionCookie.size() + 1));
    }
    return {};
}

} // namespace

StandInAccounts::StandInAccounts(StandInReads& reads)
    : m_reads(reads)
{
}

void StandInAccounts::install(test::StandInService& service)
{
    service.on("GET", QStringLiteral("/csrf-token"),
        StandInReply::json(200, QByteArrayLiteral("{\"csrfToken\":\"standin-token\"}")));
    service.on("POST", QStringLiteral("/register"), [this](const StandInRequest& r) { return registerAccount(r); });
    service.on("POST", QStringLiteral("/login"), [this](const StandInRequest& r) { return login(r); });
    service.on("GET", QStringLiteral("/auth/session"), [this](const StandInRequest& r) { return session(r); });
    service.on("POST", QStringLiteral("/auth/refresh"), StandInReply::json(200, "{}"));
    service.on("POST", QStringLiteral("/logout"), [this](const StandInRequest& r) { return logout(r); });
    service.on(
        "GET", QStringLiteral("/privacy/export-my-data"), [this](const StandInRequest& r) { return exportData(r); });
    service.on(
        "POST", QStringLiteral("/privacy/user-deletion"), [this](const StandInRequest& r) { return deleteAccount(r); });
    service.on("POST", QStringLiteral("/analytics/cinematic"), StandInReply::json(204, {}));
    m_reads.install(service, [this](const StandInRequest& r) { return ownerOf(r); });
}

QJsonObject StandInAccounts::userJson(const Account& account)
{
    return {{QStringLiteral("id"), account.id}, {QStringLiteral("email"), account.email},
        {QStringLiteral("username"), account.username}};
}

StandInReply StandInAccounts::signedIn(Account& account, int status)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_sessions.insert(token, account.email.toLower());
    StandInReply reply = json(status, {{QStringLiteral("user"), userJson(account)}});
    reply.headers.append({"Set-Cookie", sessionCookie + '=' + token.toLatin1() + "; Path=/; HttpOnly"});
    return reply;
}

StandInAccounts::Account* StandInAccounts::accountOf(const StandInRequest& request)
{
    const QString email = m_sessions.value(sessionToken(request));
    auto found = m_accounts.find(email);
    return email.isEmpty() || found == m_accounts.end() ? nullptr : &found.value();
}

StandInReply StandInAccounts::registerAccount(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const QJsonObject body = bodyOf(request);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.size() < 8)
        return failure(400, QStringLiteral("Enter an e-mail address and a password of at least 8 characters."));
    if (m_accounts.contains(email.toLower()))
        return failure(409, QStringLiteral("An account with this e-mail already exists."));
    Account account {QString::number(m_nextId++), email, body.value(QStringLiteral("username")).toString(), password};
    Account& stored = m_accounts.insert(email.toLower(), account).value();
    m_reads.seed(stored.id);
    return signedIn(stored, 201);
}

StandInReply StandInAccounts::login(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const QJsonObject body = bodyOf(request);
    auto found = m_accounts.find(body.value(QStringLiteral("email")).toString().trimmed().toLower());
    if (found == m_accounts.end() || found->password != body.value(QStringLiteral("password")).toString())
        // A refused sign-in is a bad request with the service's own sentence; 401 means an ended session.
        return failure(400, QStringLiteral("That e-mail and password don't match an account."));
    return signedIn(found.value(), 200);
}

StandInReply StandInAccounts::session(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    if (Account* account = accountOf(request))
        return json(200, {{QStringLiteral("authenticated"), true}, {QStringLiteral("user"), userJson(*account)}});
    return json(200, {{QStringLiteral("authenticated"), false}});
}

StandInReply StandInAccounts::logout(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    m_sessions.remove(sessionToken(request));
    return json(200, {});
}

StandInReply StandInAccounts::exportData(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Account* account = accountOf(request);
    if (!account)
        return failure(401, QStringLiteral("Sign in first."));
    return json(200,
        {{QStringLiteral("user"), userJson(*account)}, {QStringLiteral("jobs"), m_reads.rows(account->id)},
            {QStringLiteral("exportedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
}

StandInReply StandInAccounts::deleteAccount(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    Account* account = accountOf(request);
    if (!account)
        return failure(401, QStringLiteral("Sign in first."));
    if (bodyOf(request).value(QStringLiteral("confirmation")).toString() != QLatin1String("DELETE_MY_ACCOUNT"))
        return failure(400, QStringLiteral("The deletion was not confirmed."));
    const QString email = account->email.toLower();
    m_reads.forget(account->id);
    m_accounts.remove(email);
    m_sessions.removeIf([&](const auto& entry) { return entry.value() == email; });
    return json(200, {{QStringLiteral("deleted"), true}});
}

QString StandInAccounts::ownerOf(const StandInRequest& request)
{
    QMutexLocker lock(&m_lock);
    const Account* account = accountOf(request);
    return account ? account->id : QString();
}

} // namespace qv::standin
